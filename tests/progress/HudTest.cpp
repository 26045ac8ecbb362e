// The level's display: the star marks at the level's thresholds, and the moves alert.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/AudioOut.h"
#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/HudLabels.h"
#include "progress/ProgressBarScript.h"

namespace riverpop {
namespace {

// Builds only what the display reads: a GamePlay for the status, a canvas to hang the labels on,
// and a recorder in place of real sound. The recorder is declared before the scene, so it is
// destroyed after it and the pointer the scene holds stays valid.
class HudTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = std::make_unique<eng::Scene>(eng::SceneServices{nullptr, nullptr, &audio});
        gamePlay = scene->createObject("GamePlay")->addComponent<GamePlay>();
        canvas = scene->createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
    }
    void TearDown() override { scene.reset(); }
    // Counts every alert since the start of the test, so the expected numbers below grow from step
    // to step.
    int alerts() const {
        int n = 0;
        for (const eng::AudioPlay& p : audio.plays) n += p.clip == "alert" ? 1 : 0;
        return n;
    }
    eng::RecordingAudioOut audio;
    std::unique_ptr<eng::Scene> scene;
    GamePlay* gamePlay = nullptr;
    eng::GameObject* canvas = nullptr;
};

TEST_F(HudTest, StarMarksSitAtTheLevelsThresholds) {
    struct Case {
        int s1, s2, s3;
        float x1, x2;
    };
    // A bar 300 wide: k = threshold * 100 / star3 in whole percent, x = 3k - 150.
    const Case cases[] = {{1000, 2000, 3000, -51, 48},
                          {500, 2500, 5000, -120, 0},
                          {0, 0, 0, -150, -150},
                          {700, 900, 1000, 60, 120}};
    for (const Case& c : cases) {
        Game(*scene).LevelData.star1 = c.s1;
        Game(*scene).LevelData.star2 = c.s2;
        Game(*scene).LevelData.star3 = c.s3;
        eng::GameObject* bar = scene->createObject("StarBar", canvas);
        auto* fill = scene->createObject("fill", bar)->addComponent<eng::UiImage>();
        fill->size = {300, 30};
        for (const char* n : {"Star1", "Star2", "Star3"}) {
            eng::GameObject* m = scene->createObject(n, bar);
            // Starts each mark at an x that none of the cases expects, and at a y that must
            // survive, so both the move and its limits to one axis show.
            m->setLocalPosition({7, 4, 0});
        }
        auto* progress = bar->addComponent<ProgressBarScript>();
        progress->fill = fill;
        scene->frame(1.0f / 60);
        EXPECT_FLOAT_EQ(bar->findChild("Star1")->localPosition().x, c.x1) << c.s1;
        EXPECT_FLOAT_EQ(bar->findChild("Star2")->localPosition().x, c.x2) << c.s2;
        EXPECT_FLOAT_EQ(bar->findChild("Star3")->localPosition().x, 150) << "the right end";
        EXPECT_FLOAT_EQ(bar->findChild("Star1")->localPosition().y, 4) << "y unchanged";
        // Thresholds read after the bar started move the marks too.
        Game(*scene).LevelData.star1 = c.s3;
        progress->UpdateDisplay(0);
        EXPECT_FLOAT_EQ(bar->findChild("Star1")->localPosition().x, c.s3 ? 150 : -150);
        // The bar is removed and a frame is run before the next case creates another StarBar under
        // the same canvas.
        scene->destroy(bar);
        scene->frame(1.0f / 60);
    }
}

TEST_F(HudTest, MovesTurnRedAtFiveInPlayWithTheAlertAndStayRed) {
    SoundBase::Create(*scene);
    auto* hud = scene->createObject("HUD", canvas)->addComponent<HudLabels>();
    auto* moves = scene->createObject("Moves", canvas)->addComponent<eng::UiText>();
    moves->color = eng::Color::white();
    hud->moves = moves;
    gamePlay->gameStatus = GameState::Playing;
    // One above the limit of five, so the text changes while the colour and the sound do not.
    Game(*scene).LevelData.SetLimitAmount(6);
    scene->frame(1.0f / 60);
    EXPECT_EQ(moves->text, "6");
    EXPECT_EQ(moves->color.g, 1.0f);
    EXPECT_EQ(alerts(), 0);

    // The limit reaches five while paused. The alert is held back, not lost: it sounds on the
    // first frame after play resumes.
    gamePlay->gameStatus = GameState::Pause;
    Game(*scene).LevelData.SetLimitAmount(5);
    scene->frame(1.0f / 60);
    EXPECT_EQ(alerts(), 0) << "not under a menu";
    gamePlay->gameStatus = GameState::Playing;
    scene->frame(1.0f / 60);
    EXPECT_EQ(alerts(), 1);
    EXPECT_LT(moves->color.g, 0.5f);
    EXPECT_TRUE(hud->alertPlaying());
    for (int i = 0; i < 30; ++i) scene->frame(1.0f / 60);
    EXPECT_EQ(alerts(), 1) << "one alert per pulse";
    // Half a second after the first alert there is still one, and a second later there are two, so
    // the next pulse begins somewhere between those points.
    for (int i = 0; i < 60; ++i) scene->frame(1.0f / 60);
    EXPECT_EQ(alerts(), 2) << "the next pulse";

    Game(*scene).LevelData.SetLimitAmount(10);  // moves bought
    // Two and a half seconds, longer than the gap between the first two alerts, so a pulse that
    // was still repeating would be heard.
    for (int i = 0; i < 150; ++i) scene->frame(1.0f / 60);
    EXPECT_EQ(moves->text, "10");
    EXPECT_LT(moves->color.g, 0.5f) << "the colour is never set back";
    EXPECT_EQ(alerts(), 2);
    EXPECT_FALSE(hud->alertPlaying());
}

}  // namespace
}  // namespace riverpop
