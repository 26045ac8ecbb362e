// Whole levels played to their end through the simulator's path: won by each mode's goal,
// lost when the moves run out, continued with bought moves, and the profile they leave.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/PlayRewards.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/InitScript.h"
#include "support/ChildProcess.h"
#include "support/KillAtWrite.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

using support::ChildProcess;

// The levels of tests/fixtures/levels/flows:
//   1  Vertical: a blue pair and a green five on the top row, four empty top cells; 5 moves.
//      A blue shot under the pair wins with 60 (two stars: 50/60/200), a green one under
//      the five with 210 (three stars); a shot under the other colour pops nothing. The
//      win flow then lets the rest of the board and the four moves left fall into the pots.
//   2  the same board with a single move.
//   3  Rounded: a blue pair beside the chicken at the wheel's centre; 5 moves.
//   4  Animals: a green top row of three with two animals hanging from it; 5 moves.
//   5  Rounded: the blue pair of level 3 and no chicken at all.
//   6  Animals: one move, six green rows and two animals hanging from the lowest.
std::string FlowLevels() { return std::string(RIVERPOP_TEST_FIXTURES) + "/levels/flows"; }

struct TempDir : support::TempDir {
    TempDir() : support::TempDir("riverpop-flows") {}
};

// Writes keys into the profile of a data directory before a run.
void Prepare(const std::string& dir, const std::function<void(eng::Store&)>& write) {
    std::ostringstream log;
    auto store = eng::Store::open(dir, log);
    ASSERT_EQ(log.str(), "");
    write(*store);
}

std::unique_ptr<eng::Store> Reopen(const std::string& dir, std::string* log) {
    std::ostringstream out;
    auto store = eng::Store::open(dir, out);
    *log = out.str();
    return store;
}

SimOptions Options(int level, const std::string& dataDir = "", uint64_t seed = 1) {
    SimOptions o;
    o.levelsDir = FlowLevels();
    o.level = level;
    o.dataDir = dataDir;
    o.seed = seed;
    return o;
}

bool Shown(SimRunner& sim, const char* popup) {
    eng::GameObject* canvas = sim.scene().find("Canvas");
    eng::GameObject* p = canvas ? canvas->findChild(popup) : nullptr;
    return p && p->activeInHierarchy();
}

std::string Catapult(SimRunner& sim) {
    std::vector<std::string> l = sim.launcher();
    return l.empty() ? "" : l[0];
}

// Levels 1 and 2: under the pair of the catapult bubble's colour, or under the other one.
eng::Vec3 WinningAim(SimRunner& sim) {
    return Catapult(sim) == "blue" ? sim.cellCentre(1, 1) : sim.cellCentre(1, 8);
}
eng::Vec3 MissingAim(SimRunner& sim) {
    return Catapult(sim) == "blue" ? sim.cellCentre(1, 7) : sim.cellCentre(1, 0);
}

// Waits for the launch gate, then throws.
void Throw(SimRunner& sim, const std::function<eng::Vec3(SimRunner&)>& aim) {
    ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 900))
        << "the launch gate never opened";
    sim.fire(aim(sim));
}

// The first seed whose catapult bubble has that colour at the start of level 1.
uint64_t SeedWithFirstBubble(const std::string& tag) {
    for (uint64_t seed = 1; seed <= 64; ++seed) {
        SimRunner sim(Options(1, "", seed));
        std::string error;
        if (!sim.start(&error)) return 0;
        if (sim.runUntil([&] { return sim.gateOpen(); }, 900) && Catapult(sim) == tag) return seed;
    }
    return 0;
}

// What the frames until the level's end showed.
struct Watch {
    bool sawGameOver = false, sawWin = false, sawChickenRescue = false, sawOutOfMoves = false;
    int movesAtWin = -1;
};

bool PlayToTheEnd(SimRunner& sim, Watch& w, int64_t frames = 3000) {
    return sim.runUntil(
        [&] {
            GameState st = Game(sim.scene()).GamePlay.GameStatus();
            w.sawGameOver |= st == GameState::GameOver;
            w.sawWin |= st == GameState::Win;
            w.sawChickenRescue |= st == GameState::WaitForChicken;
            w.sawOutOfMoves |= Shown(sim, "OutOfMoves");
            if (st == GameState::Win && w.movesAtWin < 0)
                w.movesAtWin = static_cast<int>(Game(sim.scene()).LevelData.LimitAmount());
            return sim.levelOver();
        },
        frames);
}

