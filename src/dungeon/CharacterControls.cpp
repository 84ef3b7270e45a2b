/*
 * Runs a stage from its first frame to its clear. The units report who appears, dies or leaves,
 * which grows and shrinks Chars, and Update compares that list's size with the starting count to
 * fill the progress bar. When the list is empty, Update schedules Final a single time, and Final
 * opens the portal and books the rewards. The same Update reads the joystick flags to face and
 * move the player. The panel methods read the loot ledger in ItemList and the mode and levels in
 * GameState.
 */
#include "dungeon/CharacterControls.h"

#include "combat/CombatUnit.h"
#include "core/Events.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "core/VT.h"
#include "core/Widgets.h"
#include "dungeon/CameraFollow2D.h"
#include "dungeon/ChestScript.h"
#include "dungeon/DungeonEvents.h"
#include "dungeon/JstPos.h"
#include "dungeon/PortalScript.h"
#include "dungeon/StagePopulator.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <cmath>

CharacterControls::Statics CharacterControls::statics;
// The reset assigns the whole struct, so the static reference instance declared in the class stays
// bound to the same storage and reads null afterwards.
const bool CharacterControls::resetRegistered
    = ProcessState::Register("CharacterControls", [] { statics = {}; });

void CharacterControls::Awake()
{
    instance = this;
    BattleStage::current = this;
    Time::SetTargetFrameRate(60);
}

void CharacterControls::OnDestroy()
{
    // Both pointers are cleared only if they still name this object. If another controller has
    // woken in the meantime, its registration survives this one's destruction.
    if (instance == this)
        instance = nullptr;
    if (BattleStage::current == this)
        BattleStage::current = nullptr;
}

void CharacterControls::EnemyAppeared(CombatUnit& enemy)
{
    Chars.push_back(&enemy);
}

void CharacterControls::StrayAppeared(CombatUnit& enemy)
{
    Strays.push_back(&enemy);
}

void CharacterControls::EnemyDied(CombatUnit& enemy, Vector3 at)
{
    // A unit with isSpawn set does not count as a kill here, so its death leaves Chars and the
    // progress alone. The chest position below is taken from every reported death, strays
    // included.
    if (!enemy.isSpawn)
        std::erase(Chars, &enemy);
    std::erase(Strays, &enemy);
    ChestScript::finalChestCoord = at;
}

// Drops each pointer the controller holds to the unit, whatever its kind, so that neither list nor
// Character refers to it after it has gone.
void CharacterControls::UnitGone(CombatUnit& unit)
{
    std::erase(Chars, &unit);
    std::erase(Strays, &unit);
    if (Character == &unit)
        Character = nullptr;
}

bool CharacterControls::MapView() const
{
    return CameraFollow2D::isLargeSize;
}

// Returns the cached unit while it carries the Player tag and searches by tag otherwise. If the
// search finds no unit, the old value of Character is returned, which may be null, so callers test
// the result.
CombatUnit* CharacterControls::Player()
{
    if (!Character || !Character->gameObject()->CompareTag("Player")) {
        GameObject* p = GameObject::FindWithTag("Player");
        if (CombatUnit* found = p ? p->GetComponent<CombatUnit>() : nullptr)
            Character = found;
    }
    return Character;
}

void CharacterControls::Start()
{
    CombatUnit* player = Player();
    if (player && player->AnimationManager)
        player->AnimationManager->SetState(RigState::Idle);
    if (textLvl)
        textLvl->text = GameState::arena ? "Arena Level " + std::to_string(GameState::curLvlArena)
                                         : "Level " + std::to_string(GameState::lvlGeneral);
    if (InitDirection && player)
        player->SetDirection({ 0, -1 });
    for (GameObject* p : { PanelLose, PanelWin, PanelNextStage, exitPanel, PanelItemsRec, buttonExit })
        Widgets::SetShown(p, false);
    Widgets::SetShown(healthPotionButton, !GameState::arena);
    Widgets::SetShown(btnExitNormal, !GameState::arena);
    Widgets::SetShown(btnExitArena, GameState::arena);
}

// Opposite flags cancel: left and right together give (0, 0), which Update treats as standing
// still. Flags that agree add up, so left with up-left gives (-2, 1).
Vector2 CharacterControls::FlagSum(const std::array<bool, 8>& f)
{
    // Flag order: left, right, up, down, up-left, down-left, down-right, up-right.
    const Vector2 parts[8]
        = { { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 }, { -1, 1 }, { -1, -1 }, { 1, -1 }, { 1, 1 } };
    Vector2 sum {};
    for (size_t i = 0; i < 8; ++i)
        if (f[i])
            sum += parts[i];
    return sum;
}

Vector2 CharacterControls::FlagFacing(const std::array<bool, 8>& f)
{
    // The first set flag decides, in the order left, right, down-left, up-left, down-right,
    // up-right, up, down.
    struct Rule {
        size_t flag;
        Vector2 facing;
    };
    // Diagonals face sideways and are tested before up and down, so up (2) together with up-right
    // (7) faces right. Only the four straight facings can result.
    const Rule rules[8] = { { 0, { -1, 0 } }, { 1, { 1, 0 } }, { 5, { -1, 0 } }, { 4, { -1, 0 } },
        { 6, { 1, 0 } }, { 7, { 1, 0 } }, { 2, { 0, 1 } }, { 3, { 0, -1 } } };
    for (const Rule& r : rules)
        if (f[r.flag])
            return r.facing;
    return {};
}

