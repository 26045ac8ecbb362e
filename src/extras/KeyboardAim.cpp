#include "extras/KeyboardAim.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/mainscript.h"

namespace riverpop {

void KeyboardAim::update() {
    eng::Input& in = input();
    eng::Camera* cam = eng::Camera::main(scene());
    if (!cam) return;
    if (in.keyPressed(eng::Key::Tab) && Game(*this).GamePlay.GameStatus() == GameState::Playing &&
        Game(*this).mainscript.Instance)
        Game(*this).mainscript.Instance->ChangeBoost();
    bool left = in.key(eng::Key::Left), right = in.key(eng::Key::Right);
    bool throwKey = in.keyPressed(eng::Key::Space);
    if (!left && !right && !throwKey && !aiming_) return;
    // A pointer that moved on its own takes over again.
    if (aiming_ && (in.pointerPosition() - lastPointer_).sqrLength() > 4.0f && !in.pointerHeld())
        aiming_ = false;
    if (left) angle += turnSpeed * deltaTime();
    if (right) angle -= turnSpeed * deltaTime();
    angle = std::clamp(angle, 12.0f, 168.0f);
    eng::Vec3 origin{0, -4.3f, 0};
    if (Game(*this).mainscript.Instance && Game(*this).mainscript.Instance->boxCatapult)
        origin = Game(*this).mainscript.Instance->boxCatapult->position();
    float r = angle * eng::kDegToRad;
    eng::Vec3 aimPoint = origin + eng::Vec3{std::cos(r), std::sin(r), 0} * 6.0f;
    eng::Vec2 screen = cam->worldToScreen(aimPoint);
    if (!aiming_ && (left || right)) {
        in.pointerPress(screen);
        aiming_ = true;
    } else if (aiming_) {
        in.pointerMove(screen);
    }
    if (throwKey) {
        if (!aiming_) in.pointerPress(screen);
        in.pointerRelease(screen);
        aiming_ = false;
    }
    lastPointer_ = screen;
}

}  // namespace riverpop
