/*
 * Measures the synthesised game sounds by their samples: loudness, length, sign changes,
 * repeatability and their bytes as a WAV file. Clips are made by name with Synthesize, and
 * AllNames joins the effects with the hub and battle music for the checks that cover the whole
 * set. Two tests go through AudioLibrary instead: they call RegisterAll, look the clips up with
 * Find and compare the registered length and the shared samples with a fresh synthesis.
 */
#include "content/audio/GameAudio.h"

#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {
// Sign changes per second: high for hiss and high pitches, low for thumps.
double CrossingRate(const AudioClipData& clip)
{
    // Zero counts as not negative: -1 followed by 0 is one change, while 5, 0, 5 is none.
    size_t changes = 0;
    for (size_t i = 1; i < clip.samples.size(); ++i)
        if ((clip.samples[i - 1] < 0) != (clip.samples[i] < 0))
            ++changes;
    // Changes divided by the clip's seconds. 200 changes in 11025 samples at a rate of 44100 give
    // 800 a second, the rate of a 400 Hz tone, which crosses twice in each period. The sample
    // count is the divisor, so the clip must not be empty.
    return static_cast<double>(changes) * clip.sampleRate / static_cast<double>(clip.samples.size());
}

int Peak(const AudioClipData& clip)
{
    int peak = 0;
    // Worked out in int, because the magnitude of -32768 is 32768, which an int16_t cannot hold.
    for (int16_t s : clip.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

std::vector<std::string> AllNames()
{
    std::vector<std::string> names = GameAudio::EffectNames();
    for (const auto& n : GameAudio::HubMusicNames())
        names.push_back(n);
    for (const auto& n : GameAudio::BattleMusicNames())
        names.push_back(n);
    return names;
}
}

TEST(GameAudio, EveryClipIsMadeAudibleUnclippedAndTheSameEachTime)
{
    ASSERT_EQ(GameAudio::EffectNames().size(), 14u);
    ASSERT_GE(GameAudio::HubMusicNames().size(), 2u);
    ASSERT_GE(GameAudio::BattleMusicNames().size(), 2u);
    // Holds whole sample vectors, so two names with identical sound fall into one entry and the
    // size ends below the number of names.
    std::set<std::vector<int16_t>> distinct;
    for (const auto& name : AllNames()) {
        AudioClipData clip = GameAudio::Synthesize(name);
        ASSERT_FALSE(clip.samples.empty()) << name;
        EXPECT_EQ(clip.sampleRate, GameAudio::SampleRate) << name;
        EXPECT_GT(Peak(clip), 8000) << name << " is too quiet";
        // The bound is strict: a sample that touches 32767 or -32768 already counts as clipped.
        EXPECT_LT(Peak(clip), 32767) << name << " clips";
        EXPECT_EQ(GameAudio::Synthesize(name).samples, clip.samples) << name << " is not deterministic";
        distinct.insert(clip.samples);
    }
    EXPECT_EQ(distinct.size(), AllNames().size()) << "two clips are the same sound";
    // An unknown name gives an empty clip.
    EXPECT_TRUE(GameAudio::Synthesize("sfx/none").samples.empty());
}

TEST(GameAudio, EffectsAreShortAndMusicIsLong)
{
    for (const auto& name : GameAudio::EffectNames()) {
        float seconds
            = static_cast<float>(GameAudio::Synthesize(name).samples.size()) / GameAudio::SampleRate;
        EXPECT_GT(seconds, 0.05f) << name;
        EXPECT_LE(seconds, 2.5f) << name;
    }
    for (const auto& list : { GameAudio::HubMusicNames(), GameAudio::BattleMusicNames() })
        for (const auto& name : list) {
            float seconds
                = static_cast<float>(GameAudio::Synthesize(name).samples.size()) / GameAudio::SampleRate;
            EXPECT_GE(seconds, 15.f) << name;
        }
}

TEST(GameAudio, EffectsSoundLikeWhatTheyAre)
{
    std::map<std::string, double> rate;
    for (const auto& name : GameAudio::EffectNames())
        rate[name] = CrossingRate(GameAudio::Synthesize(name));
    // Bright pings and hiss above dull thumps.
    EXPECT_GT(rate["sfx/coinDrop"], 3 * rate["sfx/monstrHit"]);
    // The bounds are ratios between effects, so retuning the whole set together does not break
    // them.
    EXPECT_GT(rate["sfx/swordShot"], 3 * rate["sfx/move"]);
    EXPECT_GT(rate["sfx/coinDrop"], 2 * rate["sfx/monstrSwoosh"]);
    EXPECT_GT(rate["sfx/appoint"], rate["sfx/losebattle"]);
}

TEST(GameAudio, ClipsAreMadeWhenFirstPlayedNotWhenRegistered)
{
    // Before any test here reads samples (the headless engine never does): registering every
    // clip, as the boot does, makes none of them.
    GameAudio::RegisterAll();
    for (const auto& name : AllNames()) {
        AudioClip clip = AudioLibrary::Find(name);
        ASSERT_FALSE(clip.empty()) << name;
        // Asked before anything reads the samples, since get() further down is what makes them.
        EXPECT_FALSE(clip.data.made()) << name << " was synthesised when it was registered";
        EXPECT_GT(clip.length, 0.05f) << name << ": the length is known before the samples";
    }
    AudioClip music = AudioLibrary::Find(GameAudio::BattleMusicNames().back());
    const AudioClipData* samples = music.data.get();
    ASSERT_NE(samples, nullptr);
    EXPECT_TRUE(music.data.made());
    EXPECT_EQ(samples->samples, GameAudio::Synthesize(music.name).samples);
    // Compares addresses, not contents: a second lookup must reach the very same samples.
    EXPECT_EQ(AudioLibrary::Find(music.name).data.get(), samples) << "made once, shared by every copy";
}

TEST(GameAudio, RegisteredClipsCarryTheirLength)
{
    GameAudio::RegisterAll();
    for (const auto& name : AllNames()) {
        AudioClip clip = AudioLibrary::Find(name);
        ASSERT_FALSE(clip.empty()) << name;
        EXPECT_NEAR(clip.length, static_cast<float>(clip.data->samples.size()) / GameAudio::SampleRate, 1e-4f)
            << name;
    }
}

TEST(GameAudio, WavFilesReadBackAsTheSamples)
{
    AudioClipData clip = GameAudio::Synthesize("sfx/coinDrop");
    std::vector<uint8_t> wav = GameAudio::ToWav(clip);
    // A header of 44 bytes, then two bytes a sample: 100 samples make 244 bytes.
    ASSERT_EQ(wav.size(), 44 + 2 * clip.samples.size());
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    // WAV numbers are stored lowest byte first. The top byte is widened to unsigned before the
    // shift, so a high bit does not land in the sign of an int.
    auto u32 = [&](size_t at) {
        return wav[at] | (wav[at + 1] << 8) | (wav[at + 2] << 16) | (uint32_t(wav[at + 3]) << 24);
    };
    // The RIFF size leaves out its own tag and itself, eight bytes: 236 for a file of 244.
    EXPECT_EQ(u32(4), wav.size() - 8);
    EXPECT_EQ(u32(24), static_cast<uint32_t>(GameAudio::SampleRate));
    EXPECT_EQ(u32(40), 2 * clip.samples.size());
    for (size_t i : { size_t { 0 }, clip.samples.size() / 3, clip.samples.size() - 1 }) {
        // Sample 3 lies in bytes 50 and 51. The cast restores the sign: two bytes of 0xFF join to
        // 65535, which becomes -1.
        auto s = static_cast<int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
        EXPECT_EQ(s, clip.samples[i]) << i;
    }

    // Set RUNEDEEP_WAV_DIR to listen to every clip.
    if (const char* dir = std::getenv("RUNEDEEP_WAV_DIR"))
        for (const auto& name : AllNames()) {
            // "sfx/coinDrop" is written as coinDrop.wav. The directory must exist already, since
            // opening a stream does not create one.
            std::string file = std::string(dir) + "/" + name.substr(name.find('/') + 1) + ".wav";
            std::vector<uint8_t> bytes = GameAudio::ToWav(GameAudio::Synthesize(name));
            std::ofstream(file, std::ios::binary)
                .write(
                    reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
}
