/*
 * Slides a bubble to a new place with a short tween and records where it left from, where it is
 * headed and when. dropDown() picks a cell below and hands it to bounceTo(), while
 * bounceToCatapult() names newBall as its tween's message, which receiveMessage() turns into a
 * flag on the bubble's ball component. The object keeps its own z throughout.
 */
#include "bubbles/bouncer.h"

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/OverlapIndex.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/mainscript.h"

namespace riverpop {

void bouncer::start() {
    if (mainscript* ms = Game(*this).mainscript.Instance.get()) {
        isPaused = ms->isPaused;
        gameOverBorder = ms->gameOverBorder;
    }
    targetPrepare = gameObject().position();
}

bool bouncer::receiveMessage(std::string_view name) {
    if (name == "newBall") {
        newBall();
        return true;
    }
    return false;
}

void bouncer::bounceToCatapult(eng::Vec3 p) {
    eng::GameObject& o = gameObject();
    tempPosition = o.position();
    targetPrepare = {p.x, p.y, o.position().z};
    startBounce = true;
    startTime = time();
    scene().tweenMove(o, targetPrepare, 0.3f, eng::Ease::Linear, "newBall");
    Game(*this).Grid.waitForAnim = false;
}

void bouncer::newBall() {
    if (auto* b = gameObject().getComponent<ball>()) b->newBall = true;
    Game(*this).Grid.waitForAnim = false;
}

void bouncer::bounceTo(eng::Vec3 p) {
    eng::GameObject& o = gameObject();
    tempPosition = o.position();
    targetPrepare = {p.x, p.y, o.position().z};
    startBounce = true;
    startTime = time();
    GameState st = Game(*this).GamePlay.GameStatus();
    // In any other state the fields above are set but no tween starts. After a win the move is
    // practically instant.
    if (st == GameState::Playing)
        scene().tweenMove(o, targetPrepare, 0.3f, eng::Ease::Linear);
    else if (st == GameState::Win)
        scene().tweenMove(o, targetPrepare, 0.00001f, eng::Ease::Linear);
}

void bouncer::dropDown() {
    eng::GameObject& X = gameObject();
    eng::Vec3 xp = X.position();
    eng::Vec3 q{xp.x - offset, xp.y, xp.z};
    for (auto* col : scene().physics().overlapCircleAll(xp.xy(), Game(*this).GamePlay.bei * 0.5f,
                                                        Layers::bit(Layers::Mesh))) {
        eng::GameObject& C = col->gameObject();
        eng::Vec3 cp = C.position();
        // The cell must lie more than 0.1 below, which rules out the bubble's own row: from y 2.0,
        // a cell at 1.95 is passed over and one at 1.5 can be taken. The first match wins.
        if (eng::distance(cp, q) > 0.9f || !(cp.y + 0.1f < xp.y)) continue;
        Grid* g = C.getComponent<Grid>();
        float cOffset = g ? g->offset : 0.0f;
        eng::Vec3 target =
            cOffset > 0 ? eng::Vec3{xp.x + cOffset, cp.y, xp.z} : eng::Vec3{cp.x, cp.y, xp.z};
        bounceTo(target);
        return;
    }
}

}  // namespace riverpop
