#pragma once
// A butterfly crossing the board sideways; a bubble in flight that touches it sends it off.
#include "engine/Component.h"
#include "engine/Routine.h"
#include "extras/VisitorPause.h"

namespace riverpop {

class butterfly : public eng::Component {
  public:
    eng::Vec3 tempPosition;
    eng::Vec3 targetPrepare;
    bool isPaused = false;
    float startTime = 0;
    bool arcadeMode = false;
    int revertButterFly = 1;  // 1: enters on the right and flies left

    void bounceTo(eng::Vec3 v);
    void flyTo(eng::Vec3 v) { bounceTo(v); }
    eng::Routine bonceCoroutine();

    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider2D& other) override;

    // The band of x it lives in.
    static constexpr float kBand = 4.0f;

  private:
    VisitorPause clock_;
    eng::RoutineId flight_ = 0;
};

}  // namespace riverpop
