#pragma once

#include "platform/Audio.h"
#include "platform/Component.h"

#include <vector>

// Sound effects by number and the music of the hub and the battle; one per scene. Every part
// plays its notices through the static forms, which do nothing while no scene has a manager.
class SoundManager : public Component {
    struct Statics {
        SoundManager* _internal { nullptr };
        bool muteSound { false };
        bool muteMusic { false };
        float curLengthMusic { 0 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline SoundManager*& _internal = statics._internal;
    // Stored as "muteSound" (effects and the loop) and "muteMusic".
    static inline bool& muteSound = statics.muteSound;
    static inline bool& muteMusic = statics.muteMusic;
    // Seconds the current track has played.
    static inline float& curLengthMusic = statics.curLengthMusic;

    // Ids 0 to SoundCount - 1 are sounds; anything else plays nothing.
    static constexpr int SoundCount = 14;
    static constexpr int LoopId = 2;

    AudioSource* _audioSource { nullptr };
    AudioSource* _audioSourceLoop { nullptr };
    AudioSource* _audioSourceMusic { nullptr };

    // Clips set in the scene.
    AudioClip appoint;
    AudioClip openChest;
    AudioClip move;
    AudioClip upgrade;
    AudioClip winbattle;
    AudioClip losebattle;
    AudioClip openInv;
    AudioClip selectMenu;
    AudioClip dissSound;
    std::vector<AudioClip> BowShot;
    std::vector<AudioClip> SwordShot;
    std::vector<AudioClip> coinDrop;
    std::vector<AudioClip> monstrSwoosh;
    std::vector<AudioClip> monstrHit;
    // Hub tracks and battle tracks.
    std::vector<AudioClip> music;
    std::vector<AudioClip> musicBattle;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Reads the mute flags and volumes from the store and applies them to the three sources.
    // Runs when the manager is created; the scene calls it again once it has wired sources
    // that were added later.
    void ApplySettings();

    static void _PlaySound(int id);
    void PlaySound(int id);
    // Only the loop (id 2) can be stopped; effects play out.
    static void _StopSound(int id);
    void StopSound(int id);

    // A random hub track on the music source.
    void PlayMusic();
    // A random battle track on the music source.
    void PlayMusicBattle();

private:
    void PlayRandom(const std::vector<AudioClip>& tracks);
    void PlayEffect(const AudioClip& clip, int id);
    void PlayEffect(const std::vector<AudioClip>& clips, int id);
};
