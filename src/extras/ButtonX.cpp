/*
 * Forwards a click to the level controller's ChangeBoost, dropping it silently when the object's
 * name, the game state or a missing controller rules it out.
 */
#include "extras/ButtonX.h"

#include "engine/GameObject.h"
#include "level/GameContext.h"
#include "level/mainscript.h"

namespace riverpop {

void ButtonX::OnClick() {
    if (gameObject().name() != "Change") return;
    GameContext& game = Game(*this);
    if (game.GamePlay.GameStatus() != GameState::Playing) return;
    if (mainscript* ms = game.mainscript.Instance.get()) ms->ChangeBoost();
}

void ButtonX::OnPress(bool) {}

}  // namespace riverpop
