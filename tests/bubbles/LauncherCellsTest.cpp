// The launcher cells while the win flow throws the moves left out: every bubble leaves,
// the flow ends with the result popup and nothing is left behind.
#include <gtest/gtest.h>

#include <string>

#include "app/SimRunner.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"

namespace riverpop {
namespace {

const std::string kLevels = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/instant-win";

// The level is won the moment play starts, with all twelve moves left: the win flow takes
// one bubble out of the catapult per frame while "boxSecond" is still gliding the next
// one over. A catapult that took such a bubble back restarted its glide every frame, so
// it never left and the flow never ended.
TEST(LauncherCellsTest, WinFlowThrowsOutEveryMoveAndEnds) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SimOptions o;
        o.level = 1;
        o.seed = seed;
        o.levelsDir = kLevels;
        o.maxFrames = 3000;
        SimRunner sim(o);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        sim.run();
        EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win) << "seed " << seed;
        EXPECT_EQ(sim.movesLeftAtWin(), 12) << "seed " << seed;
        EXPECT_TRUE(sim.levelOver())
            << "seed " << seed << ": the win flow did not end in " << sim.frames() << " frames";
        EXPECT_EQ(Game(sim.scene()).LevelData.LimitAmount(), 0) << "seed " << seed;
        EXPECT_EQ(sim.scene().findFirstWithTag("Ball"), nullptr)
            << "seed " << seed << ": a thrown bubble stayed";
    }
}

}  // namespace
}  // namespace riverpop
