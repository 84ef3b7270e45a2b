/*
 * Plays the game by itself through its widgets, taking one small decision per call of Step until
 * the goal is reached or a limit shows that the bot is lost. Step goes by the active scene: in the
 * hub it clears windows, does chores and opens the next stage; in battle it handles panels and
 * equipment and then lets the pilot fight. Handlers return true when they have claimed the step,
 * so the order in which they are called is their priority. Tap and Ready share lastAction, which
 * keeps actions apart. A stage's figures are differences from a baseline taken in BeginStage, and
 * EndStage or Fail files the finished record for Summary.
 */
#include "app/autoplay/AutoplayBot.h"

#include "app/autoplay/HubHands.h"
#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "content/hud/TutorialFrames.h"
#include "core/Currency.h"
#include "core/GameState.h"
#include "core/Tutorial.h"
#include "dungeon/CharacterControls.h"
#include "items/Inventory.h"
#include "items/ItemList.h"
#include "online/PlayerDataModel.h"
#include "online/UIWindowAccount.h"
#include "progression/PanelArena.h"
#include "progression/PanelSelectDiff.h"
#include "progression/Quests.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {
// A person needs a moment between two taps, and panels pop in over a few frames.
constexpr float TapGap = 0.3f;
// Waiting this long in the hub without getting anywhere means the bot is lost.
constexpr float HubPatience = 120;
// Seconds in one spot, going for the same thing, before the bot calls the stage stuck.
constexpr float StuckSeconds = 45;
// Seconds without getting closer to the portal before the bot asks the exit button to take it there.
constexpr float PortalPatience = 8;
// Taps the bot spends on the bag at the start of a stage at most.
constexpr int MaxEquipTaps = 30;

// Gives the slot in StageRecord::items for a rarity name: "Epic" gives 2, which Line prints after
// E. A name not listed here falls into slot 0, so every item is counted somewhere.
int RarityIndex(const std::string& rarity)
{
    if (rarity == "Rare")
        return 1;
    if (rarity == "Epic")
        return 2;
    if (rarity == "Legendary")
        return 3;
    return 0;
}

// Seconds of wall-clock time the bot waits for the account server's answer.
constexpr double ServerPatience = 20;

// The steady clock never jumps when the system time is set, but its origin is arbitrary, so only
// the difference of two readings means anything.
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Accepts null, so a lookup result can be passed in unchecked.
bool Shown(GameObject* o)
{
    return o && o->activeInHierarchy();
}

std::string RandomWord(std::mt19937_64& rng, size_t length)
{
    // 33 characters, without l, 0 and 1. The sizeof below also counts the terminating null, hence
    // the minus one that keeps it out of the words.
    static const char letters[] = "abcdefghijkmnopqrstuvwxyz23456789";
    std::string s;
    for (size_t i = 0; i < length; ++i)
        s += letters[rng() % (sizeof(letters) - 1)];
    return s;
}
}

// The totals in ItemList at this moment. A stage's share is the difference of two such readings:
// with 2 Rare items at the start and 5 now, the record shows R3.
StageRecord AutoplayBot::LedgerNow()
{
    StageRecord r;
    for (const std::string& rarity : ItemList::itemRarity)
        ++r.items[static_cast<size_t>(RarityIndex(rarity))];
    r.gold = ItemList::goldList;
    r.runeUpgrades = ItemList::runeUpgradeList;
    r.spareParts = ItemList::sparePartsList;
    return r;
}

// "lost" is padded to the width of "cleared" so that the columns line up. A stage cut short by
// Fail also reads as lost.
std::string StageRecord::Line() const
{
    return fmt::format(
        "{} {:>3}: {} in {:6.1f} s, kills {:3}, deaths {}, respawns {}, items C{} R{} E{} L{}, gold {:.0f}, "
        "rune upgrades {}, spare parts {}",
        arena ? "arena" : "stage", level, cleared ? "cleared" : "lost   ", seconds, kills, deaths, respawns,
        items[0], items[1], items[2], items[3], gold, runeUpgrades, spareParts);
}

