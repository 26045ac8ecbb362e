// Audio costs: one device buffer of mixing with many voices (the audio thread's budget for
// 512 frames is 11.6 ms), and the start-up synthesis of every clip and the music.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioMixer.h"
#include "extras/SoundSynth.h"

namespace {

std::shared_ptr<const eng::AudioClip> benchClip(int rate, float hz) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "bench";
    c->sampleRate = rate;
    c->samples.resize(static_cast<size_t>(rate));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] =
            0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(rate));
    return c;
}

// 32 looping voices (so they stay for every iteration), loud enough that the limiter
// works; range(0) = 1 mixes clips at 22050 Hz through the resampling path.
void BM_MixerMix512Frames32Voices(benchmark::State& state) {
    const int rate = state.range(0) ? 22050 : 44100;
    eng::AudioMixer mixer;
    std::vector<std::shared_ptr<eng::AudioChannel>> channels;
    for (int v = 0; v < 32; ++v) {
        channels.push_back(std::make_shared<eng::AudioChannel>());
        mixer.play(benchClip(rate, 200.0f + 37.0f * v), channels.back(), 1, true);
    }
    std::vector<float> out(2 * 512);
    for (auto _ : state) {
        mixer.mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = mixer.activeVoices();
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixerMix512Frames32Voices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SynthAllClipsAndMusic(benchmark::State& state) {
    const auto names = riverpop::SoundSynth::ClipNames();
    for (auto _ : state)
        for (const auto& n : names) benchmark::DoNotOptimize(riverpop::SoundSynth::Synthesise(n));
}
BENCHMARK(BM_SynthAllClipsAndMusic)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SynthEffectsOnly(benchmark::State& state) {
    auto names = riverpop::SoundSynth::ClipNames();
    names.pop_back();  // "music" is last
    for (auto _ : state)
        for (const auto& n : names) benchmark::DoNotOptimize(riverpop::SoundSynth::Synthesise(n));
}
BENCHMARK(BM_SynthEffectsOnly)->Unit(benchmark::kMillisecond);

void BM_SynthMusic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(riverpop::SoundSynth::Synthesise("music"));
}
BENCHMARK(BM_SynthMusic)->Unit(benchmark::kMillisecond);

}  // namespace
