/*
 * Computes the game's sounds as sample buffers and hands them out as clips. A table pairs each
 * clip name with a function that takes no arguments and returns the finished samples. Deferred
 * looks a name up there and keeps one shared clip per name behind a lock, Make also prepares that
 * clip, and Synthesise calls the function directly and bypasses the cache. The renderers share a
 * pattern: allocate a buffer, add oscillators and filtered noise sample by sample, then call
 * finish. Noise generators get fixed seeds, so changing the number or order of draws changes the
 * sound.
 */
#include "extras/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/Resources.h"
#include "extras/MusicSynth.h"
#include "extras/SynthKit.h"

namespace riverpop {

using namespace synth;

namespace {

using Samples = std::vector<float>;

// Used to turn a modulation depth in radians into a fraction of a cycle.
constexpr float kTwoPi = static_cast<float>(2.0 * kPi);

float seconds(size_t i) { return static_cast<float>(i) / kRate; }

// Major pentatonic steps above C: every combo note sits on this scale.
constexpr int kPenta[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24, 26, 28, 31};

// A short tone that drops from 2200 Hz towards 1250 Hz, with a quieter octave above it and a tick
// of noise at the front. After 6 ms the pitch is about 1250 + 950 * 0.37 = 1600 Hz.
Samples click() {
    Samples s = buffer(0.07);
    Phase a, b;
    Rng rng(11);
    float hp = 0, prev = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        const double f = 1250.0 + 950.0 * std::exp(-t / 0.006f);
        const float body =
            a.tick(f) * std::exp(-t / 0.012f) + 0.25f * b.tick(2.0 * f) * std::exp(-t / 0.005f);
        const float n = rng.noise();
        // A one-pole high-pass: only changes in the noise get through, and a steady level dies
        // away by the factor 0.7 per sample.
        hp = 0.7f * (hp + n - prev);
        prev = n;
        s[i] = body + 0.3f * hp * std::exp(-t / 0.0015f);
    }
    finish(s, 0.45f, 0.0015f, 0.01f);
    return s;
}

// Rising chimes: more notes, faster and higher with the combo count.
Samples combo(int n) {
    // The highest scale index used is n + count - 1 = 2n + 1. For n = 5 that is 11, inside the 14
    // entries of kPenta; n = 7 would need 15 and read past the end.
    const int count = 2 + n;
    const float spacing = 0.075f - 0.006f * n;
    const float tail = 0.75f + 0.05f * n;
    // Room for the last note's start plus its tail: n = 0 gives 0.075 + 0.75 = 0.825 s, and n = 5
    // gives 6 * 0.045 + 1.0 = 1.27 s.
    Samples s = buffer((count - 1) * spacing + tail);
    for (int k = 0; k < count; ++k) {
        // The starting step moves up with n as well, so combo 0 plays notes 72 and 74 while combo
        // 5 climbs from 84 to 98.
        const double hz = mtof(72 + kPenta[n + k]);
        const bool last = k == count - 1;
        bell(s, k * spacing, hz, 0.55f + 0.15f * k / count, last ? 0.5f : 0.3f, 2.0f, 1.3f);
    }
    const double lastHz = mtof(72 + kPenta[n + count - 1]);
    const double lastT = (count - 1) * spacing;
    if (n >= 2) bell(s, lastT + 0.01, lastHz * 2.0, 0.18f, 0.35f, 3.0f, 0.7f);
    if (n >= 3) {
        // Sparkles scattered over the 0.35 s after the last note starts, 2n of them. The seed
        // depends on n, so each size has its own fixed pattern.
        Rng rng(100 + n);
        for (int k = 0; k < 2 * n; ++k) {
            const double t = lastT + rng.range(0.0f, 0.35f);
            const double hz = mtof(84 + kPenta[static_cast<int>(rng.range(4.0f, 10.0f))]);
            bell(s, t, hz, rng.range(0.06f, 0.12f), 0.12f, 2.0f, 0.6f);
        }
    }
    // Two octaves below the first chime of the run.
    if (n >= 4) pluck(s, lastT, mtof(48 + kPenta[n]), 0.5f, 0.45f, tail - 0.12f, 0.4f);
    if (n == 5) {
        // The two scale notes just under the last one, struck together with it: 93 and 96 below
        // 98, so the largest combo ends on a chord.
        bell(s, lastT, mtof(72 + kPenta[n + count - 3]), 0.35f, 0.5f, 2.0f, 1.0f);
        bell(s, lastT, mtof(72 + kPenta[n + count - 2]), 0.35f, 0.5f, 2.0f, 1.0f);
    }
    finish(s, 0.66f + 0.03f * n);
    return s;
}

// Band-passed noise whose centre sweeps: a whoosh up (opening) or down (closing).
Samples swish(bool up) {
    const float dur = up ? 0.28f : 0.34f;
    Samples s = buffer(dur);
    Rng rng(up ? 21 : 22);
    Svf lo, hi;
    for (size_t i = 0; i < s.size(); ++i) {
        const float x = seconds(i) / dur;
        // The sweep is geometric, covering equal pitch intervals in equal times: 420 to 3150 Hz
        // going up, 3300 to 600 Hz going down.
        const float fc = up ? 420.0f * std::pow(7.5f, x) : 3300.0f * std::pow(1.0f / 5.5f, x);
        lo.set(fc, 1.3f);
        hi.set(fc * 2.1f, 2.0f);
        // Bending time moves the loudest point, which falls where shaped reaches 0.5: about 40% of
        // the way through the upward sweep and 28% through the downward one.
        const float shaped = up ? std::pow(x, 0.75f) : std::pow(x, 0.55f);
        const float env = std::pow(std::sin(static_cast<float>(kPi) * shaped), 2.0f);
        const float n = rng.noise();
        s[i] = env * (lo.run(n).bp + 0.35f * hi.run(n).bp);
    }
    finish(s, up ? 0.5f : 0.45f);
    return s;
}

// Two quick upward chirps with a soft square edge: a small squeak.
Samples bug() {
    Samples s = buffer(0.22);
    struct Chirp {
        float t0, len;
        double f0, f1;
    };
    // The second chirp starts at 90 ms, 20 ms after the first has ended, so the two are heard
    // apart.
    const Chirp chirps[] = {{0.0f, 0.07f, 900, 1500}, {0.09f, 0.08f, 1100, 1900}};
    for (const Chirp& c : chirps) {
        Phase p1, p3;
        const size_t start = static_cast<size_t>(c.t0 * kRate);
        const size_t len = static_cast<size_t>(c.len * kRate);
        for (size_t i = 0; i < len && start + i < s.size(); ++i) {
            const float x = static_cast<float>(i) / len;
            // Glides by ratio rather than by difference: halfway through the first chirp the pitch
            // is sqrt(900 * 1500), about 1162 Hz.
            const double f = c.f0 * std::pow(c.f1 / c.f0, x);
            // The envelope is zero at the start and returns to zero at the end, so a chirp has no
            // hard edge. The exponent 0.6 puts its peak at roughly a third of the length.
            const float env = std::sin(static_cast<float>(kPi) * std::pow(x, 0.6f));
            s[start + i] += env * (p1.tick(f) + 0.18f * p3.tick(3.0 * f));
        }
    }
    finish(s, 0.5f);
    return s;
}

// A wobbling fall and a soft puff: the spider leaves.
Samples bugDissapier() {
    const float dur = 0.5f;
    Samples s = buffer(dur);
    Phase p1, p3, vib;
    Rng rng(31);
    Svf puff;
    puff.set(1200, 0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        const float v = vib.tick(16.0);
        // Falls from 1300 to 250 Hz over the first 0.45 s and then holds, while the vibrato swings
        // the pitch by 5% either way.
        const double f =
            1300.0 * std::pow(250.0 / 1300.0, std::min(1.0f, t / 0.45f)) * (1.0 + 0.05 * v);
        const float attack = std::min(1.0f, t / 0.008f);
        // The clamp matters because a negative base with the exponent 1.5 would give NaN.
        const float env = attack * std::pow(std::max(0.0f, 1.0f - t / dur), 1.5f);
        // The first two terms of a triangle wave's series, which is softer than a square.
        const float tone = p1.tick(f) - p3.tick(3.0 * f) / 9.0f;
        const float n = puff.run(rng.noise()).lp;
        // Silent until 0.3 s, then a 10 ms rise against a 60 ms decay, so the puff comes in as the
        // tone is fading.
        const float puffEnv =
            t < 0.3f ? 0.0f : std::exp(-(t - 0.3f) / 0.06f) * std::min(1.0f, (t - 0.3f) / 0.01f);
        s[i] = env * tone + 0.6f * puffEnv * n;
    }
    finish(s, 0.55f);
    return s;
}

// One bubble burst: a fast rising blip with a tiny tick.
Samples pops() {
    Samples s = buffer(0.11);
    Phase p;
    Rng rng(41);
    float hp = 0, prev = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        const double f = 380.0 + 900.0 * (1.0 - std::exp(-t / 0.012f));
        // Subtracting 2 ms in the decay makes both halves meet at 1, so the envelope has no jump
        // where it switches.
        const float env = t < 0.002f ? t / 0.002f : std::exp(-(t - 0.002f) / 0.022f);
        const float n = rng.noise();
        hp = 0.6f * (hp + n - prev);
        prev = n;
        s[i] = env * p.tick(f) + 0.35f * hp * std::exp(-t / 0.0012f);
    }
    finish(s, 0.6f, 0.001f, 0.01f);
    return s;
}

