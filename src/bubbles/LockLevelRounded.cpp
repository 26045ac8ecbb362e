#include "bubbles/LockLevelRounded.h"

#include "engine/Scene.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/mainscript.h"

namespace riverpop {

void LockLevelRounded::start() {
    Game(*this).LockLevelRounded.Instance = this;
    staticPos = gameObject().position();
    newRot = eng::ZRotation{};
}

void LockLevelRounded::Rotate(eng::Vec3, eng::Vec3 ballPos) {
    mainscript* ms = Game(*this).mainscript.Instance.get();
    eng::Vec3 catapult =
        ms && ms->boxCatapult ? ms->boxCatapult->position() : eng::Vec3{0, -4.3f, 0};
    eng::Vec3 board = gameObject().position();
    eng::Vec2 a = (catapult - ballPos).xy();
    eng::Vec2 b = (ballPos - board).xy();
    angle = eng::angleBetween(a, b) * 0.25f;
    if (board.x < ballPos.x) angle = -angle;
    // A turn about (0, 0, -1): positive angles turn clockwise as the player sees it.
    newRot = gameObject().rotationQ() * eng::ZRotation::fromDegrees(-angle);
    addForce = true;
    if (Game(*this).SoundBase.Instance)
        Game(*this).SoundBase.Instance->Play(Game(*this).SoundBase.Instance->kreakWheel);
}

void LockLevelRounded::update() {
    eng::GameObject& o = gameObject();
    eng::ZRotation cur = o.rotationQ();
    if (cur.approxEquals(newRot)) return;
    // The wheel waits while a shot flies at it, so that the shot meets the board the aiming
    // line was traced on.
    if (mainscript* ms = Game(*this).mainscript.Instance.get(); ms && ms->ShotInFlight()) return;
    eng::ZRotation next = eng::ZRotation::nlerp(cur, newRot, deltaTime());
    o.setRotation(next.degrees());
}

}  // namespace riverpop
