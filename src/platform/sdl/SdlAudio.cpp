/*
 * Plays the engine's audio events through SDL2_mixer. Open must succeed first; until then events
 * and syncs return at once. A clip is converted to the device's format on first use and kept by
 * name, so later plays skip that work. Play notes which channel a source got, and Sync uses that
 * table to carry volume and mute over and to silence sources that are gone.
 */
#include "platform/sdl/SdlAudio.h"

#include "platform/GameObject.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

SdlAudio::~SdlAudio()
{
    if (!open)
        return;
    // Playback stops before the chunks are freed, and the chunks go before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [n, c] : chunks)
        if (c)
            Mix_FreeChunk(c);
    Mix_CloseAudio();
}

bool SdlAudio::Open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) != 0) {
        Log::Warn("SdlAudio: no sound: {}", Mix_GetError());
        return false;
    }
    open = true;
    Mix_AllocateChannels(32);
    int freq = 0, count = 0;
    Uint16 format = 0;
    // Chunk converts to the values the mixer reports here, which may differ from those asked for.
    Mix_QuerySpec(&freq, &format, &count);
    deviceRate = freq;
    deviceFormat = format;
    deviceChannels = count;
    return true;
}

Mix_Chunk* SdlAudio::Chunk(const AudioClip& clip)
{
    if (!clip.data || clip.data->samples.empty())
        return nullptr;
    if (auto it = chunks.find(clip.name); it != chunks.end())
        return it->second;
    SDL_AudioCVT cvt;
    SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.data->sampleRate, deviceFormat,
        static_cast<Uint8>(deviceChannels), deviceRate);
    const size_t srcBytes = clip.data->samples.size() * sizeof(int16_t);
    cvt.len = static_cast<int>(srcBytes);
    // SDL_ConvertAudio works in place, so the buffer needs room for its growth: 2000 source bytes
    // with a len_mult of 2 take 4000.
    std::vector<Uint8> buffer(srcBytes * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(buffer.data(), clip.data->samples.data(), srcBytes);
    cvt.buf = buffer.data();
    if (cvt.needed)
        SDL_ConvertAudio(&cvt);
    const int bytes = cvt.needed ? cvt.len_cvt : cvt.len;
    auto* mem = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(bytes)));
    std::memcpy(mem, buffer.data(), static_cast<size_t>(bytes));
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(mem, static_cast<Uint32>(bytes));
    if (chunk)
        chunk->allocated = 1; // Mix_FreeChunk releases the buffer
    else
        SDL_free(mem);
    // A failed load is stored as null too, so the clip is not converted again on its next play.
    chunks[clip.name] = chunk;
    return chunk;
}

int SdlAudio::Volume(float v, bool mute)
{
    // 0.5 gives 64 of 128, and 1.5 gives 192, clamped to 128.
    return mute ? 0 : std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

void SdlAudio::OnEvent(const AudioEvent& e, const AudioSource& src)
{
    if (!open)
        return;
    switch (e.kind) {
    case AudioEvent::Kind::Play: {
        if (auto it = channels.find(&src); it != channels.end()) {
            Mix_HaltChannel(it->second);
            channels.erase(it);
        }
        Mix_Chunk* chunk = Chunk(src.clip);
        if (!chunk)
            return;
        const int ch = Mix_PlayChannel(-1, chunk, src.loop ? -1 : 0);
        // With no free channel the result is -1 and nothing is recorded.
        if (ch >= 0) {
            Mix_Volume(ch, Volume(src.volume, src.mute));
            channels[&src] = ch;
        }
        break;
    }
    case AudioEvent::Kind::PlayOneShot: {
        Mix_Chunk* chunk = Chunk(AudioLibrary::Find(e.clip));
        if (!chunk)
            return;
        const int ch = Mix_PlayChannel(-1, chunk, 0);
        // One-shots are not recorded in channels, so a Stop on the source does not end them.
        if (ch >= 0)
            Mix_Volume(ch, Volume(e.volume, e.mute));
        break;
    }
    case AudioEvent::Kind::Stop:
    case AudioEvent::Kind::Pause:
        if (auto it = channels.find(&src); it != channels.end()) {
            Mix_HaltChannel(it->second);
            channels.erase(it);
        }
        break;
    }
}

void SdlAudio::Sync()
{
    if (!open)
        return;
    std::unordered_map<const AudioSource*, int> alive;
    for (auto* src : GameObject::FindObjectsOfType<AudioSource>(true)) {
        auto it = channels.find(src);
        if (it == channels.end())
            continue;
        Mix_Volume(it->second, Volume(src->volume, src->mute));
        alive[src] = it->second;
    }
    // Gone sources are told apart by pointer value alone; they are not dereferenced.
    for (auto& [src, ch] : channels)
        if (!alive.count(src))
            Mix_HaltChannel(ch);
    channels = std::move(alive);
}