// A bed of low rumble with many small bursts on top.
Samples boiling() {
    const float dur = 1.6f;
    Samples s = buffer(dur);
    Rng rng(51);
    Svf bed;
    bed.set(350, 0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        // The smaller distance to either end drives the fade, which gives 0.2 s ramps at both ends
        // and a flat middle.
        const float env = std::min(1.0f, std::min(t, dur - t) / 0.2f);
        s[i] = 0.15f * env * bed.run(rng.noise()).lp;
    }
    for (int k = 0; k < 38; ++k) {
        // The latest start is 1.5 s and a burst lasts 50 ms, so each one finishes inside the 1.6 s
        // buffer.
        const float t0 = rng.range(0.02f, dur - 0.1f);
        const float f0 = rng.range(260.0f, 720.0f);
        const float amp = rng.range(0.4f, 1.0f);
        const size_t start = static_cast<size_t>(t0 * kRate);
        const size_t len = static_cast<size_t>(0.05f * kRate);
        Phase p;
        for (size_t i = 0; i < len && start + i < s.size(); ++i) {
            const float t = seconds(i);
            // Each bubble rises towards 2.2 times its starting pitch; one that begins at 300 Hz
            // heads for 660 Hz.
            const double f = f0 * (1.0 + 1.2 * (1.0 - std::exp(-t / 0.01f)));
            const float env = std::min(1.0f, t / 0.001f) * std::exp(-t / 0.014f);
            s[start + i] += 0.25f * amp * env * p.tick(f);
        }
    }
    finish(s, 0.45f, 0.01f, 0.05f);
    return s;
}

