#pragma once
// Every clip of the sound registry and the music, synthesised by our own code at start-up.
// Nothing is read from or cached on disk; the same name always gives the same samples.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AudioClip.h"

namespace eng {
class Resources;
}

namespace riverpop {

class SoundSynth {
  public:
    static constexpr int kSampleRate = 44100;

    // The clip of that name (mono, 44100 Hz), or none for an unknown name. Each clip is
    // synthesised once per process and then shared (clips are immutable), so every scene
    // that registers the sounds gets them without paying again; safe from any thread.
    static std::shared_ptr<const eng::AudioClip> Make(std::string_view name);
    // Always synthesises afresh (for measuring).
    static std::shared_ptr<const eng::AudioClip> Synthesise(std::string_view name);
    // Every name Make knows: the registry's clips ("combo0" … "combo5", "swish0", "swish1"
    // for the arrays) and "music", in that order.
    static std::vector<std::string> ClipNames();
    // Registers every clip under its name; names already registered keep their clip.
    static void RegisterAll(eng::Resources& resources);
};

}  // namespace riverpop
