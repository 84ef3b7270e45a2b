#pragma once

#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unordered_map>

// Sound through SDL2_mixer: each AudioSource plays on a channel of its own, following its volume
// and mute every frame; one-shots take a free channel.
class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device; false (and a log line) leaves the game silent but running.
    bool Open();
    void OnEvent(const AudioEvent& e, const AudioSource& src);
    // Volumes and mutes follow their sources; a destroyed source goes silent.
    void Sync();

private:
    Mix_Chunk* Chunk(const AudioClip& clip);
    static int Volume(float v, bool mute);

    bool open { false };
    std::unordered_map<std::string, Mix_Chunk*> chunks;
    std::unordered_map<const AudioSource*, int> channels;
    int deviceRate { 22050 };
    Uint16 deviceFormat { AUDIO_S16SYS };
    int deviceChannels { 1 };
};
