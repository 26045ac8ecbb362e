/*
 * Plays named clips on an object: a play head moves along the current clip, the curves are written
 * to the transform and colours, and events go out as messages. play() rewinds and shows the first
 * pose; update() then drives advance(), which samples before it fires events, so receivers see the
 * new pose. Since a receiver may itself play, stop or replace the clip, each of these raises
 * generation_, and fireEvents() gives up when it sees the change.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextRenderer.h"
#include "engine/UiElement.h"

namespace eng {

namespace {

// A clip far shorter than a frame would otherwise loop without end after a stall.
constexpr int kMaxLoopsPerFrame = 64;

// Returned by reference when there is no clip to name, so it has to outlive the calls.
const std::string kEmpty;

}  // namespace

// Holds one track per property: a second curve for the same property replaces the first.
AnimationClip& AnimationClip::curve(AnimProperty property, AnimationCurve c) {
    for (auto& t : tracks)
        if (t.property == property) {
            t.curve = std::move(c);
            return *this;
        }
    tracks.push_back({property, std::move(c)});
    return *this;
}

AnimationClip& AnimationClip::event(float time, std::string operation) {
    events.push_back({time, std::move(operation)});
    return *this;
}

float AnimationClip::duration() const {
    // An explicit length wins. Otherwise the latest end counts: a curve ending at 0.4 with an
    // event at 0.6 gives 0.6.
    if (length > 0) return length;
    float d = 0;
    for (const auto& t : tracks) d = std::max(d, t.curve.endTime());
    for (const auto& e : events) d = std::max(d, e.time);
    return d;
}

void Animation::addClip(AnimationClip clip) {
    // Events fire in time order however they were added.
    std::stable_sort(
        clip.events.begin(), clip.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    size_t i = find(clip.name);
    if (i == kNone) {
        clips_.push_back(std::move(clip));
        return;
    }
    // Replacing in place keeps the indices stable, so current_ stays valid.
    clips_[i] = std::move(clip);
    if (i == current_) {
        // The clip under the play head changed: go on with the new one from where it is.
        ++generation_;
        head_ = std::min(head_, clips_[i].duration());
    }
}

const std::string& Animation::defaultClip() const {
    if (!defaultClip_.empty()) return defaultClip_;
    return clips_.empty() ? kEmpty : clips_.front().name;
}

size_t Animation::find(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return i;
    return kNone;
}

const AnimationClip* Animation::getClip(std::string_view name) const {
    size_t i = find(name);
    return i == kNone ? nullptr : &clips_[i];
}

bool Animation::play() { return play(defaultClip()); }

bool Animation::play(std::string_view name) {
    size_t i = find(name);
    if (i == kNone) {
        std::fprintf(stderr, "%s: object '%s' has no animation clip '%.*s'\n",
                     scene().config().messagePrefix.c_str(), gameObject().name().c_str(),
                     static_cast<int>(name.size()), name.data());
        return false;
    }
    ++generation_;
    current_ = i;
    head_ = 0;
    playing_ = true;
    resumeUpdates();
    // Shows the first pose without waiting for an update. Events at time 0 are left to the first
    // advance(), whose range includes 0.
    sample(clips_[i], 0);
    return true;
}

// Leaves the head, the current clip and the object's pose as they are; currentClip() still names
// the clip.
void Animation::stop() {
    ++generation_;
    playing_ = false;
}

bool Animation::isPlaying(std::string_view name) const {
    return playing_ && current_ != kNone && clips_[current_].name == name;
}

const std::string& Animation::currentClip() const {
    return current_ == kNone ? kEmpty : clips_[current_].name;
}

void Animation::onEnable() {
    if (playAutomatically && !clips_.empty()) play();
}

void Animation::update() {
    // Nothing plays: no calls until play() starts a clip again.
    if (!playing_ || current_ == kNone) {
        pauseUpdates();
        return;
    }
    advance(deltaTime());
}

void Animation::advance(float dt) {
    if (!playing_ || current_ == kNone) return;
    float step = dt * speed;
    // Zero or negative speed holds the clip still; there is no backward play. Written this way,
    // the test also turns away NaN.
    if (!(step > 0)) return;
    const size_t clipIndex = current_;
    float len = clips_[clipIndex].duration();
    float from = head_;
    head_ += step;

    // A looping clip of zero length must not enter the wrap loop, which would never shorten the
    // head; it ends at once below.
    if (clips_[clipIndex].loop && len > 0) {
        int loops = 0;
        while (head_ >= len) {
            // With length 1, head 0.9 and step 0.3, this fires 0.9 to 1 inclusive, then the head
            // wraps to 0.2 and the rest fires from 0. On false the head may belong to a newly
            // started clip, so it is left alone.
            if (!fireEvents(from, len, true)) return;
            head_ -= len;
            from = 0;
            if (++loops == kMaxLoopsPerFrame) {
                // Drops the remaining passes and their events but keeps the position within the
                // loop.
                head_ = std::fmod(head_, len);
                break;
            }
        }
        sample(clips_[clipIndex], head_);
        // The end is left open: an event exactly at the head fires next time, when the range
        // starts there, and so not twice.
        fireEvents(from, head_, false);
        return;
    }

    if (head_ >= len) {
        head_ = len;
        playing_ = false;  // receivers of the last events see the clip ended
        sample(clips_[clipIndex], len);
        fireEvents(from, len, true);
        return;
    }
    sample(clips_[clipIndex], head_);
    fireEvents(from, head_, false);
}

bool Animation::fireEvents(float from, float to, bool closed) {
    const uint64_t gen = generation_;
    const size_t clipIndex = current_;
    float len = clips_[clipIndex].duration();
    // Index loop: a receiver may add clips or send the object more messages.
    for (size_t i = 0; i < clips_[clipIndex].events.size(); ++i) {
        // Events set beyond an explicit length fire at the end of the clip instead of being lost.
        float t = std::clamp(clips_[clipIndex].events[i].time, 0.0f, len);
        if (t < from || t > to || (t == to && !closed)) continue;
        // Copied because the receiver may replace the clip and free the string.
        std::string op = clips_[clipIndex].events[i].operation;
        gameObject().sendMessage(op);
        if (generation_ != gen) return false;
    }
    return true;
}

void Animation::sample(const AnimationClip& clip, float t) {
    GameObject& obj = gameObject();
    // Starting from the present values lets an axis without a track keep its own.
    Vec3 pos = obj.localPosition();
    Vec3 scale = obj.localScale();
    bool movePos = false, moveScale = false;
    for (const auto& track : clip.tracks) {
        if (track.curve.empty()) continue;
        float v = track.curve.evaluate(t);
        switch (track.property) {
            case AnimProperty::PositionX:
                pos.x = v;
                movePos = true;
                break;
            case AnimProperty::PositionY:
                pos.y = v;
                movePos = true;
                break;
            case AnimProperty::ScaleX:
                scale.x = v;
                moveScale = true;
                break;
            case AnimProperty::ScaleY:
                scale.y = v;
                moveScale = true;
                break;
            case AnimProperty::Rotation:
                obj.setLocalRotation(v);
                break;
            case AnimProperty::Alpha: {
                // A curve that overshoots, say to 1.2, gives full opacity.
                float a = clamp01(v);
                for (const auto& c : obj.components()) {
                    if (c->removed()) continue;
                    if (auto* s = dynamic_cast<SpriteRenderer*>(c.get()))
                        s->color.a = a;
                    else if (auto* u = dynamic_cast<UiElement*>(c.get()))
                        u->color.a = a;
                    else if (auto* w = dynamic_cast<TextRenderer*>(c.get()))
                        w->color.a = a;
                }
                break;
            }
        }
    }
    if (movePos) obj.setLocalPosition(pos);
    if (moveScale) obj.setLocalScale(scale);
}

}  // namespace eng
