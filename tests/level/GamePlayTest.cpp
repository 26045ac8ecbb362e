/*
 * Checks how a level moves between its states and what each change sets off. A test puts moves,
 * goal markers or a status in place and steps the scene; the controller's frame update judges the
 * goal and asks for Win or GameOver, and SetGameStatus stores the state and may start a flow that
 * shows popups, waits or saves the result. The fixture's tests share one scene and controller,
 * which Fresh sets up anew for each table row or stored profile. The last test plays a real board
 * through SimRunner to follow the leftover moves bubble by bubble.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/SimRunner.h"
#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/AudioOut.h"
#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/GameTypes.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"
#include "scenes/GameScene.h"
#include "support/PopupScene.h"

namespace riverpop {
namespace {

// A headless level without a board: the state machine, the level controller (whose frame
// update runs the goal checks), the profile and the popups the flows show.
class GamePlayTest : public support::PopupScene {
  protected:
    void SetUp() override { Fresh(); }

    // A new scene; prepare(store) runs before any component reads the store or the level.
    void Fresh(const std::function<void(eng::Store&)>& prepare = {}) {
        Build(prepare);
        controller = scene->createObject("Main Camera")->addComponent<mainscript>();
        // The controller asks for BlockedGame before its first frame; a board would then
        // bring the level to Playing.
        scene->frame(kFrame);
        // Writes the field directly instead of calling SetGameStatus, so no transition rule
        // applies and no flow starts.
        gamePlay->gameStatus = GameState::Playing;
    }

    // Belongs to the scene built last: a later Fresh replaces it, so no copy of the pointer should
    // be kept across that call.
    mainscript* controller = nullptr;
};

// What a request set off, seen at once: each flow shows its own popup first, the resume
// flow only waits.
enum class Flow { None, Lose, Win, Resume, Pictures };

const char* FlowName(Flow f) {
    switch (f) {
        case Flow::None:
            return "none";
        case Flow::Lose:
            return "lose";
        case Flow::Win:
            return "win";
        case Flow::Resume:
            return "resume";
        case Flow::Pictures:
            return "pictures";
    }
    return "?";
}

// Each row makes one request from a known old state and checks both the state stored and the flow
// started. The stored state is not always the requested one: a Tutorial request from Pause, for
// example, ends as Playing.
TEST_F(GamePlayTest, TransitionTable) {
    struct Row {
        GameState old;
        GameState requested;
        bool winAlreadyStarted;
        GameState stored;
        Flow flow;
    };
    const GameState outside = static_cast<GameState>(42);
    using S = GameState;
    const Row rows[] = {
        // The lose flow starts from every state but GameOver itself.
        {S::Playing, S::GameOver, false, S::GameOver, Flow::Lose},
        {S::Pause, S::GameOver, false, S::GameOver, Flow::Lose},
        {S::WaitAfterClose, S::GameOver, false, S::GameOver, Flow::Lose},
        {S::GameOver, S::GameOver, false, S::GameOver, Flow::None},
        // The win flow runs once per level.
        {S::Playing, S::Win, false, S::Win, Flow::Win},
        {S::WaitForChicken, S::Win, false, S::Win, Flow::Win},
        {S::GameOver, S::Win, false, S::Win, Flow::Win},
        {S::Win, S::Win, false, S::Win, Flow::None},
        {S::Playing, S::Win, true, S::Win, Flow::None},
        // The resume flow starts on every close, also while it already waits.
        {S::Pause, S::WaitAfterClose, false, S::WaitAfterClose, Flow::Resume},
        {S::GameOver, S::WaitAfterClose, false, S::WaitAfterClose, Flow::Resume},
        {S::WaitAfterClose, S::WaitAfterClose, false, S::WaitAfterClose, Flow::Resume},
        // Tutorial: kept from Playing and Tutorial, Playing from anything else.
        {S::Playing, S::Tutorial, false, S::Tutorial, Flow::None},
        {S::Tutorial, S::Tutorial, false, S::Tutorial, Flow::None},
        {S::PreTutorial, S::Tutorial, false, S::Playing, Flow::None},
        {S::BlockedGame, S::Tutorial, false, S::Playing, Flow::None},
        {S::Pause, S::Tutorial, false, S::Playing, Flow::None},
        {S::WaitForChicken, S::Tutorial, false, S::Playing, Flow::None},
        // The pictures show except from PreTutorial and Playing.
        {S::BlockedGame, S::PreTutorial, false, S::PreTutorial, Flow::Pictures},
        {S::Pause, S::PreTutorial, false, S::PreTutorial, Flow::Pictures},
        {S::Tutorial, S::PreTutorial, false, S::PreTutorial, Flow::Pictures},
        {S::PreTutorial, S::PreTutorial, false, S::PreTutorial, Flow::None},
        {S::Playing, S::PreTutorial, false, S::PreTutorial, Flow::None},
        // Everything else is stored as asked, with no flow.
        {S::GameOver, S::Playing, false, S::Playing, Flow::None},
        {S::Win, S::Playing, false, S::Playing, Flow::None},
        {S::Playing, S::Pause, false, S::Pause, Flow::None},
        {S::PreTutorial, S::BlockedGame, false, S::BlockedGame, Flow::None},
        {S::Playing, S::WaitForChicken, false, S::WaitForChicken, Flow::None},
        {S::Playing, S::Highscore, false, S::Highscore, Flow::None},
        {S::Playing, S::WaitForPopup, false, S::WaitForPopup, Flow::None},
        {S::Playing, outside, false, outside, Flow::None},
    };
    for (const Row& r : rows) {
        Fresh();
        // No moves and no goal: the controller's checks stay quiet in every state.
        Game(*scene).LevelData.SetLimitAmount(3);
        // The old state goes straight into the field so that reaching it starts no flow of its
        // own, which the checks below would mistake for the one under test.
        gamePlay->gameStatus = r.old;
        gamePlay->winStarted = r.winAlreadyStarted;
        // The resume flow shows no popup, so only a rise in this count gives it away. Reading it
        // just before the request leaves routines that were already running out of the comparison.
        size_t routines = scene->routineCount();
        Game(*scene).GamePlay.SetGameStatus(r.requested);

        Flow seen = Flow::None;
        // The popups are looked for first: a flow that shows one may also add a routine, and would
        // pass for the resume flow if the count were tested earlier.
        if (shown("OutOfMoves")) {
            seen = Flow::Lose;
        } else if (shown("LevelCleared")) {
            seen = Flow::Win;
        } else if (shown("PreTutorial")) {
            seen = Flow::Pictures;
        } else if (scene->routineCount() > routines) {
            seen = Flow::Resume;
        }
        std::string row = std::string(GameStateName(r.old)) + " + " + GameStateName(r.requested);
        EXPECT_EQ(static_cast<int>(Game(*scene).GamePlay.GameStatus()), static_cast<int>(r.stored))
            << row;
        EXPECT_STREQ(FlowName(seen), FlowName(r.flow)) << row;
        if (r.flow == Flow::Resume) {
            // 1.1 s is the one-second wait and a small margin. The three moves set above keep the
            // controller from turning Playing into GameOver straight away.
            run(1.1f);
            EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing) << row;
        }
    }
}

TEST_F(GamePlayTest, WinFlowStartsOncePerLevel) {
    Game(*scene).GamePlay.SetGameStatus(GameState::Win);
    ASSERT_TRUE(gamePlay->winStarted);
    // With no moves left the flow has none to spend, so 6 s is enough to reach MenuComplete.
    Game(*scene).LevelData.SetLimitAmount(0);
    run(6);
    ASSERT_TRUE(shown("MenuComplete"));
    int lifes = Game(*scene).InitScript.Lifes;

    // Anything that brings the level back to Playing does not win it a second time.
    gamePlay->gameStatus = GameState::Playing;
    canvas->findChild("MenuComplete")->setActive(false);
    // Six markers make the controller ask for Win again. The state does change to Win, but
    // winStarted is still set, so no banner, menu or further life follows.
    controller->TargetCounter = 6;
    run(6);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Win);
    EXPECT_FALSE(shown("LevelCleared"));
    EXPECT_FALSE(shown("MenuComplete"));
    EXPECT_EQ(Game(*scene).InitScript.Lifes, lifes);
}

// The goal checks of one controller frame.
TEST_F(GamePlayTest, GoalChecksInOrder) {
    // One frame decides each row. A met goal outranks having no moves: 6 markers on a Vertical
    // level, 1 on the Rounded one waiting for its chicken, and TotalTargets (3 of 3) on an Animals
    // one all win with 0 moves. The rows that expect GameOver have no moves, an unmet goal, no
    // shot in play and the Playing state.
    struct Row {
        const char* name;
        ModeGame mode;
        GameState state;
        int targetCounter;
        int totalTargets;
        int moves;
        bool shotInPlay;
        GameState expected;
    };
    using S = GameState;
    using M = ModeGame;
    const Row rows[] = {
        {"last move pops the last top target", M::Vertical, S::Playing, 6, 0, 0, false, S::Win},
        {"clean-up completes the top row", M::Vertical, S::Playing, 6, 0, 0, true, S::Win},
        {"top row short by one, no moves", M::Vertical, S::Playing, 5, 0, 0, false, S::GameOver},
        {"no moves, clean-up running", M::Vertical, S::Playing, 5, 0, 0, true, S::Playing},
        {"moves left", M::Vertical, S::Playing, 5, 0, 3, false, S::Playing},
        {"top row done under a menu", M::Vertical, S::Pause, 6, 0, 0, false, S::Pause},
        {"no moves under a menu", M::Vertical, S::Pause, 0, 0, 0, false, S::Pause},
        {"chicken freed with the last move", M::Rounded, S::WaitForChicken, 1, 0, 0, false, S::Win},
        {"chicken rescue deciding, no moves", M::Rounded, S::WaitForChicken, 0, 0, 0, false,
         S::WaitForChicken},
        {"round board, no moves", M::Rounded, S::Playing, 0, 0, 0, false, S::GameOver},
        {"last animal with the last move", M::Animals, S::Playing, 3, 3, 0, false, S::Win},
        {"animals short by one, no moves", M::Animals, S::Playing, 2, 3, 0, false, S::GameOver},
        {"animals short by one", M::Animals, S::Playing, 2, 3, 4, false, S::Playing},
        {"six markers count only on a top-row level", M::Animals, S::Playing, 6, 7, 2, false,
         S::Playing},
    };
    for (const Row& r : rows) {
        Fresh();
        Game(*scene).LevelData.mode = r.mode;
        Game(*scene).LevelData.SetLimitAmount(static_cast<float>(r.moves));
        controller->TargetCounter = r.targetCounter;
        controller->TotalTargets = r.totalTargets;
        eng::GameObject* shot = scene->createObject("ballShot");
        // While newBall is set the last shot still counts as being worked through, so running out
        // of moves is not yet a loss.
        if (r.shotInPlay) controller->newBall = shot;
        gamePlay->gameStatus = r.state;
        scene->frame(kFrame);
        EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), r.expected) << r.name;
        // A win never goes through the lose flow on its way.
        if (r.expected == GameState::Win) {
            EXPECT_FALSE(shown("OutOfMoves")) << r.name;
            // 3 s is longer than the OutOfMoves banner lasts, so a lose flow started by mistake
            // would have brought up MenuPreGameOver by then.
            run(3);
            EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Win) << r.name;
            EXPECT_FALSE(shown("OutOfMoves")) << r.name;
            EXPECT_FALSE(shown("MenuPreGameOver")) << r.name;
        }
    }
}

// Both rounds begin with 4 of 6 markers, no moves and a shot still held, and must stay in Playing
// for a full second. They part when the shot is let go: with 6 markers the next frame wins, with 4
// it loses.
TEST_F(GamePlayTest, GameOverWaitsForTheCleanUpOfTheLastShot) {
    for (bool cleanUpCompletesGoal : {false, true}) {
        Fresh();
        Game(*scene).LevelData.mode = ModeGame::Vertical;
        Game(*scene).LevelData.SetLimitAmount(0);
        controller->TargetCounter = 4;
        controller->newBall = scene->createObject("ballShot");
        run(1);
        EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing);
        EXPECT_FALSE(shown("OutOfMoves"));

        // The clean-up ends: its markers, if any, count before the shot is let go.
        if (cleanUpCompletesGoal) controller->TargetCounter = 6;
        controller->newBall = nullptr;
        scene->frame(kFrame);
        EXPECT_EQ(Game(*scene).GamePlay.GameStatus(),
                  cleanUpCompletesGoal ? GameState::Win : GameState::GameOver);
        EXPECT_EQ(shown("OutOfMoves"), !cleanUpCompletesGoal);
        run(2);
        EXPECT_EQ(shown("MenuPreGameOver"), !cleanUpCompletesGoal);
    }
}

TEST_F(GamePlayTest, LoseFlowShowsOutOfMovesThenTheOffer) {
    Game(*scene).LevelData.SetLimitAmount(0);
    scene->frame(kFrame);
    ASSERT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::GameOver);
    EXPECT_TRUE(shown("OutOfMoves"));
    EXPECT_FALSE(shown("MenuPreGameOver"));
    // This run and the next bracket the end of the banner: it still shows after about 1.4 s and
    // has given way to the offer after about 1.6 s.
    run(1.4f);
    EXPECT_TRUE(shown("OutOfMoves"));
    run(0.2f);
    EXPECT_FALSE(shown("OutOfMoves"));
    EXPECT_TRUE(shown("MenuPreGameOver"));

    // Moves given back while the banner shows (a boost): no offer follows.
    Fresh();
    Game(*scene).LevelData.SetLimitAmount(0);
    scene->frame(kFrame);
    ASSERT_TRUE(shown("OutOfMoves"));
    // The moves count when the banner ends, not only when it starts: with 5 of them back, the
    // banner goes and no menu follows.
    Game(*scene).LevelData.SetLimitAmount(5);
    run(2);
    EXPECT_FALSE(shown("OutOfMoves"));
    EXPECT_FALSE(shown("MenuPreGameOver"));
}

TEST_F(GamePlayTest, ResumeFlowReturnsToPlayingAfterOneSecond) {
    // Moves must be left, or the controller would turn Playing into GameOver as soon as the wait
    // ended.
    Game(*scene).LevelData.SetLimitAmount(3);
    gamePlay->gameStatus = GameState::Pause;
    Game(*scene).GamePlay.SetGameStatus(GameState::WaitAfterClose);
    float start = scene->time();
    while (Game(*scene).GamePlay.GameStatus() == GameState::WaitAfterClose &&
           scene->time() - start < 3)
        scene->frame(kFrame);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing);
    EXPECT_NEAR(scene->time() - start, 1.0f, 1.5f * kFrame);
}

TEST_F(GamePlayTest, SecondCloseRestartsTheResumeWait) {
    Game(*scene).LevelData.SetLimitAmount(3);
    Game(*scene).GamePlay.SetGameStatus(GameState::WaitAfterClose);
    run(0.6f);
    // The first wait alone would end 1.0 s after its close, 0.4 s into the next run. Still waiting
    // after 0.7 s shows that the second close replaced it; another 0.4 s makes 1.1 s and ends the
    // new wait.
    Game(*scene).GamePlay.SetGameStatus(GameState::WaitAfterClose);
    run(0.7f);  // 1.3 s after the first close, 0.7 s after the second
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::WaitAfterClose);
    run(0.4f);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing);
}

TEST_F(GamePlayTest, MenuOpenedDuringTheResumeWaitKeepsTheLevelPaused) {
    Game(*scene).LevelData.SetLimitAmount(3);
    Game(*scene).GamePlay.SetGameStatus(GameState::WaitAfterClose);
    run(0.5f);
    // The wait began 0.5 s ago, so its end falls inside the 1.5 s run below. It must not put the
    // level back to Playing once another state has been stored. The later close then starts a full
    // wait of its own.
    Game(*scene).GamePlay.SetGameStatus(GameState::Pause);
    run(1.5f);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Pause);
    Game(*scene).GamePlay.SetGameStatus(GameState::WaitAfterClose);
    run(1.1f);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing);
}

TEST_F(GamePlayTest, MovesBoughtResumePlayAndRunningOutAgainOffersAgain) {
    Fresh([](eng::Store& store) {
        store.setInt("Lauched", 1);
        store.setInt("Lifes", 3);
        store.setInt("Gems", 20);
    });
    Game(*scene).LevelData.SetLimitAmount(0);
    scene->frame(kFrame);
    ASSERT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::GameOver);
    run(1.7f);
    ASSERT_TRUE(shown("MenuPreGameOver"));

    click("MenuPreGameOver", "BuyMoves");
    // The purchase costs 6 gems (20 - 6 = 14) and gives 5 moves. It leads to WaitAfterClose, not
    // straight to Playing, so the one-second wait applies: still waiting at 0.9 s, playing at 1.1
    // s.
    EXPECT_EQ(Game(*scene).InitScript.Gems, 14);
    EXPECT_EQ(Game(*scene).LevelData.LimitAmount(), 5);
    EXPECT_FALSE(shown("MenuPreGameOver"));
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::WaitAfterClose);
    run(0.9f);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::WaitAfterClose);
    run(0.2f);
    ASSERT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing);

    // The five moves are played out.
    run(2);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Playing);
    // Unlike the win flow, the lose flow may run again in the same level, so a second shortage
    // brings back both the banner and the offer.
    Game(*scene).LevelData.SetLimitAmount(0);
    scene->frame(kFrame);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::GameOver);
    EXPECT_TRUE(shown("OutOfMoves"));
    run(1.7f);
    EXPECT_TRUE(shown("MenuPreGameOver"));
    click("MenuPreGameOver", "GiveUp");
    EXPECT_TRUE(shown("MenuGameOver"));
    EXPECT_EQ(Game(*scene).InitScript.Gems, 14);
    EXPECT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::GameOver);
}

// The level's best stars and score after a win scoring 60 (two stars: thresholds 50, 60,
// 200), on level 7.
TEST_F(GamePlayTest, ResultIsSavedOnlyWhenHigher) {
    struct Row {
        int storedStars, storedScore;  // -1: absent
        int expectedStars, expectedScore;
    };
    // Stars and score are compared apart from each other: a stored 1 star with 1000 points becomes
    // 2 stars while the 1000 stays, and 3 stars with 10 points keep the stars while the score
    // rises to 60.
    const Row rows[] = {
        {-1, -1, 2, 60},    {3, 1000, 3, 1000}, {3, 10, 3, 60},
        {1, 1000, 2, 1000}, {2, 60, 2, 60},     {1, 59, 2, 60},
    };
    for (const Row& r : rows) {
        Fresh([&](eng::Store& store) {
            store.setInt("OpenLevel", 7);
            if (r.storedStars >= 0) store.setInt("Level.007.StarsCount", r.storedStars);
            if (r.storedScore >= 0) store.setInt("Score7", r.storedScore);
            Game(*scene).LevelData.star1 = 50;
            Game(*scene).LevelData.star2 = 60;
            Game(*scene).LevelData.star3 = 200;
        });
        Game(*scene).LevelData.SetLimitAmount(0);
        Game(*scene).mainscript.SetScore(60);
        // With 0 moves and the goal unmet the next frame would be a loss; a shot in play holds
        // that off while the controller works out the stars. A score equal to a threshold earns
        // its star, so 60 against 50, 60 and 200 gives 2.
        controller->newBall = scene->createObject("ballShot");
        scene->frame(kFrame);
        ASSERT_EQ(controller->stars, 2);
        controller->TargetCounter = 6;
        scene->frame(kFrame);
        ASSERT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Win);
        run(6);
        ASSERT_TRUE(shown("MenuComplete"));
        std::string row = std::to_string(r.storedStars) + "/" + std::to_string(r.storedScore);
        // The star key pads the level number to three digits, the score key does not. The default
        // of -1 tells a missing key from a stored 0.
        EXPECT_EQ(scene->store().getInt("Level.007.StarsCount", -1), r.expectedStars) << row;
        EXPECT_EQ(scene->store().getInt("Score7", -1), r.expectedScore) << row;
    }
}

TEST_F(GamePlayTest, ResultIsSavedAsSoonAsTheLevelIsWon) {
    Fresh([this](eng::Store& store) {
        store.setInt("OpenLevel", 3);
        Game(*scene).LevelData.star1 = 10;
        Game(*scene).LevelData.star2 = 20;
        Game(*scene).LevelData.star3 = 30;
    });
    Game(*scene).LevelData.SetLimitAmount(0);
    Game(*scene).mainscript.SetScore(25);
    controller->newBall = scene->createObject("ballShot");
    scene->frame(kFrame);
    ASSERT_EQ(controller->stars, 2);
    controller->TargetCounter = 6;
    scene->frame(kFrame);
    ASSERT_EQ(Game(*scene).GamePlay.GameStatus(), GameState::Win);
    EXPECT_FALSE(shown("MenuComplete"));
    // The store is read right after the frame of the win, so the result does not depend on the
    // flow reaching its end. 25 points against 10, 20 and 30 make 2 stars.
    EXPECT_EQ(scene->store().getInt("Level.003.StarsCount", -1), 2);
    EXPECT_EQ(scene->store().getInt("Score3", -1), 25);

    // Points scored while the flow runs still reach the store at its end.
    Game(*scene).mainscript.SetScore(40);
    run(6);
    ASSERT_TRUE(shown("MenuComplete"));
    // 40 points pass the third threshold, so the saved stars are expected to rise to 3 along with
    // the score.
    EXPECT_EQ(scene->store().getInt("Level.003.StarsCount", -1), 3);
    EXPECT_EQ(scene->store().getInt("Score3", -1), 40);
}

TEST_F(GamePlayTest, WinGivesOneLifeBackUpToTheCap) {
    for (int stored : {0, 3, 4, 5}) {
        Fresh([&](eng::Store& store) {
            store.setInt("Lauched", 1);
            store.setInt("Lifes", stored);
        });
        ASSERT_EQ(Game(*scene).InitScript.Lifes, stored);
        Game(*scene).LevelData.SetLimitAmount(0);
        Game(*scene).GamePlay.SetGameStatus(GameState::Win);
        // Five is the cap: 0, 3 and 4 go up by one, while 5 stays 5. No frame runs between the
        // request and the checks, so the life must be both given and stored within SetGameStatus
        // itself.
        int expected = stored < 5 ? stored + 1 : 5;
        EXPECT_EQ(Game(*scene).InitScript.Lifes, expected) << stored;
        EXPECT_EQ(scene->store().getInt("Lifes", -1), expected) << stored;
        // Only once, however long the flow runs.
        run(6);
        EXPECT_EQ(Game(*scene).InitScript.Lifes, expected) << stored;
    }
}

// ---- the win flow on a real board --------------------------------------------------------

std::string FlowLevels() { return std::string(RIVERPOP_TEST_FIXTURES) + "/levels/flows"; }

// Level 1 of the flow fixtures: a blue pair and a green five on the top row, four empty
// top cells already counting, five moves. The matching shot wins it at once.
eng::Vec3 WinningAim(SimRunner& sim) {
    std::vector<std::string> l = sim.launcher();
    // Aims by the first colour in the launcher: blue goes to the blue pair, anything else, an
    // empty launcher included, to the green five. The launcher should be loaded by then, or the
    // shot may not match.
    bool blue = !l.empty() && l[0] == "blue";
    return blue ? sim.cellCentre(1, 1) : sim.cellCentre(1, 8);
}

TEST(GamePlayWinFlow, RemainingMovesBecomePushedBubblesOnePerFrame) {
    SimOptions options;
    options.levelsDir = FlowLevels();
    options.level = 1;
    SimRunner sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 600));
    sim.fire(WinningAim(sim));
    ASSERT_TRUE(sim.runUntil(
        [&] { return Game(sim.scene()).GamePlay.GameStatus() == GameState::Win; }, 600));
    ASSERT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 4);

    mainscript* ms = Game(sim.scene()).mainscript.Instance.get();
    ASSERT_NE(ms, nullptr);
    Grid* catapult = ms->boxCatapult->getComponent<Grid>();
    float wonAt = sim.scene().time();
    float firstPushAt = -1;
    // A set of ids, because a pushed bubble can stay among the children of Balls for many frames
    // and must be counted once.
    std::unordered_set<eng::ObjectId> pushed;
    int moves = 4;
    for (int frame = 0; frame < 600 && Game(sim.scene()).LevelData.LimitAmount() > 0; ++frame) {
        sim.frame();
        int now = static_cast<int>(Game(sim.scene()).LevelData.LimitAmount());
        size_t before = pushed.size();
        for (eng::GameObject* b : ms->Balls->children()) {
            auto* bc = b->getComponent<ball>();
            if (b->tag() == "Ball" && bc && bc->setTarget) pushed.insert(b->id());
        }
        // A frame may spend one move at most, and each move spent must bring exactly one new
        // pushed bubble in that same frame: when the count goes from 4 to 3, pushed grows from 0
        // to 1.
        ASSERT_LE(moves - now, 1) << "frame " << frame;
        ASSERT_EQ(static_cast<int>(pushed.size() - before), moves - now) << "frame " << frame;
        if (now < moves && firstPushAt < 0) firstPushAt = sim.scene().time();
        // The flow takes the catapult's bubble in the frame it arrives.
        if (now > 0 && firstPushAt >= 0) {
            EXPECT_EQ(catapult->Busy(), nullptr) << "frame " << frame;
        }
        moves = now;
    }
    EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 0);
    EXPECT_EQ(pushed.size(), 4u);
    // A top-row level waits 2.5 s before the moves are spent.
    EXPECT_GE(firstPushAt - wonAt, 2.5f - 0.02f);

    // Once the level is over no object tagged Ball may remain, so the pushed bubbles must have
    // been cleared away as well.
    ASSERT_TRUE(sim.runUntil([&] { return sim.levelOver(); }, 1200));
    EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 0);
    EXPECT_EQ(sim.scene().findFirstWithTag("Ball"), nullptr);
}

}  // namespace
}  // namespace riverpop
