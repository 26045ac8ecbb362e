// The human-like players of `rate --skill`: a play repeats for its seed, and the aim strays
// by the skill's stated spread around what the built-in player would choose.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/HumanPlayer.h"
#include "app/PlayerSkill.h"
#include "app/ShotPredictor.h"
#include "app/SimRunner.h"
#include "engine/Random.h"

namespace riverpop {
namespace {

const std::string kRoomyLevels = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/roomy";

std::string Play(const PlayerSkill& skill, int level, uint64_t seed) {
    SimOptions o;
    o.level = level;
    o.seed = seed;
    o.levelsDir = kRoomyLevels;
    o.autoplay = true;
    SimRunner sim(o);
    sim.player = HumanPlayer(skill, seed);
    std::string error;
    if (!sim.start(&error)) return error;
    sim.run();
    return sim.resultJson();
}

TEST(HumanPlayerTest, APlayRepeatsForItsSeed) {
    for (const char* name : {"expert", "casual", "novice"}) {
        SCOPED_TRACE(name);
        const PlayerSkill* skill = PlayerSkill::Named(name);
        ASSERT_NE(skill, nullptr);
        std::string first = Play(*skill, 2, 7);
        ASSERT_NE(first.find("\"shots\": "), std::string::npos) << first;
        EXPECT_EQ(Play(*skill, 2, 7), first);
    }
    EXPECT_EQ(PlayerSkill::Named("Expert"), nullptr);
    EXPECT_EQ(PlayerSkill::Named(""), nullptr);
}

// One board, many players of a skill (one per seed): each means the built-in player's
// choice and throws it with its own error. The skills here have no other draw, so the
// choice is the same for all of them.
TEST(HumanPlayerTest, TheAimStraysByTheSkillsSpread) {
    SimOptions o;
    o.level = 2;
    o.seed = 3;
    o.levelsDir = kRoomyLevels;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 3000));
    eng::Vec2 origin = ShotPredictor(sim.scene()).origin();

    for (const char* name : {"expert", "casual", "novice"}) {
        SCOPED_TRACE(name);
        PlayerSkill skill = *PlayerSkill::Named(name);
        skill.valueNoise = 0;
        skill.bankChance = 1;
        skill.swapChance = 0;  // a swap would change the board for the next player
        AutoPlayer::Habits h;
        h.judgedAimError = skill.judgedAimError;
        h.maxBounces = skill.maxBounces;
        h.bankCost = skill.bankCost;
        h.swaps = false;
        h.digs = skill.digs;
        h.setsUp = skill.setsUp;
        std::optional<AutoPlayer::Choice> meant = AutoPlayer::Choose(sim, h);
        ASSERT_TRUE(meant.has_value());
        ASSERT_FALSE(meant->swap);

        constexpr int kPlayers = 40;
        double sum = 0, squares = 0;
        for (int k = 0; k < kPlayers; ++k) {
            HumanPlayer player(skill, 100 + static_cast<uint64_t>(k));
            std::optional<eng::Vec3> aim = player(sim);
            ASSERT_TRUE(aim.has_value());
            eng::Vec2 d = aim->xy() - origin;
            double off = std::atan2(d.y, d.x) * 180.0 / 3.141592653589793 - meant->angle;
            sum += off;
            squares += off * off;
        }
        double mean = sum / kPlayers;
        double spread = std::sqrt(squares / kPlayers - mean * mean);
        EXPECT_LT(std::fabs(mean), 3 * skill.aimError / std::sqrt(kPlayers));
        EXPECT_GT(spread, 0.7 * skill.aimError);
        EXPECT_LT(spread, 1.3 * skill.aimError);
    }
}

}  // namespace
}  // namespace riverpop