void CharacterControls::Face(Vector2 direction)
{
    if (CombatUnit* p = Player())
        p->SetDirection(direction);
}

void CharacterControls::Update()
{
    // Shows the share killed, from the ratio computed in the previous frame: with 7 of 10 enemies
    // left, |0.7 - 1| * 100 gives "30%".
    if (textPercent)
        textPercent->text = VT::FormatPlaces(std::fabs((percentEnemyAlive - 1) * 100), 0) + "%";
    // The starting count is taken in the first frame that finds a counted enemy and then kept.
    // While it is 0, the division below is skipped and Final cannot be scheduled.
    if (startEnemyCount == 0)
        startEnemyCount = static_cast<float>(Chars.size());
    float fill = sliderEnemyCount ? sliderEnemyCount->fillAmount : 0;
    if (startEnemyCount > 0) {
        percentEnemyAlive = static_cast<float>(Chars.size()) / startEnemyCount;
        // Clamping keeps the bar at 0 if more enemies are alive than were counted at the start: 12
        // against 10 would give 1 - 1.2 = -0.2.
        fill = Mathf::Clamp01(1 - percentEnemyAlive);
        if (sliderEnemyCount)
            sliderEnemyCount->fillAmount = fill;
    }
    CombatUnit* player = Player();
    std::array<bool, 8> flags {};
    if (JstPos::instance)
        flags = JstPos::instance->Flags();
    const Vector2 facing = FlagFacing(flags);
    // A zero facing means no flag is set; skipping it lets the player keep looking the way it last
    // went.
    if (player && facing.sqrMagnitude() != 0)
        player->SetDirection(facing);
    if (player && MovementSpeed != 0 && player->curHealth > 0) {
        const Vector2 sum = FlagSum(flags);
        CharacterRig* rig = player->AnimationManager;
        if (sum.magnitude() <= 0.00001f) {
            // Idle is set only on the frame the movement ends, so another state the rig takes
            // while the player stands is not overwritten every frame.
            if (_moving) {
                if (rig)
                    rig->SetState(RigState::Idle);
                _moving = false;
            }
        } else {
            if (rig)
                rig->SetState(RigState::Run);
            // Normalising makes diagonals as fast as straight moves. At speed 5 and a frame of
            // 0.02 seconds the step is 0.1 units long in any direction.
            const Vector2 step = sum.normalized() * static_cast<float>(MovementSpeed) * Time::deltaTime();
            player->transform().Translate(Vector3 { step.x, step.y, 0 });
            _moving = true;
        }
    }
    // The exact comparison holds because an empty Chars gives 0 / n = 0 and so a fill of exactly
    // 1. The flag is set before the delayed call, since the condition stays true in the frames
    // that follow.
    if (startEnemyCount > 0 && fill == 1 && !isSpawnChest) {
        isSpawnChest = true;
        Invoke([this] { Final(); }, FinalDelay);
    }
}

// Books the clear according to the mode, then saves once at the end, after the keys of either
// branch have been set.
void CharacterControls::Final()
{
    ++finalCount;
    StagePopulator* populator = StagePopulator::instance;
    if (GameState::arena) {
        if (populator)
            populator->SetPortal();
        if (GameState::curLvlArena > GameState::recordLvlArena)
            GameState::recordLvlArena = GameState::curLvlArena;
        GameGPS::SetInt("recordLvlArena", GameState::recordLvlArena);
        ProbabilityArmor::AddItemInList(GameState::lvlGeneral + 2, true);
        // The same number is paid as gold and as rune upgrades: arena level 4 gives 2 * 4 + 5 = 13
        // of both.
        const int reward = 2 * GameState::curLvlArena + 5;
        ItemList::goldList += static_cast<float>(reward);
        ItemList::runeUpgradeList += reward;
        UIScript::Alert("Level clear!");
        Widgets::SetShown(buttonExit, true);
    } else {
        if (populator) {
            populator->SpawnChest();
            populator->SetPortal();
        } else {
            Log::Error("CharacterControls: no stage population; the stage clears without chest and portal");
        }
        UIScript::Alert("Level clear!");
        Widgets::SetShown(buttonExit, true);
        // Only clearing the highest open level opens the next one; replaying level 3 with lvlMax
        // at 5 changes neither value.
        if (GameState::lvlGeneral == GameState::lvlMax) {
            GameState::lvlMax += 1;
            GameGPS::SetInt("lvlGeneral", GameState::lvlGeneral);
            GameGPS::SetInt("lvlMax", GameState::lvlMax);
        }
    }
    GameGPS::Save();
}

