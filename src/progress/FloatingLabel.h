#pragma once
// Lets a floating score label rise and fade out over its short life.
#include "engine/Component.h"

namespace riverpop {

class FloatingLabel : public eng::Component {
  public:
    float rise = 0.9f;      // units per second
    float lifetime = 1.0f;  // seconds
    void start() override;
    void update() override;

  private:
    float born_ = 0;
};

}  // namespace riverpop
