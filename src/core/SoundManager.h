#pragma once

#include "platform/Audio.h"
#include "platform/Component.h"

#include <vector>

// The sound effects, by the numbers the game has always played them under (`_PlaySound(int)`
// takes the same numbers). Each name says what the effect is heard for.
enum class SoundId : int {
    Equip = 0, // an item equipped (clip "appoint")
    Chest = 1, // a chest or a rune bought in the gem shop (clip "openChest")
    MoveLoop = 2, // the hero walking, on the looping source (clip "move")
    BowShot = 3, // a bow attack
    SwordShot = 4, // a melee attack
    Coin = 5, // coins picked up, a quest reward, an enemy's death (clips "coinDrop")
    EnemySwoosh = 6, // an enemy's basic attack (clips "monstrSwoosh")
    Upgrade = 7, // an upgrade, a craft, a skill assigned, a chest opened
    WinBattle = 8, // the stage won
    LoseBattle = 9, // the defeat panel
    OpenInventory = 10, // the bag opened (clip "openInv")
    EnemyHit = 11, // an enemy spell hits (clips "monstrHit")
    MenuOpen = 12, // a hub panel opened (clip "selectMenu")
    Disassemble = 13, // an item disassembled (clip "dissSound")
};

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
    static constexpr int SoundCount = static_cast<int>(SoundId::Disassemble) + 1;
    static constexpr int LoopId = static_cast<int>(SoundId::MoveLoop);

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

    static void _PlaySound(SoundId id) { _PlaySound(static_cast<int>(id)); }
    static void _PlaySound(int id);
    void PlaySound(int id);
    // Only the loop (SoundId::MoveLoop) can be stopped; effects play out.
    static void _StopSound(SoundId id) { _StopSound(static_cast<int>(id)); }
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
