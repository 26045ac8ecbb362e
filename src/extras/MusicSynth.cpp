#include "extras/MusicSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "extras/SynthKit.h"

namespace riverpop {

using namespace synth;

namespace {

constexpr double kBeat = 60.0 / MusicSynth::kBpm;

struct Chord {
    int pad[4];
    int root, fifth;
};

// Two bars each: C, Am, F, G6, C, Em, F, G7, and back to C.
constexpr Chord kChords[8] = {
    {{60, 64, 67, 71}, 48, 55}, {{60, 64, 67, 69}, 45, 52}, {{60, 64, 65, 69}, 41, 48},
    {{59, 62, 64, 67}, 43, 50}, {{60, 64, 67, 71}, 48, 55}, {{59, 64, 67, 71}, 40, 47},
    {{60, 64, 65, 69}, 41, 48}, {{59, 62, 65, 67}, 43, 50},
};

struct Note {
    float beat, length;
    int midi;
};

// On C major pentatonic, phrased A A' B A''.
constexpr Note kMelody[] = {
    {0, 1, 76},     {1, 1, 79},        {2, 0.5f, 81},  {2.5f, 0.5f, 79},  {3, 1, 76},
    {4, 2, 74},     {6, 1, 72},        {8, 1, 72},     {9, 1, 76},        {10, 2, 81},
    {12, 1.5f, 79}, {13.5f, 0.5f, 76}, {14, 2, 74},    {16, 1, 72},       {17, 1, 74},
    {18, 1, 76},    {19, 1, 79},       {20, 2, 81},    {22, 0.5f, 79},    {22.5f, 0.5f, 81},
    {23, 1, 84},    {24, 2, 86},       {26, 0.5f, 84}, {26.5f, 0.5f, 81}, {27, 1, 79},
    {28, 1, 81},    {29, 1, 79},       {30, 2, 74},    {32, 0.5f, 76},    {32.5f, 0.5f, 79},
    {33, 1, 84},    {34, 1, 81},       {35, 1, 79},    {36, 2, 76},       {38, 1, 79},
    {39, 1, 76},    {40, 1, 74},       {41, 1, 76},    {42, 2, 79},       {44, 3, 76},
    {47, 1, 74},    {48, 1, 72},       {49, 1, 69},    {50, 1, 72},       {51, 1, 74},
    {52, 2, 76},    {54, 1, 79},       {55, 1, 81},    {56, 1.5f, 79},    {57.5f, 0.5f, 81},
    {58, 1, 79},    {59, 1, 74},       {60, 2, 74},    {62, 1, 79},
};

// One cycle of the pad's tone: a sine with soft second and third harmonics.
struct PadTable {
    static constexpr int kBits = 12;
    float v[(1 << kBits) + 1];
    PadTable() {
        constexpr int n = 1 << kBits;
        for (int i = 0; i <= n; ++i) {
            const double x = 2.0 * kPi * i / n;
            v[i] =
                static_cast<float>(std::sin(x) + 0.22 * std::sin(2 * x) + 0.06 * std::sin(3 * x));
        }
    }
    float at(uint32_t phase) const {
        constexpr int shift = 32 - kBits;
        const uint32_t i = phase >> shift;
        const float f = static_cast<float>(phase & ((1u << shift) - 1)) * (1.0f / (1u << shift));
        return v[i] + (v[i + 1] - v[i]) * f;
    }
};

// Two slightly detuned oscillators per chord note, swelling in and fading out slowly so
// that neighbouring chords cross-fade.
void padChord(std::vector<float>& out, const Chord& chord, size_t start, size_t hold,
              size_t release, float amp, int rate) {
    static const PadTable table;
    constexpr int kOsc = 8;
    uint32_t phase[kOsc], step[kOsc];
    for (int k = 0; k < kOsc; ++k) {
        const double cents = (k % 2 == 0 ? -5.0 : 5.0);
        const double hz = mtof(chord.pad[k / 2]) * std::pow(2.0, cents / 1200.0);
        step[k] = toPhase(hz / rate);
        phase[k] = toPhase(0.06 * k);  // spread starts: eight in-phase attacks would thump
    }
    const size_t attack = static_cast<size_t>(1.2 * rate);
    const size_t total = std::min(out.size() - start, hold + release);
    for (size_t i = 0; i < total; ++i) {
        float env;
        if (i < attack) {
            const float x = static_cast<float>(i) / attack;
            env = x * x * (3 - 2 * x);
        } else if (i < hold) {
            env = 1;
        } else {
            const float x = 1.0f - static_cast<float>(i - hold) / release;
            env = x * x * (3 - 2 * x);
        }
        float sum = 0;
        for (int k = 0; k < kOsc; ++k) {
            sum += table.at(phase[k]);
            phase[k] += step[k];
        }
        out[start + i] += amp * env * sum;
    }
}

// A soft shaker on the off-beats keeps the loop moving without drums.
void shaker(std::vector<float>& out, size_t start, float amp, Rng& rng) {
    const size_t len = static_cast<size_t>(0.06 * kRate);
    float prev = 0, hp = 0;
    for (size_t i = 0; i < len && start + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float n = rng.noise();
        hp = 0.5f * (hp + n - prev);
        prev = n;
        out[start + i] += amp * std::min(1.0f, t / 0.004f) * std::exp(-t / 0.018f) * hp;
    }
}

}  // namespace

std::vector<float> MusicSynth::Render() {
    // Everything but the shaker has little above 5 kHz, so it renders at half rate (which
    // halves the start-up cost) and is interpolated up at the end.
    constexpr int kSlowRate = kRate / 2;
    const size_t loop = kLoopSamples / 2;
    const size_t beat = kSamplesPerBeat / 2;
    // Tails that run past the end are folded back onto the start, which is what makes the
    // loop seamless: the start already holds what the end leaves ringing.
    const size_t tail = static_cast<size_t>(4.0 * kSlowRate);
    std::vector<float> mix(loop + tail, 0.0f);
    std::vector<float> melody(mix.size(), 0.0f);

    for (int k = 0; k < 8; ++k)
        padChord(mix, kChords[k], static_cast<size_t>(k) * 8 * beat, 8 * beat,
                 static_cast<size_t>(1.6 * kSlowRate), 0.05f, kSlowRate);

    struct Hit {
        float beat, length;
        bool fifth;
    };
    const Hit bassLine[] = {
        {0, 1.8f, false}, {2, 1.3f, true}, {3.5f, 0.4f, false}, {4, 1.8f, false}, {6, 1.8f, true}};
    for (int k = 0; k < 8; ++k)
        for (const Hit& h : bassLine) {
            const int midi = h.fifth ? kChords[k].fifth : kChords[k].root;
            const double t = (k * 8 + h.beat) * kBeat;
            const float amp = h.length < 1 ? 0.2f : 0.32f;
            pluck(mix, t, mtof(midi), amp, 0.6f, static_cast<float>(h.length * kBeat), 0.5f,
                  kSlowRate);
        }

    Rng velocity(2024);
    for (const Note& n : kMelody)
        bell(melody, n.beat * kBeat, mtof(n.midi), velocity.range(0.19f, 0.24f), 0.55f, 1.0f, 1.1f,
             kSlowRate);

    for (size_t i = loop; i < mix.size(); ++i) {
        mix[i - loop] += mix[i];
        melody[i - loop] += melody[i];
    }
    mix.resize(loop);
    melody.resize(loop);

    // Dotted-eighth echo on the melody. The second pass gives the start the echoes of the
    // end; past ten repeats they are below 1e-4 and the first pass already holds the rest.
    const size_t delay = beat * 3 / 4;
    constexpr float kFeedback = 0.32f;
    std::vector<float> echo(loop, 0.0f);
    for (int pass = 0; pass < 2; ++pass) {
        const size_t end = pass == 0 ? loop : std::min(loop, 10 * delay);
        for (size_t i = 0; i < delay; ++i)
            echo[i] = melody[i + loop - delay] + kFeedback * echo[i + loop - delay];
        for (size_t i = delay; i < end; ++i)
            echo[i] = melody[i - delay] + kFeedback * echo[i - delay];
    }
    for (size_t i = 0; i < loop; ++i) mix[i] += melody[i] + 0.3f * echo[i];

    // Up to full rate with a 4-tap half-band interpolator, read around the loop.
    std::vector<float> out(2 * loop, 0.0f);
    auto at = [&](size_t i) { return mix[i < loop ? i : i - loop]; };
    out[0] = mix[0];
    out[1] = (9.0f * (mix[0] + mix[1]) - (mix[loop - 1] + mix[2])) / 16.0f;
    for (size_t i = 1; i + 2 < loop; ++i) {
        out[2 * i] = mix[i];
        out[2 * i + 1] = (9.0f * (mix[i] + mix[i + 1]) - (mix[i - 1] + mix[i + 2])) / 16.0f;
    }
    for (size_t i = loop - 2; i < loop; ++i) {
        out[2 * i] = mix[i];
        out[2 * i + 1] = (9.0f * (mix[i] + at(i + 1)) - (mix[i - 1] + at(i + 2))) / 16.0f;
    }

    Rng noise(77);
    const size_t fullBeat = kSamplesPerBeat;
    for (int b = 0; b < kBeats; ++b)
        shaker(out, static_cast<size_t>((b + 0.5) * fullBeat), b % 2 == 0 ? 0.035f : 0.025f, noise);

    double mean = 0;
    for (float v : out) mean += v;
    mean /= static_cast<double>(out.size());
    float peak = 0;
    for (float& v : out) {
        v -= static_cast<float>(mean);
        peak = std::max(peak, std::fabs(v));
    }
    // Quieter than the effects, which play on top of it.
    if (peak > 0)
        for (float& v : out) v *= 0.42f / peak;
    return out;
}

}  // namespace riverpop
