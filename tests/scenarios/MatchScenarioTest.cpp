// Whole shots played exactly as `riverpop sim --levels tests/fixtures/levels/scenarios
// --level N --shot @R,C ...` plays them: the thrown bubble flies, lands, matches, pops,
// and the clean-up drops what is cut off, until the board is idle.
//
// Level files (tests/fixtures/levels/scenarios):
//   1  Animals: a red pair at the top; one red shot makes three.
//   2  Animals: a single red at the top; the shot makes a pair.
//   3  Animals: a red pair holding a chain of animals; a column of animals on the right.
//   4  Rounded: the chicken with two reds under it.
//   5  Animals: a row of animals holding four red pairs, for combos.
// Their only colour is red, so every bubble the launcher gives is red.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "engine/AudioOut.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"

namespace riverpop {
namespace {

SimOptions Options(int level, std::vector<std::pair<int, int>> cells, uint64_t seed = 1) {
    SimOptions o;
    o.level = level;
    o.seed = seed;
    o.levelsDir = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/scenarios";
    for (auto [r, c] : cells) {
        SimShot s;
        s.atCell = true;
        s.row = r;
        s.col = c;
        o.shots.push_back(s);
    }
    o.maxFrames = 20000;
    return o;
}

struct Cell {
    int row, col;
    std::string tag;
    bool operator==(const Cell& o) const { return row == o.row && col == o.col && tag == o.tag; }
};
std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << c.row << "," << c.col << " " << c.tag;
}

std::vector<Cell> Board(const SimRunner& sim) {
    std::vector<Cell> out;
    for (const auto& b : sim.board()) out.push_back({b.row, b.col, b.tag});
    return out;
}

std::vector<std::string> Clips(SimRunner& sim, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& p : dynamic_cast<eng::RecordingAudioOut&>(sim.scene().audio()).plays)
        if (p.clip.rfind(prefix, 0) == 0) out.push_back(p.clip);
    return out;
}

size_t SpiderCount(SimRunner& sim) {
    size_t n = 0;
    if (eng::GameObject* holder = sim.scene().find("Spiders"))
        for (auto* place : holder->children()) n += place->childCount() > 0 ? 1 : 0;
    return n;
}

// Plays the options to the end, as the command does, and checks the printed result agrees
// with the state it was taken from.
void Play(SimRunner& sim) {
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    sim.run();
    ASSERT_TRUE(sim.idle()) << "the play ran out of frames before the board was still";
    std::string json = sim.resultJson();
    EXPECT_NE(json.find("\"score\": " + std::to_string(Game(sim.scene()).mainscript.Score()) + ","),
              std::string::npos)
        << json;
}

TEST(MatchScenario, GroupOfThreePopsAndScoresSixty) {
    SimRunner sim(Options(1, {{1, 4}}));
    Play(sim);
    EXPECT_EQ(Game(sim.scene()).mainscript.Score(), 60);
    EXPECT_EQ(Board(sim), (std::vector<Cell>{{0, 10, "animal"}}));
    EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 9);
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Playing);
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->stars, 1) << "past the first threshold (50)";
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->ComboCount(), 1);
}

TEST(MatchScenario, PairDoesNotPop) {
    SimRunner sim(Options(2, {{1, 4}}));
    Play(sim);
    EXPECT_EQ(Game(sim.scene()).mainscript.Score(), 0);
    EXPECT_EQ(Board(sim), (std::vector<Cell>{{0, 5, "red"}, {0, 10, "animal"}, {1, 4, "red"}}));
    EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 9);
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->ComboCount(), 0);
}

TEST(MatchScenario, CutOffClusterFallsAndEveryConnectedBubbleStays) {
    SimRunner sim(Options(3, {{1, 0}}));
    Play(sim);
    EXPECT_EQ(Game(sim.scene()).mainscript.Score(), 60) << "the fall scores only through pots";
    EXPECT_EQ(Board(sim), (std::vector<Cell>{{0, 5, "animal"},
                                             {0, 6, "animal"},
                                             {1, 5, "animal"},
                                             {2, 5, "animal"},
                                             {3, 5, "animal"}}));
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->TargetCounter, 4)
        << "each fallen animal flies to the goal";
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Playing)
        << "9 animals are the goal";
}

TEST(MatchScenario, ChickenFreedOnARoundBoardWinsTheLevel) {
    std::vector<GameState> states;
    {
        // The same shot, frame by frame, to watch the state on the way.
        SimRunner sim(Options(4, {}));
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 2000));
        sim.fire(sim.cellCentre(9, 5));
        ASSERT_TRUE(sim.runUntil(
            [&] {
                if (states.empty() || states.back() != Game(sim.scene()).GamePlay.GameStatus())
                    states.push_back(Game(sim.scene()).GamePlay.GameStatus());
                return sim.levelOver();
            },
            2000));
    }
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), GameState::Playing);
    EXPECT_EQ(states[1], GameState::WaitForChicken);
    EXPECT_EQ(states[2], GameState::Win) << "no return to Playing while the chicken is freed";

    SimRunner sim(Options(4, {{9, 5}}));
    Play(sim);
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->TargetCounter, 1);
    // The pair's pop, and the four moves left falling into the pots in the win flow.
    mainscript* ms = Game(sim.scene()).mainscript.Instance.get();
    EXPECT_EQ(Game(sim.scene()).mainscript.Score() - ms->potPoints, 60);
    EXPECT_GE(ms->potPoints, 4 * 50);
    EXPECT_EQ(sim.scene().findFirstWithTag("chicken"), nullptr);
}

TEST(MatchScenario, CombosRiseShotAfterShotAndAMissBreaksThem) {
    // Three pairs completed, a shot beside nothing red, then the last pair.
    SimRunner sim(Options(5, {{2, 1}, {2, 4}, {2, 7}, {1, 4}, {2, 10}}));
    Play(sim);
    EXPECT_EQ(Game(sim.scene()).mainscript.Score(), 4 * 60);
    EXPECT_EQ(Clips(sim, "combo"),
              (std::vector<std::string>{"combo0", "combo1", "combo2", "combo0"}));
    EXPECT_EQ(Clips(sim, "bugDissapier").size(), 2u) << "the break sends two spiders away";
    EXPECT_EQ(Game(sim.scene()).mainscript.Instance->ComboCount(), 1);
    EXPECT_EQ(Game(sim.scene()).mainscript.doubleScore, 1);
    EXPECT_EQ(SpiderCount(sim), 4u) << "2 at the start, 3 more, 2 away, 1 more";
    std::vector<Cell> expected;
    for (int c = 0; c < 11; ++c) expected.push_back({0, c, "animal"});
    expected.push_back({1, 4, "red"});
    EXPECT_EQ(Board(sim), expected);
}

}  // namespace
}  // namespace riverpop
