#pragma once
// A hit effect made from a template: its armature plays "hit_air" (a burst in the popped
// bubble's colour) or "hit_ground" (a pot's splash) once, with the template's particles;
// when the play completes the effect detaches from the cell it was attached to, and goes.
#include <string>
#include <string_view>

#include "engine/Ref.h"
#include "level/GameTypes.h"

namespace eng {
class Armature;
}

namespace riverpop {

class EffeArma : public eng::Component {
  public:
    eng::Ref<eng::Armature> dragon;
    int dbDelegate = 0;  // the "complete" listener on dragon; 0 before it is registered

    void PlayHitAir();
    void PlayHitGround();
    void SetColorFrom(BallColor color);
    void destroy();
    void OnAnimationEventHandler(const std::string& type);
    bool receiveMessage(std::string_view name) override;
    void start() override;

    static eng::Color ColorOf(BallColor color);
    // A play ends by this time at the latest; its maker removes the effect after it.
    static constexpr float kLongestPlay = 0.9f;
    // Effects playing at once, at most: a blast that pops hundreds of bubbles in a few
    // frames shows the newest bursts, and the oldest give way.
    static constexpr size_t kMostPlaying = 32;

  private:
    void listen();
    void play(const char* animation, bool tinted);
    bool playing_ = false;
    eng::Color color_ = eng::Color::white();
};

}  // namespace riverpop
