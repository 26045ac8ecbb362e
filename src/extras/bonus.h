#pragma once
// A bonus pickup drifting across the board: a score pickup ("bonus_score") or a liana
// pickup ("bonus_liana"), which switches the electric liana on when a bubble in flight
// catches it.
#include "engine/Component.h"
#include "extras/VisitorPause.h"

namespace riverpop {

class bonus : public eng::Component {
  public:
    int revertButterFly = 0;  // 1: enters on the right
    eng::Vec3 target;
    float timed = 0;

    bool IsLiana() const;
    bool IsScore() const;

    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider2D& other) override;

    static constexpr float kBand = 4.0f;

  private:
    VisitorPause clock_;
    eng::Vec3 from_;
};

}  // namespace riverpop
