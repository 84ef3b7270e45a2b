#include "content/audio/GameAudio.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float Rate = static_cast<float>(GameAudio::SampleRate);

enum class Wave { Sine, Triangle, Square, Saw };

// A deterministic noise source: the same seed gives the same hiss on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed)
        : state(seed ? seed : 1)
    {
    }
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.f - 1.f;
    }

private:
    uint32_t state;
};

float Osc(Wave wave, float phase)
{
    float p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2 * Pi * p);
    case Wave::Triangle:
        return 4 * std::fabs(p - 0.5f) - 1;
    case Wave::Square:
        return p < 0.5f ? 0.6f : -0.6f;
    case Wave::Saw:
        return 2 * p - 1;
    }
    return 0;
}

float Midi(float note)
{
    return 440.f * std::pow(2.f, (note - 69.f) / 12.f);
}

// A mono mix in floating point, written as 16-bit samples at the end.
class Mix {
public:
    explicit Mix(float seconds)
        : s(SampleCount(seconds), 0.f)
    {
    }
    static size_t SampleCount(float seconds) { return static_cast<size_t>(seconds * Rate); }

    struct Tone {
        float start { 0 };
        float length { 0.2f };
        float freq { 440 };
        float freqEnd { 0 }; // glide target; 0 keeps the pitch
        float amp { 0.5f };
        Wave wave { Wave::Sine };
        float attack { 0.005f };
        float decay { 0 }; // exponential decay rate per second; 0 holds
        float release { 0.02f };
        float vibrato { 0 };
    };

    void Add(const Tone& t)
    {
        size_t first = Index(t.start);
        size_t count = static_cast<size_t>(t.length * Rate);
        float phase = 0;
        for (size_t i = 0; i < count && first + i < s.size(); ++i) {
            float x = static_cast<float>(i) / Rate;
            float k = t.length > 0 ? x / t.length : 0;
            float f = t.freqEnd > 0 ? t.freq * std::pow(t.freqEnd / t.freq, k) : t.freq;
            if (t.vibrato > 0)
                f *= 1 + t.vibrato * std::sin(2 * Pi * 5.5f * x);
            phase += f / Rate;
            s[first + i] += Osc(t.wave, phase) * t.amp * Envelope(x, t.length, t.attack, t.decay, t.release);
        }
    }

    struct Hiss {
        float start { 0 };
        float length { 0.2f };
        float amp { 0.5f };
        // One-pole low-pass coefficients at the start and the end (1 = no filtering).
        float bright { 0.5f };
        float brightEnd { -1 };
        float attack { 0.005f };
        float decay { 0 };
        float release { 0.02f };
        uint32_t seed { 7 };
    };

    void Add(const Hiss& h)
    {
        Noise noise(h.seed);
        size_t first = Index(h.start);
        size_t count = static_cast<size_t>(h.length * Rate);
        float low = 0;
        for (size_t i = 0; i < count && first + i < s.size(); ++i) {
            float x = static_cast<float>(i) / Rate;
            float k = h.length > 0 ? x / h.length : 0;
            float a = h.brightEnd >= 0 ? h.bright + (h.brightEnd - h.bright) * k : h.bright;
            low += a * (noise.Next() - low);
            s[first + i] += low * h.amp * Envelope(x, h.length, h.attack, h.decay, h.release);
        }
    }

    // A drum-like thump: a sine falling quickly in pitch.
    void Kick(float start, float amp)
    {
        Add(Tone { start, 0.22f, 130, 45, amp, Wave::Sine, 0.002f, 14, 0.03f });
    }
    void Hat(float start, float amp, uint32_t seed)
    {
        Add(Hiss { start, 0.06f, amp, 0.95f, -1, 0.001f, 60, 0.01f, seed });
    }

