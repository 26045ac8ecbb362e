#pragma once
// A hit effect made from a template: a burst in the popped bubble's colour that detaches
// from the cell it was attached to when it completes.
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

  private:
    bool playing_ = false;
    float started_ = 0;
    eng::Color color_ = eng::Color::white();
};

}  // namespace riverpop
