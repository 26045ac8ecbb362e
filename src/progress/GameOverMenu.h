#pragma once
// The game-over popup ("MenuGameOver"): the level's score, a retry that costs a life as
// any level start does, and the way back to the map.
#include "engine/Ref.h"

namespace eng {
class UiText;
}

namespace riverpop {

class GameOverMenu : public eng::Component {
  public:
    eng::Ref<eng::UiText> scoreText;

    void onEnable() override;
    void Retry();
    void Map();
};

}  // namespace riverpop
