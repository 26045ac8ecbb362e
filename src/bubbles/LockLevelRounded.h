#pragma once
// Turns the round board when a bubble lands on it and eases it into the new angle.
#include "engine/Ref.h"

namespace riverpop {

class LockLevelRounded : public eng::Component {
  public:
    eng::Vec3 staticPos;
    float angle = 0;
    eng::ZRotation newRot;
    bool addForce = false;

    void Rotate(eng::Vec3 dir, eng::Vec3 ballPos);
    void start() override;
    void update() override;
};

}  // namespace riverpop
