/*
 * Feeds SDL's audio callback from a mixer and has clips that are not yet prepared made away from
 * the caller. Until open has run, requests are only collected; open then replays them, or drops
 * them when no device answers. Afterwards a prepared clip goes straight to the mixer, while others
 * wait in pending_ for the worker thread or, under Emscripten, for pump. The worker and the
 * callers share that queue, the stop records and the quitting flag under mutex_.
 */
#include "engine/SdlAudioOut.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace eng {

SdlAudioOut::SdlAudioOut(const EngineConfig& config, const char* device, bool openNow)
    : prefix_(config.messagePrefix), haveDeviceName_(device != nullptr) {
    if (device) deviceName_ = device;
    if (openNow) open();
}

void SdlAudioOut::open() {
    if (openTried_) return;
    // Set before the outcome is known: a failed open is not tried again, and the replayed plays
    // below are no longer put back in the waiting list.
    openTried_ = true;
    std::vector<Pending> plays = std::move(beforeOpen_);
    std::vector<std::shared_ptr<const AudioClip>> clips = std::move(prepareBeforeOpen_);
    beforeOpen_.clear();
    prepareBeforeOpen_.clear();
    const char* prefix = prefix_.c_str();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "%s: no sound (audio unavailable: %s)\n", prefix, SDL_GetError());
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioOut::feed;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    // SDL converts format and channel count for us; the mixer follows the device's rate.
    SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(haveDeviceName_ ? deviceName_.c_str() : nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        std::fprintf(stderr, "%s: no sound (cannot open the audio device: %s)\n", prefix,
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return;
    }
    // SDL opens the device paused, so the callback, which reads mixer_ without a lock, cannot run
    // before the mixer is in place.
    mixer_ = std::make_unique<AudioMixer>(have.freq);
    device_ = id;
    SDL_PauseAudioDevice(device_, 0);
    for (Pending& p : plays) play(std::move(p.clip), std::move(p.channel), p.scale, p.loop);
    prepareInBackground(std::move(clips));
}

SdlAudioOut::~SdlAudioOut() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Changed under the lock so that the worker cannot miss it between testing its
            // condition and falling asleep. A clip being made at that moment is finished before
            // join returns.
            quitting_ = true;
            pending_.clear();
        }
        wake_.notify_all();
        worker_.join();
    }
    // Closing waits for a running callback, so the mixer can go afterwards.
    if (device_) SDL_CloseAudioDevice(device_);
    mixer_.reset();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOut::feed(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOut*>(self);
    // A frame is two floats, 8 bytes, so a buffer of 4096 bytes holds 512 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (!out->mixer_ || frames <= 0) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    // SDL hands us a byte buffer laid out for AUDIO_F32SYS, suitably aligned for floats.
    out->mixer_->mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioOut::play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> channel,
                       float volumeScale, bool loop) {
    if (!openTried_ && clip) {
        // A level's music starts with its scene, before the first picture: it waits.
        constexpr size_t kMostWaiting = 32;
        // With 32 plays waiting, a further one is dropped.
        if (beforeOpen_.size() < kMostWaiting)
            beforeOpen_.push_back({std::move(clip), std::move(channel), volumeScale, loop, 0});
        return;
    }
    if (!mixer_ || !clip) return;
    if (!clip->prepared()) {
        // Heard a moment late the first time, instead of a frame stalled while it is made.
        enqueue({std::move(clip), std::move(channel), volumeScale, loop, 0}, true);
        return;
    }
    mixer_->play(std::move(clip), std::move(channel), volumeScale, loop);
}

void SdlAudioOut::stop(const std::shared_ptr<AudioChannel>& channel) {
    if (!openTried_) {
        std::erase_if(beforeOpen_, [&](const Pending& p) { return p.channel == channel; });
        return;
    }
    if (!mixer_) return;
    {
        // A play of this channel still waiting for its clip must not start after the stop.
        std::lock_guard<std::mutex> lock(mutex_);
        ++stops_;
        // Numbers tell earlier plays from later ones: a play queued when stops_ was 4 is cancelled
        // by stop 5, while one queued after it carries 5 and still starts.
        stopped_.push_back({stops_, channel.get()});
        if (stopped_.size() > 64) stopped_.erase(stopped_.begin());
    }
    // Must follow the record above. The worker checks the records and starts a play under one
    // lock, so a play is either refused there or already in the mixer for this call to end.
    mixer_->stop(channel);
}

void SdlAudioOut::prepareInBackground(std::vector<std::shared_ptr<const AudioClip>> clips) {
    if (!openTried_) {
        for (auto& c : clips) prepareBeforeOpen_.push_back(std::move(c));
        return;
    }
    if (!mixer_) return;
    for (auto& c : clips)
        if (c && !c->prepared()) enqueue({std::move(c), nullptr, 1, false, 0}, false);
}

void SdlAudioOut::enqueue(Pending p, bool front) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        p.stops = stops_;
        // Plays go before clips only made ahead of need; plays keep their order.
        if (front) {
            // With plays A and B and clip c waiting, a new play goes between B and c.
            auto at = pending_.begin();
            while (at != pending_.end() && at->channel) ++at;
            pending_.insert(at, std::move(p));
        } else {
            pending_.push_back(std::move(p));
        }
#ifndef __EMSCRIPTEN__
        // Started by the first request that needs it; the lock held here keeps it from the queue
        // until this block ends.
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
#endif
    }
    wake_.notify_one();
}

void SdlAudioOut::pump() {
#ifdef __EMSCRIPTEN__
    if (pending_.empty()) return;
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    p.clip->prepare();
    if (!p.channel) return;
    for (auto& [serial, channel] : stopped_)
        if (serial > p.stops && channel == p.channel.get()) return;
    // mixer_ is set here, since nothing enters pending_ without one.
    mixer_->play(std::move(p.clip), std::move(p.channel), p.scale, p.loop);
#endif
}

void SdlAudioOut::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quitting_ || !pending_.empty(); });
        if (quitting_) return;
        Pending p = std::move(pending_.front());
        pending_.pop_front();
        // Making a clip can take long, so play and stop must not wait on the lock meanwhile. A
        // stop arriving now is recorded and found by the check below.
        lock.unlock();
        p.clip->prepare();
        lock.lock();
        // The destructor may have asked for the end while the lock was released.
        if (quitting_) return;
        if (!p.channel) continue;
        bool stopped = false;
        for (auto& [serial, channel] : stopped_)
            if (serial > p.stops && channel == p.channel.get()) stopped = true;
        // The mixer takes plays from any thread.
        if (!stopped) mixer_->play(std::move(p.clip), std::move(p.channel), p.scale, p.loop);
    }
}

}  // namespace eng