AutoplayBot::AutoplayBot(AutoplayGoal g)
    : goal(g)
{
    // Two separate clocks: started is never moved and bounds the whole run, while lastProgress is
    // renewed on the way and bounds the time spent getting nowhere.
    started = Time::realtimeSinceStartup();
    lastProgress = started;
    // The account is the bot's own: a fresh address and a strong password for every new profile.
    std::random_device device;
    // One draw fills the upper 32 bits of the seed and the other is mixed into the lower ones.
    std::mt19937_64 rng((static_cast<unsigned long long>(device()) << 32) ^ device());
    email = "bot." + RandomWord(rng, 10) + "@runedeep.example";
    password = RandomWord(rng, 20);
}

float AutoplayBot::seconds() const
{
    return Time::realtimeSinceStartup() - started;
}

// Flushed line by line, so that the stages already played can be read even if the process ends
// abruptly. Without an output file it does nothing.
void AutoplayBot::Print(const std::string& line) const
{
    if (goal.out) {
        std::fprintf(goal.out, "%s\n", line.c_str());
        std::fflush(goal.out);
    }
}

// The first failure wins: later calls return at once, so the reason in Summary stays the original
// one.
void AutoplayBot::Fail(const std::string& why)
{
    if (result != Outcome::Running)
        return;
    pilot.Release();
    result = Outcome::Failed;
    failure = why;
    // A stage still open is filed here directly, because EndStage can itself call Fail. EndStage
    // clears inStage before it does so, which keeps its record from being filed twice.
    if (inStage) {
        inStage = false;
        current.cleared = false;
        records.push_back(current);
        Print(current.Line());
    }
    Log::Warn("AutoplayBot: gave up: {}", why);
}

// Step returns false from the very call that gets here, since it reports whether the result is
// still Running.
void AutoplayBot::Reach()
{
    pilot.Release();
    result = Outcome::Reached;
    Log::Info("AutoplayBot: reached the goal after {:.1f} s of game time", seconds());
}

// Only asks, and starts no new gap: after an action at 10.0 s this is false until 10.3 s.
bool AutoplayBot::Ready() const
{
    return Time::realtimeSinceStartup() - lastAction >= TapGap;
}

// The gap starts whether or not the tap succeeds, so a failed one is tried again after TapGap
// rather than on the very next step.
bool AutoplayBot::Tap(GameObject* widget)
{
    lastAction = Time::realtimeSinceStartup();
    return EventSystem::Tap(widget);
}

// Returns true while the run goes on. In a scene other than the hub and the battle the bot just
// waits, with only the limit for the whole run applying.
bool AutoplayBot::Step()
{
    if (result != Outcome::Running)
        return false;
    const float now = Time::realtimeSinceStartup();
    if (now - started > goal.totalSeconds) {
        Fail(fmt::format("out of time: {:.0f} s of game time without reaching the goal", goal.totalSeconds));
        return false;
    }
    const std::string scene = SceneManager::ActiveSceneName();
    if (scene != lastScene) {
        // Leaving the battle scene closes the open record. stageOver is the verdict: the win
        // panels set it before the tap that leaves, the lose panel clears it.
        if (lastScene == "SampleScene" && inStage)
            EndStage(stageOver);
        lastScene = scene;
        lastProgress = now;
        // Objects found in the old scene are not used in the new one, and a lastLookup of -1 lets
        // the first search there happen without delay.
        tour = nullptr;
        account = nullptr;
        lastLookup = -1;
        // The new number is what makes DoChores start over.
        if (scene == "Hub")
            ++hubVisits;
    }
    if (scene == "Hub")
        StepHub();
    else if (scene == "SampleScene")
        StepBattle();
    return result == Outcome::Running;
}

// A found object is returned without another search; the delay applies only after a miss. The
// result is null until something is found, so callers must check it.
template <typename T> T* AutoplayBot::Cached(Ref<T>& ref, bool includeInactive)
{
    // Looking objects up walks the whole scene (thousands of tiles in a stage); a missing one
    // is looked for again at most a few times a second.
    if (!ref && Time::realtimeSinceStartup() - lastLookup >= 0.25f) {
        ref = GameObject::FindObjectOfType<T>(includeInactive);
        if (!ref)
            lastLookup = Time::realtimeSinceStartup();
    }
    return ref.get();
}

