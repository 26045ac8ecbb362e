/*
 * Decides from the scene's present state whether a throw may start, going from the level as a
 * whole to the board and then to the bubble in the catapult. The first condition that fails closes
 * the gate, and a missing level script or catapult closes it too.
 */
#include "app/LaunchGate.h"

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {

bool LaunchGateOpen(eng::Scene& scene) {
    mainscript* ms = Game(scene).mainscript.Instance.get();
    if (!ms || Game(scene).mainscript.StopControl || ms->newBall2 || ms->checkBall) return false;
    GameState st = Game(scene).GamePlay.GameStatus();
    if (st != GameState::Playing && st != GameState::WaitForChicken) return false;
    // The board must be still, so that where a shot lands never depends on the frame rate.
    if (Game(scene).creatorBall.Instance && Game(scene).creatorBall.Instance->scrolling())
        return false;
    // These are counts of running work, so both must be back at zero.
    if (ms->cleanupsRunning > 0 || ms->chickenRescuesRunning > 0) return false;
    // A bubble still animating blocks the throw, but one tagged "chicken" doesn't.
    if (ms->Balls)
        for (auto* b : ms->Balls->children())
            if (auto* bc = b->getComponent<ball>(); bc && bc->animStarted && b->tag() != "chicken")
                return false;
    Grid* cat = ms->boxCatapult ? ms->boxCatapult->getComponent<Grid>() : nullptr;
    if (!cat || !cat->Busy()) return false;
    // The waiting bubble must be new, active, not yet launched and without a target.
    auto* b = cat->Busy()->getComponent<ball>();
    return b && b->newBall && !b->launched && !b->setTarget && cat->Busy()->activeInHierarchy() &&
           !Game(scene).Grid.waitForAnim;
}

}  // namespace riverpop
