/*
 * Steps a character rig by fixed 0.05 s frames and logs its callbacks as name@frame, so that both
 * their order and their timing can be compared. A clip is a pair of a length and an event time:
 * the event is the hit frame of an attack or the pre-death call of a death, and the length ends
 * the action or brings the death call.
 */
#include "EngineTest.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

#include <string>
#include <vector>

namespace {
class CharacterRigTest : public EngineTest {
protected:
    CharacterRig* Make()
    {
        rig = GameObject::Create("Rig")->AddComponent<CharacterRig>();
        // A rig has no clips of its own; the template gives them, as these do.
        rig->clips = { { CharacterRig::Slash1H, { 0.4f, 0.2f } }, { CharacterRig::Hit, { 0.2f, 0.f } } };
        rig->onHitFrame = [this] { events.push_back("hit@" + std::to_string(frames)); };
        rig->onPreDeath = [this] { events.push_back("pre@" + std::to_string(frames)); };
        rig->onDeath = [this] { events.push_back("death@" + std::to_string(frames)); };
        return rig;
    }
    // The counter goes up before the tick, so a callback in the first frame is logged as 1.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            ++frames;
            Tick(1, 0.05f);
        }
    }
    CharacterRig* rig { nullptr };
    std::vector<std::string> events;
    int frames { 0 };
};

TEST_F(CharacterRigTest, AttackCallsItsHitFrameOnce)
{
    Make();
    // 0.2 s is four frames of 0.05 s: nothing after three, the hit on the fourth.
    rig->clips[CharacterRig::Slash1H] = { 0.4f, 0.2f };
    rig->Play(CharacterRig::Slash1H);
    Frames(3);
    EXPECT_TRUE(events.empty());
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string> { "hit@4" }));
    Frames(10);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(rig->currentAction().empty());
}

TEST_F(CharacterRigTest, HitReactionDoesNotCancelASwing)
{
    Make();
    rig->Play(CharacterRig::Slash1H);
    Frames(2);
    // The swing is two frames in and its hit is due on the fourth, so the one event within the
    // next three is the swing's own; the reaction is just counted.
    rig->Play(CharacterRig::Hit);
    Frames(3);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(rig->hitReactions(), 1);
}

TEST_F(CharacterRigTest, DeathStateCallsPreDeathThenDeath)
{
    Make();
    rig->clips[CharacterRig::DeathClip] = { 0.6f, 0.1f };
    bool faceReset = false;
    rig->AddStateExitListener("Death", [&] { faceReset = true; });
    // Death cuts the swing short, so no hit is logged. Counted from the state change, 0.1 s gives
    // pre@2 and 0.6 s gives death@12. The exit listener waits until Idle is set and runs inside
    // that call.
    rig->Play(CharacterRig::Slash1H);
    rig->SetState(RigState::Death);
    Frames(20);
    EXPECT_EQ(events, (std::vector<std::string> { "pre@2", "death@12" }));
    EXPECT_FALSE(faceReset);
    rig->SetState(RigState::Idle);
    EXPECT_TRUE(faceReset);
}

TEST_F(CharacterRigTest, ViewsAndSlots)
{
    Make();
    rig->ShowView(CharacterRig::Left);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(rig->ViewObject(v)->activeSelf(), v == CharacterRig::Left);
    rig->ShowAllViews();
    EXPECT_EQ(rig->shownView(), -1);
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(rig->ViewObject(v)->activeSelf());
    rig->Equip(CharacterRig::ShieldSlot, "Shield.Oak");
    EXPECT_EQ(rig->SlotSprite(10), "Shield.Oak");
    EXPECT_TRUE(rig->ViewObject(0)->FindChild("Slot10")->activeSelf());
    rig->Equip(CharacterRig::ShieldSlot, "");
    EXPECT_FALSE(rig->ViewObject(0)->FindChild("Slot10")->activeSelf());
    rig->Equip(11, "x");
    rig->Play("Dance");
    EXPECT_TRUE(Log::Contains("CharacterRig: no equipment slot 11"));
    EXPECT_TRUE(Log::Contains("CharacterRig: no action \"Dance\""));
}

TEST_F(CharacterRigTest, WithoutClipsNothingPlaysAndDeathComesAtOnce)
{
    Make();
    rig->clips.clear();
    rig->Play(CharacterRig::Slash1H);
    Frames(20);
    EXPECT_TRUE(events.empty()) << "an action without a clip has no hit frame";
    EXPECT_TRUE(Log::Contains("CharacterRig: no action \"Slash1H\""));
    // 20 frames have passed, so with no clip to wait for both calls come on frame 21.
    rig->SetState(RigState::Death);
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string> { "pre@21", "death@21" }));
    EXPECT_TRUE(Log::Contains("has no death clip"));
}
}