// Returns true for as long as the panel shows, even when it is too early to tap, so that nothing
// else is done meanwhile.
bool AutoplayBot::HandleTutorial()
{
    // Inactive objects are searched too; whether the tutorial is really up is decided by its
    // panel.
    Tutorial* shownTour = Cached(tour, true);
    if (!shownTour || !Shown(shownTour->Panel))
        return false;
    if (Ready())
        Tap(shownTour->Panel->FindChild("Next"));
    return true;
}

// Does one thing per call and reads the widgets again each time to see what is still missing:
// address, password, agreement, then the sign-up itself. The window claims the step as long as it
// shows, so no stage is started behind it.
bool AutoplayBot::HandleAccountWindow()
{
    UIWindowAccount* window = Cached(account, true);
    if (!window || !Shown(window->panel))
        return false;
    if (!Ready())
        return true;
    // The server answers in wall-clock time, however fast the game runs; game time spent
    // waiting for it is no sign of a lost bot.
    if (signUpSent && WallSeconds() - signUpAt < ServerPatience) {
        lastProgress = Time::realtimeSinceStartup();
        return true;
    }
    // With an address already filled in, the first choice is to confirm it and wait for the
    // server. An empty address, or a sign-in already tried, leads to the button for creating an
    // account instead.
    if (Shown(window->LoginGroup)) {
        // A profile that knows its address but lost its session: sign in with what the bot typed.
        if (triedSignIn || window->InputEmail->text().empty()) {
            Tap(window->BtnCreat->gameObject());
            return true;
        }
        Tap(window->BtnConfitm->gameObject());
        signUpSent = true;
        signUpAt = WallSeconds();
        return true;
    }
    if (!Shown(window->SignGroup))
        return true;
    // The text is compared on a later call than the one that typed it, so a field that did not
    // take the text is simply filled again.
    if (window->InputEmail->text() != email) {
        Tap(window->InputEmail->gameObject());
        window->InputEmail->Type(email);
        return true;
    }
    if (window->InputPasswd->text() != password) {
        Tap(window->InputPasswd->gameObject());
        window->InputPasswd->Type(password);
        return true;
    }
    if (!window->ToggleAgree->isOn) {
        Tap(window->ToggleAgree->gameObject());
        return true;
    }
    // Getting here with signUpSent set means that ServerPatience has run out with the window still
    // open. The first time the bot turns to the login button and clears the flag, which also ends
    // the waiting; the second time it gives up.
    if (signUpSent) {
        // The sign-up went unanswered or was refused: the address may be taken already.
        if (triedSignIn) {
            Fail("the account window did not close: the server refused both sign-up and sign-in");
            return true;
        }
        triedSignIn = true;
        Tap(window->BtnLogin->gameObject());
        signUpSent = false;
        return true;
    }
    Tap(window->BtnSignUp->gameObject());
    signUpSent = true;
    signUpAt = WallSeconds();
    return true;
}

bool AutoplayBot::HandleHubPopups()
{
    // Returning false here lets the later handlers run, but they check Ready as well before they
    // act, so nothing is tapped too early.
    if (!Ready())
        return false;
    GameObject* popup = HubHands::OpenPopup();
    if (!popup)
        return false;
    Tap(HubHands::CloserOf(popup));
    return true;
}

// Runs the chores once per hub visit. True means the chores still claim the step; the first time
// hands.Step finds nothing to do they are over until hubVisits changes.
bool AutoplayBot::DoChores()
{
    if (!goal.hubChores)
        return false;
    if (choreVisit != hubVisits) {
        choreVisit = hubVisits;
        hands.Begin();
        choresActive = true;
    }
    if (!choresActive)
        return false;
    if (!Ready())
        return true;
    if (hands.Step()) {
        // The gap before the next action counts from here, as it does after a Tap.
        lastAction = Time::realtimeSinceStartup();
        return true;
    }
    choresActive = false;
    return false;
}

