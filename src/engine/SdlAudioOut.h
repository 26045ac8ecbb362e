#pragma once
// The audio device: SDL2's callback pulls stereo float frames from an AudioMixer. When no
// device can be opened the output says so once on stderr and stays silent.
#include <cstdint>
#include <memory>

#include "engine/AudioMixer.h"
#include "engine/AudioOut.h"
#include "engine/EngineConfig.h"

namespace eng {

class SdlAudioOut : public AudioOut {
  public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kBufferFrames = 512;

    // device: an SDL output device name, or null for the system default. A missing device
    // is reported on stderr under the config's message prefix.
    explicit SdlAudioOut(const EngineConfig& config, const char* device = nullptr);
    ~SdlAudioOut() override;
    SdlAudioOut(const SdlAudioOut&) = delete;
    SdlAudioOut& operator=(const SdlAudioOut&) = delete;

    bool isOpen() const { return device_ != 0; }
    // The mixer behind the device; null while silent.
    AudioMixer* mixer() const { return mixer_.get(); }

    void play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> channel,
              float volumeScale, bool loop) override;
    void stop(const std::shared_ptr<AudioChannel>& channel) override;

  private:
    static void feed(void* self, uint8_t* stream, int bytes);

    std::unique_ptr<AudioMixer> mixer_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
};

}  // namespace eng
