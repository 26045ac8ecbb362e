// The built-in player: plays from what a player sees, the same way for a seed, swaps when
// the next bubble serves better, and wins the easy levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/SimRunner.h"
#include "bubbles/LockLevelRounded.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {
namespace {

const std::string kSwapLevels = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/swap";
// Shipped maps with room to play: the shipped move limits are tuned to this very player.
const std::string kRoomyLevels = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/roomy";

std::string Play(int level, uint64_t seed, const std::string& levels = {}) {
    SimOptions o;
    o.level = level;
    o.seed = seed;
    o.levelsDir = levels;
    o.autoplay = true;
    SimRunner sim(o);
    sim.player = AutoPlayer::ChooseShot;
    std::string error;
    if (!sim.start(&error)) return error;
    sim.run();
    return sim.resultJson();
}

TEST(AutoPlayerTest, PlaysTheSameWayForASeed) {
    std::string first = Play(12, 4);
    EXPECT_NE(first.find("\"shots\": "), std::string::npos) << first;
    EXPECT_EQ(Play(12, 4), first);
}

TEST(AutoPlayerTest, WinsTheFirstLevels) {
    for (int level : {1, 2, 3})
        for (uint64_t seed : {1u, 2u}) {
            std::string json = Play(level, seed, kRoomyLevels);
            EXPECT_NE(json.find("\"state\": \"Win\""), std::string::npos)
                << "level " << level << " seed " << seed << ": " << json.substr(0, 200);
        }
}

// Choosing reads the board and the launcher and draws nothing: the game's random
// streams, its objects and its board are as they were.
TEST(AutoPlayerTest, ChoosingLeavesTheGameAsItWas) {
    SimOptions o;
    o.level = 8;
    o.seed = 3;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 2000));
    eng::Random game = sim.scene().random();
    eng::Random launcher = Game(sim.scene()).creatorBall.Instance->launcherRandom();
    size_t objects = sim.scene().objectCount();
    auto board = [&] {
        std::string out;
        for (const SimBubble& b : sim.board())
            out += std::to_string(b.row) + "," + std::to_string(b.col) + " " + b.tag + "\n";
        return out;
    };
    std::string before = board();
    std::vector<std::string> bubbles = sim.launcher();
    ASSERT_TRUE(AutoPlayer::ChooseShot(sim).has_value());
    EXPECT_EQ(sim.scene().random().next(), game.next());
    EXPECT_EQ(Game(sim.scene()).creatorBall.Instance->launcherRandom().next(), launcher.next());
    EXPECT_EQ(sim.scene().objectCount(), objects);
    EXPECT_EQ(board(), before);
    // The same two bubbles wait, in either order: the player may have swapped them.
    std::vector<std::string> after = sim.launcher();
    std::sort(bubbles.begin(), bubbles.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, bubbles);
}

// Only the blue pair can pop. When blue waits as the next bubble, the player swaps it in
// (and throws once it has glided into the catapult); when blue is in the catapult it
// throws at once. Either way the first throw pops the pair.
TEST(AutoPlayerTest, SwapsInTheNextBubbleWhenOnlyItCanPop) {
    int swapped = 0, direct = 0;
    for (uint64_t seed = 1; seed <= 40 && (swapped < 2 || direct < 1); ++seed) {
        SimOptions o;
        o.level = 1;
        o.seed = seed;
        o.levelsDir = kSwapLevels;
        o.autoplay = true;
        SimRunner sim(o);
        std::vector<std::string> before;
        int calls = 0;
        sim.player = [&](SimRunner& s) -> std::optional<eng::Vec3> {
            if (calls++ > 0) return std::nullopt;
            before = s.launcher();
            return AutoPlayer::ChooseShot(s);
        };
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        sim.run();
        ASSERT_EQ(before.size(), 2u);
        bool blueFirst = before[0] == "blue", blueNext = before[1] == "blue";
        if (!blueFirst && !blueNext) continue;
        EXPECT_EQ(sim.shotsFired(), 1) << "seed " << seed;
        EXPECT_EQ(Game(sim.scene()).mainscript.Score(), 60)
            << "seed " << seed << ": launcher was " << before[0] << ", " << before[1];
        ++(blueFirst ? direct : swapped);
    }
    EXPECT_GE(swapped, 2);
    EXPECT_GE(direct, 1);
}

// On a round board the player aims only once the wheel has (nearly) stopped turning.
TEST(AutoPlayerTest, WaitsForTheRoundBoardToSettle) {
    SimOptions o;
    o.level = 6;
    o.seed = 2;
    o.levelsDir = kRoomyLevels;
    o.autoplay = true;
    SimRunner sim(o);
    int aims = 0, early = 0;
    sim.player = [&](SimRunner& s) {
        std::optional<eng::Vec3> aim = AutoPlayer::ChooseShot(s);
        if (aim && aims < 8) {
            ++aims;
            LockLevelRounded* wheel = Game(sim.scene()).LockLevelRounded.Instance.get();
            float left = std::fabs(
                std::remainder(wheel->newRot.degrees() - wheel->gameObject().rotation(), 360.0f));
            if (left > AutoPlayer::kSettledWheel) ++early;
        }
        return aim;
    };
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    sim.run();
    EXPECT_GE(aims, 4);
    EXPECT_EQ(early, 0);
    EXPECT_EQ(Game(sim.scene()).GamePlay.GameStatus(), GameState::Win);
}

}  // namespace
}  // namespace riverpop