// Normal stages come first, then the arena, then the goal is reached. With 3 stages and 2 arena
// stages wanted, the bot clears three, plays two in the arena and stops. Entering takes separate
// steps: one tap opens the panel, a later one starts the fight.
bool AutoplayBot::StartNextStage()
{
    if (!Ready())
        return true;
    const bool wantsNormal = normalCleared < goal.stages;
    wantArena = !wantsNormal && arenaPlayed < goal.arenaStages;
    if (!wantsNormal && !wantArena) {
        Reach();
        return true;
    }
    if (wantArena) {
        // By now the normal stages of the goal are cleared and the bot would play no more of them,
        // so waiting would not raise the level.
        if (GameState::lvlMax < PanelArena::UnlockLevel) {
            Fail(fmt::format("the arena opens at level {}; the highest level is {}", PanelArena::UnlockLevel,
                GameState::lvlMax));
            return true;
        }
        auto* arena = GameObject::FindObjectOfType<PanelArena>(true);
        if (arena && Shown(arena->Panel)) {
            Tap(arena->Panel->FindChild("Fight"));
            return true;
        }
        Tap(TutorialFrames::Find("Canvas/HubMenu/BtnArena"));
        return true;
    }
    PanelSelectDiff* stages = PanelSelectDiff::instance;
    if (stages && Shown(stages->Panel)) {
        // The panel opens on the highest unlocked level, which is the one the bot plays.
        Tap(stages->buttonFight->gameObject());
        return true;
    }
    Tap(TutorialFrames::Find("Canvas/HubMenu/BtnPlay"));
    return true;
}

void AutoplayBot::StepHub()
{
    const float now = Time::realtimeSinceStartup();
    // lastProgress is renewed on entering the scene and while waiting for the account server, but
    // not by chores. The chores of a visit and the way into the next stage must therefore fit into
    // HubPatience together.
    if (now - lastProgress > HubPatience) {
        Fail(fmt::format("stuck in the hub for {:.0f} s", HubPatience));
        return;
    }
    if (HandleTutorial() || HandleAccountWindow() || HandleHubPopups())
        return;
    if (DoChores())
        return;
    StartNextStage();
}

// Must run before any figure of the stage is taken: it sets the baselines that StepBattle
// subtracts and clears what the last stage left behind, such as stageOver, which would otherwise
// count as a win for this one.
void AutoplayBot::BeginStage()
{
    current = StageRecord {};
    current.level = GameState::lvlGeneral;
    current.arena = GameState::arena;
    stageStarted = Time::realtimeSinceStartup();
    stageOver = false;
    playerDead = false;
    inStage = true;
    // The quest counter is not reset here, so the stage's kills are counted from its present
    // value.
    killBase = Quests::curProgress[Quests::Kills];
    // Arena stages follow one another on one ledger: each line shows its own share.
    ledgerBase = LedgerNow();
    pilot.Reset();
    heroMeasured = false;
    equipping = goal.hubChores;
    equipTaps = 0;
    hands.BeginEquip();
    if (CharacterControls* controls = CharacterControls::instance) {
        for (CombatUnit* enemy : controls->Chars) {
            current.enemyHealth += enemy->StartHealth;
            current.enemyDamage += enemy->damage;
        }
        current.enemies = static_cast<int>(controls->Chars.size());
        // Turns the sums into averages: enemies with 100, 200 and 300 health give 200. An empty
        // list is left undivided.
        if (current.enemies > 0) {
            current.enemyHealth /= static_cast<float>(current.enemies);
            current.enemyDamage /= static_cast<float>(current.enemies);
        }
    }
}

// An arena stage counts towards the goal once played, won or lost, while a normal stage counts
// only when cleared. Losing a normal stage ends the whole run.
void AutoplayBot::EndStage(bool cleared)
{
    inStage = false;
    pilot.Release();
    current.cleared = cleared;
    records.push_back(current);
    Print(current.Line());
    if (current.arena)
        ++arenaPlayed;
    else if (cleared)
        ++normalCleared;
    if (!cleared && !current.arena)
        Fail(fmt::format("out of respawns on stage {}", current.level));
}

