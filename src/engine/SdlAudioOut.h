#pragma once
// The audio device: SDL2's callback pulls stereo float frames from an AudioMixer. When no
// device can be opened the output says so once on stderr and stays silent. Clips still to
// be made are made on a worker thread, so the first play of one never stalls a frame (in a
// browser, one clip per frame between frames).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioMixer.h"
#include "engine/AudioOut.h"
#include "engine/EngineConfig.h"

namespace eng {

class SdlAudioOut : public AudioOut {
  public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kBufferFrames = 512;

    // device: an SDL output device name, or null for the system default. A missing device
    // is reported on stderr under the config's message prefix. Unless openNow, the device
    // is opened by open(): a window can show its first picture before the sound system
    // has answered (which takes a tenth of a second on some machines).
    explicit SdlAudioOut(const EngineConfig& config, const char* device = nullptr,
                         bool openNow = true);
    ~SdlAudioOut() override;
    SdlAudioOut(const SdlAudioOut&) = delete;
    SdlAudioOut& operator=(const SdlAudioOut&) = delete;

    // Opens the device (once); what was played or prepared before then starts now.
    void open();
    bool isOpen() const { return device_ != 0; }
    // The mixer behind the device; null while silent.
    AudioMixer* mixer() const { return mixer_.get(); }

    void play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> channel,
              float volumeScale, bool loop) override;
    void stop(const std::shared_ptr<AudioChannel>& channel) override;
    // Makes these clips on the worker while it has nothing else to do (silent: nothing).
    void prepareInBackground(std::vector<std::shared_ptr<const AudioClip>> clips);
    // Without threads (the browser) the frame loop calls this once a frame: it makes the
    // next clip waiting, and starts it when a play asked for it. Elsewhere it does nothing.
    void pump();

  private:
    static void feed(void* self, uint8_t* stream, int bytes);
    struct Pending {
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<AudioChannel> channel;  // none: only to be made
        float scale = 1;
        bool loop = false;
        uint64_t stops = 0;  // stops seen when it was asked for
    };
    void work();
    void enqueue(Pending p, bool front);

    std::string prefix_, deviceName_;
    bool haveDeviceName_ = false;
    bool openTried_ = false;
    // Asked for before the device was opened: plays in order, then clips to make ahead.
    std::vector<Pending> beforeOpen_;
    std::vector<std::shared_ptr<const AudioClip>> prepareBeforeOpen_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> pending_;
    std::vector<std::pair<uint64_t, const AudioChannel*>> stopped_;  // recent stops
    uint64_t stops_ = 0;
    bool quitting_ = false;
    std::thread worker_;

    std::unique_ptr<AudioMixer> mixer_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
};

}  // namespace eng
