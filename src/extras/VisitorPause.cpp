/*
 * Combines two signs of a pause, either of which is enough; without a live level controller the
 * game state alone decides.
 */
#include "extras/VisitorPause.h"

#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/mainscript.h"

namespace riverpop {

bool VisitorPause::Paused(const eng::Component& c) {
    GameContext& g = Game(c);
    if (mainscript* ms = g.mainscript.Instance.get(); ms && ms->isPaused) return true;
    return g.GamePlay.GameStatus() == GameState::Pause;
}

}  // namespace riverpop
