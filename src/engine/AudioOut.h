#pragma once
// Where audio sources send their clips. The SDL backend mixes them; the recording output
// keeps a list of every play so that tests can check what was heard.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"

namespace eng {

// Shared between a source and the voices it started: the volume is read live while the
// voices play, so muting a source silences what it is playing.
struct AudioChannel {
    std::string name;
    std::atomic<float> volume{1.0f};
    std::atomic<bool> stopped{false};
};

struct AudioPlay {
    std::string clip;
    std::string source;
    float volume = 1;  // channel volume times the play's own scale, at the moment of play
    bool loop = false;
};

class AudioOut {
  public:
    virtual ~AudioOut() = default;
    virtual void play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> channel,
                      float volumeScale, bool loop) = 0;
    // Ends every voice of the channel (looping music included).
    virtual void stop(const std::shared_ptr<AudioChannel>& channel) = 0;
};

class RecordingAudioOut : public AudioOut {
  public:
    void play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> channel,
              float volumeScale, bool loop) override {
        plays.push_back({clip ? clip->name : std::string(), channel ? channel->name : std::string(),
                         (channel ? channel->volume.load() : 1.0f) * volumeScale, loop});
    }
    void stop(const std::shared_ptr<AudioChannel>&) override {}
    std::vector<AudioPlay> plays;
};

}  // namespace eng
