#pragma once
// Widens a camera's view on screens taller than 16:9, so the 1080-wide layout keeps its
// width: the field of view (and the orthographic view the backend draws) grows by
// v / 1920 with v = 1080 / W × H. It acts before the first frame and again whenever the
// screen's size changes (a desktop window being resized), paused or not.
#include "engine/Component.h"

namespace eng {
class Camera;
}

namespace riverpop {

class CameraUnit : public eng::Component {
  public:
    // v for a W x H screen: 1920 at 16:9 and wider, 1080 / W × H rounded half to even when
    // taller.
    static float ViewHeight(float w, float h);

    // The orthographic half-height it last fitted (what a later fit builds on).
    float FittedSize() const { return fitted_; }

    void awake() override;
    void start() override;
    void update() override;

  private:
    void fit();
    eng::Camera* camera_ = nullptr;
    float baseFov_ = 0, baseSize_ = 0, fitted_ = 0;
    float width_ = -1, height_ = -1;
};

}  // namespace riverpop
