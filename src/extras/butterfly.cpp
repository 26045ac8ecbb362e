#include "extras/butterfly.h"

#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/mainscript.h"

namespace riverpop {

void butterfly::start() {
    if (mainscript* ms = Game(*this).mainscript.Instance.get()) {
        isPaused = ms->isPaused;
        arcadeMode = ms->arcadeMode;
    }
    eng::GameObject& self = gameObject();
    float y = static_cast<float>(random().range(-2, 4));
    if (revertButterFly == 1) {
        self.setPosition({3, y, -20});
        bounceTo({3 - 18, y, 0});
    } else {
        eng::Vec3 s = self.localScale();
        self.setLocalScale({-s.x, s.y, s.z});
        self.setPosition({-3, y, -20});
        bounceTo({-3 + 18, y, 0});
    }
}

void butterfly::bounceTo(eng::Vec3 v) {
    eng::Vec3 p = gameObject().position();
    targetPrepare = {v.x, v.y, p.z};
    tempPosition = p;
    startTime = time();
    if (flight_) scene().stopRoutine(flight_);
    flight_ = startRoutine(bonceCoroutine());
}

// The flight runs on a clock that stands still while play is paused, read afresh each
// step: a butterfly made during a pause waits and then crosses, instead of hanging in the
// air for the rest of the level.
eng::Routine butterfly::bonceCoroutine() {
    float speed = arcadeMode ? 0.3f : 1.0f;
    clock_.start(time());
    while (eng::distance(gameObject().position(), targetPrepare) > 1) {
        isPaused = VisitorPause::Paused(*this);
        float age = clock_.tick(*this, time());
        if (!isPaused)
            gameObject().setPosition(eng::lerpClamped(tempPosition, targetPrepare, age * speed));
        co_await eng::waitSeconds(0.02f);
    }
}

void butterfly::update() {
    float x = gameObject().position().x;
    if (x < -kBand || x > kBand) scene().destroy(&gameObject());
}

void butterfly::onTriggerEnter(eng::Collider2D& other) {
    eng::GameObject& o = other.gameObject();
    if (o.name().rfind("ball", 0) != 0) return;
    if (auto* b = o.getComponent<ball>(); b && b->setTarget) scene().destroy(&gameObject());
}

}  // namespace riverpop
