#pragma once

#include "platform/Audio.h"

#include <string>
#include <vector>

// The game's sound, synthesised in code when a clip is first played: one effect per sound id
// and the hub and battle music. Everything is made from oscillators, noise and envelopes with a fixed seed,
// so the same build always sounds the same and no recorded audio is shipped.
class GameAudio {
public:
    static constexpr int SampleRate = 22050;

    // Effect clips in the order of the sound ids 0 to 13.
    static const std::vector<std::string>& EffectNames();
    static const std::vector<std::string>& HubMusicNames();
    static const std::vector<std::string>& BattleMusicNames();

    // The samples of one clip by name; empty for a name the game does not make.
    static AudioClipData Synthesize(const std::string& name);
    // Puts every clip into the AudioLibrary with its length, to be synthesised when its samples
    // are first read (once; later calls do nothing).
    static void RegisterAll();

    // A clip as the bytes of a 16-bit mono PCM WAV file, for listening to what the code makes.
    static std::vector<uint8_t> ToWav(const AudioClipData& clip);
};
