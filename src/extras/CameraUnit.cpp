#include "extras/CameraUnit.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace riverpop {

float CameraUnit::ViewHeight(float w, float h) {
    if (!(w > 0) || !(h > 0) || h / w <= 1920.0f / 1080.0f) return 1920.0f;
    return static_cast<float>(std::nearbyint(1080.0 / w * h));  // ties to even
}

void CameraUnit::awake() {
    // The camera's object (the level controller's) waits under a pause menu; the view must
    // follow a window resized meanwhile.
    updateWhilePaused();
}

void CameraUnit::start() {
    camera_ = gameObject().getComponent<eng::Camera>();
    if (!camera_) return;
    // Fitted from the scene's own values each time, never compounded.
    baseFov_ = camera_->fieldOfView;
    baseSize_ = camera_->orthographicSize;
    fit();
}

void CameraUnit::update() {
    eng::Vec2 s = scene().screenSize();
    if (s.x != width_ || s.y != height_) fit();
}

void CameraUnit::fit() {
    if (!camera_ || camera_->removed()) return;
    eng::Vec2 s = scene().screenSize();
    width_ = s.x;
    height_ = s.y;
    float k = ViewHeight(s.x, s.y) / 1920.0f;
    camera_->fieldOfView = baseFov_ * k;
    camera_->orthographicSize = fitted_ = baseSize_ * k;
}

}  // namespace riverpop
