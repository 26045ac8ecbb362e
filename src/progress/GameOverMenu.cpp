/*
 * Writes the score whenever the popup is enabled and routes its buttons: retry goes through the
 * shared level start, which deals with lives, while the map scene loads directly.
 */
#include "progress/GameOverMenu.h"

#include <string>

#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/mainscript.h"
#include "progress/GamePopups.h"

namespace riverpop {

void GameOverMenu::onEnable() {
    if (scoreText) scoreText->text = "Score: " + std::to_string(Game(*this).mainscript.Score());
}

void GameOverMenu::Retry() {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    GamePopups::StartLevel(s, GamePopups::CurrentLevel(s));
}

void GameOverMenu::Map() {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    s.loadScene("map");
}

}  // namespace riverpop
