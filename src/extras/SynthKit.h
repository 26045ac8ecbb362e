#pragma once
// Small building blocks for the sounds we synthesise: a table sine, a seeded noise source,
// a state-variable filter, a few instruments and the clean-up every clip gets. All of it is
// deterministic, so a clip is the same on every start.
#include <cmath>
#include <cstdint>
#include <vector>

namespace riverpop::synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

inline double mtof(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

inline std::vector<float> buffer(double seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kRate + 0.5), 0.0f);
}

// Phases are 32-bit fractions of a cycle, so they wrap by themselves.
constexpr double kPhaseOne = 4294967296.0;
inline uint32_t toPhase(double cycles) {
    return static_cast<uint32_t>(
        static_cast<int64_t>(std::llround((cycles - std::floor(cycles)) * kPhaseOne)));
}
inline uint32_t phaseStep(double hz) { return toPhase(hz / kRate); }

struct SineTable {
    static constexpr int kBits = 11;
    float v[(1 << kBits) + 1];
    SineTable();
};
inline const SineTable kSine;

// sin(2 pi phase) from the table with linear interpolation (error about 1e-6, inaudible).
inline float sinPhase(uint32_t phase) {
    constexpr int shift = 32 - SineTable::kBits;
    const uint32_t i = phase >> shift;
    const float f = static_cast<float>(phase & ((1u << shift) - 1)) * (1.0f / (1u << shift));
    return kSine.v[i] + (kSine.v[i + 1] - kSine.v[i]) * f;
}
inline float sinCycles(double cycles) { return sinPhase(toPhase(cycles)); }

// A sine oscillator whose frequency may change every sample.
struct Phase {
    uint32_t p = 0;
    float tick(double hz) {
        const float s = sinPhase(p);
        p += static_cast<uint32_t>(static_cast<int64_t>(hz * (kPhaseOne / kRate)));
        return s;
    }
    // With a precomputed step; harmonic h of a step is h * step (wrapping is exact).
    float advance(uint32_t step) {
        const float s = sinPhase(p);
        p += step;
        return s;
    }
};

class Rng {
  public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    float noise() { return range(-1.0f, 1.0f); }

  private:
    uint32_t s_;
};

// Topology-preserving state-variable filter: low-, band- and high-pass at once.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float k = 1, a1 = 0, a2 = 0, a3 = 0;
    void set(float hz, float q);
    struct Out {
        float lp, bp, hp;
    };
    Out run(float x) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }
};

// FM bell or chime at time t0 (seconds): carrier hz, modulator at ratio * hz, brightness
// index falling faster than the loudness. Rings for 4.6 decay times (down 40 dB), the
// last fifth fading out. `rate` lets the music render its slow parts at half rate.
void bell(std::vector<float>& out, double t0, double hz, float amp, float decay, float ratio,
          float index, int rate = kRate);

// A struck, mellow note: a few harmonics that die away faster the higher they are.
void pluck(std::vector<float>& out, double t0, double hz, float amp, float decay, float length,
           float brightness, int rate = kRate);

// Removes DC, fades both ends so nothing clicks, and scales the peak to `peak`.
void finish(std::vector<float>& s, float peak, float fadeIn = 0.002f, float fadeOut = 0.012f);

}  // namespace riverpop::synth
