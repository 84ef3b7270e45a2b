/*
 * Drives one CharacterControls through short scripted stages and checks what it leaves on the
 * screen, on the player, in the saved values and in the loot ledger. SetUp builds the panels, the
 * texts and a player; a test then sets global state, calls a method directly or runs frames with
 * Tick, and reads the result. Much of that state is static (GameState, ItemList, ProbabilityArmor,
 * PortalScript, WallScript), so a test sets the parts it depends on before it acts. Values that
 * are filled in by a frame can only be read after a Tick.
 */
#include "EngineTest.h"
#include "core/GameState.h"

#include "combat/CombatUnit.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/JstPos.h"
#include "dungeon/PortalScript.h"
#include "dungeon/StagePopulator.h"
#include "dungeon/WallScript.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <cmath>
#include <vector>

namespace {
// Holds the controls and the player that the tests share, with helpers for the extra actors a
// stage needs: enemies, a populator that can make a portal, and a filled ledger.
class CharacterControlsTest : public EngineTest {
protected:
    // Order matters here: the base fixture comes first, then the global state, then the controls
    // with their references, and the player last. The tests never hand the player to the controls,
    // so the tag on the player's object has to be right.
    void SetUp() override
    {
        EngineTest::SetUp();
        Tutorial::isOverTutBattle = true;
        GameState::lvlGeneral = 1;
        GameState::lvlMax = 1;
        GameState::arena = false;
        CombatUnit::notBattleTimer = 1000;
        GameObject* o = GameObject::Create("CharacterControls");
        // The object sleeps while its references are filled in and is switched on only when the
        // last one is set, so nothing that runs on activation meets a half-wired component.
        o->SetActive(false);
        controls = o->AddComponent<CharacterControls>();
        auto panel = [](const char* name) { return GameObject::Create(name); };
        controls->PanelWin = panel("PanelWin");
        controls->PanelNextStage = panel("PanelNextStage");
        controls->PanelLose = panel("PanelLose");
        controls->exitPanel = panel("PanelExit");
        controls->PanelItemsRec = panel("PanelItemsRec");
        controls->buttonExit = panel("ButtonExit");
        controls->buttonExitIcon = { panel("IconExit"), panel("IconToPortal") };
        controls->sliderEnemyCount = GameObject::Create("Bar")->AddComponent<Image>();
        // Tests compare the bar with 0 and 1 exactly, so it starts from a known empty state.
        controls->sliderEnemyCount->fillAmount = 0;
        controls->textPercent = GameObject::Create("Percent")->AddComponent<Text>();
        controls->textLvl = GameObject::Create("Lvl")->AddComponent<Text>();
        controls->textRespawnLeft = GameObject::Create("Respawns")->AddComponent<Text>();
        controls->btnRespawn = GameObject::Create("Respawn")->AddComponent<Button>();
        controls->TextItemsRec = GameObject::Create("Items")->AddComponent<Text>();
        controls->TextGold = GameObject::Create("Gold")->AddComponent<Text>();
        controls->TextRuneUpg = GameObject::Create("Runes")->AddComponent<Text>();
        controls->TextSpare = GameObject::Create("Spare")->AddComponent<Text>();
        controls->TextWinItems = GameObject::Create("WinItems")->AddComponent<Text>();
        controls->TextWinGold = GameObject::Create("WinGold")->AddComponent<Text>();
        controls->TextWinRuneUpg = GameObject::Create("WinRunes")->AddComponent<Text>();
        controls->TextWinSpare = GameObject::Create("WinSpare")->AddComponent<Text>();
        controls->MovementSpeed = 5;
        o->SetActive(true);
        GameObject* p = GameObject::Create("Player");
        p->tag = "Player";
        p->AddComponent<Rigidbody2D>();
        p->AddComponent<CircleCollider2D>()->radius = 0.35f;
        p->AddComponent<CharacterRig>();
        player = p->AddComponent<CombatUnit>();
        // Start and current health are set together, so the player enters each test unhurt; the
        // death test later writes only curHealth.
        player->StartHealth = player->curHealth = 150;
    }

