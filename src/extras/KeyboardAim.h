#pragma once
// Aiming without a pointer: left and right (or a gamepad's D-pad) turn the aim, a
// gamepad's stick points it, Space or A throws, Tab or X swaps. It drives the same
// pointer input a player's finger would, and only ever aims where a throw can go.
#include "engine/Component.h"

namespace riverpop {

class KeyboardAim : public eng::Component {
  public:
    float angle = 90;      // degrees from the +x axis
    float turnSpeed = 70;  // degrees per second
    void update() override;
    static constexpr float kMinAngle = 12.0f;
    static constexpr float kAimDistance = 6.0f;
    static constexpr float kGateY = -2.0f;  // a release must be above it to throw
    static constexpr float kGateMargin = 0.3f;
    // How far along an aim of that angle the aiming point lies (from a catapult at
    // originY): far enough that the point is above the launch gate.
    static float AimDistance(float angleDegrees, float originY);

  private:
    bool aiming_ = false;
    eng::Vec2 lastPointer_;
};

}  // namespace riverpop