    AudioClipData Finish(float peak = 0.85f) const
    {
        float top = 0;
        for (float v : s)
            top = std::max(top, std::fabs(v));
        float gain = top > 0 ? peak / top : 0;
        AudioClipData out;
        out.sampleRate = GameAudio::SampleRate;
        out.samples.reserve(s.size());
        for (float v : s)
            out.samples.push_back(
                static_cast<int16_t>(std::lround(std::clamp(v * gain, -1.f, 1.f) * 32767.f)));
        return out;
    }

private:
    static float Envelope(float x, float length, float attack, float decay, float release)
    {
        float e = attack > 0 ? std::min(1.f, x / attack) : 1.f;
        if (decay > 0)
            e *= std::exp(-decay * x);
        float tail = length - x;
        if (release > 0 && tail < release)
            e *= std::max(0.f, tail / release);
        return e;
    }
    size_t Index(float seconds) const { return static_cast<size_t>(std::max(0.f, seconds) * Rate); }

    std::vector<float> s;
};

// ---- effects, one per sound id ----

AudioClipData Appoint(Mix m)
{
    // Equipping: a metal clink, two bright partials that ring briefly.
    m.Add(Mix::Tone { 0, 0.35f, 1320, 0, 0.5f, Wave::Sine, 0.002f, 12 });
    m.Add(Mix::Tone { 0, 0.3f, 2970, 0, 0.3f, Wave::Sine, 0.002f, 18 });
    m.Add(Mix::Hiss { 0, 0.03f, 0.4f, 0.9f, -1, 0.001f, 0, 0.01f, 11 });
    return m.Finish(0.8f);
}

AudioClipData OpenChest(Mix m)
{
    // A lid creaks up, then a sparkle of rising notes.
    m.Add(Mix::Tone { 0, 0.3f, 180, 260, 0.35f, Wave::Saw, 0.02f, 0, 0.05f, 0.03f });
    const float notes[] = { 76, 79, 83, 88 };
    for (int i = 0; i < 4; ++i)
        m.Add(Mix::Tone { 0.28f + 0.08f * i, 0.45f, Midi(notes[i]), 0, 0.35f, Wave::Triangle, 0.003f, 6 });
    return m.Finish();
}

AudioClipData Move(Mix m)
{
    // Footsteps for the movement loop: two soft steps a second, with a little grit.
    for (int i = 0; i < 2; ++i) {
        float t = 0.5f * i;
        m.Add(Mix::Tone { t, 0.12f, 95, 60, 0.6f, Wave::Sine, 0.003f, 25 });
        m.Add(Mix::Hiss { t, 0.09f, 0.35f, 0.25f, -1, 0.002f, 30, 0.02f, 21u + static_cast<uint32_t>(i) });
    }
    return m.Finish(0.6f);
}

AudioClipData BowShot(Mix m)
{
    // The string's twang and the arrow's short whoosh.
    m.Add(Mix::Tone { 0, 0.3f, 330, 300, 0.5f, Wave::Triangle, 0.001f, 16 });
    m.Add(Mix::Tone { 0, 0.2f, 660, 0, 0.2f, Wave::Sine, 0.001f, 22 });
    m.Add(Mix::Hiss { 0.03f, 0.35f, 0.35f, 0.2f, 0.7f, 0.05f, 0, 0.2f, 31 });
    return m.Finish();
}

AudioClipData SwordShot(Mix m)
{
    // A blade cutting air: noise swept from dull to bright and back.
    m.Add(Mix::Hiss { 0, 0.2f, 0.8f, 0.08f, 0.6f, 0.06f, 0, 0.0f, 41 });
    m.Add(Mix::Hiss { 0.2f, 0.2f, 0.8f, 0.6f, 0.05f, 0.0f, 0, 0.15f, 42 });
    return m.Finish(0.75f);
}

AudioClipData CoinDrop(Mix m)
{
    // Coins: two high pings and a third bounce, clearly tonal.
    m.Add(Mix::Tone { 0, 0.3f, 1976, 0, 0.5f, Wave::Sine, 0.001f, 10 });
    m.Add(Mix::Tone { 0.07f, 0.35f, 2637, 0, 0.5f, Wave::Sine, 0.001f, 9 });
    m.Add(Mix::Tone { 0.16f, 0.3f, 2637, 0, 0.25f, Wave::Square, 0.001f, 14 });
    return m.Finish(0.7f);
}

