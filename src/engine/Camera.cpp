/*
 * Picks the camera a scene is seen through and converts between screen pixels and world units.
 * Both conversions take their scale from pixelsPerUnit(), which depends on the screen height
 * alone, so a wider screen shows more world instead of zooming. They measure from the screen
 * centre, which is where the camera's position lands.
 */
#include "engine/Camera.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace eng {

Camera* Camera::main(const Scene& scene) {
    // The usual scene has one camera: no walk over every object for it.
    Camera* only = nullptr;
    int cameras = 0;
    for (Camera* c : scene.cameras())
        if (!c->removed() && !c->gameObject().destroyRequested()) {
            only = c;
            ++cameras;
        }
    if (cameras <= 1) return only;
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    scene.forEachObject([&](GameObject& o) {
        if (tagged || o.destroyRequested()) return;
        if (auto* c = o.getComponent<Camera>()) {
            if (!first) first = c;
            if (o.compareTag("MainCamera")) tagged = c;
        }
    });
    return tagged ? tagged : first;
}

float Camera::pixelsPerUnit() const {
    Vec2 s = gameObject().scene().screenSize();
    // A 1920 pixel high screen at size 6.4 gives 1920 / 12.8 = 150 pixels per unit.
    return s.y / (2.0f * orthographicSize);
}

Vec2 Camera::viewSizeWorld() const {
    Vec2 s = gameObject().scene().screenSize();
    float h = 2.0f * orthographicSize;
    // Without a height there is no aspect ratio to apply, so the view counts as square.
    return {s.y > 0 ? h * s.x / s.y : h, h};
}

Vec3 Camera::screenToWorld(Vec2 px) const {
    Vec2 s = gameObject().scene().screenSize();
    float ppu = pixelsPerUnit();
    Vec3 c = gameObject().position();
    return {c.x + (px.x - s.x * 0.5f) / ppu, c.y - (px.y - s.y * 0.5f) / ppu, 0};
}

Vec2 Camera::worldToScreen(Vec3 w) const {
    Vec2 s = gameObject().scene().screenSize();
    float ppu = pixelsPerUnit();
    Vec3 c = gameObject().position();
    return {s.x * 0.5f + (w.x - c.x) * ppu, s.y * 0.5f - (w.y - c.y) * ppu};
}

}  // namespace eng
