/*
 * Mixes mono clips into interleaved stereo on the audio thread, under control of other threads.
 * play, stop and stopAll put commands in one ring; mix takes them, renders the voices block by
 * block into a mono bus and passes the sum through a look-ahead limiter. Clip and channel
 * references that a voice gives up travel back through a second ring, and collect releases them on
 * the calling side, so the audio thread neither locks nor frees samples. Each ring has one writer
 * of its head and one of its tail; producerMutex_ makes several callers act as one.
 */
#include "engine/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// At 44100 Hz this is 220.5 frames, so fadeStep_ is about 0.0045 per frame.
constexpr float kStopFadeSeconds = 0.005f;
// Time constant of the limiter's recovery: after 0.12 s about 63 percent of a gain reduction has
// been given back.
constexpr float kReleaseSeconds = 0.12f;
constexpr float kMaxScale = 4.0f;
}  // namespace

AudioMixer::AudioMixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      fadeStep_(1.0f / (kStopFadeSeconds * static_cast<float>(sampleRate_))),
      releaseCoef_(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate_))) {
    // Starts the averaging window at full gain, so the first output isn't turned down.
    boxRing_.fill(1.0f);
}

AudioMixer::~AudioMixer() = default;

// ---- game thread -------------------------------------------------------------------------

void AudioMixer::collect() {
    // Dropping the last reference can free a whole sample buffer, which is why it happens here and
    // not in mix.
    std::lock_guard<std::mutex> lock(producerMutex_);
    uint32_t tail = retTail_.load(std::memory_order_relaxed);
    uint32_t head = retHead_.load(std::memory_order_acquire);
    while (tail != head) {
        Retired& r = retired_[tail % kRetireSize];
        r.clip.reset();
        r.channel.reset();
        ++tail;
    }
    // Published only after the slots are emptied, so the audio thread never moves new references
    // into a slot still being cleared.
    retTail_.store(tail, std::memory_order_release);
}

bool AudioMixer::push(Command&& c) {
    // Called before the lock is taken, because collect locks the same non-recursive mutex.
    collect();
    std::lock_guard<std::mutex> lock(producerMutex_);
    uint32_t head = cmdHead_.load(std::memory_order_relaxed);
    uint32_t tail = cmdTail_.load(std::memory_order_acquire);
    // The counters run freely and their unsigned difference is the number waiting: head 5 and tail
    // 2 mean three commands. A full ring refuses the command rather than blocking.
    if (head - tail >= kQueueSize) return false;
    // Overwriting the slot drops what an old stop command left there, on this thread.
    commands_[head % kQueueSize] = std::move(c);
    cmdHead_.store(head + 1, std::memory_order_release);
    return true;
}

// True means the command was queued; the mixer may still drop the play if it finds no voice for
// it.
bool AudioMixer::play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> channel,
                      float volumeScale, bool loop) {
    if (!clip) return false;
    // Made here, on the caller's thread, never on the audio thread.
    clip->prepare();
    // mixVoice reads a sample and wraps by the length without checking for zero, so an empty clip
    // must not get past this point.
    if (clip->samples.empty() || clip->sampleRate <= 0) return false;
    Command c;
    c.kind = Kind::Play;
    c.clip = std::move(clip);
    c.channel = std::move(channel);
    c.scale = volumeScale;
    c.loop = loop;
    return push(std::move(c));
}

// Voices are matched by channel pointer. A null channel is refused because it would match every
// voice played without one.
bool AudioMixer::stop(std::shared_ptr<AudioChannel> channel) {
    if (!channel) return false;
    Command c;
    c.kind = Kind::Stop;
    c.channel = std::move(channel);
    return push(std::move(c));
}

bool AudioMixer::stopAll() {
    Command c;
    c.kind = Kind::StopAll;
    return push(std::move(c));
}

// ---- audio thread ------------------------------------------------------------------------

