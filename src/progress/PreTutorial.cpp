#include "progress/PreTutorial.h"

#include <string>

#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/AnimationManager.h"
#include "progress/GamePopups.h"
#include "progress/Tutorial.h"

namespace riverpop {

void PreTutorial::onEnable() {
    if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->swish[0]);
    int mode = static_cast<int>(Game(*this).LevelData.mode);
    if (picture && mode >= 0 && mode < static_cast<int>(pictures.size()))
        picture->sprite = pictures[static_cast<size_t>(mode)];
    auto intro = introductions.find(
        Game(*this).mainscript.Instance ? Game(*this).mainscript.Instance->currentLevel : 0);
    bool introduces = intro != introductions.end();
    if (specialPicture) {
        specialPicture->gameObject().setActive(introduces);
        if (introduces) specialPicture->sprite = specialPictures[intro->second];
    }
    if (specialText) {
        specialText->gameObject().setActive(introduces);
        if (introduces) specialText->text = SpecialHint(intro->second);
    }
    // The goal's picture moves aside for the new bubble.
    if (picture) {
        eng::Vec3 at = picture->gameObject().localPosition();
        picture->gameObject().setLocalPosition({introduces ? -130.0f : 0.0f, at.y, at.z});
    }
    if (!goalText) return;
    switch (Game(*this).LevelData.mode) {
        case ModeGame::Vertical:
            // The six goal marks appear where the top row empties, so the goal reads as
            // what the player does, not as marks not yet on the board.
            goalText->text = "Clear 6 bubbles from the top row";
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

std::string PreTutorial::SpecialHint(BallColor special) {
    switch (special) {
        case BallColor::rainbow:
            return "New: the rainbow bubble\nmatches any colour";
        case BallColor::light:
            return "New: land next to a light\nand its whole row drops";
        case BallColor::cloud:
            return "New: a cloud turns into a colour\nwhen you land or pop beside it";
        case BallColor::black_hole:
            return "New: a black hole\nswallows the bubble you throw at it";
        case BallColor::empty:
            return "New: an empty bubble matches nothing;\nmake it fall or drop its row";
        default:
            return "";
    }
}

void PreTutorial::Stop() {
    if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->swish[1]);
    // Reopened from the pause menu the picture only informs; asking for Tutorial then
    // would start play under the menu (or park it in Tutorial, where nothing is thrown).
    if (Game(*this).GamePlay.GameStatus() == GameState::PreTutorial) {
        // When play began: a replay closes the picture on the same frame.
        Game(*this).Journal.Add(scene(), "--start");
        // The level's tutorial page comes next; play starts when it closes.
        eng::GameObject* page = GamePopups::CanvasChild(scene(), "Tutorial");
        Tutorial* tut = page ? page->getComponent<Tutorial>() : nullptr;
        if (tut && tut->HasPage(GamePopups::CurrentLevel(scene())))
            AnimationManager::ShowPopup(scene(), "Tutorial");
        else
            Game(*this).GamePlay.SetGameStatus(GameState::Tutorial);
    }
    gameObject().setActive(false);
}

}  // namespace riverpop
