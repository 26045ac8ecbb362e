#pragma once
// Points a goal marker's flight (SmoothMove, on the same object, after this) at the top
// bar's goal icon wherever the screen's fit put it: the bar keeps to the top edge of a
// tall screen, far above the reference layout's point. Without the icon the marker keeps
// the point it was given.
#include <string>

#include "engine/Component.h"

namespace riverpop {

class FlyToGoalIcon : public eng::Component {
  public:
    std::string icon = "goalIcon";
    void start() override;
};

}  // namespace riverpop