// A bright ting over a soft thump: a star lands.
Samples hit() {
    Samples s = buffer(0.8);
    bell(s, 0, mtof(91), 0.7f, 0.28f, 3.01f, 2.2f);
    bell(s, 0, mtof(98), 0.25f, 0.15f, 2.0f, 1.0f);
    Phase p;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        // The thump drops from 200 Hz towards 90 Hz with a 20 ms time constant.
        const double f = 90.0 + 110.0 * std::exp(-t / 0.02f);
        s[i] += 0.6f * std::exp(-t / 0.07f) * p.tick(f);
    }
    finish(s, 0.7f);
    return s;
}

// Stick-slip friction: an uneven pulse train ringing three wooden resonances.
Samples kreakWheel() {
    const float dur = 0.75f;
    Samples s = buffer(dur);
    Rng rng(61);
    Svf r1, r2, r3;
    r1.set(620, 9);
    r2.set(1340, 12);
    r3.set(2450, 14);
    float nextPulse = 0.01f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        const float env = std::pow(std::sin(static_cast<float>(kPi) * t / dur), 0.8f);
        float x = 0.02f * env * rng.noise();
        if (t >= nextPulse) {
            x += env * rng.range(0.6f, 1.0f);
            // Pulses come at 38 per second near the ends and 68 in the middle. With the random
            // factor below, gaps in the middle run from about 11 to 18 ms, and that unevenness
            // makes it a creak rather than a buzz.
            const float rate = 38.0f + 30.0f * std::sin(static_cast<float>(kPi) * t / dur);
            nextPulse = t + rng.range(0.75f, 1.25f) / rate;
        }
        // The same pulses excite all three filters, and their narrow bands turn the clicks into
        // ringing tones.
        s[i] = 0.9f * r1.run(x).bp + 0.55f * r2.run(x).bp + 0.3f * r3.run(x).bp;
    }
    finish(s, 0.5f);
    return s;
}

