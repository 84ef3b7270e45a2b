/*
 * Walks the player through a tour, choosing the hub or the battle version by the active scene; a
 * scene not called "Hub" counts as battle. Start loads the texts and, if that tour's flag is
 * unset, starts a routine that opens step 0 after a short block on input. NextStage then moves on
 * one step at a time until OpenStage finds the id past the end and calls Finish, which stores the
 * flag. Update only drives the panel's growth.
 */
#include "core/Tutorial.h"

#include "core/GameGPS.h"
#include "core/Widgets.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

// Defined here rather than inline so that every reader of the flags links this file and with it
// the reset below.
Tutorial::Statics Tutorial::statics;
const bool Tutorial::resetRegistered = ProcessState::Register("Tutorial", [] { statics = {}; });

const std::array<const char*, Tutorial::HubSteps> Tutorial::HubTexts {
    "Welcome! I will tell you very briefly about the main points",
    "In this section, you will be able to view and assign different abilities to use in combat.",
    "The inventory serves as a storage for all the equipment and potions received. There you can put on / take off the character's equipment",
    "In the Shop you can purchase various amplifiers that can help you complete dungeons",
    "In the crafting panel, you can create the equipment you need in exchange for resources",
    "Here you can increase the level of equipment items",
    "By clicking here, you can see the detailed stats of the character",
    "You can start the game by clicking on this button and selecting a level",
    "Arena is a separate game mode. You will receive rewards depending on the last completed stage",
    "Complete tasks and get valuable rewards in this section",
};

const std::array<const char*, Tutorial::BattleSteps> Tutorial::BattleTexts {
    "Let's take a quick look at the basic controls and indicators in combat",
    "This is where your abilities are located. As you progress through the levels, new abilities and slots for their use will open.",
    "Here you can look at the level map, use a healing potion and exit the dungeon by returning back to the menu",
    "The level will be considered completed when all opponents in the dungeon are defeated. Here we can see the progress",
};

namespace {
bool InHub() { return SceneManager::ActiveSceneName() == "Hub"; }

}

void Tutorial::Awake()
{
    // Hidden at first, so Update holds the panel at its small scale until OpenStage shows it.
    Widgets::SetShown(Panel, false);
    Widgets::SetShown(NonTouch, false);
    isOverTut = GameGPS::GetBool("isOverTut", isOverTut);
    isOverTutBattle = GameGPS::GetBool("isOverTutBattle", isOverTutBattle);
}

void Tutorial::Start()
{
    bool hub = InHub();
    // The array has ten slots for the hub; in battle only the first four are filled and the rest
    // stay empty.
    stageText = {};
    if (hub)
        for (int i = 0; i < HubSteps; ++i)
            stageText[static_cast<size_t>(i)] = HubTexts[static_cast<size_t>(i)];
    else
        for (int i = 0; i < BattleSteps; ++i)
            stageText[static_cast<size_t>(i)] = BattleTexts[static_cast<size_t>(i)];
    if (hub ? !isOverTut : !isOverTutBattle)
        StartRoutine(StartTutorial());
}

Routine Tutorial::StartTutorial()
{
    Widgets::SetShown(NonTouch, true);
    co_await Seconds { 1 };
    OpenStage(0);
    // Lifted only once step 0 is open, so the blocker covers the whole wait.
    Widgets::SetShown(NonTouch, false);
}

void Tutorial::Update()
{
    if (!Panel)
        return;
    Transform& t = Panel->transform();
    if (!Panel->activeSelf()) {
        // Repeated on each hidden frame, so the next showing starts small. Moving between steps
        // leaves the panel active and does not replay the growth.
        t.SetLocalScale({ HiddenScale, HiddenScale, 1 });
        return;
    }
    Vector3 scale = t.localScale();
    // Counted in frames, not seconds: from 0.01, fifteen steps of 1/15 end at about 1.01, where
    // the test above stops the growth.
    if (scale.x < 1)
        t.SetLocalScale({ scale.x + PopInPerFrame, scale.y + PopInPerFrame, scale.z });
}

void Tutorial::NextStage()
{
    stage += 1;
    OpenStage(stage);
}

void Tutorial::OpenStage(int id)
{
    bool hub = InHub();
    // The hub tour is as long as its frames; the battle tour always has its four steps, however
    // many frames the battle scene carries.
    bool past = hub ? id >= static_cast<int>(StageFrames.size()) : id > BattleSteps - 1;
    // A hub without frames finishes at step 0, since 0 is already past its end. In battle ids 0 to
    // 3 are steps and 4 finishes.
    if (past) {
        Finish(hub);
        return;
    }
    if (id < 0) {
        Log::Warn("Tutorial: step {} does not exist; the tour stays where it is", id);
        return;
    }
    ShowFrame(id);
    // The hub's length follows its frames, so it may exceed the ten texts; steps beyond them get
    // an empty text instead of a read outside the array.
    if (textOnPanel)
        textOnPanel->text = id < HubSteps ? stageText[static_cast<size_t>(id)] : std::string();
    Widgets::SetShown(Panel, true);
}

void Tutorial::ShowFrame(int id)
{
    // Switches the old frame off in the same pass that lights the new one. An id with no frame,
    // possible in battle, leaves them all dark.
    for (size_t i = 0; i < StageFrames.size(); ++i)
        Widgets::SetShown(StageFrames[i], static_cast<int>(i) == id);
}

void Tutorial::Finish(bool hub)
{
    Widgets::SetShown(Panel, false);
    for (GameObject* frame : StageFrames)
        Widgets::SetShown(frame, false);
    if (hub) {
        isOverTut = true;
        GameGPS::SetBool("isOverTut", true);
    } else {
        isOverTutBattle = true;
        GameGPS::SetBool("isOverTutBattle", true);
    }
    // Has to follow the flag above: the save writes nothing while isOverTut is false, so the hub
    // tour's end would otherwise not be stored.
    GameGPS::Save();
    Log::Info("Tutorial: the {} tour is over", hub ? "hub" : "battle");
}
