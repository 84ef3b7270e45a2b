#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class GameObject;

// The bot's chores between two stages: claim what the quests pay, put newly opened
// skills into empty slots, arm a rune for the next stage, and so on. Each chore opens its panel
// through the hub menu, taps what a player would tap and closes the panel again. Step makes at
// most one tap and returns false once nothing is left to do on this visit.
class HubHands {
public:
    // A new visit of the hub: every chore gets its turn again.
    void Begin();
    bool Step();

    // Equipment goes on in a stage, where the hero stands: the bag opens from the battle's bag
    // button, each bag item worth more than what its slot holds is worn, and the bag closes.
    // One tap per call; false once nothing better is left.
    void BeginEquip();
    bool EquipStep();

    // Panels that pop up by themselves (the new-item window) and want closing first.
    static GameObject* OpenPopup();
    // The button that closes a panel: "Close", "Ok", "No", "Cancel", else its first button.
    static GameObject* CloserOf(GameObject* panel);
    // The first active, interactable button under a panel whose name or label holds one of the
    // words; null when there is none.
    static GameObject* ButtonLabelled(GameObject* panel, std::initializer_list<const char*> words);
    static GameObject* FirstButton(GameObject* panel);

private:
    enum class Chore { Quests, Skills, Video, GemShop, Craft, Upgrade, Disassemble, Runes, Done };

    bool QuestsStep();
    bool SkillsStep();
    bool RunesStep();
    bool VideoStep();
    bool GemShopStep();
    bool CraftStep();
    bool UpgradeStep();
    bool DisassembleStep();
    void NextChore();

    Chore chore { Chore::Quests };
    int phase { 0 };
    int taps { 0 };
    // Bag items the bot tapped without being able to wear them.
    std::vector<std::string> triedItems;
    // Crafts so far: the kind crafted goes round the five kinds.
    int crafts { 0 };
    int rarityTried { 0 };
    int disassembled { 0 };
};
