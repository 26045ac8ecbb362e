#include "progress/PreTutorial.h"

#include <string>

#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/GamePopups.h"

namespace riverpop {

void PreTutorial::onEnable() {
    if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->swish[0]);
    int mode = static_cast<int>(Game(*this).LevelData.mode);
    if (picture && mode >= 0 && mode < static_cast<int>(pictures.size()))
        picture->sprite = pictures[static_cast<size_t>(mode)];
    if (!goalText) return;
    switch (Game(*this).LevelData.mode) {
        case ModeGame::Vertical:
            goalText->text = "Clear 6 stars of the top row";
            break;
        case ModeGame::Rounded:
            goalText->text = "Free the chicken";
            break;
        case ModeGame::Animals: {
            int total =
                Game(*this).mainscript.Instance ? Game(*this).mainscript.Instance->TotalTargets : 0;
            if (total <= 0) total = Game(*this).LevelData.totalTargets;
            goalText->text =
                "Collect " + std::to_string(total) + (total == 1 ? " animal" : " animals");
            break;
        }
        default:
            goalText->text.clear();
            break;
    }
}

void PreTutorial::Stop() {
    if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->swish[1]);
    // Reopened during play the picture only informs: asking for Tutorial from Playing
    // would park the level in Tutorial, where nothing can be thrown.
    if (Game(*this).GamePlay.GameStatus() != GameState::Playing)
        Game(*this).GamePlay.SetGameStatus(GameState::Tutorial);
    gameObject().setActive(false);
}

}  // namespace riverpop
