#pragma once

#include "platform/Component.h"

#include <memory>
#include <string>
#include <vector>

// Sound data: mono 16-bit samples at a sample rate, registered by name. The game's clips are
// synthesised at start-up; the SDL backend plays them, the headless one only records.
struct AudioClipData {
    int sampleRate { 22050 };
    std::vector<int16_t> samples;
};

struct AudioClip {
    std::string name;
    float length { 0 };
    std::shared_ptr<const AudioClipData> data;
    bool empty() const { return name.empty(); }
};

class AudioLibrary {
public:
    static void Register(const std::string& name, AudioClipData data);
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