    // A stage's ledger: two items, the boss's Epic Shield, the gold given, 3 rune upgrades and 2
    // spare parts.
    static void FillLedger(float gold)
    {
        ItemList::Note("Rare", "Helmet", 3);
        ItemList::Note("Legendary", "Bow", 4);
        ItemList::goldList = gold;
        ItemList::runeUpgradeList = 3;
        ItemList::sparePartsList = 2;
        // The boss's item is kept apart from the ItemList entries. That is why the win panel has
        // to show 3 items for a ledger with two notes, and why a lvlFinal of 0 stands for no boss
        // item.
        ProbabilityArmor::lvlFinal = 5;
        ProbabilityArmor::rarityFinal = "Epic";
        ProbabilityArmor::typeFinal = "Shield";
    }

    // Boss and spawn marks are set before the next frame runs, so the first Tick already sees
    // them. A spawn is left out of the stage's enemy count.
    CombatUnit* Enemy(Vector3 at, bool boss = false, bool spawn = false)
    {
        GameObject* o = GameObject::Create("Enemy");
        o->tag = "Enemy";
        o->transform().SetPosition(at);
        o->AddComponent<CharacterRig>();
        auto* u = o->AddComponent<CombatUnit>();
        u->isBoss = boss;
        u->isSpawn = spawn;
        return u;
    }

    // Kills a unit the way a fight does and lets its death animation play out.
    void Kill(CombatUnit* u)
    {
        // Dropping the health to 0 is all that is done by hand; the 60 frames leave the rest to
        // the unit. Other objects run through those frames too, so a test that has to time
        // something right after a death sets the health itself.
        u->curHealth = 0;
        Tick(60);
    }

    // Supplies what a clear needs to make a portal: a point and a registered template. Without it
    // GameObject::Find("Portal") would have nothing to find in the boss test.
    StagePopulator* Populator()
    {
        GameObject* o = GameObject::Create("StagePopulator");
        auto* pop = o->AddComponent<StagePopulator>();
        pop->portalPoint = GameObject::Create("PortalPoint");
        Prefabs::Register("Test/Portal", [](GameObject& root) { root.name = "Portal"; });
        pop->portal = PrefabRef { "Test/Portal" };
        return pop;
    }

