#include "bubbles/ColorBallScript.h"

#include <string>

#include "engine/Animation.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "level/GameContext.h"
#include "level/mainscript.h"

namespace riverpop {

void ColorBallScript::SetColor(BallColor color) {
    mainColor = color;
    std::string want = std::string("ball_") + BallColorName(color);
    for (auto& s : sprites) {
        if (s && s->name() == want) {
            if (auto* sr = gameObject().getComponent<eng::SpriteRenderer>()) sr->sprite = s;
            SetSettings(color);
            gameObject().setTag(BallColorName(color));
        }
    }
}

void ColorBallScript::SetColorIndex(int color) {
    if (color < 0 || static_cast<size_t>(color) >= sprites.size()) return;
    if (auto* sr = gameObject().getComponent<eng::SpriteRenderer>())
        sr->sprite = sprites[static_cast<size_t>(color)];
}

void ColorBallScript::ChangeRandomColor() {
    mainscript* ms = Game(*this).mainscript.Instance.get();
    if (ms) ms->GetColorsInGame();
    // With no colour left on the board the bubble keeps the colour it has.
    if (Game(*this).mainscript.colorsDict.empty()) return;
    int k = random().range(0, static_cast<int>(Game(*this).mainscript.colorsDict.size()));
    SetColor(Game(*this).mainscript.colorsDict[k]);
    if (auto* anim = gameObject().getComponent<eng::Animation>()) anim->stop();
}

void ColorBallScript::update() {
    eng::GameObject& o = gameObject();
    // A bubble the board holds (hundreds of them) has nothing to do here until it leaves.
    if (o.parent()) {
        pauseUpdates();
        return;
    }
    if (o.position().y <= -16) scene().destroy(&o);
}

void ColorBallScript::onParentChanged() {
    if (!gameObject().parent()) resumeUpdates();
}

}  // namespace riverpop
