#pragma once
// A round board (a Rounded level's wheel) reaches higher than a hanging one: its top rows
// would lie under the top bar on 9:16 and wider screens. Where they would, the view grows
// upwards, its bottom edge kept, until the bar's lower edge clears the wheel as the level
// built it, whichever way it turns. The space above the picture shows the sky's top colour.
// On the camera's object, after CameraUnit, whose fit it builds on.
#include "engine/Component.h"
#include "engine/Math.h"

namespace riverpop {

class CameraUnit;

class RoundViewFit : public eng::Component {
  public:
    // Canvas units the top bar covers below the screen's top edge.
    float barHeight = 220;
    // Drawn radius of a bubble, and a gap kept between the wheel and the bar.
    float ballRadius = 0.32f, gap = 0.08f;
    eng::Color skyColour = eng::Color::fromHex(0xa9d6ec);

    RoundViewFit() { updateWhilePaused(); }
    void start() override;
    void update() override;
    // The half-height and the centre height of a view of the screen that keeps the
    // bottom edge of a view of half-height `fitted` centred on `baseY`, with the bar clear
    // of height `reach`.
    static eng::Vec2 Fit(float fitted, float baseY, float reach, float barPixels, float screenH);

  private:
    // How high the wheel reaches: its centre's height plus its farthest bubble's distance.
    float Reach() const;
    CameraUnit* unit_ = nullptr;
    float baseY_ = 0;
    float reach_ = 0;
};

}  // namespace riverpop
