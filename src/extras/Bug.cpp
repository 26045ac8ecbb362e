#include "extras/Bug.h"

#include <cmath>

#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"

namespace riverpop {

void Bug::start() {
    eng::Scene& s = scene();
    eng::GameObject* spiders = s.find("Spiders");
    if (!spiders) return;
    // The first free place, from the left.
    for (auto* p : spiders->children()) {
        if (p->childCount() == 0) {
            place = p;
            eng::Vec3 world = gameObject().position();
            gameObject().setParent(p, false);
            gameObject().setPosition(world);
            startRoutine(HopTo(p->position()));
            return;
        }
    }
    s.destroy(&gameObject());
}

void Bug::ChangeColor(int c) {
    color = c;
    if (static_cast<size_t>(c) < sprites.size())
        if (auto* sr = gameObject().getComponent<eng::SpriteRenderer>())
            sr->sprite = sprites[static_cast<size_t>(c)];
}

void Bug::MoveOut() {
    gameObject().setParent(nullptr, true);
    if (Game(*this).SoundBase.Instance)
        Game(*this).SoundBase.Instance->Play(Game(*this).SoundBase.Instance->bugDissapier);
    startRoutine(Leave());
}

eng::Routine Bug::HopTo(eng::Vec3 target) {
    eng::Vec3 from = gameObject().position();
    float start = time();
    const float duration = 0.8f;
    bool swished = false;
    while (true) {
        float t = (time() - start) / duration;
        if (t >= 0.8f && !swished) {
            swished = true;
            if (Game(*this).SoundBase.Instance && !Game(*this).SoundBase.Instance->swish.empty())
                Game(*this).SoundBase.Instance->Play(Game(*this).SoundBase.Instance->swish[0]);
        }
        if (t >= 1) break;
        eng::Vec3 p = eng::lerp(from, target, t);
        p.y += std::sin(t * eng::kPi) * 1.2f;
        gameObject().setPosition(p);
        co_await eng::endOfFrame();
    }
    gameObject().setPosition(target);
}

eng::Routine Bug::Leave() {
    eng::Vec3 from = gameObject().position();
    eng::Vec3 to{from.x < 0 ? -6.0f : 6.0f, from.y + 2, 0};
    float start = time();
    while (time() - start < 0.6f) {
        gameObject().setPosition(eng::lerp(from, to, (time() - start) / 0.6f));
        co_await eng::endOfFrame();
    }
    scene().destroy(&gameObject());
}

}  // namespace riverpop