    CharacterControls* controls { nullptr };
    CombatUnit* player { nullptr };
};

// The sum adds the direction of each raised flag: up (0, 1) and up-left (-1, 1) make (-1, 2).
// Facing is a choice, not a sum, and stays on one axis: a diagonal faces its side even with up
// raised, left wins over right, and up wins over down.
TEST_F(CharacterControlsTest, FlagsGiveFacingAndDirection)
{
    // Order: left, right, up, down, up-left, down-left, down-right, up-right.
    struct Case {
        std::array<bool, 8> flags;
        Vector2 facing;
        Vector2 sum;
    };
    // Opposite flags cancel in the sum but still give a facing, so left with right means looking
    // left while standing still. With no flag raised both results are zero.
    const Case cases[] = {
        { { false, false, true, false, true, false, false, false }, { -1, 0 }, { -1, 2 } },
        { { true, true, false, false, false, false, false, false }, { -1, 0 }, { 0, 0 } },
        { { false, false, true, false, false, false, false, true }, { 1, 0 }, { 1, 2 } },
        { { false, false, true, true, false, false, false, false }, { 0, 1 }, { 0, 0 } },
        { { false, false, false, true, false, false, false, false }, { 0, -1 }, { 0, -1 } },
        { { false, false, false, false, false, true, true, false }, { -1, 0 }, { 0, -2 } },
        { {}, { 0, 0 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterControls::FlagFacing(c.flags), c.facing);
        EXPECT_EQ(CharacterControls::FlagSum(c.flags), c.sum);
    }
}

// Speed must not grow with the number of zones touched, so the sum is normalized before it is
// scaled. (-1, 2) becomes about (-0.447, 0.894); times speed 5 and 0.1 s the step is about
// (-0.224, 0.447).
TEST_F(CharacterControlsTest, JoystickBetweenUpAndUpLeftMovesAlongMinusOneTwo)
{
    auto* jst = GameObject::Create("Knob")->AddComponent<JstPos>();
    Tick(1);
    jst->SetZone("Up", true);
    jst->SetZone("UpLeft", true);
    const Vector3 start = player->transform().position();
    // A long frame of 0.1 s makes the step large against the 1e-4 tolerance.
    Tick(1, 0.1f);
    const Vector3 moved = player->transform().position() - start;
    const Vector2 dir = Vector2 { -1, 2 }.normalized();
    EXPECT_NEAR(moved.x, dir.x * 5 * 0.1f, 1e-4f);
    EXPECT_NEAR(moved.y, dir.y * 5 * 0.1f, 1e-4f);
    EXPECT_EQ(moved.z, 0);
    EXPECT_EQ(player->Direction, (Vector2 { -1, 0 }));
    EXPECT_EQ(player->AnimationManager->state(), RigState::Run);
    jst->Clear();
    Tick(1);
    EXPECT_EQ(player->AnimationManager->state(), RigState::Idle);
    // Letting go stops the run but keeps the last facing: the zero facing of an empty joystick
    // must not overwrite Direction.
    EXPECT_EQ(player->Direction, (Vector2 { -1, 0 }));
}

// Turning does not depend on moving: with speed 0 the player still faces right after ten frames,
// and the position stays exactly at the origin.
TEST_F(CharacterControlsTest, NoSpeedNoMove)
{
    auto* jst = GameObject::Create("Knob")->AddComponent<JstPos>();
    controls->MovementSpeed = 0;
    Tick(1);
    jst->SetZone("Right", true);
    Tick(10);
    EXPECT_EQ(player->transform().position(), (Vector3 {}));
    EXPECT_EQ(player->Direction, (Vector2 { 1, 0 }));
}

TEST_F(CharacterControlsTest, StageStartSetsTheScreen)
{
    // The level is changed after SetUp has already switched the controls on, so the text proves
    // that the label is filled in by the first frame and not at activation.
    GameState::lvlGeneral = 4;
    Tick(1);
    EXPECT_EQ(controls->textLvl->text, "Level 4");
    EXPECT_EQ(player->Direction, (Vector2 { 0, -1 }));
    for (GameObject* p : { controls->PanelWin, controls->PanelLose, controls->PanelNextStage,
             controls->exitPanel, controls->buttonExit })
        EXPECT_FALSE(p->activeSelf()) << p->name;
}

// Two of the three units count, because the barrel is a spawn. Killing the plain enemy moves the
// bar to 1 of 2, the barrel's death leaves it there, and the boss's death fills it; the clear
// follows 0.2 s later.
TEST_F(CharacterControlsTest, BossDeathClearsOnceAfterAFifthOfASecond)
{
    Populator();
    CombatUnit* a = Enemy({ 30, 0, 0 });
    CombatUnit* boss = Enemy({ 60, 0, 0 }, true);
    CombatUnit* barrel = Enemy({ 90, 0, 0 }, false, true);
    Tick(2);
    EXPECT_EQ(controls->startEnemyCount, 2);
    Kill(a);
    Kill(barrel);
    EXPECT_FLOAT_EQ(controls->sliderEnemyCount->fillAmount, 0.5f);
    // The percent text trails the bar by a frame, so it is read only after further frames.
    Tick(2);
    EXPECT_EQ(controls->textPercent->text, "50%");
    EXPECT_FALSE(controls->isSpawnChest);
    // Kill is not used for the boss: its 60 frames would run past the 0.2 s delay that is measured
    // next.
    boss->curHealth = 0;
    TickUntil([&] { return controls->sliderEnemyCount->fillAmount == 1; }, 2);
    const float cleared = Time::time();
    TickUntil([&] { return controls->finalCount > 0; }, 1);
    // The moment is only known to the frame, so the tolerance is one and a half frames at 60 a
    // second.
    EXPECT_NEAR(Time::time() - cleared, 0.2f, 1.5f / 60);
    // Two more seconds of frames show that a full bar does not trigger the clear again.
    Tick(120);
    EXPECT_EQ(controls->finalCount, 1);
    EXPECT_TRUE(controls->buttonExit->activeSelf());
    EXPECT_NE(GameObject::Find("Portal"), nullptr);
}

// Chars holds the units that decide the clear, Strays the ones that merely appeared. A stray
// leaves its list in either of two ways, tested in turn: its object is destroyed, or it dies.
TEST_F(CharacterControlsTest, StraysAreKeptApartFromTheCountedEnemiesUntilTheyGo)
{
    CombatUnit* counted = Enemy({ 30, 0, 0 });
    CombatUnit* stray = Enemy({ 40, 0, 0 }, false, true);
    CombatUnit* gone = Enemy({ 50, 0, 0 }, false, true);
    controls->StrayAppeared(*stray);
    controls->StrayAppeared(*gone);
    Tick(2);
    EXPECT_EQ(controls->Chars, std::vector<CombatUnit*> { counted });
    EXPECT_EQ(controls->Strays, (std::vector<CombatUnit*> { stray, gone }));
    Destroy(gone->gameObject());
    Tick(1);
    EXPECT_EQ(controls->Strays, std::vector<CombatUnit*> { stray });
    Kill(stray);
    EXPECT_TRUE(controls->Strays.empty());
    EXPECT_EQ(controls->Chars, std::vector<CombatUnit*> { counted });
    EXPECT_EQ(controls->finalCount, 0) << "a stray's death clears nothing";
}

// An empty stage is not a cleared one. With nobody registered there is no share to compute, and
// the bar must not read as full.
TEST_F(CharacterControlsTest, NoRegisteredEnemyNoClear)
{
    Tick(30);
    EXPECT_EQ(controls->sliderEnemyCount->fillAmount, 0);
    EXPECT_EQ(controls->finalCount, 0);
}

// Only a clear of the highest open stage opens another: 5 of 5 gives 6, while replaying 3 with 5
// open leaves 5.
TEST_F(CharacterControlsTest, ClearingTheNewestStageRaisesTheHighest)
{
    struct Case {
        int lvl, lvlMax, after;
    };
    for (const Case& c : { Case { 5, 5, 6 }, Case { 3, 5, 5 } }) {
        GameState::lvlGeneral = c.lvl;
        GameState::lvlMax = c.lvlMax;
        controls->Final();
        EXPECT_EQ(GameState::lvlMax, c.after);
        // The saved value is compared only where the maximum rises. The first case has already
        // saved a 6, so the store says nothing useful about the second.
        if (c.lvl == c.lvlMax) {
            EXPECT_EQ(GameGPS::GetInt("lvlMax"), c.after);
        }
    }
}

// A clear in the arena pays straight into the ledger, which is emptied first so that the totals
// are this clear's alone. Stage 3 beats the record of 2, so the record is raised and saved as
// well.
TEST_F(CharacterControlsTest, ArenaClearRewards)
{
    GameState::arena = true;
    GameState::curLvlArena = 3;
    GameState::recordLvlArena = 2;
    GameState::lvlGeneral = 10;
    ItemList::Clear();
    controls->Final();
    EXPECT_EQ(ItemList::goldList, 11);
    EXPECT_EQ(ItemList::runeUpgradeList, 11);
    ASSERT_EQ(ItemList::itemLvl.size(), 1u);
    EXPECT_EQ(ItemList::itemLvl[0], 12);
    EXPECT_EQ(GameState::recordLvlArena, 3);
    EXPECT_EQ(GameGPS::GetInt("recordLvlArena"), 3);
}

// The allowance depends on the mode: outside the arena three respawns are shared out, so one used
// leaves 2, while in the arena one used leaves 0. The button can be pressed only while something
// is left.
TEST_F(CharacterControlsTest, LossPanelCountsRespawns)
{
    struct Case {
        bool arena;
        int respawns;
        const char* text;
        bool canRespawn;
    };
    const Case cases[] = { { false, 0, "Respawns left: 3", true }, { false, 1, "Respawns left: 2", true },
        { true, 1, "Respawns left: 0", false }, { false, 3, "Respawns left: 0", false } };
    for (const Case& c : cases) {
        GameState::arena = c.arena;
        GameState::respawnCount = c.respawns;
        controls->GetPanelLose(true);
        EXPECT_TRUE(controls->PanelLose->activeSelf());
        EXPECT_EQ(controls->textRespawnLeft->text, c.text);
        EXPECT_EQ(controls->btnRespawn->interactable, c.canRespawn);
        controls->GetPanelLose(false);
        EXPECT_FALSE(controls->PanelLose->activeSelf());
    }
}

// Here the panel opens through the player's death and not through a direct call. One frame runs
// first, so the death happens in a stage that has already begun.
TEST_F(CharacterControlsTest, PlayerDeathOpensTheLossPanel)
{
    Tick(1);
    player->curHealth = 0;
    Tick(60);
    EXPECT_TRUE(controls->PanelLose->activeSelf());
    EXPECT_EQ(controls->textRespawnLeft->text, "Respawns left: 3");
}

// The same button does three things depending on where the player is: away from the portal it
// moves the player to WallScript::posCenter, inside it opens the win panel, and inside during an
// arena run it opens the next-stage panel.
TEST_F(CharacterControlsTest, ExitButtonGoesToThePortalThenOpensThePanel)
{
    Populator();
    WallScript::posCenter = { 40, 12, 1 };
    Tick(2);
    controls->buttonExit->SetActive(true);
    controls->OpenPanelWin();
    EXPECT_EQ(player->transform().position().xy(), (Vector2 { 40, 12 }));
    EXPECT_FALSE(controls->PanelWin->activeSelf());
    // No portal collider takes part in this test, so the flag is set by hand.
    PortalScript::isInPortal = true;
    controls->OpenPanelWin();
    EXPECT_TRUE(controls->PanelWin->activeSelf());
    GameState::arena = true;
    controls->OpenPanelWin();
    EXPECT_TRUE(controls->PanelNextStage->activeSelf());
}

// The trigger box spans x from 2.25 to 3.75 and the player's circle has radius 0.35, so the player
// is clear of it at 0 and at 10 and well inside at 3. The exit button's two icons swap with the
// flag.
TEST_F(CharacterControlsTest, PortalNoticesThePlayer)
{
    Tick(1);
    GameObject* portal = GameObject::Create("Portal");
    portal->transform().SetPosition(Vector3 { 3, 0, 0 });
    auto* box = portal->AddComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->size = { 1.5f, 1.5f };
    portal->AddComponent<PortalScript>();
    Tick(1, 0.02f);
    EXPECT_EQ(portal->transform().position().z, PortalScript::Depth);
    EXPECT_FALSE(PortalScript::isInPortal);
    player->transform().SetPosition(Vector3 { 3, 0, 0 });
    Tick(1, 0.02f);
    EXPECT_TRUE(PortalScript::isInPortal);
    EXPECT_TRUE(controls->buttonExitIcon[0]->activeSelf());
    EXPECT_FALSE(controls->buttonExitIcon[1]->activeSelf());
    player->transform().SetPosition(Vector3 { 10, 0, 0 });
    Tick(1, 0.02f);
    EXPECT_FALSE(PortalScript::isInPortal);
    EXPECT_TRUE(controls->buttonExitIcon[1]->activeSelf());
}

TEST_F(CharacterControlsTest, LootSummary)
{
    ItemList::Clear();
    controls->PanelItemsReceived();
    EXPECT_EQ(controls->TextItemsRec->text, "No Items Received\n");
    FillLedger(12.4f);
    controls->PanelItemsReceived();
    // The boss's line comes last, without colour tags or a closing line break, unlike the noted
    // items above it.
    EXPECT_EQ(controls->TextItemsRec->text,
        "When you complete a level you will receive:\n<color=#4796FF>Rare</color> Helmet Lvl 3\n"
        "<color=#FFA00D>Legendary</color> Bow Lvl 4\nEpic Shield Lvl 5");
    EXPECT_EQ(controls->TextGold->text, "X12");
    EXPECT_EQ(controls->TextRuneUpg->text, "X3");
    EXPECT_EQ(controls->TextSpare->text, "X2");
    EXPECT_TRUE(controls->PanelItemsRec->activeSelf());
    GameState::arena = true;
    controls->PanelItemsReceived();
    // Only the opening sentence is compared: rfind from position 0 gives 0 exactly when the text
    // starts with it.
    EXPECT_EQ(controls->TextItemsRec->text.rfind("If you exit now you will get:\n", 0), 0u);
}

TEST_F(CharacterControlsTest, TheWinPanelCountsWhatCollectingBrings)
{
    ItemList::Clear();
    ProbabilityArmor::lvlFinal = 0;
    PortalScript::isInPortal = true;
    controls->OpenPanelWin();
    EXPECT_EQ(controls->TextWinItems->text, "X0");
    EXPECT_EQ(controls->TextWinGold->text, "X0");
    // Closed by hand so that the later check proves the second call opened it again.
    controls->PanelWin->SetActive(false);

    // Two items and the boss's.
    FillLedger(12.6f);
    controls->OpenPanelWin();
    EXPECT_TRUE(controls->PanelWin->activeSelf());
    EXPECT_EQ(controls->TextWinItems->text, "X3");
    EXPECT_EQ(controls->TextWinGold->text, "X13");
    EXPECT_EQ(controls->TextWinRuneUpg->text, "X3");
    EXPECT_EQ(controls->TextWinSpare->text, "X2");
}

// Moving on in the arena raises the stage level by 3 and the arena level by 1, and saves the
// current health, here 77 of 150, so the wounds are carried along.
TEST_F(CharacterControlsTest, NextArenaStageStoresHealth)
{
    GameState::arena = true;
    GameState::lvlGeneral = 4;
    GameState::curLvlArena = 1;
    Tick(1);
    player->curHealth = 77;
    controls->NextStageArena();
    EXPECT_EQ(GameState::lvlGeneral, 7);
    EXPECT_EQ(GameState::curLvlArena, 2);
    EXPECT_EQ(GameGPS::GetFloat("curHealthArena"), 77);
}
}

TEST_F(CharacterControlsTest, WholeNumbersOnTheScreenRoundHalvesAwayFromZero)
{
    // The share of the enemies killed: 1 of 8 is 12.5, shown as 13 (to the even neighbour it
    // would read 12).
    const struct {
        int killed, total;
        const char* shown;
    } kills[] = {
        { 0, 8, "0%" },
        { 1, 8, "13%" },
        { 3, 8, "38%" },
        { 5, 8, "63%" },
        { 7, 8, "88%" },
        { 1, 3, "33%" },
        { 2, 3, "67%" },
        { 1, 16, "6%" },
        { 8, 8, "100%" },
    };
    for (const auto& k : kills) {
        // The counts are forced instead of fought for. The list is padded with the living player,
        // each entry counting as one enemy left: for 1 killed of 8 it holds 7 entries, which gives
        // 1/8.
        controls->startEnemyCount = static_cast<float>(k.total);
        controls->Chars.assign(static_cast<size_t>(k.total - k.killed), player);
        // The text shows the share of the frame before.
        Tick(2);
        EXPECT_EQ(controls->textPercent->text, k.shown) << k.killed << " of " << k.total;
        controls->isSpawnChest = true;
    }
    // The ledger's gold on the loot summary.
    const struct {
        // The halves are exact as floats, so they really test the tie: rounding to even would show
        // 0.5 as X0, 2.5 as X2 and 1234.5 as X1234.
        float gold;
        const char* shown;
    } golds[] = { { 0, "X0" }, { 0.5f, "X1" }, { 1.5f, "X2" }, { 2.4f, "X2" }, { 2.5f, "X3" }, { 3.5f, "X4" },
        { 1234.5f, "X1235" } };
    ItemList::Clear();
    for (const auto& g : golds) {
        ItemList::goldList = g.gold;
        controls->PanelItemsReceived();
        EXPECT_EQ(controls->TextGold->text, g.shown) << g.gold;
    }
}
