#pragma once

#include "Audio.h"
#include "Component.h"

#include <vector>

// Sound effects by number and the music of the hub and the battle; one per scene.
class SoundManager : public Component {
public:
    static SoundManager* _internal;
    // Seconds the current track has played.
    static float curLengthMusic;

    AudioSource* _audioSourceMusic { nullptr };
    // Hub tracks and battle tracks, set in the scene.
    std::vector<AudioClip> music;
    std::vector<AudioClip> musicBattle;

    void Awake() override { _internal = this; }
    void OnDestroy() override
    {
        if (_internal == this)
            _internal = nullptr;
    }

    // A random hub track on the music source.
    void PlayMusic();
    // A random battle track on the music source.
    void PlayMusicBattle();

private:
    void PlayRandom(const std::vector<AudioClip>& tracks);
};