// Crackle and a glassy rising sweep: a light bubble goes off.
Samples spark() {
    Samples s = buffer(0.5);
    Rng rng(71);
    Svf hp, band;
    hp.set(3500, 0.7f);
    band.set(6000, 2);
    Phase car, mod;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        float imp = 0;
        // The chance of an impulse per sample starts at 8% and fades, so the crackle thins out
        // instead of just getting quieter.
        if (rng.unit() < 0.08f * std::exp(-t / 0.15f)) imp = rng.noise();
        const float crackle = band.run(hp.run(imp).hp).bp;
        const double f = 1800.0 * std::pow(4200.0 / 1800.0, std::min(1.0f, t / 0.25f));
        const float fm = 0.8f * mod.tick(f * 1.5);
        // Phase modulation: the modulator shifts the point at which the carrier is read by up to
        // about 0.8 radians, without changing the carrier's own phase.
        const float tone = sinPhase(car.p + toPhase(fm / kTwoPi));
        // The result is dropped on purpose; the call is needed to move the carrier on to the next
        // sample.
        car.tick(f);
        s[i] = 1.5f * crackle + 0.35f * std::exp(-t / 0.12f) * tone;
    }
    finish(s, 0.5f);
    return s;
}

// A brassy tone: harmonics that open up during the attack, with a late vibrato.
void brass(Samples& s, double t0, double hz, float amp, float len) {
    const size_t start = static_cast<size_t>(t0 * kRate);
    // The extra 0.07 s is the release, faded linearly once t passes len.
    const size_t n = static_cast<size_t>((len + 0.07f) * kRate);
    constexpr int kHarm = 8;
    Phase ph[kHarm], vib;
    // Leaves out harmonics whose nominal pitch would exceed 0.4 of the sample rate, since those
    // above half of it would fold back as false tones.
    const int harmonics = std::min(kHarm, static_cast<int>(0.4 * kRate / hz));
    // The damping factor once the tone is fully open, exp(-(1.2 - 0.8)), about 0.67. Computing it
    // once limits the per-sample exponential to the 60 ms attack.
    const float darkOpen = std::exp(-0.4f);
    for (size_t i = 0; i < n && start + i < s.size(); ++i) {
        const float t = seconds(i);
        const float open = std::min(1.0f, t / 0.06f);
        float env = std::min(1.0f, t / 0.015f) * (0.8f + 0.2f * std::exp(-t / 0.05f));
        if (t > len) env *= std::max(0.0f, 1.0f - (t - len) / 0.07f);
        // Vibrato begins at 0.3 s and reaches its full 0.4% at 0.5 s, so notes shorter than that,
        // such as the run in winSound, stay straight.
        const float depth = t > 0.3f ? 0.004f * std::min(1.0f, (t - 0.3f) / 0.2f) : 0.0f;
        const double f = hz * (1.0 + depth * vib.tick(5.0));
        const uint32_t step = phaseStep(f);
        const float dark = t < 0.06f ? std::exp(-(1.2f - 0.8f * open)) : darkOpen;
        float v = 0, g = 1;
        for (int h = 0; h < harmonics; ++h) {
            // Harmonic h + 1 advances by a whole multiple of the same step, which keeps the
            // partials locked together through the vibrato. Its weight is dark to the power h,
            // divided by h + 1.
            v += g / (h + 1) * ph[h].advance(step * static_cast<uint32_t>(h + 1));
            g *= dark;
        }
        s[start + i] += amp * env * v;
    }
}