AudioClipData MonstrSwoosh(Mix m)
{
    // A heavy claw swing: low, dark noise with a growl under it.
    m.Add(Mix::Hiss { 0, 0.45f, 0.8f, 0.03f, 0.15f, 0.12f, 0, 0.2f, 51 });
    m.Add(Mix::Tone { 0, 0.4f, 90, 70, 0.35f, Wave::Saw, 0.03f, 3, 0.15f, 0.05f });
    return m.Finish(0.8f);
}

AudioClipData Upgrade(Mix m)
{
    // A rising major arpeggio that lands on a held chord.
    const float notes[] = { 60, 64, 67, 72 };
    for (int i = 0; i < 4; ++i)
        m.Add(Mix::Tone { 0.09f * i, 0.3f, Midi(notes[i]), 0, 0.35f, Wave::Square, 0.004f, 5 });
    for (float n : { 72.f, 76.f, 79.f })
        m.Add(Mix::Tone { 0.36f, 0.64f, Midi(n), 0, 0.25f, Wave::Triangle, 0.01f, 3, 0.2f });
    return m.Finish();
}

AudioClipData WinBattle(Mix m)
{
    // A short fanfare: three rising chords, the last one held.
    const float roots[] = { 60, 65, 67, 72 };
    for (int i = 0; i < 4; ++i) {
        float t = 0.22f * i;
        float len = i == 3 ? 1.1f : 0.2f;
        for (float step : { 0.f, 4.f, 7.f })
            m.Add(Mix::Tone {
                t, len, Midi(roots[i] + step), 0, 0.22f, Wave::Square, 0.005f, i == 3 ? 1.5f : 2, 0.06f });
        m.Add(Mix::Tone { t, len, Midi(roots[i] - 12), 0, 0.3f, Wave::Triangle, 0.005f, 1.5f, 0.06f });
    }
    return m.Finish();
}

AudioClipData LoseBattle(Mix m)
{
    // A falling minor line, slow and low.
    const float notes[] = { 64, 62, 60, 56 };
    for (int i = 0; i < 4; ++i) {
        float len = i == 3 ? 1.0f : 0.38f;
        m.Add(
            Mix::Tone { 0.4f * i, len, Midi(notes[i]), 0, 0.35f, Wave::Triangle, 0.02f, 1.2f, 0.1f, 0.01f });
        m.Add(Mix::Tone { 0.4f * i, len, Midi(notes[i] - 12), 0, 0.25f, Wave::Saw, 0.02f, 1.5f, 0.1f });
    }
    return m.Finish();
}

AudioClipData OpenInv(Mix m)
{
    // The bag opens: a leathery rustle and a soft buckle click.
    for (int i = 0; i < 3; ++i)
        m.Add(Mix::Hiss {
            0.07f * i, 0.12f, 0.5f, 0.35f, -1, 0.01f, 18, 0.03f, 61u + static_cast<uint32_t>(i) });
    m.Add(Mix::Tone { 0.25f, 0.08f, 900, 700, 0.3f, Wave::Square, 0.001f, 40 });
    return m.Finish(0.7f);
}

AudioClipData MonstrHit(Mix m)
{
    // A spell striking flesh: a low impact falling in pitch with a burst of crackle.
    m.Add(Mix::Tone { 0, 0.4f, 160, 40, 0.7f, Wave::Sine, 0.001f, 8 });
    m.Add(Mix::Hiss { 0, 0.2f, 0.5f, 0.5f, 0.1f, 0.001f, 12, 0.05f, 71 });
    return m.Finish(0.85f);
}

AudioClipData SelectMenu(Mix m)
{
    // A short, clean interface blip.
    m.Add(Mix::Tone { 0, 0.05f, 880, 0, 0.5f, Wave::Triangle, 0.001f, 30, 0.01f });
    m.Add(Mix::Tone { 0.05f, 0.07f, 1320, 0, 0.4f, Wave::Triangle, 0.001f, 30, 0.02f });
    return m.Finish(0.6f);
}

