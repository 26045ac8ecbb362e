#include "extras/Pot.h"

#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "extras/EffeArma.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/mainscript.h"

namespace riverpop {

int Pot::Value() const { return score * Game(*this).mainscript.doubleScore; }

void Pot::onCollisionEnter(const eng::Collision& c) {
    eng::GameObject* other = c.gameObject;
    if (!other || other->name().find("ball") == std::string::npos) return;
    // Two pots side by side can both be touched in one step: the bubble lands once, in
    // the first pot that takes it.
    if (other->destroyRequested()) return;
    if (auto* b = other->getComponent<ball>()) b->SplashDestroy();
    if (auto* rb = other->getComponent<eng::Rigidbody2D>()) rb->setKinematic(true);
    if (c.collider) c.collider->setEnabled(false);
    PlaySplash(c.point);
}

void Pot::PlaySplash(eng::Vec2) {
    eng::Scene& s = scene();
    GameContext& g = Game(*this);
    mainscript* ms = g.mainscript.Instance.get();
    if (ms) {
        // The counter runs on the controller, which outlives every pot and splash.
        ms->startRoutine(ms->SoundsCounter(&mainscript::potSounds, 0.2f));
        if (ms->potSounds <= 3 && g.SoundBase.Instance)
            g.SoundBase.Instance->Play(g.SoundBase.Instance->pops);
    }
    eng::Vec3 at = gameObject().position();
    if (eng::GameObject* fx = s.instantiate(splashPrefab, at + eng::Vec3{-0.35f, 0.9f, 0})) {
        if (auto* e = fx->getComponent<EffeArma>()) e->PlayHitGround();
        s.destroy(fx, 2.0f);
    }
    if (ms) {
        int value = Value();
        ms->potPoints += value;
        ms->PopupScore(value, at + eng::Vec3{0, 1, 0});
    }
}

void Pot::update() {
    if (eng::UiText* t = label.get()) t->text = std::to_string(Value());
    if (eng::GameObject* g = glow.get()) {
        bool doubled = Game(*this).mainscript.doubleScore > 1;
        if (g->activeSelf() != doubled) g->setActive(doubled);
    }
}

}  // namespace riverpop
