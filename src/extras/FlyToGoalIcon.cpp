/*
 * Rewrites the target of the SmoothMove beside it once, at start, by turning the centre of the
 * icon's screen rectangle into a world point.
 */
#include "extras/FlyToGoalIcon.h"

#include "bubbles/SmoothMove.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"

namespace riverpop {

void FlyToGoalIcon::start() {
    auto* move = gameObject().getComponent<SmoothMove>();
    eng::GameObject* o = scene().find(icon);
    auto* ui = o ? o->getComponent<eng::UiElement>() : nullptr;
    const eng::Camera* cam = scene().mainCamera();
    if (!move || !ui || !cam) return;
    eng::ScreenRect r = ui->screenRect();
    eng::Vec3 at = cam->screenToWorld({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    // The target's own z is kept, so only x and y follow the icon.
    move->targetPos = {at.x, at.y, move->targetPos.z};
}

}  // namespace riverpop
