/*
 * Poses the parts of a sprite character from named animations, counting passes and telling
 * listeners when they end. addAnimation resolves each track's part name to an index in parts_,
 * play finds the objects and starts the clock, and update feeds advance, which moves head_ and
 * calls pose. Pose starts from each part's setup values, lays the keyed channels over them and
 * blends from the captured old pose while a fade runs. Listeners run inside advance and may call
 * play or stop, so generation_ tells it when its own state is out of date.
 */
#include "engine/Armature.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"

namespace eng {

namespace {

// Bounds the loopComplete calls of one advance when a long step covers many passes of a very short
// animation.
constexpr int kMaxLoopsPerFrame = 64;
const std::string kEmpty;

// Depth first in child order, so the first match wins when names repeat. An object about to be
// destroyed is skipped with its whole subtree.
GameObject* findDescendant(const GameObject& root, const std::string& name) {
    for (GameObject* c : root.children()) {
        if (c->destroyRequested()) continue;
        if (c->name() == name) return c;
        if (GameObject* d = findDescendant(*c, name)) return d;
    }
    return nullptr;
}

// Blends angles the short way round, so 350 to 10 degrees passes through 0.
float lerpAngle(float a, float b, float t) { return a + std::remainder(b - a, 360.0f) * t; }

}  // namespace

// Swaps may be appended in any time order, because addAnimation sorts them.
PartTrack& PartTrack::swap(float time, std::shared_ptr<Sprite> sprite) {
    sprites.push_back({time, std::move(sprite)});
    return *this;
}

// The reference lasts only until a call that adds another track, since growing the vector can move
// its elements.
PartTrack& ArmatureAnimation::track(std::string_view part) {
    for (auto& t : tracks)
        if (t.part == part) return t;
    tracks.push_back({});
    tracks.back().part = std::string(part);
    return tracks.back();
}

// An explicit duration wins even over later keys. Without one, a last key at 0.5 and a last swap
// at 0.8 give 0.8.
float ArmatureAnimation::length() const {
    if (duration > 0) return duration;
    float d = 0;
    for (const auto& t : tracks) {
        for (const AnimationCurve* c : {&t.x, &t.y, &t.rotation, &t.scaleX, &t.scaleY})
            d = std::max(d, c->endTime());
        for (const auto& s : t.sprites) d = std::max(d, s.time);
    }
    return d;
}

// The sort is stable, so of two swaps at the same time the one added later is the one pose shows.
void Armature::addAnimation(ArmatureAnimation animation) {
    for (auto& t : animation.tracks)
        std::stable_sort(t.sprites.begin(), t.sprites.end(),
                         [](const SpriteSwap& a, const SpriteSwap& b) { return a.time < b.time; });
    // Resolved before the animation is moved from. trackParts_ stays parallel to animations_, with
    // one part index per track.
    std::vector<size_t> parts;
    parts.reserve(animation.tracks.size());
    for (const auto& t : animation.tracks) parts.push_back(partIndex(t.part));
    size_t i = find(animation.name);
    if (i == kNone) {
        animations_.push_back(std::move(animation));
        trackParts_.push_back(std::move(parts));
    } else {
        animations_[i] = std::move(animation);
        trackParts_[i] = std::move(parts);
        // A replacement for the current animation may be shorter, so the play head is pulled back
        // to its end.
        if (i == current_) head_ = std::min(head_, animations_[i].length());
    }
}

size_t Armature::find(std::string_view name) const {
    for (size_t i = 0; i < animations_.size(); ++i)
        if (animations_[i].name == name) return i;
    return kNone;
}

bool Armature::hasAnimation(std::string_view name) const { return find(name) != kNone; }

const ArmatureAnimation* Armature::animation(std::string_view name) const {
    size_t i = find(name);
    return i == kNone ? nullptr : &animations_[i];
}

const std::string& Armature::currentAnimation() const {
    return current_ == kNone ? kEmpty : animations_[current_].name;
}

// Parts are never removed, so indices held in trackParts_ stay valid. A part added here has no
// object, and pose skips it, until the next play binds it.
size_t Armature::partIndex(const std::string& name) {
    for (size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i].name == name) return i;
    parts_.push_back({});
    parts_.back().name = name;
    return parts_.size() - 1;
}

