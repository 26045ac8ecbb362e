#pragma once
// The result popup ("MenuComplete"): the level's title, its stars revealed one by one and
// its score counted up once the popup has grown in, the best score, and the ways on.
#include <array>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace eng {
class UiText;
}

namespace riverpop {

class ResultMenu : public eng::Component {
  public:
    static constexpr float kStarDelay = 0.5f;
    static constexpr int kScoreStep = 500;

    eng::Ref<eng::UiText> titleText;
    eng::Ref<eng::UiText> scoresText;  // "Scores" under "Image"
    eng::Ref<eng::UiText> bestText;
    // "+2 rewards for the shop": what a first win and new stars earned.
    eng::Ref<eng::UiText> rewardsText;
    std::array<eng::ObjRef, 3> stars;  // "Star1" ... "Star3" under "Image"

    void onEnable() override;
    void onDisable() override;
    // The end of the appear animation: both reveals start together.
    void OnFinished();
    eng::Routine StarReveal();
    eng::Routine ScoreCountUp();
    // "Next": the following level, started like any other (one life).
    void Next();
    void Map();
};

}  // namespace riverpop
