#pragma once
// Clip animation of one object: named clips whose curves drive the object's local
// position, scale, rotation and alpha, with events that call a named operation on the
// object's components when the play head passes them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"

namespace eng {

enum class AnimProperty : uint8_t { PositionX, PositionY, ScaleX, ScaleY, Rotation, Alpha };

struct AnimationEvent {
    float time = 0;
    std::string operation;  // sent to the object with sendMessage
};

struct AnimationClip {
    struct Track {
        AnimProperty property;
        AnimationCurve curve;
    };

    std::string name;
    float length = 0;  // seconds; 0 means up to the last key or event
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<AnimationEvent> events;

    // Builders: clip.curve(AnimProperty::ScaleX, {...}).event(0.35f, "OnFinished").
    AnimationClip& curve(AnimProperty property, AnimationCurve c);
    AnimationClip& event(float time, std::string operation);
    float duration() const;
};

class Animation : public Component {
  public:
    // Plays the default clip whenever the component is enabled.
    bool playAutomatically = false;
    float speed = 1;  // play-head seconds per scene second; 0 or less holds the clip

    // A clip with the name of an existing one replaces it. The first clip added becomes
    // the default one unless a default is set.
    void addClip(AnimationClip clip);
    void setDefaultClip(std::string_view name) { defaultClip_ = std::string(name); }
    const std::string& defaultClip() const;
    const AnimationClip* getClip(std::string_view name) const;
    size_t clipCount() const { return clips_.size(); }

    // Starts the clip from its beginning (again, when it is playing) and shows its first
    // frame at once. False when there is no such clip.
    bool play();
    bool play(std::string_view name);
    // Stops where it is; the object keeps the pose it has.
    void stop();
    bool isPlaying() const { return playing_; }
    bool isPlaying(std::string_view name) const;
    // The clip played last (empty before any play).
    const std::string& currentClip() const;
    float playTime() const { return head_; }

    // Moves the play head by dt seconds (scaled by speed): samples the clip and fires the
    // events passed. The scene calls it from update.
    void advance(float dt);

    void onEnable() override;
    void update() override;

  private:
    static constexpr size_t kNone = SIZE_MAX;
    void sample(const AnimationClip& clip, float t);
    // Fires the events of the current clip with times in [from, to), or [from, to] when
    // closed. Returns false when a receiver started or stopped a clip meanwhile.
    bool fireEvents(float from, float to, bool closed);
    size_t find(std::string_view name) const;

    std::vector<AnimationClip> clips_;
    std::string defaultClip_;
    size_t current_ = kNone;
    float head_ = 0;
    bool playing_ = false;
    uint64_t generation_ = 0;  // raised by every play and stop
};

}  // namespace eng