bool AutoplayBot::HandleStagePanels()
{
    CharacterControls* c = CharacterControls::instance;
    if (!c)
        return false;
    if (Shown(c->PanelLose)) {
        pilot.Release();
        equipping = false;
        // The panel stays up over many steps; playerDead makes it count as one death until a step
        // finds the panel gone.
        if (!playerDead) {
            playerDead = true;
            ++current.deaths;
        }
        if (!Ready())
            return true;
        // The bag may still be open over the panel.
        if (Inventory* bag = Inventory::_internal; bag && Shown(bag->bagScreen)) {
            Tap(bag->bagScreen->FindChild("Close"));
            return true;
        }
        // With 2 respawns allowed, the third death on a stage makes the bot leave.
        bool canRespawn
            = c->btnRespawn && c->btnRespawn->interactable && current.respawns < goal.respawnsPerStage;
        if (canRespawn) {
            ++current.respawns;
            Tap(c->btnRespawn->gameObject());
        } else {
            GameObject* exit = HubHands::ButtonLabelled(c->PanelLose, { "Exit", "Hub", "Leave", "Menu" });
            stageOver = false;
            Tap(exit);
        }
        return true;
    }
    playerDead = false;
    if (Shown(c->PanelWin)) {
        pilot.Release();
        if (Ready()) {
            stageOver = true;
            Tap(HubHands::FirstButton(c->PanelWin));
        }
        return true;
    }
    if (Shown(c->PanelNextStage)) {
        pilot.Release();
        if (Ready()) {
            stageOver = true;
            // arenaPlayed does not yet include the stage just won, hence the plus one. With 3
            // wanted and 1 filed, 2 < 3 goes on to the next; with 2 filed, 3 < 3 is false and the
            // bot leaves.
            bool more = arenaPlayed + 1 < goal.arenaStages;
            GameObject* next = HubHands::ButtonLabelled(c->PanelNextStage, { "Next", "Continue", "Fight" });
            GameObject* leave
                = HubHands::ButtonLabelled(c->PanelNextStage, { "Exit", "Collect", "Hub", "Leave" });
            if (more && next) {
                // The next arena stage is a new stage in the same scene: close this one's record.
                EndStage(true);
                Tap(next);
                return true;
            }
            Tap(leave ? leave : c->btnExitArena);
        }
        return true;
    }
    for (GameObject* panel : { c->exitPanel, c->PanelItemsRec }) {
        if (Shown(panel)) {
            if (Ready())
                Tap(HubHands::CloserOf(panel));
            return true;
        }
    }
    return false;
}