void Armature::bind(Part& part) {
    part.bound = true;
    GameObject* obj = findDescendant(gameObject(), part.name);
    part.object = obj;
    part.renderer = obj ? obj->getComponent<SpriteRenderer>() : nullptr;
    if (!obj) return;
    Vec3 p = obj->localPosition(), s = obj->localScale();
    // Captured on binding and not on every play; otherwise a play in the middle of a movement
    // would take the animated pose for the rest pose.
    part.setup = {p.x, p.y, obj->localRotation(), s.x, s.y};
    if (SpriteRenderer* r = part.renderer.get()) part.setupSprite = r->sprite;
}

// Parts are looked up when an animation starts: the character's parts may be built
// after its armature, and a part destroyed meanwhile may have been rebuilt.
void Armature::bindAll() {
    for (auto& p : parts_)
        if (!p.bound || !p.object) bind(p);
}

bool Armature::play(std::string_view name, int times) {
    size_t i = find(name);
    if (i == kNone) {
        // Each missing name is reported once per armature, so a call repeated every frame doesn't
        // flood the log.
        if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
            reported_.emplace_back(name);
            std::fprintf(stderr, "%s: armature '%s' has no animation '%.*s'\n",
                         scene().config().messagePrefix.c_str(), gameObject().name().c_str(),
                         static_cast<int>(name.size()), name.data());
        }
        return false;
    }
    // Comes before the fade capture, so that parts found just now also get a starting pose.
    bindAll();
    // The fade starts from the live transforms, so interrupting an unfinished fade causes no jump.
    // The first play has nothing to blend from and shows its pose at once.
    if (current_ != kNone && fadeTime > 0) {
        for (auto& p : parts_) {
            GameObject* obj = p.object.get();
            if (!obj) continue;
            Vec3 pos = obj->localPosition(), s = obj->localScale();
            p.fadeFrom = {pos.x, pos.y, obj->localRotation(), s.x, s.y};
        }
        fadeElapsed_ = 0;
        fadeLength_ = fadeTime;
    } else {
        fadeElapsed_ = fadeLength_ = 0;
    }
    ++generation_;
    current_ = i;
    times_ = std::max(times, 0);
    completed_ = 0;
    head_ = 0;
    playing_ = true;
    // With a fade the blend weight is 0 here: transforms stay where they were, but sprites change
    // immediately.
    pose(0);
    return true;
}

// current_ is kept, so the name stays readable and a later play can fade from the held pose.
// Clearing the fade keeps advance from posing the parts again.
void Armature::stop() {
    ++generation_;
    playing_ = false;
    fadeElapsed_ = fadeLength_ = 0;
}

int Armature::addListener(std::string type, ArmatureListener listener) {
    int id = ++nextListener_;
    listeners_.push_back({id, std::move(type), std::move(listener)});
    return id;
}

void Armature::removeListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& l) { return l.id == id; }),
                     listeners_.end());
}

void Armature::raise(const char* type) {
    // A copy: a listener may add or remove listeners, or play another animation.
    std::vector<ArmatureListener> called;
    for (const auto& l : listeners_)
        if (l.type == type && l.fn) called.push_back(l.fn);
    if (called.empty()) return;
    // Filled once before the calls, so later listeners still get the original name and counts when
    // an earlier one starts another animation.
    ArmatureEvent e;
    e.type = type;
    e.animationName = currentAnimation();
    e.playTimes = times_;
    e.completedTimes = completed_;
    e.object = gameObject().id();
    e.armature = this;
    for (auto& fn : called) fn(e.type, e);
}

void Armature::update() { advance(deltaTime()); }

