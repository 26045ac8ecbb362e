#pragma once
// The game's music: a calm loop of 16 bars at 84 beats a minute (about 46 s): soft pad
// chords, a plucked bass and a pentatonic melody with a light echo. Rendered as one
// cycle, so the last sample runs straight on into the first.
#include <vector>

namespace riverpop {

class MusicSynth {
  public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kBpm = 84;
    static constexpr int kBeats = 64;
    static constexpr int kSamplesPerBeat = kSampleRate * 60 / kBpm;  // exact at 84
    static constexpr int kLoopSamples = kBeats * kSamplesPerBeat;

    static std::vector<float> Render();
};

}  // namespace riverpop
