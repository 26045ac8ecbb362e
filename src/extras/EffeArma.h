#pragma once
// A hit effect made from a template: a burst in the popped bubble's colour (or a pot's
// splash) that detaches from the cell it was attached to when it completes, and goes.
#include "engine/Component.h"
#include "level/GameTypes.h"

namespace riverpop {

class EffeArma : public eng::Component {
  public:
    void PlayHitAir();
    void PlayHitGround();
    void SetColorFrom(BallColor color);
    void destroy();
    void OnAnimationEventHandler(const std::string& type);
    bool receiveMessage(std::string_view name) override;
    void update() override;

    static eng::Color ColorOf(BallColor color);
    // A play ends by this time at the latest; its maker removes the effect after it.
    static constexpr float kLongestPlay = 0.9f;
    // Effects playing at once, at most: a blast that pops hundreds of bubbles in a few
    // frames shows the newest bursts, and the oldest give way.
    static constexpr size_t kMostPlaying = 32;

  private:
    void begin();
    bool playing_ = false;
    float started_ = 0;
    eng::Color color_ = eng::Color::white();
};

}  // namespace riverpop
