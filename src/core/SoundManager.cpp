/*
 * Plays sounds by number and keeps music running, on three separate sources. The static calls
 * forward to the current manager, which picks a clip by id: effects play as one-shots, while the
 * walking sound has its own source so that it can be stopped. Music takes a random track, and
 * Update counts frame time until that track's length has passed, then starts the next.
 */
#include "core/SoundManager.h"

#include "core/GameGPS.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/Time.h"

SoundManager::Statics SoundManager::statics;
// The reset assigns into the existing object, so the public references bound to its members stay
// valid and see the fresh values.
const bool SoundManager::resetRegistered = ProcessState::Register("SoundManager", [] { statics = {}; });

void SoundManager::Awake()
{
    _internal = this;
    ApplySettings();
}

void SoundManager::OnDestroy()
{
    // A newer manager may have taken the slot in its Awake; it must stay registered when the older
    // one goes.
    if (_internal == this)
        _internal = nullptr;
}

void SoundManager::ApplySettings()
{
    muteMusic = GameGPS::GetBool("muteMusic", muteMusic);
    muteSound = GameGPS::GetBool("muteSound", muteSound);
    // A source that is not wired yet is passed over, and a later call sets it up.
    if (_audioSource) {
        _audioSource->volume = GameGPS::GetFloat("audioSource.volume", 1);
        _audioSource->mute = muteSound;
    }
    if (_audioSourceLoop) {
        _audioSourceLoop->volume = GameGPS::GetFloat("audioSourceLoop", 1);
        _audioSourceLoop->mute = muteSound;
    }
    if (_audioSourceMusic) {
        _audioSourceMusic->volume = GameGPS::GetFloat("audioSourceMusic", 1);
        _audioSourceMusic->mute = muteMusic;
    }
}

void SoundManager::Update()
{
    // Without a source or a clip the timer stands still, so music does not start from here;
    // PlayMusic or PlayMusicBattle has to be called first.
    if (!_audioSourceMusic || _audioSourceMusic->clip.empty())
        return;
    curLengthMusic += Time::deltaTime();
    // The battle track too is followed by a hub track: the battle has no rollover of its own.
    if (curLengthMusic >= _audioSourceMusic->clip.length)
        PlayMusic();
}

void SoundManager::_PlaySound(int id)
{
    if (!_internal) {
        Log::Debug("SoundManager: no sound manager in this scene; sound {} is not played", id);
        return;
    }
    _internal->PlaySound(id);
}

void SoundManager::PlaySound(int id)
{
    // The range check comes before the cast, so the switch sees only declared ids. SoundCount
    // follows Disassemble, so an id added after it is refused until SoundCount is changed too.
    if (id < 0 || id >= SoundCount) {
        Log::Warn("SoundManager: sound id {} is not one of 0 to {}; nothing is played", id, SoundCount - 1);
        return;
    }
    switch (static_cast<SoundId>(id)) {
    case SoundId::Equip:
        PlayEffect(appoint, id);
        break;
    case SoundId::Chest:
        PlayEffect(openChest, id);
        break;
    case SoundId::MoveLoop:
        if (!_audioSourceLoop) {
            Log::Warn("SoundManager: no looping source; sound 2 is not played");
            return;
        }
        // The loop's clip is set on each call, and StopSound acts on this same source.
        _audioSourceLoop->clip = move;
        _audioSourceLoop->Play();
        break;
    case SoundId::BowShot:
        PlayEffect(BowShot, id);
        break;
    case SoundId::SwordShot:
        PlayEffect(SwordShot, id);
        break;
    case SoundId::Coin:
        PlayEffect(coinDrop, id);
        break;
    case SoundId::EnemySwoosh:
        PlayEffect(monstrSwoosh, id);
        break;
    case SoundId::Upgrade:
        PlayEffect(upgrade, id);
        break;
    case SoundId::WinBattle:
        PlayEffect(winbattle, id);
        break;
    case SoundId::LoseBattle:
        PlayEffect(losebattle, id);
        break;
    case SoundId::OpenInventory:
        PlayEffect(openInv, id);
        break;
    case SoundId::EnemyHit:
        PlayEffect(monstrHit, id);
        break;
    case SoundId::MenuOpen:
        PlayEffect(selectMenu, id);
        break;
    case SoundId::Disassemble:
        PlayEffect(dissSound, id);
        break;
    }
}

void SoundManager::_StopSound(int id)
{
    if (_internal)
        _internal->StopSound(id);
}

void SoundManager::StopSound(int id)
{
    if (id == LoopId && _audioSourceLoop)
        _audioSourceLoop->Stop();
}

void SoundManager::PlayEffect(const AudioClip& clip, int id)
{
    // If both are absent, the message names the source.
    if (!_audioSource || clip.empty()) {
        Log::Warn("SoundManager: sound {} has no {}; nothing is played", id,
            _audioSource ? "clip" : "effects source");
        return;
    }
    _audioSource->PlayOneShot(clip);
}

void SoundManager::PlayEffect(const std::vector<AudioClip>& clips, int id)
{
    if (clips.empty()) {
        Log::Warn("SoundManager: sound {} has no clips; nothing is played", id);
        return;
    }
    // The count is passed as the upper bound, so the index is valid only while Range leaves that
    // bound out. The single-clip overload then checks the source and the chosen clip.
    PlayEffect(clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))], id);
}

void SoundManager::PlayMusic()
{
    PlayRandom(music);
}

void SoundManager::PlayMusicBattle()
{
    PlayRandom(musicBattle);
}

void SoundManager::PlayRandom(const std::vector<AudioClip>& tracks)
{
    // Reset before the early return: with no tracks to choose from, Update waits another full clip
    // length before it tries again, not just one frame.
    curLengthMusic = 0;
    if (!_audioSourceMusic || tracks.empty())
        return;
    _audioSourceMusic->clip = tracks[static_cast<size_t>(Random::Range(0, static_cast<int>(tracks.size())))];
    _audioSourceMusic->Play();
}
