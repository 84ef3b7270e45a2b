/*
 * Keeps clips by name, moves each source's playback position and logs what sources are told to do.
 * Play, Stop, Pause and PlayOneShot all end in Record, which appends to one shared log and then
 * calls the sink if one is set; no sound is made here. A clip's length is known at registration,
 * so Update can loop or end it without having its samples made.
 */
#include "platform/Audio.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Time.h"

#include <cmath>
#include <map>

namespace {
// A static inside the function is built at its first use, so registrations that run during static
// initialisation find it ready.
std::map<std::string, AudioClip>& Clips()
{
    static std::map<std::string, AudioClip> clips;
    return clips;
}

std::vector<AudioEvent>& EventLog()
{
    static std::vector<AudioEvent> log;
    return log;
}

AudioSource::Sink& CurrentSink()
{
    static AudioSource::Sink sink = nullptr;
    return sink;
}

constexpr size_t kMaxEvents = 10000;

// Only the log is cleared; registered clips and the sink stay.
const bool registered = ProcessState::Register("AudioSource", [] { EventLog().clear(); });
}

AudioClipSamples::AudioClipSamples(AudioClipData ready)
    : state(std::make_shared<State>())
{
    state->data = std::move(ready);
    state->made = true;
}

AudioClipSamples::AudioClipSamples(Maker make)
    : state(std::make_shared<State>())
{
    state->make = std::move(make);
}

const AudioClipData* AudioClipSamples::get() const
{
    if (!state)
        return nullptr;
    // The flag is set before the maker runs, so a maker that reads its own clip gets empty data
    // instead of calling itself again. Copies share the state, so one read makes the samples for
    // all of them.
    if (!state->made) {
        state->made = true;
        if (state->make)
            state->data = state->make();
        state->make = nullptr;
    }
    return &state->data;
}

bool AudioClipSamples::made() const
{
    return state && state->made;
}

void AudioLibrary::Register(const std::string& name, AudioClipData data)
{
    AudioClip clip;
    clip.name = name;
    // Worked out before data is moved away below. 44100 samples at 22050 Hz give 2 s; a rate of
    // zero or less gives length 0.
    clip.length = data.sampleRate > 0 ? static_cast<float>(data.samples.size()) / data.sampleRate : 0;
    clip.data = AudioClipSamples(std::move(data));
    // A repeated name replaces the entry, while copies already handed out keep the old samples.
    Clips()[name] = std::move(clip);
}

void AudioLibrary::RegisterMadeOnUse(
    const std::string& name, size_t sampleCount, int sampleRate, AudioClipSamples::Maker make)
{
    AudioClip clip;
    clip.name = name;
    clip.length = sampleRate > 0 ? static_cast<float>(sampleCount) / static_cast<float>(sampleRate) : 0;
    clip.data = AudioClipSamples([name, sampleCount, sampleRate, make = std::move(make)] {
        AudioClipData data = make();
        if (data.samples.size() != sampleCount || data.sampleRate != sampleRate) {
            Log::Error(
                "AudioLibrary: clip \"{}\" was made with {} samples at {} Hz, registered with {} at {} Hz",
                name, data.samples.size(), data.sampleRate, sampleCount, sampleRate);
            // With 22050 samples registered and 20000 made, 2050 zeros are appended. A differing
            // rate is only relabelled, not resampled.
            data.samples.resize(sampleCount, 0);
            data.sampleRate = sampleRate;
        }
        return data;
    });
    Clips()[name] = std::move(clip);
}

AudioClip AudioLibrary::Find(const std::string& name)
{
    auto it = Clips().find(name);
    // An unknown name gives a clip whose empty() is true.
    return it == Clips().end() ? AudioClip {} : it->second;
}

std::vector<std::string> AudioLibrary::Names()
{
    std::vector<std::string> out;
    for (auto& [name, clip] : Clips())
        out.push_back(name);
    return out;
}

const std::vector<AudioEvent>& AudioSource::Events()
{
    return EventLog();
}
void AudioSource::ClearEvents()
{
    EventLog().clear();
}
void AudioSource::SetSink(Sink sink)
{
    CurrentSink() = sink;
}

void AudioSource::Record(AudioEvent::Kind kind, const std::string& clipName, float vol)
{
    AudioEvent e { kind, gameObject() ? gameObject()->name : std::string(), clipName, vol, mute, loop };
    auto& log = EventLog();
    // At 10000 events the oldest 5000 go at once, which spares moving the whole vector on every
    // later event.
    if (log.size() >= kMaxEvents)
        log.erase(log.begin(), log.begin() + kMaxEvents / 2);
    log.push_back(e);
    if (CurrentSink())
        CurrentSink()(e, *this);
}

void AudioSource::Awake()
{
    if (playOnAwake)
        Play();
}

void AudioSource::Update()
{
    if (!playing || clip.empty())
        return;
    // Sound runs on real time: a paused game keeps its music.
    position += Time::unscaledDeltaTime();
    // A loop keeps the overshoot: 2.1 s into a 2 s clip becomes 0.1 s. A clip that runs out
    // records no Stop event, and one of length 0 plays until it is stopped.
    if (clip.length > 0 && position >= clip.length) {
        if (loop)
            position = std::fmod(position, clip.length);
        else {
            playing = false;
            position = 0;
        }
    }
}

void AudioSource::OnDisable()
{
    if (playing)
        Stop();
}

void AudioSource::Play()
{
    // An empty clip does not start, yet the event is still recorded.
    playing = !clip.empty();
    position = 0;
    Record(AudioEvent::Kind::Play, clip.name, volume);
}

void AudioSource::Stop()
{
    playing = false;
    position = 0;
    Record(AudioEvent::Kind::Stop, clip.name, volume);
}

void AudioSource::Pause()
{
    // The position is kept for time(), but Play starts again from zero.
    playing = false;
    Record(AudioEvent::Kind::Pause, clip.name, volume);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale)
{
    // The source's own clip and position are untouched. A volume of 0.5 with a scale of 0.8 is
    // recorded as 0.4.
    Record(AudioEvent::Kind::PlayOneShot, oneShot.name, volume * volumeScale);
}
