// Soak: the built-in player plays every shipped level through the simulator's path. Each
// level must come to an end, won or lost, within a frame cap, with its flows finished
// and without a sanitizer report. Two seeds per level here; bench/run.sh plays fifty.
#include <gtest/gtest.h>

#include <string>

#include "app/AutoPlayer.h"
#include "app/SimRunner.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"

namespace riverpop {
namespace {

// Half an hour of scene time: far beyond any level's moves.
constexpr int64_t kFrameCap = 60 * 60 * 30;

struct Soak {
    int level;
    uint64_t seed;
};
void PrintTo(const Soak& s, std::ostream* os) { *os << "level " << s.level << ", seed " << s.seed; }

class SoakTest : public ::testing::TestWithParam<Soak> {};

TEST_P(SoakTest, LevelEndsWonOrLost) {
    SimOptions o;
    o.level = GetParam().level;
    o.seed = GetParam().seed;
    o.autoplay = true;
    o.maxFrames = kFrameCap;
    SimRunner sim(o);
    sim.player = AutoPlayer::ChooseShot;
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    float moves = Game(sim.scene()).LevelData.LimitAmount();
    sim.run();
    GameState end = Game(sim.scene()).GamePlay.GameStatus();
    ASSERT_TRUE(end == GameState::Win || end == GameState::GameOver)
        << "ended in state " << GameStateName(end) << " after " << sim.frames() << " frames";
    EXPECT_LT(sim.frames(), kFrameCap) << "hit the frame cap";
    EXPECT_TRUE(sim.levelOver()) << "the end-of-level flow did not finish";
    EXPECT_LE(sim.shotsFired(), static_cast<int>(moves));
    if (end == GameState::Win) {
        EXPECT_GE(sim.movesLeftAtWin(), 0);
        EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 0)
            << "the win flow left moves unthrown";
    }
}

std::vector<Soak> AllLevels() {
    std::vector<Soak> out;
    for (int level = 1; level <= 32; ++level)
        for (uint64_t seed : {11u, 12u}) out.push_back({level, seed});
    return out;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SoakTest, ::testing::ValuesIn(AllLevels()),
                         [](const ::testing::TestParamInfo<Soak>& i) {
                             return "Level" + std::to_string(i.param.level) + "Seed" +
                                    std::to_string(i.param.seed);
                         });

}  // namespace
}  // namespace riverpop
