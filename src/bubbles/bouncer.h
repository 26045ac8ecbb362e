#pragma once
// Moves a bubble smoothly from cell to cell (into the catapult, one row down) and carries
// its cell's row offset.
#include "bubbles/ObjectList.h"
#include "engine/Ref.h"

namespace riverpop {

class bouncer : public eng::Component {
  public:
    eng::Vec3 tempPosition;
    eng::Vec3 targetPrepare;
    bool isPaused = false;
    bool startBounce = false;
    float startTime = 0;
    float offset = 0;
    std::vector<eng::ObjRef> nearBalls;
    int countNEarBalls = 0;
    float gameOverBorder = 0;

    void bounceToCatapult(eng::Vec3 position);
    void newBall();
    void bounceTo(eng::Vec3 position);
    void dropDown();

    void start() override;
    bool receiveMessage(std::string_view name) override;
};

}  // namespace riverpop
