#pragma once

#include "platform/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sound data: mono 16-bit samples at a sample rate, registered by name. The game's clips are
// synthesised when first played; the SDL backend plays them, the headless one only records.
struct AudioClipData {
    int sampleRate { 22050 };
    std::vector<int16_t> samples;
};

// The samples of a clip, either given or made by a function the first time they are read: a
// game with dozens of synthesised clips starts without making any, and a headless run never
// makes them. Copies share the samples.
class AudioClipSamples {
public:
    using Maker = std::function<AudioClipData()>;

    AudioClipSamples() = default;
    explicit AudioClipSamples(AudioClipData ready);
    explicit AudioClipSamples(Maker make);

    const AudioClipData* get() const;
    const AudioClipData* operator->() const { return get(); }
    const AudioClipData& operator*() const { return *get(); }
    explicit operator bool() const { return state != nullptr; }
    // Whether the samples exist yet.
    bool made() const;

private:
    struct State {
        Maker make;
        AudioClipData data;
        bool made { false };
    };
    std::shared_ptr<State> state;
};

struct AudioClip {
    std::string name;
    float length { 0 };
    AudioClipSamples data;
    bool empty() const { return name.empty(); }
};

class AudioLibrary {
public:
    static void Register(const std::string& name, AudioClipData data);
    // A clip whose samples `make` returns when they are first read. Its length is known before:
    // `sampleCount` samples at `sampleRate`; samples made to another count are cut or padded
    // with silence to it, with a log line, so that what plays is as long as what was told.
    static void RegisterMadeOnUse(
        const std::string& name, size_t sampleCount, int sampleRate, AudioClipSamples::Maker make);
    static AudioClip Find(const std::string& name);
    static std::vector<std::string> Names();
};

// One event at a source, as the headless backend records it for tests and the SDL backend
// turns it into sound.
struct AudioEvent {
    enum class Kind { Play, PlayOneShot, Stop, Pause };
    Kind kind;
    std::string source;
    std::string clip;
    float volume;
    bool mute;
    bool loop;
};

class AudioSource : public Component {
public:
    AudioClip clip;
    float volume { 1 };
    bool mute { false };
    bool loop { false };
    bool playOnAwake { false };

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    void Play();
    void Stop();
    void Pause();
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
    bool isPlaying() const { return playing; }
    // Seconds into the current clip.
    float time() const { return position; }
    void SetTime(float t) { position = t; }

    // Every event since the last Clear, oldest first.
    static const std::vector<AudioEvent>& Events();
    static void ClearEvents();
    // The sink the SDL backend installs to hear events as they happen.
    using Sink = void (*)(const AudioEvent&, const AudioSource&);
    static void SetSink(Sink sink);

private:
    void Record(AudioEvent::Kind kind, const std::string& clipName, float vol);
    bool playing { false };
    float position { 0 };
};
