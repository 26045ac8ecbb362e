#pragma once
// The in-level display: moves left, score, level number and goal progress.
#include "engine/Ref.h"

namespace eng {
class UiText;
}  // namespace eng

namespace riverpop {

class HudLabels : public eng::Component {
  public:
    eng::Ref<eng::UiText> moves, score, level, goal;
    void update() override;
    // The moves label's own alert animation: a pulse of this many seconds.
    static constexpr float kAlertSeconds = 1.2f;
    bool alertPlaying() const { return alertStart_ >= 0; }

  private:
    void Alert(int movesLeft);
    float alertStart_ = -1;
    int shownMoves_ = -1, shownScore_ = -1, shownGoal_ = -1, shownLevel_ = -1;
};

}  // namespace riverpop