// A four-note rising fanfare, then the same four notes held together as a chord from 0.48 s, with
// two bells on top.
Samples winSound() {
    Samples s = buffer(1.7);
    const int run[] = {72, 76, 79, 84};
    const float at[] = {0.0f, 0.1f, 0.2f, 0.32f};
    for (int k = 0; k < 4; ++k) brass(s, at[k], mtof(run[k]), 0.5f, 0.13f);
    for (int m : run) brass(s, 0.48, mtof(m), 0.3f, 1.0f);
    bell(s, 0.48, mtof(96), 0.2f, 0.35f, 2.0f, 0.8f);
    bell(s, 0.56, mtof(100), 0.15f, 0.3f, 2.0f, 0.8f);
    finish(s, 0.75f);
    return s;
}

// A mellow note (sine with two soft harmonics) for the sad phrases.
void mellow(Samples& s, double t0, double hz, float amp, float len, float vibrato,
            float droopCents) {
    const size_t start = static_cast<size_t>(t0 * kRate);
    const size_t n = static_cast<size_t>((len + 0.1f) * kRate);
    Phase p1, p2, p3, vib;
    for (size_t i = 0; i < n && start + i < s.size(); ++i) {
        const float t = seconds(i);
        float env = std::min(1.0f, t / 0.03f);
        if (t > len) env *= std::max(0.0f, 1.0f - (t - len) / 0.1f);
        const float depth = vibrato * std::min(1.0f, t / 0.4f);
        // The droop grows linearly until len and then holds through the release. A droop of -30
        // cents ends at 2^(-30/1200), about 0.983 of the pitch. The lower bound on len avoids a
        // division by zero.
        const double cents = droopCents * std::min(1.0f, t / std::max(len, 0.01f));
        const double f = hz * std::pow(2.0, cents / 1200.0) * (1.0 + depth * vib.tick(5.0));
        s[start + i] += amp * env * (p1.tick(f) + 0.3f * p2.tick(2 * f) + 0.12f * p3.tick(3 * f));
    }
}

// Three falling notes and a longer fourth that wavers and sags. The notes start 0.36 s apart but
// sound for 0.4 s with their release, so each runs into the next.
Samples gameOver() {
    Samples s = buffer(1.95);
    const int notes[] = {67, 65, 63};
    for (int k = 0; k < 3; ++k) mellow(s, 0.36 * k, mtof(notes[k]), 0.5f, 0.3f, 0.0f, 0.0f);
    mellow(s, 1.08, mtof(62), 0.55f, 0.7f, 0.012f, -30.0f);
    finish(s, 0.6f, 0.002f, 0.05f);
    return s;
}

// Five bells climbing 45 ms apart, each a little quieter than the one before, with a fading hiss
// laid over them.
Samples scoringStar() {
    Samples s = buffer(0.7);
    const int notes[] = {88, 92, 95, 100, 104};
    for (int k = 0; k < 5; ++k)
        bell(s, 0.045 * k, mtof(notes[k]), 0.5f - 0.05f * k, 0.22f, 1.5f, 0.6f);
    Rng rng(81);
    Svf air;
    air.set(8000, 0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        s[i] += 0.05f * std::exp(-t / 0.2f) * air.run(rng.noise()).hp;
    }
    finish(s, 0.5f);
    return s;
}

// Quick rising ticks, like a counter running up.
Samples scoring() {
    Samples s = buffer(0.95);
    for (int k = 0; k < 12; ++k) {
        const size_t start = static_cast<size_t>(0.07 * k * kRate);
        // One semitone per tick: the first is at 700 Hz and the twelfth at 700 * 2^(11/12), about
        // 1321 Hz.
        const double f = 700.0 * std::pow(2.0, k / 12.0);
        const size_t len = static_cast<size_t>(0.05 * kRate);
        Phase a, b;
        for (size_t i = 0; i < len && start + i < s.size(); ++i) {
            const float t = seconds(i);
            const float env = std::min(1.0f, t / 0.001f) * std::exp(-t / 0.012f);
            s[start + i] += env * (a.tick(f) + 0.2f * b.tick(2 * f));
        }
    }
    finish(s, 0.45f);
    return s;
}

