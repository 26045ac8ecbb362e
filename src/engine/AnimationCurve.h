#pragma once
// A curve through keyframes, evaluated with cubic Hermite segments. Keys without given
// tangents get automatic ones: flat at the two ends, smooth in the middle. Outside its
// keys the curve holds its end values.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace eng {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per second) arriving at and leaving the key; used only when
    // autoTangents is false.
    float inTangent = 0;
    float outTangent = 0;
    bool autoTangents = true;

    Keyframe() = default;
    Keyframe(float t, float v) : time(t), value(v) {}
    Keyframe(float t, float v, float in, float out)
        : time(t), value(v), inTangent(in), outTangent(out), autoTangents(false) {}
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line between two keys (held outside them).
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    static AnimationCurve constant(float value);

    // Inserts in time order; a key at the time of an existing one replaces it. Returns
    // the key's index, or -1 for a time or value that is not a finite number.
    int addKey(float time, float value);
    int addKey(const Keyframe& key);
    void removeKey(size_t index);
    void clear() { keys_.clear(); }

    float evaluate(float time) const;
    float operator()(float time) const { return evaluate(time); }

    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t keyCount() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  private:
    void insert(const Keyframe& key);
    void updateTangents(size_t index);
    void updateAllTangents();

    std::vector<Keyframe> keys_;
};

}  // namespace eng
