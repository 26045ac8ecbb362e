#pragma once
// Orthographic camera. The screen is the logical game view in pixels (y down); the
// backend letterboxes it into the window.
#include "engine/Component.h"

namespace eng {

class Camera : public Component {
  public:
    float orthographicSize = 6.4f;  // half of the view's height in world units
    float fieldOfView = 60.0f;      // kept for screen fitting; an orthographic view ignores it
    Color background = Color::fromHex(0x8fd3e8);

    // The camera on the object tagged "MainCamera", else the first camera.
    static Camera* main(const Scene& scene);
    Vec3 screenToWorld(Vec2 screenPx) const;
    Vec2 worldToScreen(Vec3 world) const;
    float pixelsPerUnit() const;
    Vec2 viewSizeWorld() const;
};

}  // namespace eng
