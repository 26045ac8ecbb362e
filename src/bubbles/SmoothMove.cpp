/*
 * Adds one to the level's goal count for each marker started and, during play, flies the marker
 * along two curves to targetPos and then destroys it.
 */
#include "bubbles/SmoothMove.h"

#include "engine/AnimationCurve.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/mainscript.h"

namespace riverpop {

void SmoothMove::start() {
    eng::Scene& s = scene();
    eng::GameObject& o = gameObject();
    if (eng::GameObject* holder = o.parent())
        if (eng::GameObject* meshes = s.find("-Meshes")) holder->setParent(meshes, true);
    // Outside play the unit still counts, but no routine starts, so the marker stays where it is.
    if (Game(*this).GamePlay.GameStatus() != GameState::Playing) {
        if (Game(*this).mainscript.Instance) Game(*this).mainscript.Instance->TargetCounter += 1;
        counted = true;
        return;
    }
    startRoutine(StartMove());
}

eng::Routine SmoothMove::StartMove() {
    eng::Scene& s = scene();
    eng::GameObject& o = gameObject();
    if (auto* sr = o.getComponentInChildren<eng::SpriteRenderer>()) sr->setSortingLayer("UI layer");
    // Counted before the first wait, so the goal rises as the flight begins, not on arrival.
    if (Game(*this).mainscript.Instance) Game(*this).mainscript.Instance->TargetCounter += 1;
    counted = true;
    eng::Vec3 p = o.position();
    eng::AnimationCurve xc({{0, p.x}, {0.5f, targetPos.x}});
    eng::AnimationCurve yc({{0, p.y}, {0.5f, targetPos.y}});
    // The extra key makes the marker dip 4 units before it climbs.
    yc.addKey({0.2f, p.y - 4});
    float startTime = s.time();
    float speed = s.random().range(0.4f, 0.6f);
    float t = 0;
    while (true) {
        if (t >= Game(*this).GamePlay.bei) {
            // The holder goes with its marker: left behind, every goal popped in a level
            // stayed an empty object under the board.
            eng::GameObject* holder = o.parent();
            // A holder with other children, or the shared "-Meshes" object, must survive, so then
            // only the marker goes.
            bool ownHolder = holder && holder->childCount() == 1 && holder->name() != "-Meshes";
            s.destroy(ownHolder ? holder : &o);
            co_return;
        }
        // With speed 0.5, t reaches the curves' last key at 0.5 after one second.
        t = (s.time() - startTime) * speed;
        o.setPosition({xc.evaluate(t), yc.evaluate(t), 0});
        co_await eng::endOfFrame();
    }
}

}  // namespace riverpop
