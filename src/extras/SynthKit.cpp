/*
 * Renders notes by adding samples into the caller's buffer, so overlapping notes mix. bell() and
 * pluck() step 32-bit phases through the shared sine table and shrink their envelopes by a
 * constant factor per sample, which spares an exp() call each time. finish() belongs last, since
 * it rescales the whole buffer. Svf::set() prepares the coefficients that Svf::run() uses.
 */
#include "extras/SynthKit.h"

#include <algorithm>

namespace riverpop::synth {

SineTable::SineTable() {
    constexpr int n = 1 << kBits;
    // Runs to n inclusive because sinPhase() reads v[i + 1], which for i = 2047 is v[2048].
    for (int i = 0; i <= n; ++i) v[i] = static_cast<float>(std::sin(2.0 * kPi * i / n));
}

void Svf::set(float hz, float q) {
    // tan() blows up at half the sample rate, so the cutoff stops at 0.45 of it, 19845 Hz.
    hz = std::clamp(hz, 10.0f, 0.45f * kRate);
    const float g = static_cast<float>(std::tan(kPi * hz / kRate));
    k = 1.0f / std::max(q, 0.05f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void bell(std::vector<float>& out, double t0, double hz, float amp, float decay, float ratio,
          float index, int rate) {
    const float r = static_cast<float>(rate);
    const size_t start = static_cast<size_t>(t0 * rate);
    const size_t len = static_cast<size_t>(4.6f * decay * r);
    // A note starting at or past the buffer's end gets end <= start, and the loop does not run.
    const size_t end = std::min(out.size(), start + len);
    const float attack = 0.003f * r;
    const float envStep = std::exp(-1.0f / (decay * r));
    const float idxStep = std::exp(-1.0f / (0.35f * decay * r));
    // The last fifth of the ring fades out, so a cut tail never clicks.
    const float fadeFrom = 0.8f * static_cast<float>(len);
    const float fadeLen = static_cast<float>(len) - fadeFrom;
    constexpr float kRadToPhase = static_cast<float>(kPhaseOne / (2.0 * kPi));
    float env = 1, idx = index;
    uint32_t pc = 0, pm = 0;
    const uint32_t dc = toPhase(hz / rate), dm = toPhase(hz * ratio / rate);
    for (size_t i = start; i < end; ++i) {
        const float n = static_cast<float>(i - start);
        float a = n < attack ? n / attack : 1.0f;
        if (n > fadeFrom) a *= (static_cast<float>(len) - n) / fadeLen;
        const float mod = idx * sinPhase(pm);
        // The signed step lets a negative swing wrap: minus a quarter cycle becomes 0xC0000000,
        // the same point as plus three quarters.
        const uint32_t offset = static_cast<uint32_t>(static_cast<int32_t>(mod * kRadToPhase));
        out[i] += amp * a * env * sinPhase(pc + offset);
        pc += dc;
        pm += dm;
        env *= envStep;
        idx *= idxStep;
    }
}

void pluck(std::vector<float>& out, double t0, double hz, float amp, float decay, float length,
           float brightness, int rate) {
    const float r = static_cast<float>(rate);
    const size_t start = static_cast<size_t>(t0 * rate);
    const size_t n = static_cast<size_t>((length + 0.08) * rate);
    const size_t end = std::min(out.size(), start + n);
    const float attack = 0.004f * r;
    const float releaseAt = length * r, release = 0.08f * r;
    constexpr int kHarm = 4;
    float env[kHarm], step[kHarm], gain[kHarm];
    uint32_t inc[kHarm];
    Phase ph[kHarm];
    for (int h = 0; h < kHarm; ++h) {
        env[h] = 1;
        step[h] = std::exp(-1.0f / (decay / (1.0f + 1.6f * h) * r));
        gain[h] = (h == 0 ? 1.0f : brightness / (h * 1.5f)) * amp;
        // Mutes harmonics near half the rate, which would alias: at 44100 the limit is 17640, so a
        // 5000 Hz note loses its 20000 Hz harmonic.
        if (hz * (h + 1) > 0.4 * rate) gain[h] = 0;
        inc[h] = toPhase(hz * (h + 1) / rate);
    }
    for (size_t i = start; i < end; ++i) {
        const float t = static_cast<float>(i - start);
        float a = t < attack ? t / attack : 1.0f;
        if (t > releaseAt) a *= std::max(0.0f, 1.0f - (t - releaseAt) / release);
        float v = 0;
        for (int h = 0; h < kHarm; ++h) {
            v += gain[h] * env[h] * ph[h].advance(inc[h]);
            env[h] *= step[h];
        }
        out[i] += a * v;
    }
}

void finish(std::vector<float>& s, float peak, float fadeIn, float fadeOut) {
    if (s.empty()) return;
    double mean = 0;
    for (float v : s) mean += v;
    mean /= static_cast<double>(s.size());
    // DC goes before the fades, as subtracting it afterwards would lift the faded ends off zero.
    for (float& v : s) v -= static_cast<float>(mean);

    // At most half the clip each, so the two fades never overlap; a zero length skips its loop and
    // the division by it.
    const size_t in = std::min(s.size() / 2, static_cast<size_t>(fadeIn * kRate));
    const size_t outLen = std::min(s.size() / 2, static_cast<size_t>(fadeOut * kRate));
    for (size_t i = 0; i < in; ++i)
        s[i] *= 0.5f - 0.5f * static_cast<float>(std::cos(kPi * i / in));
    for (size_t i = 0; i < outLen; ++i)
        s[s.size() - 1 - i] *= 0.5f - 0.5f * static_cast<float>(std::cos(kPi * i / outLen));
    s.front() = 0;
    s.back() = 0;

    float max = 0;
    for (float v : s) max = std::max(max, std::fabs(v));
    // A silent clip stays silent instead of being divided by zero.
    if (max > 0) {
        const float k = peak / max;
        for (float& v : s) v *= k;
    }
}

}  // namespace riverpop::synth
