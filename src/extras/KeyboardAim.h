#pragma once
// Aiming without a pointer: left and right turn the aim, space throws, Tab swaps. It
// drives the same pointer input a player's finger would.
#include "engine/Component.h"

namespace riverpop {

class KeyboardAim : public eng::Component {
  public:
    float angle = 90;      // degrees from the +x axis
    float turnSpeed = 70;  // degrees per second
    void update() override;

  private:
    bool aiming_ = false;
    eng::Vec2 lastPointer_;
};

}  // namespace riverpop
