#include "progress/HudLabels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/GamePopups.h"

namespace riverpop {

// At 5 moves or fewer in play the label turns red for good (it stays red after moves are
// bought) and pulses, with the alert sound at the start of every pulse.
void HudLabels::Alert(int movesLeft) {
    if (!moves) return;
    eng::GameObject& o = moves->gameObject();
    if (alertPlaying()) {
        float t = (time() - alertStart_) / kAlertSeconds;
        if (t >= 1) {
            alertStart_ = -1;
            o.setLocalScale({1, 1, 1});
        } else {
            float k = 1.0f + 0.25f * std::sin(t * 3.14159265f);
            o.setLocalScale({k, k, 1});
        }
    }
    if (movesLeft > 5 || Game(*this).GamePlay.GameStatus() != GameState::Playing) return;
    moves->color = eng::Color::fromHex(0xff4a3a);
    if (alertPlaying()) return;
    alertStart_ = time();
    if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->alert);
}

void HudLabels::update() {
    mainscript* ms = Game(*this).mainscript.Instance.get();
    int m = static_cast<int>(Game(*this).LevelData.LimitAmount());
    // Texts change only when the numbers do, so the renderer's text cache stays warm.
    if (moves && m != shownMoves_) {
        shownMoves_ = m;
        moves->text = std::to_string(m);
    }
    Alert(m);
    if (score && Game(*this).mainscript.score != shownScore_) {
        shownScore_ = Game(*this).mainscript.score;
        score->text = std::to_string(Game(*this).mainscript.score);
    }
    if (!ms) return;
    if (level && ms->currentLevel != shownLevel_) {
        shownLevel_ = ms->currentLevel;
        level->text = "Level " + std::to_string(ms->currentLevel);
    }
    int target = Game(*this).LevelData.mode == ModeGame::Vertical  ? 6
                 : Game(*this).LevelData.mode == ModeGame::Rounded ? 1
                                                                   : ms->TotalTargets;
    int have = std::min(ms->TargetCounter, target);
    if (goal && have * 1000 + target != shownGoal_) {
        shownGoal_ = have * 1000 + target;
        goal->text = std::to_string(have) + "/" + std::to_string(target);
    }
}

}  // namespace riverpop
