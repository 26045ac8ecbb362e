#pragma once
// A goal marker: counts one unit of the goal and, while playing, flies to the goal display.
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace riverpop {

class SmoothMove : public eng::Component {
  public:
    eng::Vec3 targetPos{2.6f, 5.7f, 0};
    bool counted = false;
    void start() override;
    eng::Routine StartMove();
};

}  // namespace riverpop