void Armature::advance(float dt) {
    if (current_ == kNone) return;
    float step = dt * timeScale;
    if (!(step > 0)) return;
    bool fading = fadeElapsed_ < fadeLength_;
    if (fading) fadeElapsed_ += step;
    if (!playing_) {
        if (fading) pose(head_);  // a completed animation still blends in
        return;
    }
    float len = animations_[current_].length();
    head_ += step;
    // An endless animation of zero length is a still pose. Leaving here avoids a pass loop that
    // makes no progress and an fmod by zero; no loop events are raised.
    if (len <= 0 && times_ == 0) {
        head_ = 0;
        pose(0);
        return;
    }
    const uint64_t gen = generation_;
    int loops = 0;
    // Each turn finishes one pass and carries the remainder over. With a length of 0.5 and the
    // head at 0.7, one pass is counted and the next continues at 0.2.
    while (head_ >= len) {
        ++completed_;
        if (times_ > 0 && completed_ >= times_) {
            // State and final pose are settled before the event, so a listener can call play from
            // it; returning straight after leaves the new animation untouched.
            head_ = len;
            playing_ = false;  // the last frame holds
            pose(len);
            raise("complete");
            return;
        }
        head_ -= len;
        raise("loopComplete");
        // A listener played or stopped something, so len and the remaining head time no longer
        // apply.
        if (generation_ != gen) return;
        // Passes beyond the cap are folded away by fmod, without events and without being added to
        // completed_.
        if (++loops == kMaxLoopsPerFrame) {
            head_ = std::fmod(head_, len);
            break;
        }
    }
    pose(head_);
}

void Armature::pose(float t) {
    const ArmatureAnimation& anim = animations_[current_];
    const std::vector<size_t>& map = trackParts_[current_];
    scratchPose_.resize(parts_.size());
    scratchSprite_.resize(parts_.size());
    for (size_t i = 0; i < parts_.size(); ++i) {
        // Starting from setup each time returns channels that the current animation doesn't key to
        // rest, whatever the previous one left there.
        scratchPose_[i] = parts_[i].setup;
        scratchSprite_[i] = &parts_[i].setupSprite;
    }
    for (size_t k = 0; k < anim.tracks.size(); ++k) {
        const PartTrack& track = anim.tracks[k];
        Pose& p = scratchPose_[map[k]];
        if (!track.x.empty()) p.x = track.x.evaluate(t);
        if (!track.y.empty()) p.y = track.y.evaluate(t);
        if (!track.rotation.empty()) p.rotation = track.rotation.evaluate(t);
        if (!track.scaleX.empty()) p.scaleX = track.scaleX.evaluate(t);
        if (!track.scaleY.empty()) p.scaleY = track.scaleY.evaluate(t);
        // The list is sorted by time, so the last assignment before the break is the latest swap
        // due.
        for (const auto& s : track.sprites) {
            if (s.time > t) break;
            scratchSprite_[map[k]] = &s.sprite;
        }
    }
    // With a fade of 0.1 s and 0.025 s elapsed the weight is 0.25, so x going from 10 to 20 shows
    // 12.5.
    float w = fadeLength_ > 0 ? clamp01(fadeElapsed_ / fadeLength_) : 1.0f;
    for (size_t i = 0; i < parts_.size(); ++i) {
        Part& part = parts_[i];
        GameObject* obj = part.object.get();
        if (!obj) continue;
        Pose p = scratchPose_[i];
        if (w < 1) {
            const Pose& f = part.fadeFrom;
            p = {lerp(f.x, p.x, w), lerp(f.y, p.y, w), lerpAngle(f.rotation, p.rotation, w),
                 lerp(f.scaleX, p.scaleX, w), lerp(f.scaleY, p.scaleY, w)};
        }
        obj->setLocalPosition({p.x, p.y, obj->localPosition().z});
        obj->setLocalRotation(p.rotation);
        obj->setLocalScale({p.scaleX, p.scaleY, obj->localScale().z});
        if (SpriteRenderer* r = part.renderer.get())
            if (r->sprite != *scratchSprite_[i]) r->sprite = *scratchSprite_[i];
    }
}

}  // namespace eng