// Two high-low pairs of soft square beeps.
Samples alert() {
    Samples s = buffer(0.72);
    // A beep lasts 0.155 s with its release, leaving 15 ms of silence within a pair and 35 ms
    // between the pairs, which is what groups them.
    const float at[] = {0.0f, 0.17f, 0.36f, 0.53f};
    for (int k = 0; k < 4; ++k) {
        const double f = k % 2 == 0 ? mtof(83) : mtof(78);
        const size_t start = static_cast<size_t>(at[k] * kRate);
        const float len = 0.13f;
        const size_t n = static_cast<size_t>((len + 0.025f) * kRate);
        Phase p1, p3, p5;
        for (size_t i = 0; i < n && start + i < s.size(); ++i) {
            const float t = seconds(i);
            float env = std::min(1.0f, t / 0.006f);
            if (t > len) env *= std::max(0.0f, 1.0f - (t - len) / 0.025f);
            s[start + i] += env * (p1.tick(f) + p3.tick(3 * f) / 9.0f + p5.tick(5 * f) / 25.0f);
        }
    }
    // Sustained, and repeated while moves are short: kept softer than the blips.
    finish(s, 0.45f);
    return s;
}

// Many short band-passed noise claps, swelling and dying away, over a faint wash.
Samples aplauds() {
    const float dur = 2.5f;
    Samples s = buffer(dur);
    Rng rng(91);
    // Claps per second at time t: a climb from 10 to 150 in the first quarter second, a plateau
    // until 1.5 s, then a cosine fall that reaches zero at 2.4 s. It sets both the level of the
    // wash and the spacing of the claps.
    auto density = [&](float t) {
        if (t < 0.25f) return 140.0f * t / 0.25f + 10.0f;
        if (t < 1.5f) return 150.0f;
        return std::max(
            0.0f, 150.0f * 0.5f * (1.0f + std::cos(static_cast<float>(kPi) * (t - 1.5f) / 0.9f)));
    };
    Svf wash;
    wash.set(3000, 0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        s[i] = 0.06f * (density(t) / 150.0f) * wash.run(rng.noise()).lp;
    }
    float t = 0.005f;
    // Stops 60 ms before the end, which leaves room for the 45 ms of a whole clap.
    while (t < dur - 0.06f) {
        const float rate = density(t);
        // Ends the applause once it has thinned out, and keeps the division by rate below from
        // producing huge gaps.
        if (rate < 1.0f) break;
        Svf f;
        f.set(rng.range(900.0f, 2600.0f), rng.range(1.2f, 2.2f));
        const float tau = rng.range(0.006f, 0.012f);
        const float amp = rng.range(0.3f, 1.0f);
        const size_t start = static_cast<size_t>(t * kRate);
        const size_t len = static_cast<size_t>(0.045f * kRate);
        // The decay factor for one sample. Multiplying by it repeatedly gives the same exponential
        // curve without an exp call per sample.
        const float decay = std::exp(-1.0f / (tau * kRate));
        float env = amp;
        for (size_t i = 0; i < len && start + i < s.size(); ++i) {
            const float u = seconds(i);
            s[start + i] += std::min(1.0f, u / 0.0005f) * env * f.run(rng.noise()).bp;
            env *= decay;
        }
        // The gap averages 1 / rate: on the plateau it lies between 3.3 and 10 ms, so claps
        // overlap.
        t += rng.range(0.5f, 1.5f) / rate;
    }
    finish(s, 0.55f, 0.005f, 0.05f);
    return s;
}

