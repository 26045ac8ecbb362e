#include "extras/bonus.h"

#include <cmath>

#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/mainscript.h"

namespace riverpop {

bool bonus::IsLiana() const { return gameObject().name().find("bonus_liana") != std::string::npos; }
bool bonus::IsScore() const { return gameObject().name().find("bonus_score") != std::string::npos; }

void bonus::start() {
    eng::GameObject& self = gameObject();
    timed = time();
    clock_.start(timed);
    float y = self.position().y;
    if (IsScore()) {
        y = static_cast<float>(random().range(-2, 4));
        self.setPosition({self.position().x, y, -10});
    }
    revertButterFly = random().range(0, 2);
    eng::Vec3 s = self.localScale();
    if (revertButterFly == 1) {
        self.setPosition({3, y, -10});
        target = {3 - 8, y, s.z};
    } else {
        self.setLocalScale({-s.x, s.y, s.z});
        self.setPosition({-3, y, -10});
        target = {-3 + 8, y, s.z};
    }
    from_ = self.position();
}

// Each frame the pickup closed in on its target by a share that grew with its age (age x
// 0.02 at 60 frames a second), so how far it got depended on the frame rate. The same
// drift as a rate, 1.2 x age per second, has the closed form below, whatever the frames.
void bonus::update() {
    eng::GameObject& self = gameObject();
    float age = clock_.tick(*this, time());
    float left = age * 0.02f >= 1 ? 0.0f : std::exp(-0.6f * age * age);
    self.setPosition(target + (from_ - target) * left);
    float x = self.position().x;
    if (x < -kBand || x > kBand) scene().destroy(&self);
}

void bonus::onTriggerEnter(eng::Collider2D& other) {
    eng::GameObject& o = other.gameObject();
    if (o.name().rfind("ball", 0) != 0) return;
    auto* b = o.getComponent<ball>();
    if (!b || !b->setTarget) return;
    GameContext& g = Game(*this);
    if (IsLiana() && !g.mainscript.ElectricBoost)
        if (mainscript* ms = g.mainscript.Instance.get()) ms->SwitchLianaBoost();
    scene().destroy(&gameObject());
}

}  // namespace riverpop
