/*
 * Checks how sounds and music reach the three audio sources of the scene's sound manager. Entering
 * a scene creates the manager, which takes its volumes and mute flags from the store; sound ids
 * are then played or stopped through it, and the tests read the outcome from the recorded audio
 * events and from the sources themselves. The event record, the mute flags, the music clock and
 * the manager pointer are static, so the order matters: settings go in before the scene loads, and
 * events are cleared just before the step under test.
 */
#include "EngineTest.h"

#include "content/InstallContent.h"
#include "content/hud/HubHud.h"
#include "core/GameGPS.h"
#include "core/SoundManager.h"

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {
// Installs the content that the scenes are built from and empties the log, so that a later search
// of the log finds only lines from the test itself.
class SoundManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        Log::ClearLines();
    }

    // Loads a scene and returns its manager. The events of the scene's own start, such as its
    // first music track, are dropped here, so a test sees only what it causes itself.
    SoundManager* EnterScene(const char* scene = "Hub")
    {
        SceneManager::LoadSceneImmediate(scene);
        AudioSource::ClearEvents();
        EXPECT_NE(SoundManager::_internal, nullptr);
        return SoundManager::_internal;
    }

    // Picks the events of one source, in the order they were recorded. The result is a copy and
    // stays valid after ClearEvents.
    static std::vector<AudioEvent> EventsOn(const std::string& source)
    {
        std::vector<AudioEvent> out;
        for (const auto& e : AudioSource::Events())
            if (e.source == source)
                out.push_back(e);
        return out;
    }
};
}

TEST_F(SoundManagerTest, MuteFlagsAndVolumesFromTheStoreApplyWhenTheSceneStarts)
{
    struct Case {
        bool muteMusic;
        bool muteSound;
    };
    for (const Case c :
        { Case { true, true }, Case { true, false }, Case { false, true }, Case { false, false } }) {
        // googletest runs SetUp once per test, so each case calls it again before storing its own
        // settings.
        SetUp();
        GameGPS::SetBool("muteMusic", c.muteMusic);
        GameGPS::SetBool("muteSound", c.muteSound);
        // Three different volumes, so that a mix-up between the sources would show.
        GameGPS::SetFloat("audioSource.volume", 0.25f);
        GameGPS::SetFloat("audioSourceLoop", 0.5f);
        GameGPS::SetFloat("audioSourceMusic", 0.75f);
        // Cleared before the load and not after it, as EnterScene would do, because the music
        // event that the load itself causes is checked below.
        AudioSource::ClearEvents();
        SceneManager::LoadSceneImmediate("Hub");
        SoundManager* sound = SoundManager::_internal;
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->_audioSource, nullptr);
        ASSERT_NE(sound->_audioSourceLoop, nullptr);
        ASSERT_NE(sound->_audioSourceMusic, nullptr);
        EXPECT_EQ(SoundManager::muteMusic, c.muteMusic);
        EXPECT_EQ(SoundManager::muteSound, c.muteSound);
        EXPECT_EQ(sound->_audioSourceMusic->mute, c.muteMusic);
        EXPECT_EQ(sound->_audioSource->mute, c.muteSound);
        EXPECT_EQ(sound->_audioSourceLoop->mute, c.muteSound);
        EXPECT_FLOAT_EQ(sound->_audioSource->volume, 0.25f);
        EXPECT_FLOAT_EQ(sound->_audioSourceLoop->volume, 0.5f);
        EXPECT_FLOAT_EQ(sound->_audioSourceMusic->volume, 0.75f);

        // The hub's music starts with the scene, already muted or not.
        auto music = EventsOn(HubHud::MusicSource);
        ASSERT_FALSE(music.empty());
        EXPECT_EQ(music.back().kind, AudioEvent::Kind::Play);
        // rfind with position 0 looks only at the start of the name, so a result of 0 means that
        // the name begins with this prefix.
        EXPECT_EQ(music.back().clip.rfind("music/hub", 0), 0u) << music.back().clip;
        EXPECT_EQ(music.back().mute, c.muteMusic);
        EXPECT_FLOAT_EQ(music.back().volume, 0.75f);

        // A muted source still records its event, with the mute flag set in it; muting does not
        // skip the call.
        sound->PlaySound(7);
        auto effects = EventsOn(HubHud::EffectsSource);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].mute, c.muteSound);
    }
}