// "Uh-oh": two sung notes, down a third, through two vowel formants.
Samples OutOfMoves() {
    Samples s = buffer(0.95);
    struct Note {
        float t0, len;
        int midi;
    };
    const Note notes[] = {{0.0f, 0.26f, 64}, {0.3f, 0.55f, 60}};
    // Both notes are collected here first and filtered in one pass afterwards, so the formants
    // ring on across the join, where the notes overlap by 20 ms.
    Samples voice = buffer(0.95);
    for (const Note& nt : notes) {
        const size_t start = static_cast<size_t>(nt.t0 * kRate);
        const size_t n = static_cast<size_t>((nt.len + 0.06f) * kRate);
        constexpr int kHarm = 14;
        Phase ph[kHarm];
        const double hz = mtof(nt.midi);
        const float scoopStep = std::exp(-1.0f / (0.04f * kRate));
        float scoop = 1;
        for (size_t i = 0; i < n && start + i < voice.size(); ++i) {
            const float t = seconds(i);
            // Starts 60 cents flat and slides up to pitch.
            const double f = hz * (1.0 - 0.0341 * scoop);
            scoop *= scoopStep;
            const uint32_t step = phaseStep(f);
            float env = std::min(1.0f, t / 0.02f);
            if (t > nt.len) env *= std::max(0.0f, 1.0f - (t - nt.len) / 0.06f);
            float v = 0;
            for (int h = 0; h < kHarm; ++h)
                v += ph[h].advance(step * static_cast<uint32_t>(h + 1)) / (h + 1);
            voice[start + i] += env * v;
        }
    }
    Svf f1, f2;
    f1.set(500, 4);
    f2.set(900, 6);
    float lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float x = voice[i];
        // A one-pole low-pass that adds back some of the low body the two band filters take away.
        lp += 0.1f * (x - lp);
        s[i] = f1.run(x).bp + 0.6f * f2.run(x).bp + 0.2f * lp;
    }
    finish(s, 0.6f);
    return s;
}

// Falling low-passed noise, a sub-bass drop and a crack, gently saturated.
Samples Boom() {
    Samples s = buffer(1.5);
    Rng rng(101);
    Svf body, crack;
    crack.set(2500, 0.7f);
    Phase sub;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        // Retuned once every 16 samples: the cutoff moves slowly enough for that, and it saves
        // most of the exponentials. It falls from 2980 Hz towards 180 Hz.
        if (i % 16 == 0) body.set(180.0f + 2800.0f * std::exp(-t / 0.08f), 0.8f);
        const float n = rng.noise();
        const float attack = std::min(1.0f, t / 0.002f);
        const float rumble = body.run(n).lp * std::exp(-t / 0.35f);
        const double f = 38.0 + 70.0 * std::exp(-t / 0.09f);
        const float drop = sub.tick(f) * std::exp(-t / 0.4f);
        const float c = crack.run(n).hp * std::exp(-t / 0.008f);
        const float x = attack * (1.2f * rumble + drop + 0.5f * c);
        // Dividing by tanh(1.5) maps an input of 1 back to 1; louder peaks are squeezed and cannot
        // pass about 1.1.
        s[i] = std::tanh(1.5f * x) / std::tanh(1.5f);
    }
    finish(s, 0.8f, 0.002f, 0.05f);
    return s;
}

// A swirl that speeds up while it falls, with noise spiralling down, and a final gulp.
Samples black_hole() {
    const float dur = 1.15f;
    Samples s = buffer(dur);
    Rng rng(111);
    Svf swirl;
    Phase p1, p2, wob;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = seconds(i);
        const float x = t / dur;
        const float w = wob.tick(6.0 + 14.0 * x);
        // Falls from 900 to 70 Hz. The exponent 0.8 makes the drop quicker early on, and the
        // wobble, which speeds up from 6 to 20 Hz, bends the pitch by 8%.
        const double f = 900.0 * std::pow(70.0 / 900.0, std::pow(x, 0.8f)) * (1.0 + 0.08 * w);
        const float tone = p1.tick(f) + 0.3f * p2.tick(2 * f);
        if (i % 16 == 0) swirl.set(2600.0f * std::pow(150.0f / 2600.0f, x), 3);
        // The same wobble moves the noise level between 0 and full, so hiss and tone swirl
        // together.
        const float n = swirl.run(rng.noise()).bp * (0.5f + 0.5f * w);
        float env = std::min(1.0f, t / 0.15f);
        if (t > dur - 0.2f) env *= std::max(0.0f, (dur - t) / 0.2f);
        s[i] = env * (0.6f * tone + 1.2f * n);
    }
    Phase gulp;
    // The gulp starts at 0.95 s, just as the swirl begins its 0.2 s fade. It is added after that
    // envelope has been applied, so the fade does not weaken it.
    const size_t start = static_cast<size_t>(0.95f * kRate);
    for (size_t i = start; i < s.size(); ++i) {
        const float t = seconds(i - start);
        const double f = 50.0 + 70.0 * std::exp(-t / 0.03f);
        s[i] += 0.7f * std::min(1.0f, t / 0.003f) * std::exp(-t / 0.05f) * gulp.tick(f);
    }
    finish(s, 0.65f);
    return s;
}

