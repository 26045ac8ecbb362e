#pragma once
// One dot of the aiming line: glides from its home towards the next dot's home and starts
// over, so that a resting line seems to flow outwards.
#include "engine/Ref.h"

namespace riverpop {

class LinePoint : public eng::Component {
  public:
    float speed = 5;  // units per second
    eng::Vec2 startPoint;
    eng::Vec2 nextPoint;

    void start() override;
    void update() override;
    // Laid by the line: it glides again (a hidden dot rests, see update).
    void Resume() { resumeUpdates(); }
};

}  // namespace riverpop
