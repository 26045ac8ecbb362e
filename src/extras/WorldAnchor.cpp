/*
 * Projects the world point to screen pixels, then converts it to canvas units measured from the
 * screen's centre, with y flipped to grow upwards.
 */
#include "extras/WorldAnchor.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace riverpop {

void WorldAnchor::Place() {
    const eng::Camera* cam = scene().mainCamera();
    eng::Vec2 screen = scene().screenSize();
    float k =
        std::min(screen.x / eng::Canvas::kReferenceWidth, screen.y / eng::Canvas::kReferenceHeight);
    // Also stops a zero-sized screen, whose k of 0 would be a divisor below.
    if (!cam || !(k > 0)) return;
    eng::Vec2 p = cam->worldToScreen(world);
    eng::Vec3 at{(p.x - screen.x * 0.5f) / k, (screen.y * 0.5f - p.y) / k, 0};
    // With 300 pixels a unit and k = 2, this is 300 / 2 / 150 = 1.
    float scale = cam->pixelsPerUnit() / k / kReferenceScale;
    eng::GameObject& o = gameObject();
    // Only real moves: an unchanged group leaves the frame unchanged.
    if ((o.localPosition() - at).sqrLength() > 1e-6f) o.setLocalPosition(at);
    if (std::abs(o.localScale().x - scale) > 1e-6f) o.setLocalScale({scale, scale, 1});
}

}  // namespace riverpop
