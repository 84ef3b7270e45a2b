#include "core/SoundManager.h"

#include "ProcessState.h"
#include "Random.h"

SoundManager* SoundManager::_internal { nullptr };
float SoundManager::curLengthMusic { 0 };

namespace {
const bool registered = ProcessState::Register("SoundManager", [] {
    SoundManager::_internal = nullptr;
    SoundManager::curLengthMusic = 0;
});
}

void SoundManager::PlayMusic() { PlayRandom(music); }

void SoundManager::PlayMusicBattle() { PlayRandom(musicBattle); }

void SoundManager::PlayRandom(const std::vector<AudioClip>& tracks)
{
    curLengthMusic = 0;
    if (!_audioSourceMusic || tracks.empty())
        return;
    _audioSourceMusic->clip = tracks[static_cast<size_t>(Random::Range(0, static_cast<int>(tracks.size())))];
    _audioSourceMusic->Play();
}