TEST(FlowScenario, VerticalLevelIsWonByItsTopRow) {
    TempDir dir;
    SimRunner sim(Options(1, dir.path()));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 900));
    // The four empty top cells counted while the level was set up.
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->TargetCounter, 4);
    Throw(sim, WinningAim);
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w));
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
    EXPECT_FALSE(w.sawGameOver);
    EXPECT_GE(Game(sim.scene()).mainscript.Instance->TargetCounter, 6);
    EXPECT_EQ(sim.shotsFired(), 1);
    EXPECT_TRUE(Shown(sim, "MenuComplete"));
    int score = Game(sim.scene()).mainscript.Score();
    int stars = Game(sim.scene()).mainscript.Instance->stars;
    EXPECT_GT(score, 0);
    EXPECT_EQ(sim.scene().store().getInt("Score1", -1), score);
    EXPECT_EQ(sim.scene().store().getInt("Level.001.StarsCount", -1), stars);
}

TEST(FlowScenario, LastMoveThatCompletesTheTopRowWins) {
    SimRunner sim(Options(2));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    Throw(sim, WinningAim);
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w));
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
    EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 0);
    EXPECT_FALSE(w.sawGameOver);
    EXPECT_FALSE(w.sawOutOfMoves);
    EXPECT_FALSE(Shown(sim, "MenuGameOver"));
}

TEST(FlowScenario, RoundedLevelIsWonByFreeingTheChicken) {
    SimRunner sim(Options(3));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_NE(sim.scene().findFirstWithTag("chicken"), nullptr);
    Throw(sim, [](SimRunner& s) { return s.cellCentre(9, 3); });
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w));
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
    EXPECT_TRUE(w.sawChickenRescue);
    EXPECT_FALSE(w.sawGameOver);
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->TargetCounter, 1);
    EXPECT_EQ(sim.scene().findFirstWithTag("chicken"), nullptr);  // flown off
    EXPECT_TRUE(sim.board().empty());
}

TEST(FlowScenario, RoundedLevelWithoutAChickenIsWonOnceCleared) {
    SimRunner sim(Options(5));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    Throw(sim, [](SimRunner& s) { return s.cellCentre(9, 3); });
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w))
        << "still " << GameStateName(Game(sim.scene()).GamePlay.GameStatus());
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
    EXPECT_TRUE(sim.board().empty());
}

TEST(FlowScenario, AnimalsLevelIsWonByCollectingItsTargets) {
    SimRunner sim(Options(4));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 900));
    ASSERT_EQ(Game(sim.scene()).mainscript.Instance->TotalTargets, 2);
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->TargetCounter, 0);
    Throw(sim, [](SimRunner& s) { return s.cellCentre(1, 1); });
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w));
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->TargetCounter, 2);
    EXPECT_FALSE(w.sawGameOver);
    EXPECT_TRUE(sim.board().empty());
}

// The last move pops a group so big that the thrown bubble is gone before the clean-up
// drops the animals the pop cut off: the level waits for those falls, and they win it.
TEST(FlowScenario, TheLastMovesFallsCountBeforeTheLevelIsLost) {
    SimRunner sim(Options(6));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    Throw(sim, [](SimRunner& s) { return s.cellCentre(6, 5); });
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w));
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
    EXPECT_FALSE(w.sawGameOver);
    EXPECT_FALSE(w.sawOutOfMoves);
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->TargetCounter, 2);
}

TEST(FlowScenario, LevelIsLostWhenTheMovesRunOut) {
    TempDir dir;
    SimRunner sim(Options(2, dir.path()));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    Throw(sim, MissingAim);
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w));
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::GameOver);
    EXPECT_FALSE(w.sawWin);
    EXPECT_TRUE(w.sawOutOfMoves);
    // Only the offer's give-up leads here.
    EXPECT_TRUE(Shown(sim, "MenuGameOver"));
    EXPECT_FALSE(Shown(sim, "MenuPreGameOver"));
    EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 0);
    EXPECT_LT(Game(sim.scene()).mainscript.Instance->TargetCounter, 6);
    // Nothing of a result is kept, and no life comes back.
    eng::Store& store = sim.scene().store();
    EXPECT_FALSE(store.hasKey("Score2"));
    EXPECT_FALSE(store.hasKey("Level.002.StarsCount"));
    EXPECT_EQ(store.getInt("Lifes", -1), 5);
}

