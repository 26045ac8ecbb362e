// One fixed play whose end is stored with the test: a level with three colours, a seed and
// eleven shots, as `riverpop sim --levels tests/fixtures/levels/scenarios --level 6
// --seed 3 --shot @9,1 ...` plays them. The last one wins the level, so the win flow's
// remaining moves fall into the pots and the stars are read off the final score. Any
// change of the rules that touches matching, popping, falling, scoring, the pots, the
// clean-up, the scroll, the win flow or the launcher's colours shows up here; when such a
// change is meant, the stored end is rewritten on purpose:
//
//     RIVERPOP_UPDATE_GOLDEN=1 ctest --test-dir BUILD -R Golden
//
// and the diff of tests/fixtures/golden/match.json is committed with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/GameTypes.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "support/Text.h"

namespace riverpop {
namespace {

const char* const kGoldenFile = RIVERPOP_TEST_FIXTURES "/golden/match.json";
constexpr int kLevel = 6;
constexpr uint64_t kSeed = 3;
const std::vector<std::pair<int, int>> kShots = {{9, 1}, {9, 4}, {9, 7}, {9, 9}, {8, 10}, {9, 2},
                                                 {9, 5}, {9, 8}, {0, 8}, {4, 2}, {2, 2}};
constexpr size_t kShotsBeforeTheWin = 8;

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    std::string s = buf;
    return s == "-0.000" ? "0.000" : s;
}

// The board after the first `shots` of the play, one line per fact and per bubble so that
// a change reads as a diff. Frame counts are left out: they follow the pace of
// animations, not the rules.
std::string Describe(const SimRunner& sim, size_t shots) {
    std::ostringstream o;
    o << "{\n  \"level\": " << kLevel << ",\n  \"seed\": " << kSeed << ",\n  \"shots\": [";
    for (size_t i = 0; i < shots; ++i)
        o << (i ? ", " : "") << "\"@" << kShots[i].first << "," << kShots[i].second << "\"";
    mainscript* ms = Game(sim.scene()).mainscript.Instance.get();
    o << "],\n  \"state\": \"" << GameStateName(Game(sim.scene()).GamePlay.GameStatus())
      << "\",\n  \"score\": " << Game(sim.scene()).mainscript.Score()
      << ",\n  \"pot_points\": " << (ms ? ms->potPoints : -1)
      << ",\n  \"moves_left\": " << static_cast<int>(Game(sim.scene()).LevelData.LimitAmount())
      << ",\n  \"stars\": " << (ms ? ms->stars : -1)
      << ",\n  \"target_counter\": " << (ms ? ms->TargetCounter : -1)
      << ",\n  \"shots_fired\": " << sim.shotsFired() << ",\n  \"launcher\": [";
    auto l = sim.launcher();
    for (size_t i = 0; i < l.size(); ++i) o << (i ? ", " : "") << "\"" << l[i] << "\"";
    o << "],\n  \"board\": [\n";
    auto board = sim.board();
    for (size_t i = 0; i < board.size(); ++i)
        o << "    {\"row\": " << board[i].row << ", \"col\": " << board[i].col << ", \"tag\": \""
          << board[i].tag << "\", \"x\": " << Num(board[i].x) << ", \"y\": " << Num(board[i].y)
          << "}" << (i + 1 < board.size() ? "," : "") << "\n";
    o << "  ]\n}";
    return o.str();
}

TEST(Golden, FixedLevelSeedAndShotsEndAsRecorded) {
    SimOptions o;
    o.level = kLevel;
    o.seed = kSeed;
    o.levelsDir = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/scenarios";
    o.maxFrames = 20000;
    for (size_t i = 0; i < kShotsBeforeTheWin; ++i) {
        SimShot s;
        s.atCell = true;
        s.row = kShots[i].first;
        s.col = kShots[i].second;
        o.shots.push_back(s);
    }
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    sim.run();
    ASSERT_TRUE(sim.idle()) << "the play ran out of frames before the board was still";
    ASSERT_EQ(sim.shotsFired(), static_cast<int>(kShotsBeforeTheWin));
    // The board half-way, where most of it still hangs, and then the won level's end.
    std::string actual = "[\n" + Describe(sim, kShotsBeforeTheWin) + ",\n";
    for (size_t i = kShotsBeforeTheWin; i < kShots.size(); ++i) {
        ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 3000)) << "shot " << i + 1;
        sim.fire(sim.cellCentre(kShots[i].first, kShots[i].second));
    }
    sim.run();
    ASSERT_TRUE(sim.idle()) << "the play ran out of frames before the board was still";
    ASSERT_TRUE(sim.levelOver()) << "the win flow did not finish";
    ASSERT_EQ(sim.shotsFired(), static_cast<int>(kShots.size()));
    actual += Describe(sim, kShots.size()) + "\n]\n";

    if (std::getenv("RIVERPOP_UPDATE_GOLDEN")) {
        std::ofstream(kGoldenFile) << actual;
        std::printf("rewrote %s\n", kGoldenFile);
        return;
    }
    std::ifstream in(kGoldenFile);
    ASSERT_TRUE(in) << "missing " << kGoldenFile << "; make it with RIVERPOP_UPDATE_GOLDEN=1";
    std::stringstream stored;
    stored << in.rdbuf();
    if (stored.str() == actual) return;

    auto want = support::Lines(stored.str()), got = support::Lines(actual);
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    ADD_FAILURE()
        << "The golden play (level " << kLevel << ", seed " << kSeed << ", " << kShots.size()
        << " shots) no longer goes as recorded in " << kGoldenFile << ".\n"
        << "First difference at line " << i + 1
        << ":\n  recorded: " << (i < want.size() ? want[i] : "(end)")
        << "\n  now:      " << (i < got.size() ? got[i] : "(end)")
        << "\nIf a change of the rules is meant to change this play, rewrite the file on purpose "
           "with\n"
        << "  RIVERPOP_UPDATE_GOLDEN=1 ctest --test-dir <build> -R Golden\n"
        << "and commit its diff saying why. Otherwise a rule changed by accident.\n\nNow:\n"
        << actual;
}

}  // namespace
}  // namespace riverpop