// A clip name and the function that renders it; the name is a string literal and stays valid for
// the whole run.
struct Entry {
    const char* name;
    Samples (*make)();
};

// Binds the combo size at compile time, because the table holds plain function pointers without
// parameters. swishUp and swishDown do the same for the direction.
template <int N>
Samples comboN() {
    return combo(N);
}
Samples swishUp() { return swish(true); }
Samples swishDown() { return swish(false); }
Samples music() { return MusicSynth::Render(); }

// The names must match those SoundBase asks for, since a lookup that finds no entry yields an
// empty clip. The order here is the order ClipNames returns.
constexpr Entry kClips[] = {
    {"click", click},
    {"combo0", comboN<0>},
    {"combo1", comboN<1>},
    {"combo2", comboN<2>},
    {"combo3", comboN<3>},
    {"combo4", comboN<4>},
    {"combo5", comboN<5>},
    {"swish0", swishUp},
    {"swish1", swishDown},
    {"bug", bug},
    {"bugDissapier", bugDissapier},
    {"pops", pops},
    {"boiling", boiling},
    {"hit", hit},
    {"kreakWheel", kreakWheel},
    {"spark", spark},
    {"winSound", winSound},
    {"gameOver", gameOver},
    {"scoringStar", scoringStar},
    {"scoring", scoring},
    {"alert", alert},
    {"aplauds", aplauds},
    {"OutOfMoves", OutOfMoves},
    {"Boom", Boom},
    {"black_hole", black_hole},
    {"music", music},
};

}  // namespace

// Creates the shared clip on first request without rendering here: it passes on the function, not
// the samples. Entries are never removed, so later calls for the name return the same clip. An
// unknown name gives null and is not remembered.
std::shared_ptr<const eng::AudioClip> SoundSynth::Deferred(std::string_view name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const eng::AudioClip>> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(std::string(name));
    if (it != made.end()) return it->second;
    for (const Entry& e : kClips) {
        if (name != e.name) continue;
        auto clip = eng::AudioClip::deferred(e.name, kSampleRate, e.make);
        made.emplace(std::string(name), clip);
        return clip;
    }
    return nullptr;
}

std::shared_ptr<const eng::AudioClip> SoundSynth::Make(std::string_view name) {
    auto clip = Deferred(name);
    // Runs after Deferred has released its lock, so preparing a long clip does not hold up lookups
    // of other names.
    if (clip) clip->prepare();
    return clip;
}

// Renders into a new clip on the calling thread, touching neither the lock nor the shared clips.
std::shared_ptr<const eng::AudioClip> SoundSynth::Synthesise(std::string_view name) {
    for (const Entry& e : kClips) {
        if (name != e.name) continue;
        auto clip = std::make_shared<eng::AudioClip>();
        clip->name = e.name;
        clip->sampleRate = kSampleRate;
        clip->samples = e.make();
        return clip;
    }
    return nullptr;
}

std::vector<std::string> SoundSynth::ClipNames() {
    std::vector<std::string> names;
    for (const Entry& e : kClips) names.emplace_back(e.name);
    return names;
}

// Covers the whole table, music included, and registers deferred clips, so nothing is prepared
// here.
void SoundSynth::RegisterAll(eng::Resources& resources) {
    for (const Entry& e : kClips)
        if (!resources.clip(e.name)) resources.registerClip(e.name, Deferred(e.name));
}

}  // namespace riverpop