TEST_F(SoundManagerTest, UnstoredSettingsKeepTheCurrentMuteFlagsAndFullVolume)
{
    // The flag is static and set before the scene exists. With no stored value to override it, it
    // must survive the start and reach the new source.
    SoundManager::muteSound = true;
    SoundManager* sound = EnterScene();
    EXPECT_TRUE(SoundManager::muteSound);
    EXPECT_FALSE(SoundManager::muteMusic);
    EXPECT_TRUE(sound->_audioSource->mute);
    EXPECT_FLOAT_EQ(sound->_audioSource->volume, 1.f);
    EXPECT_FLOAT_EQ(sound->_audioSourceMusic->volume, 1.f);
}

TEST_F(SoundManagerTest, EachIdPlaysItsClipOnItsSource)
{
    SoundManager* sound = EnterScene("SampleScene");
    struct Case {
        int id;
        const char* source;
        const char* clip;
        AudioEvent::Kind kind;
    };
    const auto shot = AudioEvent::Kind::PlayOneShot;
    // Id 2 is the exception in the table: it starts the loop source with Play, while the others
    // are one-shots on the effects source.
    const Case cases[] = {
        { 0, HubHud::EffectsSource, "sfx/appoint", shot },
        { 1, HubHud::EffectsSource, "sfx/openChest", shot },
        { 2, HubHud::LoopSource, "sfx/move", AudioEvent::Kind::Play },
        { 3, HubHud::EffectsSource, "sfx/bowShot", shot },
        { 4, HubHud::EffectsSource, "sfx/swordShot", shot },
        { 5, HubHud::EffectsSource, "sfx/coinDrop", shot },
        { 6, HubHud::EffectsSource, "sfx/monstrSwoosh", shot },
        { 7, HubHud::EffectsSource, "sfx/upgrade", shot },
        { 8, HubHud::EffectsSource, "sfx/winbattle", shot },
        { 9, HubHud::EffectsSource, "sfx/losebattle", shot },
        { 10, HubHud::EffectsSource, "sfx/openInv", shot },
        { 11, HubHud::EffectsSource, "sfx/monstrHit", shot },
        { 12, HubHud::EffectsSource, "sfx/selectMenu", shot },
        { 13, HubHud::EffectsSource, "sfx/dissSound", shot },
    };
    for (const auto& c : cases) {
        AudioSource::ClearEvents();
        SoundManager::_PlaySound(c.id);
        // A reference to the live record, good only until the ClearEvents of the next round.
        const auto& events = AudioSource::Events();
        ASSERT_EQ(events.size(), 1u) << "id " << c.id;
        EXPECT_EQ(events[0].source, c.source) << "id " << c.id;
        EXPECT_EQ(events[0].clip, c.clip) << "id " << c.id;
        EXPECT_EQ(events[0].kind, c.kind) << "id " << c.id;
    }
    // The loop started by id 2 is still running after ids 3 to 13, since those play on another
    // source.
    EXPECT_TRUE(sound->_audioSourceLoop->isPlaying());
    EXPECT_TRUE(sound->_audioSourceLoop->loop);
}

TEST_F(SoundManagerTest, EachNamedSoundPlaysWhatItsIdPlays)
{
    SoundManager* sound = EnterScene("SampleScene");
    // Ties each name to its number, so that reordering the names cannot silently change which clip
    // a caller gets.
    const std::pair<SoundId, int> names[] = { { SoundId::Equip, 0 }, { SoundId::Chest, 1 },
        { SoundId::MoveLoop, 2 }, { SoundId::BowShot, 3 }, { SoundId::SwordShot, 4 }, { SoundId::Coin, 5 },
        { SoundId::EnemySwoosh, 6 }, { SoundId::Upgrade, 7 }, { SoundId::WinBattle, 8 },
        { SoundId::LoseBattle, 9 }, { SoundId::OpenInventory, 10 }, { SoundId::EnemyHit, 11 },
        { SoundId::MenuOpen, 12 }, { SoundId::Disassemble, 13 } };
    // A sound added to the table makes this fail until its name is listed above.
    ASSERT_EQ(std::size(names), static_cast<size_t>(SoundManager::SoundCount));
    for (const auto& [name, id] : names) {
        AudioSource::ClearEvents();
        SoundManager::_PlaySound(id);
        // Copied, because the ClearEvents on the next line would empty a reference as well.
        const auto byId = AudioSource::Events();
        AudioSource::ClearEvents();
        SoundManager::_PlaySound(name);
        const auto byName = AudioSource::Events();
        ASSERT_EQ(byName.size(), 1u) << "id " << id;
        ASSERT_EQ(byId.size(), 1u) << "id " << id;
        EXPECT_EQ(byName[0].source, byId[0].source) << "id " << id;
        EXPECT_EQ(byName[0].kind, byId[0].kind) << "id " << id;
        EXPECT_EQ(byName[0].clip, byId[0].clip) << "id " << id;
    }
    // The loop is still playing from the MoveLoop round, so this shows that a name works for
    // stopping too.
    SoundManager::_StopSound(SoundId::MoveLoop);
    EXPECT_FALSE(sound->_audioSourceLoop->isPlaying());
}