AudioClipData DissSound(Mix m)
{
    // Gear broken into parts: a crunch of bright noise and clattering metal falling away.
    m.Add(Mix::Hiss { 0, 0.25f, 0.8f, 0.7f, 0.2f, 0.001f, 8, 0.05f, 81 });
    const float pings[] = { 1500, 1150, 1700, 900, 1300 };
    for (int i = 0; i < 5; ++i)
        m.Add(Mix::Tone {
            0.12f + 0.11f * i, 0.15f, pings[i], pings[i] * 0.9f, 0.25f, Wave::Square, 0.001f, 25 });
    return m.Finish(0.8f);
}

// ---- music ----

struct Song {
    float bpm;
    int bars;
    int key; // midi note of the tonic, bass octave
    std::vector<int> chords; // scale roots per bar, in semitones from the key
    std::vector<bool> minors; // minor triad per bar
    Wave lead;
    bool drums;
    uint32_t seed;
};

float SongSeconds(const Song& song)
{
    return 4 * (60.f / song.bpm) * static_cast<float>(song.bars);
}

AudioClipData Compose(const Song& song, Mix m)
{
    float beat = 60.f / song.bpm;
    float barLength = 4 * beat;
    Noise pick(song.seed);
    for (int bar = 0; bar < song.bars; ++bar) {
        size_t c = static_cast<size_t>(bar) % song.chords.size();
        int root = song.key + song.chords[c];
        int third = song.minors[c] ? 3 : 4;
        float t0 = barLength * static_cast<float>(bar);
        // Bass on every beat, the fifth on the off beats of the second half.
        for (int b = 0; b < 4; ++b) {
            int note = (b == 2 || b == 3) && bar % 2 ? root + 7 : root;
            m.Add(Mix::Tone { t0 + beat * b, beat * 0.9f, Midi(static_cast<float>(note)), 0, 0.3f,
                Wave::Triangle, 0.01f, 1.5f, 0.05f });
        }
        // A pad holding the chord through the bar.
        for (int step : { 12, 12 + third, 19 })
            m.Add(Mix::Tone { t0, barLength, Midi(static_cast<float>(root + step)), 0, 0.07f, Wave::Sine,
                0.3f, 0, 0.3f, 0.004f });
        // An arpeggio in eighths over the chord, a note now and then left out or lifted.
        const int shape[] = { 24, 24 + third, 31, 36, 31, 24 + third, 31, 24 + third };
        for (int e = 0; e < 8; ++e) {
            float r = pick.Next();
            if (r < -0.75f)
                continue;
            int note = root + shape[e] + (r > 0.85f ? 2 : 0);
            m.Add(Mix::Tone { t0 + beat * 0.5f * e, beat * 0.45f, Midi(static_cast<float>(note)), 0, 0.12f,
                song.lead, 0.005f, 4, 0.04f });
        }
        if (song.drums)
            for (int e = 0; e < 8; ++e) {
                float t = t0 + beat * 0.5f * e;
                if (e % 4 == 0 || (e == 6 && bar % 2))
                    m.Kick(t, 0.45f);
                if (e % 4 == 2)
                    m.Add(Mix::Hiss { t, 0.12f, 0.3f, 0.6f, -1, 0.001f, 25, 0.02f,
                        song.seed + static_cast<uint32_t>(bar * 8 + e) });
                m.Hat(t + beat * 0.25f, 0.12f, song.seed * 3 + static_cast<uint32_t>(bar * 8 + e));
            }
    }
    return m.Finish(0.7f);
}

// A clip's length and how to make it: the length is known without making the clip, so that
// the library can tell it before the clip is first played.
struct Maker {
    float seconds;
    std::function<AudioClipData(Mix)> make;
};

Maker Effect(float seconds, AudioClipData (*make)(Mix))
{
    return { seconds, make };
}