TEST(FlowScenario, NothingIsThrownOnceTheMovesAreSpent) {
    SimRunner sim(Options(2));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    Throw(sim, MissingAim);
    // The last shot has landed and its clean-up runs; the catapult holds the next bubble.
    ASSERT_TRUE(sim.runUntil(
        [&] { return Game(sim.scene()).mainscript.Instance->cleanupsRunning > 0; }, 900));
    ASSERT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 0);
    ASSERT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Playing);
    ASSERT_NE(Catapult(sim), "");
    size_t settled = sim.board().size();
    sim.fire(WinningAim(sim));
    EXPECT_FALSE(Game(sim.scene()).mainscript.Instance->newBall2) << "a bubble was thrown";
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w));
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::GameOver);
    EXPECT_FALSE(w.sawWin);
    EXPECT_EQ(sim.board().size(), settled);
    EXPECT_EQ(Game(sim.scene()).mainscript.Score(), 0);
}

TEST(FlowScenario, BoughtMovesContinueTheLevelToAWin) {
    TempDir dir;
    Prepare(dir.path(), [](eng::Store& s) {
        s.setInt("Lauched", 1);
        s.setInt("Gems", 10);
        s.setInt("Lifes", 2);
    });
    SimOptions options = Options(2, dir.path());
    options.continues = 1;
    {
        SimRunner sim(options);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        Throw(sim, MissingAim);
        Watch lost;
        ASSERT_TRUE(sim.runUntil(
            [&] {
                lost.sawOutOfMoves |= Shown(sim, "OutOfMoves");
                return Game(sim.scene()).GamePlay.GameStatus() == GameState::WaitAfterClose;
            },
            900))
            << "the offer was not taken";
        EXPECT_TRUE(lost.sawOutOfMoves);
        EXPECT_EQ(Game(sim.scene()).InitScript.Gems, 4);
        EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 5);

        Throw(sim, WinningAim);
        Watch w;
        ASSERT_TRUE(PlayToTheEnd(sim, w));
        EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
        EXPECT_EQ(w.movesAtWin, 4);
        EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 0);
        EXPECT_FALSE(w.sawGameOver);
        EXPECT_TRUE(Shown(sim, "MenuComplete"));
    }
    std::string log;
    auto store = Reopen(dir.path(), &log);
    EXPECT_EQ(log, "");
    EXPECT_EQ(store->getInt("Gems", -1), 4);
    EXPECT_GT(store->getInt("Score2", 0), 0);
    EXPECT_EQ(store->getInt("Lifes", -1), 3);
}

TEST(FlowScenario, ResumeAfterBuyingWaitsOneSecond) {
    TempDir dir;
    Prepare(dir.path(), [](eng::Store& s) {
        s.setInt("Lauched", 1);
        s.setInt("Gems", 6);
    });
    SimOptions options = Options(2, dir.path());
    options.continues = 1;
    SimRunner sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    Throw(sim, MissingAim);
    ASSERT_TRUE(sim.runUntil(
        [&] { return Game(sim.scene()).GamePlay.GameStatus() == GameState::WaitAfterClose; }, 900));
    float closedAt = sim.scene().time();
    EXPECT_EQ(Game(sim.scene()).InitScript.Gems, 0);
    ASSERT_TRUE(sim.runUntil(
        [&] { return Game(sim.scene()).GamePlay.GameStatus() != GameState::WaitAfterClose; }, 900));
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Playing);
    EXPECT_NEAR(sim.scene().time() - closedAt, 1.0f, 0.03f);
    // The waiting bubbles the lose flow hid are back.
    ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 120));
}

