/*
 * Loads the map from a prepared store, then opens and hides the start menu for three levels in
 * turn, reading the board's text one frame after each change.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "progress/InitScript.h"
#include "scenes/GameScene.h"

namespace riverpop {
namespace {

// The start menu of the map shows the chosen level's best score while it is open.
TEST(Offlineleadboard, ShowsTheChosenLevelsBestScoreWhileShown) {
    eng::Scene scene;
    GameScene::RegisterAll(scene);
    // The store is filled before loadScene, so anything the scene reads while loading already
    // finds these values.
    scene.store().setInt("Lauched", 1);
    scene.store().setInt("Lifes", 5);
    scene.store().setInt(InitScript::ScoreKey(3), 940);
    scene.loadScene("map");
    scene.frame(1.0f / 60);
    eng::GameObject* menu = scene.find("Canvas")->findChild("MenuPlay");
    ASSERT_NE(menu, nullptr);
    eng::GameObject* score = scene.find("Leadboard")->findChild("Slot")->findChild("Score");
    ASSERT_NE(score, nullptr);
    auto text = [&] { return score->getComponent<eng::UiText>()->text; };
    struct Case {
        int level;
        const char* shown;
    };
    // Only level 3 has a stored score, so 5 and 1 must show "0" rather than an empty text or the
    // earlier 940.
    for (Case c : {Case{3, "940"}, {5, "0"}, {1, "0"}}) {
        Game(scene).InitScript.Instance->OnLevelClicked(c.level);
        scene.frame(1.0f / 60);
        ASSERT_TRUE(menu->activeSelf()) << c.level;
        EXPECT_EQ(text(), c.shown) << c.level;
        // Hidden directly, so the next pass has to open the menu again through OnLevelClicked.
        menu->setActive(false);
        scene.frame(1.0f / 60);
        EXPECT_EQ(text(), "") << "hidden, the board is empty";
    }
}

}  // namespace
}  // namespace riverpop