void AutoplayBot::StepBattle()
{
    const float now = Time::realtimeSinceStartup();
    CharacterControls* controls = CharacterControls::instance;
    if (!controls) {
        if (now - lastProgress > 20)
            Fail("the battle scene has no stage controller");
        return;
    }
    if (!inStage) {
        // An enemy count of zero is waited on for at most 5 s after entering the scene; then the
        // stage begins regardless.
        if (controls->startEnemyCount <= 0 && now - lastProgress < 5)
            return; // the stage is still being populated
        BeginStage();
    }
    // A new arena stage in the same scene starts a new record.
    if (current.arena && GameState::lvlGeneral != current.level && !stageOver)
        BeginStage();

    // The record is brought up to date before the checks below, because several of them can close
    // it and file it as it stands.
    current.seconds = now - stageStarted;
    current.kills = Quests::curProgress[Quests::Kills] - killBase;
    StageRecord ledger = LedgerNow();
    for (size_t i = 0; i < 4; ++i)
        current.items[i] = ledger.items[i] - ledgerBase.items[i];
    current.gold = ledger.gold - ledgerBase.gold;
    current.runeUpgrades = ledger.runeUpgrades - ledgerBase.runeUpgrades;
    current.spareParts = ledger.spareParts - ledgerBase.spareParts;

    // Checked ahead of the panels, so one that never closes also ends the run. The time includes
    // equipping and respawning, not just fighting.
    if (current.seconds > goal.stageSeconds) {
        bool won = controls->finalCount > 0;
        Fail(fmt::format("stuck on {} {}: {} after {:.0f} s, {}", current.arena ? "arena stage" : "stage",
            current.level, won ? "cleared but not left" : "not cleared", goal.stageSeconds,
            pilot.Describe()));
        return;
    }
    if (HandleTutorial())
        return;
    if (HandleStagePanels())
        return;
    // The pilot does not fight until the bag is done with.
    if (equipping) {
        pilot.Release();
        if (Ready()) {
            // A bag that keeps the bot busy longer than a player would bother is closed.
            if (++equipTaps <= MaxEquipTaps && hands.EquipStep())
                lastAction = now;
            else {
                // Reached when EquipStep has nothing left to do or when the count is used up. With
                // a limit of 30, the 31st round no longer calls EquipStep and logs the warning.
                equipping = false;
                if (equipTaps > MaxEquipTaps)
                    Log::Warn("AutoplayBot: gave up putting on equipment on stage {}", current.level);
            }
        }
        return;
    }
    // The hero as it starts the fight, with its equipment on.
    if (!heroMeasured) {
        // Without a hero yet, heroMeasured stays false and the next step tries again. The damage
        // is that of spell slot 0 when it is above zero, otherwise mainDamage.
        if (CombatUnit* hero = BattlePilot::Hero()) {
            heroMeasured = true;
            current.heroHealth = hero->StartHealth;
            auto* skills = hero->GetComponent<ActiveSpellManager>();
            current.heroDamage = skills && skills->damageSpell[0] > 0 ? skills->damageSpell[0]
                                                                      : ActiveSpellManager::mainDamage;
        }
    }
    BattlePilot::Goal going = pilot.Step(now);
    if (pilot.StuckSeconds(now) > StuckSeconds) {
        // Indexed by the value of BattlePilot::Goal, so the order of these words must follow that
        // enum.
        static const char* names[] = { "nothing", "an enemy", "loot", "the portal" };
        Fail(fmt::format("stuck on stage {}: no way to {} for {:.0f} s", current.level,
            names[static_cast<int>(going)], StuckSeconds));
        return;
    }
    // At the portal the exit button leaves; away from it the same button ("To portal") takes the
    // hero there, which the bot uses when its own way there is blocked.
    bool atPortal = going == BattlePilot::Goal::Portal && pilot.InPortal();
    // PortalPatience must stay well below StuckSeconds: the button is tried after 8 s, long before
    // the check above gives up at 45 s.
    bool blocked = going == BattlePilot::Goal::Portal && pilot.StuckSeconds(now) > PortalPatience;
    if ((atPortal || blocked) && Ready() && Shown(controls->buttonExit))
        Tap(controls->buttonExit);
}

// Reads Currency, not the ItemList totals that the stage records are made from.
std::string AutoplayBot::Balances()
{
    return fmt::format("balances: gold {:.2f}, gems {}, rune upgrades {}, spare parts {}", Currency::gold,
        Currency::gems, Currency::runeUpgrade, Currency::spareParts);
}

// Adds up the filed records, lost ones included. Call it once Step has returned false: a run still
// going would be reported as failed.
std::string AutoplayBot::Summary() const
{
    int cleared = 0, deaths = 0, respawns = 0, kills = 0, runes = 0, spares = 0;
    float gold = 0, time = 0;
    std::array<int, 4> items {};
    for (const StageRecord& r : records) {
        cleared += r.cleared ? 1 : 0;
        deaths += r.deaths;
        respawns += r.respawns;
        kills += r.kills;
        runes += r.runeUpgrades;
        spares += r.spareParts;
        gold += r.gold;
        time += r.seconds;
        for (size_t i = 0; i < 4; ++i)
            items[i] += r.items[i];
    }
    return fmt::format("autoplay: {} stages played, {} cleared, {:.1f} s of game time in stages ({:.1f} s in "
                       "all), kills {}, "
                       "deaths {}, respawns {}, items C{} R{} E{} L{}, gold {:.0f}, rune upgrades {}, spare "
                       "parts {}; highest "
                       "level {}; {}",
        records.size(), cleared, time, seconds(), kills, deaths, respawns, items[0], items[1], items[2],
        items[3], gold, runes, spares, GameState::lvlMax,
        result == Outcome::Reached ? "goal reached" : "failed: " + failure);
}
