#pragma once
// The in-level display: moves left, score, level number and goal progress.
#include "engine/Ref.h"

namespace eng {
class UiText;
class UiImage;
}  // namespace eng

namespace riverpop {

class HudLabels : public eng::Component {
  public:
    eng::Ref<eng::UiText> moves, score, level, goal;
    eng::Ref<eng::UiImage> goalIcon;
    void update() override;

  private:
    int shownMoves_ = -1, shownScore_ = -1, shownGoal_ = -1, shownLevel_ = -1, shownMode_ = -1;
};

}  // namespace riverpop
