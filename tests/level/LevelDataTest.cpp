#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/Random.h"
#include "engine/Resources.h"
#include "level/LevelData.h"
#include "level/LevelReader.h"

namespace riverpop {
namespace {

// wrap/ holds files 1, 2, 8 and 33; each file's star3 names it (301, 302, 308, 333).
class LevelDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resources.setFolder("Levels", std::string(RIVERPOP_TEST_FIXTURES) + "/levels/wrap");
    }

    bool LoadForLevel(int level, std::string* error = nullptr) {
        eng::Random random(3);
        return LevelReader::LoadDataFromLocal(data, level, board, random, error);
    }

    eng::Resources resources;
    LevelData data{&resources};
    BoardFields board;
};

TEST(LevelDataLimit, LimitAmountNeverGoesBelowZero) {
    const std::pair<float, float> cases[] = {{5, 5}, {40.5f, 40.5f}, {0, 0}, {-0.5f, 0}, {-7, 0}};
    LevelData data;
    for (const auto& [written, read] : cases) {
        data.SetLimitAmount(written);
        EXPECT_EQ(data.LimitAmount(), read) << written;
    }
}

TEST_F(LevelDataTest, NewDescriptionHoldsTheStartingValues) {
    ASSERT_TRUE(LoadForLevel(8));
    data = LevelData(&resources);
    EXPECT_EQ(data.mode, ModeGame::Vertical);
    EXPECT_EQ(data.LimitAmount(), 40);
    EXPECT_TRUE(data.colorsDict.empty());
    EXPECT_EQ(data.colors, 0);
    EXPECT_EQ(data.star1 + data.star2 + data.star3, 0);
    EXPECT_EQ(data.totalTargets, 0);
    for (int v : data.map) ASSERT_EQ(v, 0);
    EXPECT_EQ(data.resources(), &resources);
}

TEST_F(LevelDataTest, FullReaderTakesTheWrappedFile) {
    const std::pair<int, int> cases[] = {{1, 301}, {49, 301}, {33, 333},
                                         {2, 302}, {50, 302}, {56, 308}};
    for (const auto& [level, star3] : cases) {
        std::string error;
        ASSERT_TRUE(LoadForLevel(level, &error)) << level << ": " << error;
        EXPECT_EQ(data.star3, star3) << "level " << level;
        EXPECT_TRUE(error.empty());
    }
    EXPECT_EQ(data.totalTargets, 2);
    EXPECT_EQ(data.mode, ModeGame::Animals);
}

TEST_F(LevelDataTest, MissingFileDoesNotStartTheLevelAndSaysWhy) {
    ASSERT_TRUE(LoadForLevel(8));
    std::string error;
    EXPECT_FALSE(LoadForLevel(51, &error));
    EXPECT_EQ(error, "Level 51 cannot start: its file Levels/3.txt is missing");
    // The previous level's data is untouched, not half-read.
    EXPECT_EQ(data.star3, 308);
    EXPECT_EQ(data.map[0], 3);

    data = LevelData();
    EXPECT_FALSE(LoadForLevel(1, &error));
    EXPECT_NE(error.find("Level 1 cannot start"), std::string::npos);
    EXPECT_FALSE(LoadForLevel(1, nullptr));
}

TEST_F(LevelDataTest, GoalLookupReadsTheLevelsOwnFile) {
    struct Case {
        int level;
        int target;
    };
    // 33 has a file of its own; 50 has none and falls back to file 2, the file the board
    // builder will read for it.
    const Case cases[] = {{1, static_cast<int>(Target::Top)},
                          {33, static_cast<int>(Target::Chicken)},
                          {2, 2},
                          {50, 2},
                          {8, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(data.GetTarget(c.level)), c.target) << c.level;
    }
    // Neither file 51 nor file 3 exists: the mode stays what it was.
    data.mode = ModeGame::Rounded;
    EXPECT_EQ(data.GetTarget(51), Target::Chicken);
    EXPECT_FALSE(data.LoadLevel(51));
}

TEST_F(LevelDataTest, GoalLookupEmptiesColoursAndChangesNothingElse) {
    ASSERT_TRUE(LoadForLevel(56));
    ASSERT_FALSE(data.colorsDict.empty());
    auto map = data.map;
    float limit = data.LimitAmount();
    int star3 = data.star3, targets = data.totalTargets, colors = data.colors;

    EXPECT_EQ(data.GetTarget(33), Target::Chicken);
    EXPECT_TRUE(data.colorsDict.empty());
    EXPECT_EQ(data.mode, ModeGame::Rounded);
    EXPECT_EQ(data.map, map);
    EXPECT_EQ(data.LimitAmount(), limit);
    EXPECT_EQ(data.star3, star3);
    EXPECT_EQ(data.totalTargets, targets);
    EXPECT_EQ(data.colors, colors);

    // The full read at level start brings the colours back.
    ASSERT_TRUE(LoadForLevel(56));
    EXPECT_EQ(data.colorsDict.size(), 1u);
}

TEST_F(LevelDataTest, GoalLookupLooksOnlyAtModeLines) {
    data.colorsDict[0] = BallColor::red;
    data.ProcesDataFromString("LIMIT 0/5\nMODE 2\nSTARS 1/2/3\n3 3 3\nMODE two\n");
    EXPECT_EQ(data.mode, ModeGame::Animals);  // "two" is no number: 2 stays
    EXPECT_TRUE(data.colorsDict.empty());
    EXPECT_EQ(data.LimitAmount(), 40);
    EXPECT_EQ(data.star1, 0);
    EXPECT_EQ(data.map[0], 0);
}

}  // namespace
}  // namespace riverpop
