#pragma once
// A number of the profile on a text label, read every frame so that it shows the loaded
// value and every change at once. The label's object name chooses the number: "Lifes",
// "Gems", "Rewards" (held, earned by play).
#include "engine/Component.h"

namespace riverpop {

class Counter : public eng::Component {
  public:
    void update() override;

  private:
    int shown_ = -1;
};

}  // namespace riverpop
