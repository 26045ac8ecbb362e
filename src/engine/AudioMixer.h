#pragma once
// Mixes the voices that audio sources start into a stereo float stream. Pure code with no
// platform calls: the SDL output runs mix() on its audio thread, tests and benchmarks call
// it directly.
//
// Hand-over: the game thread queues plays and stops in a fixed ring; the audio thread takes
// them at the start of each mix. Finished voices go back through a second ring so that the
// last reference to a clip is always dropped on the game thread: mix() never allocates,
// frees or waits.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/AudioClip.h"
#include "engine/AudioOut.h"

namespace eng {

class AudioMixer {
  public:
    // Voices sounding at once; past it the oldest one-shot fades out to make room.
    static constexpr int kMaxVoices = 48;
    static constexpr uint32_t kQueueSize = 256;
    // The limiter looks this many frames ahead, so the output is late by kLookahead - 1.
    static constexpr int kLookahead = 64;
    // Peak the limiter holds the sum to; a single clip below it passes untouched.
    static constexpr float kCeiling = 0.95f;

    explicit AudioMixer(int sampleRate = 44100);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Game thread (any number of callers). False when the queue is full and the request
    // was dropped; that only happens when the audio thread has stalled.
    bool play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> channel,
              float volumeScale, bool loop);
    bool stop(std::shared_ptr<AudioChannel> channel);
    bool stopAll();
    // Drops the clips and channels of finished voices. play() and stop() do it as well.
    void collect();

    // Audio thread: writes frames interleaved left/right samples, always within [-1, 1].
    void mix(float* stereoOut, int frames);

    int sampleRate() const { return sampleRate_; }
    int latencyFrames() const { return kLookahead - 1; }
    // Voices sounding after the last mix (fading ones included).
    int activeVoices() const { return activeCount_.load(std::memory_order_relaxed); }
    // Gain the limiter applied to the last frame mixed (1 when idle).
    float limiterGain() const { return lastGain_.load(std::memory_order_relaxed); }

  private:
    enum class Kind : uint8_t { Play, Stop, StopAll };
    struct Command {
        Kind kind = Kind::Play;
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<AudioChannel> channel;
        float scale = 1;
        bool loop = false;
    };
    struct Retired {
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<AudioChannel> channel;
    };
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<AudioChannel> channel;
        const float* data = nullptr;
        uint32_t length = 0;
        double pos = 0;
        double step = 1;
        float scale = 1;
        float gain = 0;  // gain applied at the end of the last block, ramped towards the target
        float fade = 1;  // 1 while playing; falls to 0 once stopped
        uint64_t serial = 0;
        bool loop = false;
        bool active = false;
        bool stopping = false;
        bool retiring = false;  // finished, waiting for room in the return ring
    };
    static constexpr uint32_t kRetireSize = 512;
    // Extra slots where voices pushed out by the cap finish their short fade.
    static constexpr int kFadeSlots = 8;
    static constexpr int kBlock = 256;

    bool push(Command&& c);
    void takeCommands();
    void startVoice(Command& c);
    void retire(Voice& v);
    bool retireOwned(std::shared_ptr<const AudioClip>& clip,
                     std::shared_ptr<AudioChannel>& channel);
    void retryRetiring();
    void mixVoice(Voice& v, float* bus, int n);
    float limit(float x);

    int sampleRate_;
    float fadeStep_;

    std::mutex producerMutex_;  // only between game-side callers; the audio thread never takes it
    std::array<Command, kQueueSize> commands_;
    std::atomic<uint32_t> cmdHead_{0}, cmdTail_{0};
    std::array<Retired, kRetireSize> retired_;
    std::atomic<uint32_t> retHead_{0}, retTail_{0};

    std::array<Voice, kMaxVoices + kFadeSlots> voices_;
    uint64_t voiceSerial_ = 0;
    std::atomic<int> activeCount_{0};
    std::atomic<float> lastGain_{1.0f};

    // Limiter: required gains held over the lookahead (a running minimum), an exponential
    // release, then a box average over the same window, so the gain is already down when a
    // peak leaves the delay line and never jumps.
    std::array<float, kLookahead> delay_{};
    std::array<float, kLookahead> minVal_{};
    std::array<uint64_t, kLookahead> minIdx_{};
    uint32_t minFront_ = 0, minCount_ = 0;
    std::array<float, kLookahead> boxRing_{};
    double boxSum_ = kLookahead;
    int belowOne_ = 0;    // values below 1 in the box; at 0 the sum snaps back to exactly 1
    double release_ = 1;  // double: in float the approach to 1 stalls just short of it
    double releaseCoef_;
    uint64_t frame_ = 0;
};

}  // namespace eng