bool AudioMixer::retireOwned(std::shared_ptr<const AudioClip>& clip,
                             std::shared_ptr<AudioChannel>& channel) {
    // Moving the pointers leaves the reference counts alone. On a full ring the arguments are
    // untouched, so the caller still owns them and can try again.
    uint32_t head = retHead_.load(std::memory_order_relaxed);
    uint32_t tail = retTail_.load(std::memory_order_acquire);
    if (head - tail >= kRetireSize) return false;
    Retired& r = retired_[head % kRetireSize];
    r.clip = std::move(clip);
    r.channel = std::move(channel);
    retHead_.store(head + 1, std::memory_order_release);
    return true;
}

void AudioMixer::retire(Voice& v) {
    // The sample pointer is cleared first because the clip may be freed as soon as it is handed
    // over. While retiring, the voice stays active, which keeps its slot from being reused.
    v.data = nullptr;
    if (retireOwned(v.clip, v.channel)) {
        v.active = false;
        v.retiring = false;
    } else {
        // The game thread has not drained the ring: keep the references until it has.
        v.retiring = true;
    }
}

void AudioMixer::retryRetiring() {
    for (auto& v : voices_)
        if (v.active && v.retiring) retire(v);
}

// Uses at most one entry of the return ring, for either the new play or the voice it ends. That is
// why takeCommands checks for a single free place beforehand.
void AudioMixer::startVoice(Command& c) {
    int sounding = 0;
    Voice* oldestShot = nullptr;
    for (auto& v : voices_)
        if (v.active && !v.retiring && !v.stopping) {
            ++sounding;
            if (!v.loop && (!oldestShot || v.serial < oldestShot->serial)) oldestShot = &v;
        }
    if (sounding >= kMaxVoices) {
        // At the cap: the oldest one-shot, the one nearest its end, fades out. Only loops
        // sounding: the new play is dropped (room was checked by the caller).
        if (!oldestShot) {
            retireOwned(c.clip, c.channel);
            return;
        }
        oldestShot->stopping = true;
    }
    Voice* slot = nullptr;
    for (auto& v : voices_)
        if (!v.active) {
            slot = &v;
            break;
        }
    if (!slot) {
        // Every fade slot busy too: the oldest fading voice ends at once.
        Voice* oldest = nullptr;
        for (auto& v : voices_)
            if (v.active && !v.retiring && v.stopping && (!oldest || v.serial < oldest->serial))
                oldest = &v;
        if (oldest) retire(*oldest);
        // The slot counts as free only if the hand-over succeeded; otherwise the voice still holds
        // its references.
        if (oldest && !oldest->active) slot = oldest;
    }
    if (!slot) {
        retireOwned(c.clip, c.channel);
        return;
    }
    Voice& v = *slot;
    v.data = c.clip->samples.data();
    v.length = static_cast<uint32_t>(std::min<size_t>(c.clip->samples.size(), UINT32_MAX));
    // Clip samples per output frame: a 22050 Hz clip in a 44100 Hz mix advances by 0.5.
    v.step = static_cast<double>(c.clip->sampleRate) / sampleRate_;
    v.pos = 0;
    v.scale = std::clamp(std::isfinite(c.scale) ? c.scale : 0.0f, 0.0f, kMaxScale);
    float channelVolume = c.channel ? c.channel->volume.load(std::memory_order_relaxed) : 1.0f;
    // Starts at the target level, so the first block isn't ramped up and the clip's attack is
    // kept.
    v.gain = std::clamp(channelVolume, 0.0f, 1.0f) * v.scale;
    v.fade = 1;
    v.loop = c.loop;
    v.stopping = false;
    v.retiring = false;
    v.serial = ++voiceSerial_;
    v.clip = std::move(c.clip);
    v.channel = std::move(c.channel);
    v.active = true;
}