Maker Music(Song song)
{
    return { SongSeconds(song), [song](Mix m) { return Compose(song, std::move(m)); } };
}

const std::map<std::string, Maker>& Makers()
{
    static const std::map<std::string, Maker> makers {
        { "sfx/appoint", Effect(0.35f, Appoint) },
        { "sfx/openChest", Effect(0.9f, OpenChest) },
        { "sfx/move", Effect(1.0f, Move) },
        { "sfx/bowShot", Effect(0.45f, BowShot) },
        { "sfx/swordShot", Effect(0.4f, SwordShot) },
        { "sfx/coinDrop", Effect(0.5f, CoinDrop) },
        { "sfx/monstrSwoosh", Effect(0.45f, MonstrSwoosh) },
        { "sfx/upgrade", Effect(1.0f, Upgrade) },
        { "sfx/winbattle", Effect(1.8f, WinBattle) },
        { "sfx/losebattle", Effect(2.0f, LoseBattle) },
        { "sfx/openInv", Effect(0.45f, OpenInv) },
        { "sfx/monstrHit", Effect(0.5f, MonstrHit) },
        { "sfx/selectMenu", Effect(0.12f, SelectMenu) },
        { "sfx/dissSound", Effect(0.8f, DissSound) },
        // The hub: calm, in major and its relative minor, no drums.
        { "music/hub0",
            Music({ 84, 8, 48, { 0, 9, 5, 7 }, { false, true, false, false }, Wave::Triangle, false, 101 }) },
        { "music/hub1",
            Music({ 76, 8, 45, { 0, 5, 8, 7 }, { true, true, false, false }, Wave::Sine, false, 202 }) },
        // The battle: faster, minor, with drums.
        { "music/battle0",
            Music({ 132, 12, 45, { 0, 8, 3, 10 }, { true, false, false, false }, Wave::Square, true, 303 }) },
        { "music/battle1",
            Music({ 144, 12, 40, { 0, 0, 8, 7 }, { true, true, false, false }, Wave::Saw, true, 404 }) },
    };
    return makers;
}

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xff));
}

}

const std::vector<std::string>& GameAudio::EffectNames()
{
    static const std::vector<std::string> names { "sfx/appoint", "sfx/openChest", "sfx/move", "sfx/bowShot",
        "sfx/swordShot", "sfx/coinDrop", "sfx/monstrSwoosh", "sfx/upgrade", "sfx/winbattle", "sfx/losebattle",
        "sfx/openInv", "sfx/monstrHit", "sfx/selectMenu", "sfx/dissSound" };
    return names;
}

const std::vector<std::string>& GameAudio::HubMusicNames()
{
    static const std::vector<std::string> names { "music/hub0", "music/hub1" };
    return names;
}

const std::vector<std::string>& GameAudio::BattleMusicNames()
{
    static const std::vector<std::string> names { "music/battle0", "music/battle1" };
    return names;
}

AudioClipData GameAudio::Synthesize(const std::string& name)
{
    auto it = Makers().find(name);
    if (it == Makers().end()) {
        Log::Warn("GameAudio: no clip named \"{}\"", name);
        return {};
    }
    return it->second.make(Mix(it->second.seconds));
}

void GameAudio::RegisterAll()
{
    for (const auto& [name, maker] : Makers())
        if (AudioLibrary::Find(name).empty())
            AudioLibrary::RegisterMadeOnUse(name, Mix::SampleCount(maker.seconds), SampleRate,
                [m = &maker] { return m->make(Mix(m->seconds)); });
}

std::vector<uint8_t> GameAudio::ToWav(const AudioClipData& clip)
{
    uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    PutLE(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, 1, 2); // mono
    PutLE(out, static_cast<uint32_t>(clip.sampleRate), 4);
    PutLE(out, static_cast<uint32_t>(clip.sampleRate) * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    tag("data");
    PutLE(out, dataBytes, 4);
    for (int16_t s : clip.samples)
        PutLE(out, static_cast<uint16_t>(s), 2);
    return out;
}
