#pragma once

#include "platform/Component.h"

#include <array>
#include <string>
#include <vector>

class Button;
class GameObject;
class Image;
class SkillIdSet;
class Text;

// The hub's skills panel: the basic attack, then the skills opened so far, then the locked ones
// with the stage after which they open. The player selects an opened skill, presses "appoint"
// and then a skill slot button of the HUD to put the skill into that slot. It also raises the
// hub's new-skill notice until every newly opened skill has been looked at once.
class SkillsPanel : public Component {
public:
    static constexpr int None = 999;
    static constexpr int Entries = 11;
    static constexpr float LockedAlpha = 0.25f;

private:
    struct Statics {
        SkillsPanel* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline SkillsPanel*& instance = statics.instance;

    int chooseIdSkill { None };
    int chooseIdNumSkill { None };
    bool isAppointExecute { false };

    GameObject* Panel { nullptr };
    // Widgets by panel position, set by the scene.
    std::array<SkillIdSet*, Entries> SkillObj {};
    std::array<Text*, Entries> nameSkill {};
    std::array<Text*, Entries> textLvl {};
    std::array<Image*, Entries> iconSkill {};
    std::array<Image*, Entries> selectBG {};
    std::array<GameObject*, Entries> checkMark {};
    Button* buttonAppoint { nullptr };
    Text* titleSkill { nullptr };
    Text* descrSkill { nullptr };
    // The skill ids the panel shows after the basic attack, in display order; the opened ones
    // are taken out as they are found, so after a fill it holds the locked ids.
    std::vector<int> activeSpell { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    std::array<Image*, 2> imageStat {};
    std::array<Text*, 2> textStat {};
    // Optional: the passive skill "Extra Health", whose levels are bought here with gold. The
    // text shows its level and what it gives, the price text what the next level costs.
    Text* textPassive { nullptr };
    Text* textPassivePrice { nullptr };
    Button* buttonPassive { nullptr };

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OpenSkillPanel();
    // Selects the entry at a panel position showing a skill id.
    void ChooseSkill(int idNum, int id);
    void AppointSkill();
    void AppointSkillFinish(int slot);

    // Whether a panel position holds an opened skill (after the last fill).
    bool IsOpened(int position) const;
    static std::string ClickKey(int id) { return "isClick" + std::to_string(id); }

    // Gold for the next level of "Extra Health" (data/progression.json).
    static int PassivePrice();
    // Buys one level of "Extra Health"; refused (logged) without the gold, which the button
    // already prevents.
    void UpgradePassive();

private:
    void ShowStats(int id);
    void ShowPassive();
    bool InAnySlot(int id) const;
    std::array<bool, Entries> opened {};
};
