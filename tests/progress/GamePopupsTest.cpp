/*
 * Drives the popups in a headless scene by activating them and clicking their named parts, then
 * reads the outcome from the popup's own objects, from the shared context behind Game(*scene) and
 * from the scene's store. Scores, gems, thresholds and the open level have to be set before a
 * popup is activated, because its texts are checked right after setActive(true) with no frame in
 * between. Tests that change state in a loop call SetUp at the start of each case and TearDown at
 * its end, so one purchase or stored level can't leak into the next. Time moves in steps the tests
 * choose, through scene->frame or run, which makes delays measurable to a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AudioOut.h"
#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"
#include "progress/MenuPopups.h"
#include "progress/ShopItems.h"
#include "progress/Tutorial.h"
#include "support/PopupScene.h"

namespace riverpop {
namespace {

// A headless game scene with what the popups talk to: the canvases, the state machine
// and the profile; the popups built as the game scene builds them.
class GamePopupsTest : public support::PopupScene {
  protected:
    // The test framework calls this once before the body, and the looping tests call it again for
    // their first case without a TearDown in between. Build therefore has to work when a scene
    // already exists, and TearDown has to bear a second call after the last case.
    void SetUp() override { Build(); }

    std::string text(const char* popupName, const char* name) {
        eng::GameObject* o = inside(popupName, name);
        eng::UiText* t = o ? o->getComponent<eng::UiText>() : nullptr;
        return t ? t->text : "<none>";
    }
    // Counts over the whole recording, not since the last call. A test that needs the plays of one
    // step takes the count before it and subtracts, as the star test does with "hit".
    int plays(const char* clip) const {
        int n = 0;
        for (const eng::AudioPlay& p : audio.plays) n += p.clip == clip ? 1 : 0;
        return n;
    }

    // A level controller that has scored, in a level already won (set directly, so that no
    // win flow runs); one frame lets it work out its stars from the thresholds.
    mainscript* AddController(int score) {
        // The star thresholds in LevelData must be set before this call. The score and the Win
        // status go in between two frames, so the second frame is the one that sees both and
        // leaves ms->stars ready for the caller.
        auto* ms = scene->createObject("Main Camera")->addComponent<mainscript>();
        scene->frame(1.0f / 60);
        Game(*scene).mainscript.SetScore(score);
        gamePlay->gameStatus = GameState::Win;
        scene->frame(1.0f / 60);
        return ms;
    }
};

// The part names are a contract: click, inside and text find the parts of a popup by these
// strings, so renaming one in the builder breaks the tests that use it.
TEST_F(GamePopupsTest, BuildCreatesTheNamedPopupsHidden) {
    struct Case {
        const char* popup;
        std::vector<const char*> parts;
    };
    // Lists the parts that have to exist, not all that may. An extra child doesn't fail the test,
    // while a missing one is reported as popup/part.
    const Case cases[] = {
        {"LevelCleared", {"Title"}},
        {"OutOfMoves", {"Title"}},
        {"MenuPreGameOver", {"Offer", "Balance", "BuyMoves", "GiveUp"}},
        {"MenuGameOver", {"Scores", "Retry", "Map"}},
        {"MenuComplete",
         {"Image", "Star1", "Star2", "Star3", "Scores", "BestScore", "Next", "Map"}},
        {"PreTutorial", {"Picture", "Goal", "Close"}},
        {"Tutorial", {"Picture", "Label", "Close"}},
        {"MenuPause", {"Sound", "SoundOff", "Music", "MusicOff", "Resume", "Info", "Quit"}},
        {"MenuPlay", {"Star1", "Star2", "Star3", "Lifes", "Play", "Close"}},
        {"LiveShop", {"Lifes", "About", "Refill", "Price", "Ok", "Close"}},
    };
    for (const Case& c : cases) {
        eng::GameObject* p = popup(c.popup);
        // Asserted, not just expected, because the next line dereferences the popup.
        ASSERT_NE(p, nullptr) << c.popup;
        EXPECT_FALSE(p->activeSelf()) << c.popup;
        for (const char* part : c.parts)
            EXPECT_NE(inside(c.popup, part), nullptr) << c.popup << "/" << part;
    }
    EXPECT_EQ(text("LevelCleared", "Title"), "Level cleared!");
    EXPECT_EQ(text("OutOfMoves", "Title"), "Out of moves");
    // Black is built along with the popups but, unlike them, is active from the start.
    // activeInHierarchy also demands that its parents are active, which activeSelf would not show.
    eng::GameObject* black = pots->findChild("Black");
    ASSERT_NE(black, nullptr);
    EXPECT_TRUE(black->activeInHierarchy());
}

// Uses no fixture, as the fixture would supply the canvases. With both missing, the object count
// of 0 proves that nothing is left behind half built. With only the last argument given, Black
// appears and MenuPreGameOver does not, so one missing canvas doesn't stop the work on the other.
TEST(GamePopupsBuild, MissingCanvasesAreSkipped) {
    eng::Scene scene;
    GamePopups::Build(scene, nullptr, nullptr);
    EXPECT_EQ(scene.objectCount(), 0u);
    eng::GameObject* pots = scene.createObject("CanvasPots");
    GamePopups::Build(scene, nullptr, pots);
    EXPECT_NE(pots->findChild("Black"), nullptr);
    EXPECT_EQ(scene.find("MenuPreGameOver"), nullptr);
}

// A purchase has to change the gems, the store, the move limit, the game status and the popup
// together, and a refusal has to leave all of these alone and show a hint. For example, 20 gems
// leave 14 and raise the limit from 0 to 5, while 5 gems stay 5 with the limit still 0.
TEST_F(GamePopupsTest, ContinueOfferBuysFiveMovesOnlyWithEnoughGems) {
    struct Case {
        int gems;
        bool bought;
    };
    // 6 and 5 are the two sides of the price: exactly enough buys, one short does not.
    for (Case c : {Case{6, true}, Case{20, true}, Case{5, false}, Case{0, false}}) {
        SetUp();
        profile->AddGems(c.gems);
        // Puts the level in the state the offer belongs to, out of moves and over. The later
        // checks on the limit and the status are measured against these two values.
        Game(*scene).LevelData.SetLimitAmount(0);
        Game(*scene).GamePlay.SetGameStatus(GameState::GameOver);
        popup("MenuPreGameOver")->setActive(true);
        EXPECT_EQ(text("MenuPreGameOver", "Offer"), "+5 moves for 6 gems");
        EXPECT_EQ(text("MenuPreGameOver", "Balance"),
                  "You have " + std::to_string(c.gems) + " gems");

        click("MenuPreGameOver", "BuyMoves");
        EXPECT_EQ(Game(*scene).InitScript.Gems, c.bought ? c.gems - 6 : c.gems) << c.gems;
        // The default -9 can't be a real balance, so a key that was never written fails here, even
        // in the case that expects 0 gems.
        EXPECT_EQ(scene->store().getInt("Gems", -9), Game(*scene).InitScript.Gems) << c.gems;
        EXPECT_EQ(Game(*scene).LevelData.LimitAmount(), c.bought ? 5 : 0) << c.gems;
        // Buying doesn't go straight to Playing. The status is WaitAfterClose first, and play
        // resumes after the wait that run(1.2f) covers below.
        EXPECT_EQ(Game(*scene).GamePlay.GameStatus(),
                  c.bought ? GameState::WaitAfterClose : GameState::GameOver)
            << c.gems;
        EXPECT_EQ(popup("MenuPreGameOver")->activeSelf(), !c.bought) << c.gems;
        EXPECT_EQ(scene->find("Hint") != nullptr, !c.bought) << c.gems;
        if (c.bought) {
            run(1.2f);  // the resume flow hands the level back
            EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing);
        }
        TearDown();
    }
}

TEST_F(GamePopupsTest, GivingUpShowsGameOverWithTheScore) {
    // The test counts clips, so the sound object is put into the scene before the first click.
    SoundBase::Create(*scene);
    Game(*scene).mainscript.SetScore(1234);
    popup("MenuPreGameOver")->setActive(true);
    click("MenuPreGameOver", "GiveUp");
    EXPECT_FALSE(popup("MenuPreGameOver")->activeSelf());
    EXPECT_TRUE(popup("MenuGameOver")->activeSelf());
    EXPECT_EQ(text("MenuGameOver", "Scores"), "Score: 1234");
    EXPECT_EQ(plays("gameOver"), 1);
    // Only a lower bound, so further click sounds along the way don't matter, whereas the
    // game-over sound must be heard exactly once.
    EXPECT_GE(plays("click"), 1);
}

// The life shop's refill fills the lives for its price; short of gems it opens the gem
// shop above it, and with full lives it keeps the gems and says why.
TEST_F(GamePopupsTest, TheLifeRefillFillsTheLivesForItsPriceOnlyWhenSomeAreMissing) {
    struct Case {
        int lifes, gems;
        int lifesAfter, gemsAfter;
        bool stays;        // the life shop is still open
        bool gemShop;      // the gem shop opened
        const char* hint;  // nullptr: no message
    };
    // Taken from the shop's own constant, so the table below follows a change of price. The last
    // case holds 50 gems and relies on that being enough to pay, or its refusal would no longer be
    // about full lives.
    const int price = ShopItems::kLifeRefillPrice;
    // In order: the exact price, which leaves 0 gems; 4 gems more, which leaves 4; one gem short,
    // which changes nothing and opens the gem shop over the still open life shop; and full lives,
    // where the gems are kept and a message is shown.
    const Case cases[] = {
        {0, price, 5, 0, false, false, nullptr},
        {3, price + 4, 5, 4, false, false, nullptr},
        {0, price - 1, 0, price - 1, true, true, nullptr},
        {5, 50, 5, 50, true, false, "Your lives are full"},
    };
    for (const Case& c : cases) {
        SetUp();
        Game(*scene).InitScript.Lifes = c.lifes;
        profile->AddGems(c.gems);
        popup("LiveShop")->setActive(true);
        EXPECT_EQ(text("LiveShop", "Price"), std::to_string(price));
        click("LiveShop", "Refill");
        EXPECT_EQ(Game(*scene).InitScript.Lifes, c.lifesAfter) << c.lifes << " " << c.gems;
        EXPECT_EQ(Game(*scene).InitScript.Gems, c.gemsAfter) << c.lifes << " " << c.gems;
        EXPECT_EQ(scene->store().getInt("Gems", -9), c.gemsAfter);
        EXPECT_EQ(shown("LiveShop"), c.stays);
        EXPECT_EQ(shown("Shop"), c.gemShop);
        eng::GameObject* hint = scene->find("HintText");
        EXPECT_EQ(hint ? hint->getComponent<eng::UiText>()->text : std::string("<none>"),
                  c.hint ? c.hint : "<none>");
        TearDown();
    }
}

// Every start of a level goes one way: the level is chosen, its start menu opens, and
// only its Play spends the life; with none left the life shop opens instead.
TEST_F(GamePopupsTest, RetryAndNextGoThroughTheStartMenuAndSpendOneLife) {
    // The level and lives go in, and the last two fields tell how far the start gets. With level
    // 7, Retry chooses 7 and Next chooses 8. With no lives the choice is still stored, but Play
    // doesn't load the game.
    struct Case {
        const char* popup;
        const char* button;
        int level;
        int lifes;
        int chosen;    // the level the start menu opens for; 0: none (back to the map)
        bool started;  // Play loaded the game
    };
    const Case cases[] = {
        {"MenuGameOver", "Retry", 7, 3, 7, true},  {"MenuComplete", "Next", 7, 3, 8, true},
        {"MenuGameOver", "Retry", 7, 0, 7, false}, {"MenuComplete", "Next", 7, 0, 8, false},
        {"MenuComplete", "Next", -1, 3, 0, false},  // the last level: no copy of level 1
    };
    for (const Case& c : cases) {
        SetUp();
        int gameLoads = 0, mapLoads = 0;
        scene->registerScene("game", [&gameLoads](eng::Scene&) { ++gameLoads; });
        scene->registerScene("map", [&mapLoads](eng::Scene&) { ++mapLoads; });
        int level = c.level;
        // The last level that ships, whatever its number.
        if (level < 0)
            for (level = 1; GamePopups::LevelExists(*scene, level + 1);) ++level;
        scene->store().setInt("OpenLevel", level);
        Game(*scene).InitScript.Lifes = c.lifes;
        popup(c.popup)->setActive(true);
        click(c.popup, c.button);
        // Checked between the two clicks on purpose: a life taken here and another by Play would
        // cost the player two for one start.
        EXPECT_EQ(Game(*scene).InitScript.Lifes, c.lifes) << "choosing spends nothing";
        EXPECT_EQ(gameLoads, 0);
        if (!c.chosen) {
            EXPECT_EQ(mapLoads, 1);  // the scene is gone: nothing of it is read
            TearDown();
            continue;
        }
        ASSERT_TRUE(popup("MenuPlay")->activeSelf()) << c.button;
        EXPECT_EQ(scene->store().getInt("OpenLevel", 0), c.chosen);
        click("MenuPlay", "Play");
        EXPECT_EQ(gameLoads, c.started ? 1 : 0) << c.button << c.lifes;
        // The lives are read after the game scene was loaded, which works because they are kept in
        // the context and not in an object of the old scene. The cases that don't start all begin
        // with 0 lives, hence the 0.
        EXPECT_EQ(Game(*scene).InitScript.Lifes, c.started ? c.lifes - 1 : 0) << c.button;
        if (!c.started) {
            EXPECT_TRUE(popup("LiveShop")->activeSelf()) << c.button;
        }
        TearDown();
    }
}

TEST_F(GamePopupsTest, ResultRevealsStarsHalfASecondApartAndCountsTheScoreUp) {
    SoundBase::Create(*scene);
    scene->store().setInt("OpenLevel", 7);
    // Higher than the 3100 scored below, so the best score shown has to come from the store and
    // not from this game.
    scene->store().setInt("Score7", 5000);
    Game(*scene).LevelData.star1 = 1000;
    Game(*scene).LevelData.star2 = 2000;
    Game(*scene).LevelData.star3 = 3000;
    auto* ms = AddController(3100);
    // Stops the test early if the thresholds weren't applied: with fewer than three stars the
    // timing checks below would have nothing to measure.
    ASSERT_EQ(ms->stars, 3);

    popup("MenuComplete")->setActive(true);
    EXPECT_EQ(text("MenuComplete", "Title"), "Level 7 complete");
    EXPECT_EQ(text("MenuComplete", "BestScore"), "Best: 5000");
    EXPECT_EQ(text("MenuComplete", "Scores"), "0");
    // -1 marks a star not seen yet. Only the first frame in which it is active is recorded, and
    // the assert after the loop catches one that never came.
    std::vector<float> shownAt(3, -1);
    std::vector<std::string> scores;
    int hitsBefore = plays("hit");
    // 180 frames are three seconds, well past the third star at one second after the first, and
    // long enough for the score to finish counting.
    for (int frame = 0; frame < 180; ++frame) {
        scene->frame(1.0f / 60);
        for (int i = 0; i < 3; ++i) {
            std::string name = "Star" + std::to_string(i + 1);
            if (shownAt[i] < 0 && inside("MenuComplete", name.c_str())->activeSelf())
                shownAt[i] = scene->time();
        }
        std::string s = text("MenuComplete", "Scores");
        // Keeps a text only when it differs from the last, so the list holds the steps of the
        // count whatever number of frames each stays on screen.
        if (scores.empty() || scores.back() != s) scores.push_back(s);
    }
    for (float t : shownAt) ASSERT_GE(t, 0);
    // The tolerance of 0.02 s is a little more than one frame of 1/60 s, as a star can only be
    // seen to appear on a frame.
    EXPECT_NEAR(shownAt[1] - shownAt[0], 0.5f, 0.02f);
    EXPECT_NEAR(shownAt[2] - shownAt[0], 1.0f, 0.02f);
    EXPECT_EQ(plays("hit") - hitsBefore, 3);
    // The count goes up by 500 and its last step is cut to the score: after 3000 comes 3100, not
    // 3500.
    EXPECT_EQ(scores, (std::vector<std::string>{"0", "500", "1000", "1500", "2000", "2500", "3000",
                                                "3100"}));
}

TEST_F(GamePopupsTest, ResultWithFewerStarsShowsOnlyThose) {
    scene->store().setInt("OpenLevel", 2);
    Game(*scene).LevelData.star1 = 100;
    Game(*scene).LevelData.star2 = 2000;
    Game(*scene).LevelData.star3 = 3000;
    // 150 lies between star1 at 100 and star2 at 2000, which makes one star. No score is stored
    // for level 2, so the best score shown is this one.
    auto* ms = AddController(150);
    ASSERT_EQ(ms->stars, 1);
    popup("MenuComplete")->setActive(true);
    run(3);
    EXPECT_TRUE(inside("MenuComplete", "Star1")->activeSelf());
    EXPECT_FALSE(inside("MenuComplete", "Star2")->activeSelf());
    EXPECT_FALSE(inside("MenuComplete", "Star3")->activeSelf());
    EXPECT_EQ(text("MenuComplete", "Scores"), "150");
    EXPECT_EQ(text("MenuComplete", "BestScore"), "Best: 150");

    // Shown again (a second win in the same scene): the stars start hidden again.
    popup("MenuComplete")->setActive(false);
    popup("MenuComplete")->setActive(true);
    EXPECT_FALSE(inside("MenuComplete", "Star1")->activeSelf());
}

TEST_F(GamePopupsTest, PreTutorialShowsTheGoalOfTheMode) {
    struct Case {
        // As used below, the numeric value of the mode is also the index into the sprite names, so
        // the order of the enumerators and the order of that array must agree.
        ModeGame mode;
        int targets;
        const char* goal;
    };
    const Case cases[] = {
        {ModeGame::Vertical, 0, "Clear 6 bubbles from the top row"},
        {ModeGame::Rounded, 0, "Free the chicken"},
        {ModeGame::Animals, 5, "Collect 5 animals"},
    };
    for (const Case& c : cases) {
        SetUp();
        Game(*scene).LevelData.mode = c.mode;
        Game(*scene).LevelData.totalTargets = c.targets;
        popup("PreTutorial")->setActive(true);
        EXPECT_EQ(text("PreTutorial", "Goal"), c.goal);
        // Indexed by mode, with Vertical at 0, Rounded at 1 and Animals at 2.
        const char* sprites[] = {"icon_target_top", "icon_target_chicken", "icon_target_animal"};
        auto* picture = inside("PreTutorial", "Picture")->getComponent<eng::UiImage>();
        ASSERT_NE(picture->sprite, nullptr);
        EXPECT_EQ(picture->sprite->name(), sprites[static_cast<int>(c.mode)]);
        TearDown();
    }
}

// Closing the pre-level picture starts play, or first the level's tutorial page, whose
// own close starts it; reopened from the pause menu or in play it changes nothing.
TEST_F(GamePopupsTest, ClosingThePreLevelPictureStartsPlayOrTheLevelsTutorial) {
    struct Case {
        int level;
        GameState before;
        bool tutorial;  // the level's page opens
        GameState after;
    };
    // The tutorial opens only when the status is PreTutorial and the level has a page. Level 1 has
    // one, yet closing the picture during Pause opens nothing and leaves the status at Pause.
    const Case cases[] = {
        {9, GameState::PreTutorial, false, GameState::Playing},
        {1, GameState::PreTutorial, true, GameState::PreTutorial},
        {11, GameState::PreTutorial, true, GameState::PreTutorial},
        {1, GameState::Pause, false, GameState::Pause},
        {9, GameState::Playing, false, GameState::Playing},
    };
    for (const Case& c : cases) {
        SetUp();
        scene->store().setInt("OpenLevel", c.level);
        // Written straight to the field, so that none of the work SetGameStatus may do on a change
        // gets in before the click.
        gamePlay->gameStatus = c.before;
        popup("PreTutorial")->setActive(true);
        click("PreTutorial", "Close");
        EXPECT_FALSE(popup("PreTutorial")->activeSelf());
        EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), c.after) << c.level;
        EXPECT_EQ(popup("Tutorial")->activeSelf(), c.tutorial) << c.level;
        if (c.tutorial) {
            // Page entries are numbered from 0: level 1 uses entry 0, and level 11 uses entry 8
            // although its number would give 10.
            int entry = c.level == 11 ? 8 : c.level - 1;
            EXPECT_EQ(text("Tutorial", "Label"),
                      MenuPopups::TutorialLabels()[static_cast<size_t>(entry)]);
            click("Tutorial", "Close");
            EXPECT_FALSE(popup("Tutorial")->activeSelf());
            EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing);
        }
        TearDown();
    }
}

// The tutorial's start of play never lands in the level-start scroll, and a level past
// the table's end reads nothing.
TEST_F(GamePopupsTest, TutorialNeverStartsPlayDuringTheLevelStart) {
    // Level 9 has no page, level 41 has one whose index is just past the shortened table, and
    // level 100 is far beyond. In each case the popup has to close itself on activation and leave
    // BlockedGame alone.
    for (int level : {9, 41, 100}) {
        SetUp();
        scene->store().setInt("OpenLevel", level);
        gamePlay->gameStatus = GameState::BlockedGame;
        auto* tut = popup("Tutorial")->getComponent<Tutorial>();
        // Twelve labels have indices 0 to 11, and level 41 asks for index 12, so a read without a
        // bounds check would go one past the end.
        tut->labels.resize(12);  // a table one short of level 41's entry
        popup("Tutorial")->setActive(true);
        EXPECT_FALSE(popup("Tutorial")->activeSelf()) << level;
        EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::BlockedGame) << level;
        TearDown();
    }
    // Pins the mapping the loop above relies on; -1 stands for a level without a page.
    EXPECT_EQ(Tutorial::EntryForLevel(41), 12);
    EXPECT_EQ(Tutorial::EntryForLevel(9), -1);
}

}  // namespace
}  // namespace riverpop