void AudioMixer::takeCommands() {
    uint32_t tail = cmdTail_.load(std::memory_order_relaxed);
    uint32_t head = cmdHead_.load(std::memory_order_acquire);
    while (tail != head) {
        Command& c = commands_[tail % kQueueSize];
        switch (c.kind) {
            case Kind::Play: {
                uint32_t retHead = retHead_.load(std::memory_order_relaxed);
                uint32_t retTail = retTail_.load(std::memory_order_acquire);
                // A play may have to hand back a stolen voice or itself; without room it
                // waits in the queue for the next mix.
                if (retHead - retTail >= kRetireSize) {
                    // Consumes only what came before this play. Everything behind it waits too, so
                    // a later stop can't overtake the play it is meant for.
                    cmdTail_.store(tail, std::memory_order_release);
                    return;
                }
                startVoice(c);
                break;
            }
            case Kind::Stop:
                for (auto& v : voices_)
                    if (v.active && !v.retiring && v.channel.get() == c.channel.get())
                        v.stopping = true;
                break;
            case Kind::StopAll:
                for (auto& v : voices_)
                    if (v.active && !v.retiring) v.stopping = true;
                break;
        }
        ++tail;
    }
    cmdTail_.store(tail, std::memory_order_release);
}

// Adds n frames of one voice to the bus and retires it when it ends. Volume is read once per
// block, so changes reach sounding voices at the next block.
void AudioMixer::mixVoice(Voice& v, float* bus, int n) {
    float target = v.scale;
    if (v.channel) {
        target *= std::clamp(v.channel->volume.load(std::memory_order_relaxed), 0.0f, 1.0f);
        // The channel's flag stops a voice without needing a place in the command ring.
        if (v.channel->stopped.load(std::memory_order_relaxed)) v.stopping = true;
    }
    if (!(target >= 0)) target = 0;
    if (v.stopping) {
        // The fade falls once per block and the gain ramp smooths it. At 44100 Hz a block of 100
        // frames takes it from 1 to about 0.55.
        v.fade = std::max(0.0f, v.fade - fadeStep_ * static_cast<float>(n));
        target *= v.fade;
    }
    // Gain changes (volume, mute, stop) ramp over the block instead of stepping.
    float g = v.gain;
    const float dg = (target - g) / static_cast<float>(n);
    const double length = v.length;
    bool finished = false;

    if (g == 0 && target == 0) {
        // Silent voices keep their place in time.
        v.pos += v.step * n;
        if (v.pos >= length) {
            if (v.loop)
                v.pos = std::fmod(v.pos, length);
            else
                finished = true;
        }
    } else if (v.step == 1.0) {
        // At step 1 the position is always a whole number, so no interpolation is needed and
        // samples go in straight runs. With length 1000, index 990 and 64 frames left, a loop
        // mixes 10 samples, wraps and mixes 54.
        uint32_t idx = static_cast<uint32_t>(v.pos);
        int i = 0;
        while (i < n) {
            int count =
                static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(n - i), v.length - idx));
            const float* src = v.data + idx;
            float* dst = bus + i;
            for (int k = 0; k < count; ++k) {
                dst[k] += src[k] * g;
                g += dg;
            }
            i += count;
            idx += static_cast<uint32_t>(count);
            if (idx >= v.length) {
                if (!v.loop) {
                    finished = true;
                    break;
                }
                idx = 0;
            }
        }
        v.pos = idx;
    } else {
        for (int i = 0; i < n; ++i) {
            uint32_t idx = static_cast<uint32_t>(v.pos);
            float frac = static_cast<float>(v.pos - idx);
            float a = v.data[idx];
            // Past the last sample a loop blends towards its first one, which keeps the seam
            // smooth, and a one-shot blends towards silence.
            float b = idx + 1 < v.length ? v.data[idx + 1] : (v.loop ? v.data[0] : 0.0f);
            bus[i] += (a + (b - a) * frac) * g;
            g += dg;
            v.pos += v.step;
            if (v.pos >= length) {
                if (!v.loop) {
                    finished = true;
                    break;
                }
                // fmod rather than one subtraction, since a step can be longer than a very short
                // clip.
                v.pos = std::fmod(v.pos, length);
            }
        }
    }
    // Set to the exact target instead of the summed ramp, whose rounding error would keep a muted
    // voice from reaching the zero that the silent branch tests for.
    v.gain = target;
    // Checked after mixing, so the block that ramps down to zero is still heard and the voice ends
    // without a click.
    if (v.stopping && v.fade <= 0) finished = true;
    if (finished) retire(v);
}

