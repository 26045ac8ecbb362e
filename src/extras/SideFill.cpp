/*
 * Decides piece by piece whether scenery reaches into the visible width, and writes the active
 * flag only when that answer changes.
 */
#include "extras/SideFill.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiElement.h"

namespace riverpop {

bool SideFill::InView(const eng::GameObject& piece) const {
    if (auto* sr = piece.getComponent<eng::SpriteRenderer>()) {
        const eng::Camera* cam = scene().mainCamera();
        if (!cam) return false;
        float half = sr->drawSize().x * std::fabs(piece.lossyScale().x) * 0.5f;
        float viewHalf = cam->viewSizeWorld().x * 0.5f;
        float dx = std::fabs(piece.position().x - cam->gameObject().position().x);
        // A piece 4 wide, centred 10 from the camera with tuck 1, shows once half the view exceeds
        // 10 - 2 + 1 = 9.
        return dx - half + tuck < viewHalf;
    }
    if (auto* ui = piece.getComponent<eng::UiElement>()) {
        eng::ScreenRect r = ui->screenRect();
        float t = tuck * ui->screenScale() * std::fabs(piece.lossyScale().x);
        return r.x + t < scene().screenSize().x && r.x + r.w - t > 0;
    }
    // With neither a sprite nor an interface element there is nothing to measure, so the piece
    // stays off.
    return false;
}

void SideFill::Refresh() {
    for (eng::ObjRef& p : pieces) {
        eng::GameObject* o = p.get();
        if (!o) continue;
        bool shown = InView(*o);
        if (o->activeSelf() != shown) o->setActive(shown);
    }
}

}  // namespace riverpop
