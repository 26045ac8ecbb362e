/*
 * Pins the names of the game's enums to their numeric values. Ball colours are checked in both
 * directions, value to name and name to value, so the two lookups cannot drift apart. Modes,
 * states and boosts are checked from value to name, and the unnamed values tried here must give an
 * empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "level/GameTypes.h"

namespace riverpop {
namespace {

TEST(GameTypes, BallColorNamesAreTheTagsAndReadBack) {
    // The array position is the enum value, so a reordered enum fails: value 3 must be "red".
    const char* const tags[] = {"none",   "blue",   "green",   "red",   "violet",
                                "yellow", "random", "chicken", "animal"};
    for (int v = 0; v <= 8; ++v) {
        BallColor color = static_cast<BallColor>(v);
        EXPECT_EQ(std::string(BallColorName(color)), tags[v]);
        EXPECT_EQ(BallColorFromName(tags[v]), color);
    }
    EXPECT_EQ(std::string(BallColorName(static_cast<BallColor>(9))), "");
    EXPECT_EQ(BallColorFromName(""), std::nullopt) << "9 has no name, and no name reads as 9";
    const char* const specials[] = {"rainbow", "light", "cloud", "black_hole", "empty"};
    for (int v = 10; v <= 14; ++v) {
        BallColor color = static_cast<BallColor>(v);
        // Specials start at 10, so value 13 is compared with specials[3], "black_hole".
        EXPECT_EQ(std::string(BallColorName(color)), specials[v - 10]);
        EXPECT_EQ(BallColorFromName(specials[v - 10]), color);
        EXPECT_TRUE(IsSpecial(color));
        EXPECT_FALSE(IsPlainColor(color));
    }
    EXPECT_EQ(std::string(BallColorName(static_cast<BallColor>(15))), "");
    // Lookup is case-sensitive: "blue" is a colour, "Blue" is not.
    EXPECT_EQ(BallColorFromName("Blue"), std::nullopt);
    EXPECT_EQ(BallColorFromName(""), std::nullopt);
}

TEST(GameTypes, EnumNamesFollowTheirValues) {
    EXPECT_EQ(std::string(ModeGameName(ModeGame::Animals)), "Animals");
    EXPECT_EQ(std::string(ModeGameName(static_cast<ModeGame>(3))), "");
    EXPECT_EQ(std::string(GameStateName(GameState::WaitForChicken)), "WaitForChicken");
    EXPECT_EQ(std::string(GameStateName(GameState::BlockedGame)), "BlockedGame");
    EXPECT_EQ(std::string(GameStateName(static_cast<GameState>(-1))), "");
    EXPECT_EQ(std::string(BoostTypeName(BoostType::FireBallBoost)), "FireBallBoost");
}

}  // namespace
}  // namespace riverpop