TEST(FlowScenario, BestStarsAndScoreAreKeptWhenALaterResultIsLower) {
    uint64_t greenFirst = SeedWithFirstBubble("green");
    uint64_t blueFirst = SeedWithFirstBubble("blue");
    ASSERT_NE(greenFirst, 0u);
    ASSERT_NE(blueFirst, 0u);
    struct Run {
        int score, stars;
    };
    auto play = [](const std::string& levels, const std::string& dir, uint64_t seed) {
        SimOptions o = Options(1, dir, seed);
        o.levelsDir = levels;
        SimRunner sim(o);
        std::string error;
        EXPECT_TRUE(sim.start(&error)) << error;
        Throw(sim, WinningAim);
        Watch w;
        EXPECT_TRUE(PlayToTheEnd(sim, w));
        EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
        return Run{Game(sim.scene()).mainscript.Score(),
                   Game(sim.scene()).mainscript.Instance
                       ? Game(sim.scene()).mainscript.Instance->stars
                       : -1};
    };
    // The two wins end apart once the pots and spiders have scored the falls: level 1 again
    // with its second star between them, so that they differ in stars as well.
    Run blue, green;
    {
        TempDir dir;
        blue = play(FlowLevels(), dir.path(), blueFirst);
        green = play(FlowLevels(), dir.path(), greenFirst);
    }
    ASSERT_NE(blue.score, green.score);
    const Run& best = blue.score > green.score ? blue : green;
    const Run& worst = blue.score > green.score ? green : blue;
    TempDir levels;
    std::ofstream(levels.path() + "/1.txt")
        << "MODE 0\nSIZE 11/1\nLIMIT 0/5\nCOLOR LIMIT 2\nSTARS 50/"
        << (best.score + worst.score) / 2 << "/" << best.score + 1000
        << "\n1 1 0 0 0 2 2 2 2 2 0\n";
    uint64_t bestSeed = blue.score > green.score ? blueFirst : greenFirst;
    uint64_t worstSeed = blue.score > green.score ? greenFirst : blueFirst;
    struct Order {
        uint64_t firstSeed, secondSeed;
    };
    // Best first: the later, lower result leaves it; the other way round the later result
    // is the better one and replaces the first.
    for (Order o : {Order{bestSeed, worstSeed}, Order{worstSeed, bestSeed}}) {
        TempDir dir;
        Run first = play(levels.path(), dir.path(), o.firstSeed);
        Run second = play(levels.path(), dir.path(), o.secondSeed);
        EXPECT_NE(first.stars, second.stars);
        std::string log;
        auto store = Reopen(dir.path(), &log);
        EXPECT_EQ(log, "");
        EXPECT_EQ(store->getInt("Score1", -1), best.score)
            << first.score << " then " << second.score;
        EXPECT_EQ(store->getInt("Level.001.StarsCount", -1), 2)
            << first.stars << " then " << second.stars;
    }
}

// A child process plays level 1 to a win on a data directory and is killed at a moment of
// the win flow; the profile it leaves must open cleanly with everything written before.
TEST(FlowScenario, ProfileSurvivesTheProcessBeingKilledDuringAWin) {
    struct KillPoint {
        const char* name;
        float secondsIntoWin;
    };
    const KillPoint points[] = {
        {"as the win is decided", 0},
        {"while the banner shows", 1.2f},
        {"while the moves are spent", 2.6f},
        {"while the last bubbles fall", 4.0f},
    };
    for (const KillPoint& k : points) {
        TempDir dir;
        Prepare(dir.path(), [](eng::Store& s) {
            s.setInt("Lauched", 1);
            s.setInt("Gems", 7);
            s.setInt("Lifes", 2);
            s.setInt("Music", 0);
        });
        ChildProcess child([&](ChildProcess::Reporter& reporter) {
            SimRunner sim(Options(1, dir.path()));
            std::string error;
            char report = 'S';  // did not start
            if (sim.start(&error) && sim.runUntil([&] { return sim.gateOpen(); }, 900)) {
                sim.fire(WinningAim(sim));
                report = 'N';  // never won
                if (sim.runUntil(
                        [&] { return Game(sim.scene()).GamePlay.GameStatus() == GameState::Win; },
                        900)) {
                    float wonAt = sim.scene().time();
                    sim.runUntil([&] { return sim.scene().time() - wonAt >= k.secondsIntoWin; },
                                 900);
                    report = Shown(sim, "MenuComplete") ? 'E' : 'W';  // 'W': inside the flow
                }
            }
            if (!reporter.send(report)) return 4;
            ::raise(SIGKILL);
            return 5;
        });
        ASSERT_TRUE(child.started());
        char report = 0;
        child.read(report);
        const ChildProcess::Ending end = child.wait();
        ASSERT_TRUE(end.killedBy(SIGKILL)) << k.name << ": " << end.text();
        ASSERT_EQ(report, 'W') << k.name << " (S: no start, N: no win, E: the flow had ended)";

        std::string log;
        auto store = Reopen(dir.path(), &log);
        EXPECT_EQ(log, "") << k.name;
        EXPECT_TRUE(store->writable()) << k.name;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
                << k.name;
        EXPECT_EQ(store->getInt("Lauched", -1), 1) << k.name;
        EXPECT_EQ(store->getInt("Gems", -1), 7) << k.name;
        EXPECT_EQ(store->getInt("Music", -1), 0) << k.name;
        EXPECT_EQ(store->getInt("OpenLevel", -1), 1) << k.name;
        // Written as the win began: the life back and the result.
        EXPECT_EQ(store->getInt("Lifes", -1), 3) << k.name;
        int score = store->getInt("Score1", -1);
        EXPECT_TRUE(score == 60 || score == 210) << k.name << ": " << score;
        EXPECT_EQ(store->getInt("Level.001.StarsCount", -1), score == 60 ? 2 : 3) << k.name;
    }
}

