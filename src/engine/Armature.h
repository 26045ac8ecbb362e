#pragma once
// Skeletal-style animation of a character built from sprite parts: the armature's object
// is the root and its descendants are the parts. A named animation drives the parts'
// local transforms and swaps their sprites; it plays a number of times or loops, and
// raises "complete" when it has played all its times.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/ObjectId.h"
#include "engine/Ref.h"

namespace eng {

class Armature;
class Sprite;
class SpriteRenderer;

struct SpriteSwap {
    float time = 0;
    std::shared_ptr<Sprite> sprite;
};

// What one animation does to one part. Channels left without keys keep the part's setup
// pose (its transform when the armature first saw it); keyed channels are absolute local
// values.
struct PartTrack {
    std::string part;  // name of a descendant of the armature's object
    AnimationCurve x, y, rotation, scaleX, scaleY;
    std::vector<SpriteSwap> sprites;  // the latest swap at or before the time shows

    PartTrack& swap(float time, std::shared_ptr<Sprite> sprite);
};

struct ArmatureAnimation {
    std::string name;
    float duration = 0;  // seconds of one pass; 0 means up to the last key or swap
    std::vector<PartTrack> tracks;

    // The part's track, added when missing.
    PartTrack& track(std::string_view part);
    float length() const;
};

struct ArmatureEvent {
    std::string type;  // "complete" or "loopComplete"
    std::string animationName;
    int playTimes = 0;             // as asked of play (0: looping)
    int completedTimes = 0;        // passes finished so far
    ObjectId object;               // the armature's object
    Armature* armature = nullptr;  // valid during the call only
};

using ArmatureListener = std::function<void(const std::string& type, const ArmatureEvent&)>;

class Armature : public Component {
  public:
    float timeScale = 1;
    // Seconds over which the pose blends from the old animation into the one replacing it.
    float fadeTime = 0.1f;

    // An animation with the name of an existing one replaces it.
    void addAnimation(ArmatureAnimation animation);
    bool hasAnimation(std::string_view name) const;
    const ArmatureAnimation* animation(std::string_view name) const;

    // times: 0 loops until another animation is played, N plays it N times. Replaces the
    // current animation at once (restarting it when it is the same one). False, with a
    // message, when there is no such animation; the current one then goes on.
    bool play(std::string_view name, int times = 0);
    // Stops where it is; the parts keep their pose.
    void stop();
    bool isPlaying() const { return playing_; }
    // The animation played last, still named after it has completed (empty before any).
    const std::string& currentAnimation() const;
    int completedTimes() const { return completed_; }
    float passTime() const { return head_; }

    // Listeners are called in the order added; one may play another animation.
    int addListener(std::string type, ArmatureListener listener);
    void removeListener(int id);

    // Moves the animation on by dt seconds (scaled by timeScale) and poses the parts.
    // The scene calls it from update.
    void advance(float dt);
    void update() override;

  private:
    static constexpr size_t kNone = SIZE_MAX;
    struct Pose {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    struct Part {
        std::string name;
        Ref<GameObject> object;
        Ref<SpriteRenderer> renderer;
        bool bound = false;  // looked up once; found or not
        Pose setup;
        std::shared_ptr<Sprite> setupSprite;
        Pose fadeFrom;
    };
    struct Listener {
        int id;
        std::string type;
        ArmatureListener fn;
    };

    size_t find(std::string_view name) const;
    size_t partIndex(const std::string& name);
    void bind(Part& part);
    void bindAll();
    void pose(float t);
    void raise(const char* type);

    std::vector<Pose> scratchPose_;
    std::vector<const std::shared_ptr<Sprite>*> scratchSprite_;

    std::vector<ArmatureAnimation> animations_;
    std::vector<std::vector<size_t>> trackParts_;  // per animation, per track: part index
    std::vector<Part> parts_;
    std::vector<Listener> listeners_;
    std::vector<std::string> reported_;
    int nextListener_ = 0;

    size_t current_ = kNone;
    int times_ = 0;
    int completed_ = 0;
    float head_ = 0;
    float fadeElapsed_ = 0, fadeLength_ = 0;
    bool playing_ = false;
    uint64_t generation_ = 0;
};

}  // namespace eng