// Turns the signal down before a peak comes out. The needed gain is held at its minimum over L
// frames, released slowly and averaged over L frames, while the sound itself is delayed by L - 1.
// When a peak leaves the delay, every gain in the average already allows for it: a peak at twice
// the ceiling meets a gain of 0.5 or less, apart from rounding.
float AudioMixer::limit(float x) {
    constexpr uint32_t L = kLookahead;
    if (!(x > -1e4f && x < 1e4f)) x = 0;  // a damaged clip must not poison the limiter
    const float a = std::fabs(x);
    const float need = a > kCeiling ? kCeiling / a : 1.0f;
    const uint64_t n = frame_++;

    // Running minimum of the needed gain over the last L frames.
    while (minCount_ > 0 && minIdx_[minFront_] + L <= n) {
        minFront_ = (minFront_ + 1) % L;
        --minCount_;
    }
    while (minCount_ > 0 && minVal_[(minFront_ + minCount_ - 1) % L] >= need) --minCount_;
    // Earlier entries that are not smaller were dropped, as they expire sooner and can't be the
    // minimum again. Values therefore rise from front to back, and the front is the window's
    // minimum.
    minVal_[(minFront_ + minCount_) % L] = need;
    minIdx_[(minFront_ + minCount_) % L] = n;
    ++minCount_;
    const float held = minVal_[minFront_];

    // Falls to a lower gain at once but climbs back by a fraction of the distance per frame, so it
    // doesn't pass the held minimum.
    double released = held < release_ ? held : release_ + (held - release_) * releaseCoef_;
    // The climb would only creep towards 1; snapping lets belowOne_ get back to zero.
    if (released > 0.999999) released = 1.0;
    release_ = released;
    const float e = static_cast<float>(released);

    const uint32_t slot = static_cast<uint32_t>(n % L);
    const float old = boxRing_[slot];
    if (old < 1.0f) --belowOne_;
    if (e < 1.0f) ++belowOne_;
    boxRing_[slot] = e;
    boxSum_ += static_cast<double>(e) - old;
    // Adding and subtracting for hours gathers rounding error, so the sum is reset to its exact
    // value whenever the window holds only ones.
    if (belowOne_ == 0) boxSum_ = L;
    const float gain = static_cast<float>(boxSum_ / L);

    // This slot was written L - 1 frames ago and is the next to be overwritten, so it must be read
    // in this call.
    const float delayed = delay_[(n + 1) % L];
    delay_[slot] = x;
    float y = delayed * gain;

    // Safety net for rounding: smooth above the ceiling, never past 1.
    const float ay = std::fabs(y);
    if (ay > kCeiling) {
        constexpr float room = 1.0f - kCeiling;
        float s = kCeiling + room * std::tanh((ay - kCeiling) / room);
        y = y < 0 ? -s : s;
    }
    return y;
}

// Takes any frame count and works in pieces of up to kBlock, which bounds the stack buffer and
// sets how often gains are updated. Waiting hand-overs are retried first, so their voice slots are
// free for the new plays.
void AudioMixer::mix(float* stereoOut, int frames) {
    retryRetiring();
    takeCommands();
    float bus[kBlock];
    while (frames > 0) {
        const int n = std::min(frames, kBlock);
        std::fill(bus, bus + n, 0.0f);
        for (auto& v : voices_)
            if (v.active && !v.retiring) mixVoice(v, bus, n);
        for (int i = 0; i < n; ++i) {
            // Runs on silent blocks too: the limiter still holds delayed sound that has to come
            // out, and its gain has to recover.
            const float y = limit(bus[i]);
            stereoOut[2 * i] = y;
            stereoOut[2 * i + 1] = y;
        }
        stereoOut += 2 * n;
        frames -= n;
    }
    int count = 0;
    for (auto& v : voices_)
        if (v.active && !v.retiring) ++count;
    // Figures for other threads to read; they order no other data, so relaxed stores are enough.
    activeCount_.store(count, std::memory_order_relaxed);
    lastGain_.store(static_cast<float>(boxSum_ / kLookahead), std::memory_order_relaxed);
}

}  // namespace eng