// A win's result is one save: the life back, the stars and the score. Killed at any
// write, the profile holds all three or none; stars without the score would show the
// level won on the map and still keep the next one locked.
TEST(FlowScenario, AWinsResultIsWholeOrAbsentWhereverAKillFalls) {
    bool sawAbsent = false, sawWhole = false;
    for (int k = 1;; ++k) {
        SCOPED_TRACE("killed at write " + std::to_string(k));
        TempDir dir;
        Prepare(dir.path(), [](eng::Store& s) {
            s.setInt("Lauched", 1);
            s.setInt("Gems", 7);
            s.setInt("Lifes", 2);
        });
        const auto end = support::KillAtWrite::run(k, [&](support::KillAtWrite& killer) {
            SimRunner sim(Options(1, dir.path()));
            std::string error;
            if (!sim.start(&error) || !sim.runUntil([&] { return sim.gateOpen(); }, 900))
                return false;
            killer.arm(sim.scene().store());
            sim.fire(WinningAim(sim));
            Watch w;
            return PlayToTheEnd(sim, w) && w.sawWin;
        });
        ASSERT_NE(end, support::KillAtWrite::End::Failed);
        std::string log;
        auto store = Reopen(dir.path(), &log);
        EXPECT_EQ(log, "");
        const bool stars = store->hasKey("Level.001.StarsCount"), score = store->hasKey("Score1");
        const int lifes = store->getInt("Lifes", -1);
        const bool absent = !stars && !score && lifes == 2;
        const bool whole = stars && score && lifes == 3 && store->getInt("Score1") > 0;
        EXPECT_TRUE(absent || whole)
            << "stars " << stars << ", score " << score << ", lives " << lifes;
        sawAbsent |= absent;
        sawWhole |= whole;
        if (end == support::KillAtWrite::End::Finished) break;
        ASSERT_LT(k, 30);
    }
    EXPECT_TRUE(sawAbsent);
    EXPECT_TRUE(sawWhole);
}

}  // namespace
}  // namespace riverpop

