#pragma once
// A bubble's colour: its sprite and its colour tag.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Sprite.h"
#include "level/GameTypes.h"

namespace riverpop {

class ColorBallScript : public eng::Component {
  public:
    std::vector<std::shared_ptr<eng::Sprite>> sprites;  // named "ball_" + colour name
    BallColor mainColor = BallColor::none;

    void SetColor(BallColor color);
    void SetColorIndex(int color);
    void SetSettings(BallColor) {}
    void ChangeRandomColor();
    void update() override;
    void onParentChanged() override;
};

}  // namespace riverpop
