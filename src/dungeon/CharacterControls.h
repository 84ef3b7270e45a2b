#pragma once

#include "combat/BattleStage.h"

#include "platform/Component.h"
#include "platform/Math.h"

#include <array>
#include <string>
#include <vector>

class Button;
class CombatUnit;
class GameObject;
class Image;
class Text;

// The stage controller: turns the joystick's flags into the player's facing and movement,
// counts the enemies still alive, clears the stage once the last counted one is dead, and
// drives the win, next-stage, loss, exit and loot-summary panels. It is the units' BattleStage.
class CharacterControls : public Component, public BattleStage {
    struct Statics {
        CharacterControls* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline CharacterControls*& instance = statics.instance;
    // How long after the last counted kill the stage is cleared.
    static constexpr float FinalDelay = 0.2f;

    CombatUnit* Character { nullptr };
    // Enemies still alive that count for the stage.
    std::vector<CombatUnit*> Chars;
    // Enemies still alive that do not count: the ones barrels let out.
    std::vector<CombatUnit*> Strays;
    bool InitDirection { true };
    int MovementSpeed { 5 };
    Image* sliderEnemyCount { nullptr };
    float percentEnemyAlive { 1 };
    bool _moving { false };
    float startEnemyCount { 0 };
    GameObject* PanelWin { nullptr };
    GameObject* PanelNextStage { nullptr };
    GameObject* PanelLose { nullptr };
    GameObject* exitPanel { nullptr };
    GameObject* PanelItemsRec { nullptr };
    bool isSpawnChest { false };
    GameObject* buttonExit { nullptr };
    std::array<GameObject*, 2> buttonExitIcon {};
    GameObject* healthPotionButton { nullptr };
    GameObject* btnExitNormal { nullptr };
    GameObject* btnExitArena { nullptr };
    Text* textPercent { nullptr };
    Text* textLvl { nullptr };
    Text* textRespawnLeft { nullptr };
    Button* btnRespawn { nullptr };
    Text* TextItemsRec { nullptr };
    Text* TextGold { nullptr };
    Text* TextRuneUpg { nullptr };
    Text* TextSpare { nullptr };
    // The win panel's count of what the stage brought, credited when the player collects:
    // the items found, the gold, the rune upgrades and the spare parts. Optional.
    Text* TextWinItems { nullptr };
    Text* TextWinGold { nullptr };
    Text* TextWinRuneUpg { nullptr };
    Text* TextWinSpare { nullptr };
    // How many times Final has run on this stage (once, unless something is wrong).
    int finalCount { 0 };

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Shows the loss panel when the player unit died, hides it again on a respawn.
    void GetPanelLose(bool show);

    // The stage as the units see it.
    CombatUnit* PlayerUnit() override { return Character; }
    void EnemyAppeared(CombatUnit& enemy) override;
    // An enemy that does not count for the stage has been let out (the populator tells).
    void StrayAppeared(CombatUnit& enemy);
    void EnemyDied(CombatUnit& enemy, Vector3 at) override;
    void PlayerDied() override { GetPanelLose(true); }
    void UnitGone(CombatUnit& unit) override;
    int& PlayerSpeed() override { return MovementSpeed; }
    bool MapView() const override;
    void Final();
    void OpenPanelWin();
    void OpenExitPanel();
    void PanelItemsReceived();
    void NextStageArena();
    void TurnLeft();
    void TurnRight();
    void TurnUp();
    void TurnDown();
    void Show4Directions();
    // The move direction of a set of flags, not normalised: left, down, right, up, then the
    // diagonals in the order of JstPos.
    static Vector2 FlagSum(const std::array<bool, 8>& flags);
    // The facing the flags ask for; zero when no flag is set.
    static Vector2 FlagFacing(const std::array<bool, 8>& flags);
    // The rarity colour of the loot summary ("green>" ...).
    static std::string RarityColor(const std::string& rarity);

    // Items the stage has given so far: the ledger's and the boss's.
    static size_t ItemsFound();

private:
    CombatUnit* Player();
    void Face(Vector2 direction);
    // The ledger's gold, rune upgrades and spare parts as "X<count>"; a missing text is skipped.
    static void SetTotals(Text* gold, Text* runeUpg, Text* spare);
};
