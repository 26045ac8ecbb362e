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

float KeyboardAim::AimDistance(float angleDegrees, float originY) {
    // Far enough along the aim that the point clears the launch gate, which lets only a
    // release above it throw; a low aim would otherwise point into the dead zone.
    float s = std::sin(angleDegrees * eng::kDegToRad);
    float need = s > 0.01f ? (kGateY + kGateMargin - originY) / s : kAimDistance;
    return std::max(kAimDistance, need);
}

void KeyboardAim::update() {
    eng::Input& in = input();
    eng::Camera* cam = eng::Camera::main(scene());
    if (!cam) return;
    bool swap = in.keyPressed(eng::Key::Tab) || in.keyPressed(eng::Key::PadX);
    GameContext& game = Game(*this);
    if (swap && game.GamePlay.GameStatus() == GameState::Playing && game.mainscript.Instance)
        game.mainscript.Instance->ChangeBoost();
    bool left = in.key(eng::Key::Left) || in.key(eng::Key::PadLeft);
    bool right = in.key(eng::Key::Right) || in.key(eng::Key::PadRight);
    bool throwKey = in.keyPressed(eng::Key::Space) || in.keyPressed(eng::Key::PadA);
    // The stick aims where it points; sideways or down it holds the lowest aim that side.
    eng::Vec2 stick = in.stick();
    bool stickAim = stick.length() > 0.35f;
    if (stickAim) {
        float a = std::atan2(std::max(stick.y, 0.0f), stick.x) / eng::kDegToRad;
        angle = a;
        left = right = false;
    }
    if (!left && !right && !throwKey && !aiming_ && !stickAim) return;
    // A pointer that moved on its own takes over again.
    if (aiming_ && (in.pointerPosition() - lastPointer_).sqrLength() > 4.0f && !in.pointerHeld())
        aiming_ = false;
    if (left) angle += turnSpeed * deltaTime();
    if (right) angle -= turnSpeed * deltaTime();
    angle = std::clamp(angle, kMinAngle, 180.0f - kMinAngle);
    eng::Vec3 origin{0, -4.3f, 0};
    if (Game(*this).mainscript.Instance && Game(*this).mainscript.Instance->boxCatapult)
        origin = Game(*this).mainscript.Instance->boxCatapult->position();
    float r = angle * eng::kDegToRad;
    eng::Vec3 aimPoint =
        origin + eng::Vec3{std::cos(r), std::sin(r), 0} * AimDistance(angle, origin.y);
    eng::Vec2 screen = cam->worldToScreen(aimPoint);
    if (!aiming_ && (left || right || stickAim)) {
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