// Does one of two things: inside the portal it shows the panel for the mode, and outside it moves
// the player to the portal point, so that a later call can find the player in the portal.
void CharacterControls::OpenPanelWin()
{
    if (PortalScript::isInPortal) {
        if (!GameState::arena) {
            SetTotals(TextWinGold, TextWinRuneUpg, TextWinSpare);
            if (TextWinItems)
                TextWinItems->text = "X" + std::to_string(ItemsFound());
        }
        Widgets::SetShown(GameState::arena ? PanelNextStage : PanelWin, true);
        return;
    }
    CombatUnit* player = Player();
    StagePopulator* populator = StagePopulator::instance;
    if (player && populator && populator->portalPoint) {
        const Vector3 at = populator->portalPoint->transform().position();
        const Vector3 p = player->transform().position();
        // Only x and y come from the portal; the player keeps its own z and with it its drawing
        // depth.
        player->transform().SetPosition(Vector3 { at.x, at.y, p.z });
    }
}

void CharacterControls::GetPanelLose(bool show)
{
    if (!show) {
        Widgets::SetShown(PanelLose, false);
        // The respawned unit is a new object; look it up again.
        Character = nullptr;
        return;
    }
    Widgets::SetShown(PanelLose, true);
    const int allowed = GameState::arena ? 1 : 3;
    // Outside the arena, two respawns used leave 3 - 2 = 1 and the button works; after the third,
    // 0 is left and it is disabled.
    const int left = allowed - GameState::respawnCount;
    if (textRespawnLeft)
        textRespawnLeft->text = "Respawns left: " + std::to_string(left);
    if (btnRespawn)
        btnRespawn->interactable = left > 0;
    SoundManager::_PlaySound(SoundId::LoseBattle);
}

void CharacterControls::OpenExitPanel()
{
    Widgets::SetShown(exitPanel, true);
}

std::string CharacterControls::RarityColor(const std::string& rarity)
{
    if (rarity == "Common")
        return "green>";
    if (rarity == "Rare")
        return "#4796FF>";
    if (rarity == "Epic")
        return "#F848FF>";
    if (rarity == "Legendary")
        return "#FFA00D>";
    return "white>";
}

void CharacterControls::PanelItemsReceived()
{
    std::string text;
    if (ItemList::itemRarity.empty())
        text = "No Items Received\n";
    else
        text = GameState::arena ? "If you exit now you will get:\n"
                                : "When you complete a level you will receive:\n";
    // The three lists describe one item per index. Taking the shortest length keeps the loop
    // within all of them if they differ.
    const size_t n
        = std::min({ ItemList::itemRarity.size(), ItemList::itemType.size(), ItemList::itemLvl.size() });
    // RarityColor supplies the end of the opening tag, including its ">", so a rare sword of level
    // 4 becomes "<color=#4796FF>Rare</color> Sword Lvl 4".
    for (size_t i = 0; i < n; ++i)
        text += "<color=" + RarityColor(ItemList::itemRarity[i]) + ItemList::itemRarity[i] + "</color> "
            + ItemList::itemType[i] + " Lvl " + std::to_string(ItemList::itemLvl[i]) + "\n";
    // A lvlFinal of 0 means there is no such reward to list; ItemsFound uses the same test, so the
    // list and the count agree.
    if (ProbabilityArmor::lvlFinal != 0)
        text += ProbabilityArmor::rarityFinal + " " + ProbabilityArmor::typeFinal + " Lvl "
            + std::to_string(ProbabilityArmor::lvlFinal);
    if (TextItemsRec)
        TextItemsRec->text = text;
    SetTotals(TextGold, TextRuneUpg, TextSpare);
    Widgets::SetShown(PanelItemsRec, true);
}

void CharacterControls::SetTotals(Text* gold, Text* runeUpg, Text* spare)
{
    if (gold)
        gold->text = "X" + VT::FormatPlaces(ItemList::goldList, 0);
    if (runeUpg)
        runeUpg->text = "X" + std::to_string(ItemList::runeUpgradeList);
    if (spare)
        spare->text = "X" + std::to_string(ItemList::sparePartsList);
}

size_t CharacterControls::ItemsFound()
{
    const size_t n
        = std::min({ ItemList::itemRarity.size(), ItemList::itemType.size(), ItemList::itemLvl.size() });
    return n + (ProbabilityArmor::lvlFinal != 0 ? 1 : 0);
}

void CharacterControls::NextStageArena()
{
    GameState::lvlGeneral += 3;
    GameState::curLvlArena += 1;
    // The health is stored before the event is published, so whoever handles the event can already
    // read it. Without a player the stored value stays as it was.
    if (CombatUnit* p = Player())
        GameGPS::SetFloat("curHealthArena", p->curHealth);
    Events::Publish(NextArenaStageAsked {});
}

void CharacterControls::TurnLeft()
{
    Face({ -1, 0 });
}
void CharacterControls::TurnRight()
{
    Face({ 1, 0 });
}
void CharacterControls::TurnUp()
{
    Face({ 0, 1 });
}
void CharacterControls::TurnDown()
{
    Face({ 0, -1 });
}
// Passes a zero direction on to SetDirection, which Update avoids doing; here it is the request
// itself.
void CharacterControls::Show4Directions()
{
    Face({ 0, 0 });
}