TEST_F(SoundManagerTest, IdsOutsideTheTablePlayNothing)
{
    EnterScene();
    // -1 and 14 lie directly outside the valid range of 0 to 13. Such an id is reported in the log
    // and leaves no event.
    for (int id : { -1, 14, 15, 1000 }) {
        Log::ClearLines();
        SoundManager::_PlaySound(id);
        EXPECT_TRUE(AudioSource::Events().empty()) << "id " << id;
        EXPECT_TRUE(Log::Contains("SoundManager: sound id " + std::to_string(id) + " is not one of 0 to 13"))
            << id;
    }
}

TEST_F(SoundManagerTest, OnlyTheLoopStops)
{
    SoundManager* sound = EnterScene();
    sound->PlaySound(2);
    ASSERT_TRUE(sound->_audioSourceLoop->isPlaying());
    AudioSource::ClearEvents();
    // One-shot ids and ids outside the table alike: stopping them must neither record an event nor
    // touch the running loop.
    for (int id : { 0, 1, 3, 5, 13, 14, -1 })
        SoundManager::_StopSound(id);
    EXPECT_TRUE(AudioSource::Events().empty());
    EXPECT_TRUE(sound->_audioSourceLoop->isPlaying());

    SoundManager::_StopSound(2);
    EXPECT_FALSE(sound->_audioSourceLoop->isPlaying());
    auto loop = EventsOn(HubHud::LoopSource);
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_EQ(loop[0].kind, AudioEvent::Kind::Stop);
}

TEST_F(SoundManagerTest, WithoutAManagerSoundsAreSilentlySkipped)
{
    // No scene has been loaded, so there is no manager, and the static calls have to return
    // without one.
    ASSERT_EQ(SoundManager::_internal, nullptr);
    SoundManager::_PlaySound(5);
    SoundManager::_StopSound(2);
    EXPECT_TRUE(AudioSource::Events().empty());
}

TEST_F(SoundManagerTest, WhenATrackEndsANewHubTrackFollowsEvenInBattle)
{
    SoundManager* sound = EnterScene("SampleScene");
    // Copied, because the source's own clip is replaced when the next track starts.
    AudioClip battle = sound->_audioSourceMusic->clip;
    ASSERT_EQ(battle.name.rfind("music/battle", 0), 0u) << battle.name;
    ASSERT_GT(battle.length, 5.f);

    const float dt = 0.05f;
    // Stops two ticks short of the end. A track of 60 s would take 1200 ticks of 0.05 s, so 1198
    // of them bring it to 59.9 s.
    Tick(static_cast<int>(battle.length / dt) - 2, dt);
    EXPECT_EQ(sound->_audioSourceMusic->clip.name, battle.name) << "the track plays to its end";
    EXPECT_GT(SoundManager::curLengthMusic, battle.length - 0.2f);
    AudioSource::ClearEvents();
    // Four ticks are 0.2 s and cross the end: in the same example the old track ends at 60 s, and
    // the new one has played for about 0.1 s. That is why its clock must be below 0.2.
    Tick(4, dt);
    auto music = EventsOn(HubHud::MusicSource);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back().kind, AudioEvent::Kind::Play);
    EXPECT_EQ(music.back().clip.rfind("music/hub", 0), 0u) << music.back().clip;
    EXPECT_LT(SoundManager::curLengthMusic, 0.2f);
}

TEST_F(SoundManagerTest, PlayMusicRestartsTheTrackClock)
{
    SoundManager* sound = EnterScene();
    // 30 ticks of 0.1 s make 3 s; the bound of 2.9 leaves room for rounding in the sum.
    Tick(30, 0.1f);
    EXPECT_GT(SoundManager::curLengthMusic, 2.9f);
    sound->PlayMusicBattle();
    // Exactly zero, since no tick has passed since the call.
    EXPECT_EQ(SoundManager::curLengthMusic, 0.f);
    EXPECT_EQ(sound->_audioSourceMusic->clip.name.rfind("music/battle", 0), 0u);
    EXPECT_TRUE(sound->_audioSourceMusic->isPlaying());
}
