#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool finite(const Keyframe& k) {
    return std::isfinite(k.time) && std::isfinite(k.value) && std::isfinite(k.inTangent) &&
           std::isfinite(k.outTangent);
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    keys_.reserve(keys.size());
    for (const auto& k : keys)
        if (finite(k)) insert(k);
    updateAllTangents();
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    if (!(t1 > t0)) return AnimationCurve{Keyframe(t0, v1)};
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve{Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)};
}

AnimationCurve AnimationCurve::constant(float value) { return AnimationCurve{Keyframe(0, value)}; }

void AnimationCurve::insert(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time)
        *it = key;
    else
        keys_.insert(it, key);
}

int AnimationCurve::addKey(float time, float value) { return addKey(Keyframe(time, value)); }

int AnimationCurve::addKey(const Keyframe& key) {
    if (!finite(key)) return -1;
    insert(key);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    size_t index = static_cast<size_t>(it - keys_.begin());
    // Only the new key and its neighbours can have changed role (end or middle).
    for (size_t i = index > 0 ? index - 1 : 0; i <= index + 1 && i < keys_.size(); ++i)
        updateTangents(i);
    return static_cast<int>(index);
}

void AnimationCurve::removeKey(size_t index) {
    if (index >= keys_.size()) return;
    keys_.erase(keys_.begin() + static_cast<long>(index));
    for (size_t i = index > 0 ? index - 1 : 0; i <= index && i < keys_.size(); ++i)
        updateTangents(i);
}

void AnimationCurve::updateAllTangents() {
    for (size_t i = 0; i < keys_.size(); ++i) updateTangents(i);
}

// End keys are flat. A middle key takes the slope through its two neighbours, except
// that a peak or a dip stays flat, and the slope is limited to three times the smaller
// neighbouring chord: the curve then never overshoots its keys, so a key placed at the
// top of a hop is the top of the hop.
void AnimationCurve::updateTangents(size_t i) {
    Keyframe& k = keys_[i];
    if (!k.autoTangents) return;
    float slope = 0;
    if (i > 0 && i + 1 < keys_.size()) {
        const Keyframe& a = keys_[i - 1];
        const Keyframe& b = keys_[i + 1];
        float left = (k.value - a.value) / (k.time - a.time);
        float right = (b.value - k.value) / (b.time - k.time);
        if ((left > 0 && right > 0) || (left < 0 && right < 0)) {
            slope = (b.value - a.value) / (b.time - a.time);
            float limit = 3.0f * std::min(std::fabs(left), std::fabs(right));
            slope = std::clamp(slope, -limit, limit);
        }
    }
    k.inTangent = slope;
    k.outTangent = slope;
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    if (!(time > first.time)) return first.value;  // also catches NaN
    if (time >= last.time) return last.value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    float s = (time - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace eng
