#include "progress/PreTutorial.h"

#include <string>

#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/GamePopups.h"

namespace riverpop {

void PreTutorial::onEnable() {
    if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->swish[0]);
    int mode = static_cast<int>(LevelData::mode);
    if (picture && mode >= 0 && mode < static_cast<int>(pictures.size()))
        picture->sprite = pictures[static_cast<size_t>(mode)];
    if (!goalText) return;
    switch (LevelData::mode) {
        case ModeGame::Vertical:
            goalText->text = "Clear 6 stars of the top row";
            break;
        case ModeGame::Rounded:
            goalText->text = "Free the chicken";
            break;
        case ModeGame::Animals: {
            int total = mainscript::Instance ? mainscript::Instance->TotalTargets : 0;
            if (total <= 0) total = LevelData::totalTargets;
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
    if (GamePlay::GameStatus() != GameState::Playing) GamePlay::SetGameStatus(GameState::Tutorial);
    gameObject().setActive(false);
}

}  // namespace riverpop