namespace riverpop {
namespace {

void Tap(SimRunner& sim, eng::Key k) {
    sim.scene().input().keyDown(k);
    sim.scene().input().keyUp(k);
    sim.frame();
}

// Escape in the middle of a shot's clean-up: nothing of the level moves on under the
// pause menu, and closing it picks the shot up where it was, to the win.
TEST(FlowScenario, PauseHoldsAShotsCleanUpAndResumesItExactly) {
    SimRunner sim(Options(1));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    Throw(sim, WinningAim);
    GameContext& game = Game(sim.scene());
    ASSERT_TRUE(sim.runUntil([&] { return game.mainscript.Instance->cleanupsRunning > 0; }, 600));
    Tap(sim, eng::Key::Escape);
    ASSERT_EQ(game.GamePlay.GameStatus(), GameState::Pause);
    ASSERT_TRUE(Shown(sim, "MenuPause"));
    const int score = game.mainscript.Score(), target = game.mainscript.Instance->TargetCounter;
    const float moves = game.LevelData.LimitAmount();
    const size_t board = sim.board().size();
    const double clock = sim.scene().timeD();
    for (int i = 0; i < 600; ++i) sim.frame();
    EXPECT_EQ(game.GamePlay.GameStatus(), GameState::Pause);
    EXPECT_EQ(game.mainscript.Instance->cleanupsRunning, 1);
    EXPECT_EQ(game.mainscript.Score(), score);
    EXPECT_EQ(game.mainscript.Instance->TargetCounter, target);
    EXPECT_EQ(game.LevelData.LimitAmount(), moves);
    EXPECT_EQ(sim.board().size(), board);
    EXPECT_EQ(sim.scene().timeD(), clock);
    EXPECT_FALSE(Shown(sim, "LevelCleared")) << "no end flow under the pause";

    Tap(sim, eng::Key::Enter);  // the focus starts on Resume
    EXPECT_FALSE(Shown(sim, "MenuPause"));
    EXPECT_EQ(game.GamePlay.GameStatus(), GameState::WaitAfterClose);
    Watch w;
    ASSERT_TRUE(PlayToTheEnd(sim, w));
    EXPECT_EQ(game.GamePlay.GameStatus(), GameState::Win);
    EXPECT_GT(game.mainscript.Score(), score);
}

// The result popup says what a win earned for the shop, and when the rewards held reached
// their cap, that they are full: a new star that brings nothing is not left unexplained.
TEST(FlowScenario, TheResultSaysWhatTheWinEarnedForTheShop) {
    for (int held : {0, PlayRewards::kCap - 1, PlayRewards::kCap}) {
        SCOPED_TRACE(held);
        TempDir dir;
        Prepare(dir.path(), [&](eng::Store& s) {
            s.setInt("Lauched", 1);
            s.setInt("Lifes", 5);
            s.setInt(PlayRewards::kKey, held);
        });
        SimRunner sim(Options(1, dir.path()));
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        Throw(sim, WinningAim);
        Watch w;
        ASSERT_TRUE(PlayToTheEnd(sim, w));
        ASSERT_TRUE(Shown(sim, "MenuComplete"));
        int due = 1 + Game(sim.scene()).mainscript.Instance->stars;
        ASSERT_GE(due, 2);
        eng::GameObject* line = sim.scene().find("RewardsEarned");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->activeInHierarchy());
        std::string expect = held == 0 ? "+" + std::to_string(due) + " rewards for the shop"
                             : held < PlayRewards::kCap ? "+1 reward, now full"
                                                        : "Rewards full: spend one";
        EXPECT_EQ(line->findChild("Text")->getComponent<eng::UiText>()->text, expect);
        EXPECT_EQ(PlayRewards::Held(sim.scene().store()), std::min(held + due, PlayRewards::kCap));
    }
}

// Rewards come only from play: a first win and its stars; a reward buys gems in the shop,
// before the level or from the out-of-moves offer that opens it, and those gems pay the
// continue of a lost level. Winning the level again earns nothing more.
TEST(FlowScenario, GemsEarnedByPlayPayTheContinueOffer) {
    for (bool fromTheOffer : {false, true}) {
        SCOPED_TRACE(fromTheOffer ? "bought from the offer" : "bought before the level");
        TempDir dir;
        Prepare(dir.path(), [](eng::Store& s) {
            s.setInt("Lauched", 1);
            s.setInt("Lifes", 5);
        });
        auto winLevel1 = [&] {
            SimRunner sim(Options(1, dir.path()));
            std::string error;
            EXPECT_TRUE(sim.start(&error)) << error;
            Throw(sim, WinningAim);
            Watch w;
            EXPECT_TRUE(PlayToTheEnd(sim, w));
            EXPECT_TRUE(w.sawWin);
            return Game(sim.scene()).mainscript.Instance->stars;
        };
        int stars = winLevel1();
        ASSERT_GE(stars, 1);
        std::string log;
        EXPECT_EQ(Reopen(dir.path(), &log)->getInt("Rewards", 0), 1 + stars);
        {
            SimOptions options = Options(2, dir.path());
            if (fromTheOffer)
                options.continueItem = "coinx10";
            else
                options.buys = {"coinx10"};
            options.continues = 1;
            SimRunner sim(options);
            std::string error;
            ASSERT_TRUE(sim.start(&error)) << error;
            EXPECT_EQ(Game(sim.scene()).InitScript.Gems, fromTheOffer ? 0 : 10);
            Throw(sim, MissingAim);
            ASSERT_TRUE(sim.runUntil(
                [&] {
                    return Game(sim.scene()).GamePlay.GameStatus() == GameState::WaitAfterClose;
                },
                900))
                << "the offer was not taken";
            EXPECT_EQ(Game(sim.scene()).InitScript.Gems, 4);
            EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 5);
            EXPECT_EQ(sim.rewardsUsed(), fromTheOffer ? 1 : 0);
            EXPECT_EQ(sim.gemsBought(), fromTheOffer ? 10 : 0);
            EXPECT_FALSE(sim.declinedForGems());
        }
        EXPECT_EQ(Reopen(dir.path(), &log)->getInt("Rewards", 0), stars);
        winLevel1();
        auto store = Reopen(dir.path(), &log);
        EXPECT_EQ(store->getInt("Rewards", 0), stars) << "a second win of a level earns nothing";
        EXPECT_EQ(store->getInt("Gems", 0), 4);
    }
}

}  // namespace
}  // namespace riverpop
