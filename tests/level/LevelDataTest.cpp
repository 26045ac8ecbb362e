/*
 * Tests how a level description is filled from files and what survives when that fails. Two routes
 * are compared: the full read at level start, which sets map, limit, stars and colours, and the
 * lighter goal lookup, which takes over the mode and empties the colours. Both turn the level
 * number into a file number that wraps after 64, and a failed full read must leave the earlier
 * data in place. The fixture points the "Levels" folder at prepared files, and one test redirects
 * it to a temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>

#include "engine/Random.h"
#include "engine/Resources.h"
#include "level/LevelData.h"
#include "level/LevelReader.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

// wrap/ holds files 1, 2, 8 and 33; each file's star3 names it (301, 302, 308, 333).
class LevelDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resources.setFolder("Levels", std::string(RIVERPOP_TEST_FIXTURES) + "/levels/wrap");
    }

    bool LoadForLevel(int level, std::string* error = nullptr) {
        // A new generator with a fixed seed on each call keeps any random choice in the reader the
        // same from load to load.
        eng::Random random(3);
        return LevelReader::LoadDataFromLocal(data, level, board, random, error);
    }

    // Must stay declared before data, which holds a pointer to it: members are destroyed in
    // reverse order, so the pointer stays valid for as long as data lives.
    eng::Resources resources;
    LevelData data{&resources};
    BoardFields board;
};

TEST(LevelDataLimit, LimitAmountIsAWholeNumberWithinTheIntRange) {
    const std::pair<int64_t, int32_t> cases[] = {
        {5, 5}, {0, 0}, {-7, 0}, {INT64_C(1) << 24, 1 << 24}, {INT64_C(1) << 31, INT32_MAX}};
    LevelData data;
    for (const auto& [written, read] : cases) {
        data.SetLimitAmount(written);
        EXPECT_EQ(data.LimitAmount(), read) << written;
    }
    // Every move counts, however many there are.
    data.SetLimitAmount((INT64_C(1) << 24) + 1);
    // A float would have stored 16777217 as 16777216, and this step would then give 16777215
    // instead of 16777216.
    data.SetLimitAmount(int64_t{data.LimitAmount()} - 1);
    EXPECT_EQ(data.LimitAmount(), 1 << 24);
}

TEST_F(LevelDataTest, NewDescriptionHoldsTheStartingValues) {
    // Loading a level first gives the fields other values, so the checks below cannot pass on
    // leftovers.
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
    const std::pair<int, int> cases[] = {{1, 301}, {65, 301}, {33, 333},
                                         {2, 302}, {66, 302}, {72, 308}};
    for (const auto& [level, star3] : cases) {
        std::string error;
        ASSERT_TRUE(LoadForLevel(level, &error)) << level << ": " << error;
        EXPECT_EQ(data.star3, star3) << "level " << level;
        EXPECT_TRUE(error.empty());
    }
    // The last case was level 72, which wraps to file 8 (72 - 64), so these two values are that
    // file's.
    EXPECT_EQ(data.totalTargets, 2);
    EXPECT_EQ(data.mode, ModeGame::Animals);
}

TEST_F(LevelDataTest, MissingFileDoesNotStartTheLevelAndSaysWhy) {
    ASSERT_TRUE(LoadForLevel(8));
    std::string error;
    // Level 67 wraps to file 3, which the folder lacks; the message names the level asked for but
    // the path of the wrapped file.
    EXPECT_FALSE(LoadForLevel(67, &error));
    EXPECT_EQ(error, "Level 67 cannot start: its file " + resources.resolve("Levels/3", ".txt") +
                         " is missing");
    // The previous level's data is untouched, not half-read.
    EXPECT_EQ(data.star3, 308);
    EXPECT_EQ(data.map[0], 3);

    // Without resources even level 1, whose file exists, must fail cleanly, and a null error
    // pointer must be accepted.
    data = LevelData();
    EXPECT_FALSE(LoadForLevel(1, &error));
    EXPECT_NE(error.find("Level 1 cannot start"), std::string::npos);
    EXPECT_FALSE(LoadForLevel(1, nullptr));
}

// Only a regular file of at most 1 MB is read, and the message says what is wrong: a link
// to an endless device once took gigabytes, a named pipe blocked for ever.
TEST_F(LevelDataTest, AFileThatIsNoLevelFileDoesNotStartTheLevelAndSaysWhy) {
    support::TempDir dir("riverpop-levels");
    const std::string good = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/wrap/1.txt";
    ASSERT_EQ(::mkfifo(dir.file("1.txt").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("2.txt").c_str()), 0);
    // One byte over the limit, the smallest size that must be refused. The temporary stream closes
    // at the end of the statement, so the file is complete before it is read.
    std::ofstream(dir.file("3.txt")) << std::string(LevelReader::kMaxFileBytes + 1, '0');
    ASSERT_EQ(::mkdir(dir.file("4.txt").c_str(), 0700), 0);
    // A valid level padded with 1000 blank lines: extra length below the limit does no harm.
    std::ofstream(dir.file("5.txt")) << std::ifstream(good).rdbuf() << std::string(1000, '\n');
    ASSERT_EQ(::symlink(good.c_str(), dir.file("6.txt").c_str()), 0);
    resources.setFolder("Levels", dir.path());

    const std::pair<int, std::string> cases[] = {
        {1, "1.txt is a named pipe, not a text file"},
        {2, "2.txt is a device, not a text file"},
        {3, "3.txt is larger than the 1 MB limit"},
        {4, "4.txt is a directory, not a text file"},
        {7, "7.txt is missing"},
    };
    for (const auto& [level, reason] : cases) {
        std::string error;
        EXPECT_FALSE(LoadForLevel(level, &error)) << level;
        EXPECT_EQ(error, "Level " + std::to_string(level) + " cannot start: its file " +
                             dir.path() + "/" + reason);
        // The goal lookup meets the same bad file and must not change the mode either; the
        // starting mode, Vertical, gives Top.
        EXPECT_EQ(data.GetTarget(level), Target::Top) << "mode left as it was";
    }
    // A regular file, and a link to one, are read as before.
    for (int level : {5, 6}) {
        std::string error;
        EXPECT_TRUE(LoadForLevel(level, &error)) << level << ": " << error;
        EXPECT_EQ(data.star3, 301) << level;
    }
}

TEST_F(LevelDataTest, GoalLookupReadsTheLevelsOwnFile) {
    struct Case {
        int level;
        int target;
    };
    // 33 has a file of its own; 66 has none and falls back to file 2, the file the board
    // builder will read for it.
    const Case cases[] = {{1, static_cast<int>(Target::Top)},
                          {33, static_cast<int>(Target::Chicken)},
                          {2, 2},
                          {66, 2},
                          {8, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(data.GetTarget(c.level)), c.target) << c.level;
    }
    // Neither file 67 nor file 3 exists: the mode stays what it was.
    data.mode = ModeGame::Rounded;
    // The loop ended on a level whose target is 2, so Chicken can come only from the Rounded mode
    // set just above.
    EXPECT_EQ(data.GetTarget(67), Target::Chicken);
    EXPECT_FALSE(data.LoadLevel(67));
}

TEST_F(LevelDataTest, GoalLookupEmptiesColoursAndChangesNothingElse) {
    ASSERT_TRUE(LoadForLevel(72));
    // Without colours at this point, the check that the lookup empties them would prove nothing.
    ASSERT_FALSE(data.colorsDict.empty());
    auto map = data.map;
    float limit = data.LimitAmount();
    int star3 = data.star3, targets = data.totalTargets, colors = data.colors;

    // Level 33 is Rounded while the loaded level 72 is Animals, so the mode visibly changes while
    // the values saved above must not.
    EXPECT_EQ(data.GetTarget(33), Target::Chicken);
    EXPECT_TRUE(data.colorsDict.empty());
    EXPECT_EQ(data.mode, ModeGame::Rounded);
    EXPECT_EQ(data.map, map);
    EXPECT_EQ(data.LimitAmount(), limit);
    EXPECT_EQ(data.star3, star3);
    EXPECT_EQ(data.totalTargets, targets);
    EXPECT_EQ(data.colors, colors);

    // The full read at level start brings the colours back.
    ASSERT_TRUE(LoadForLevel(72));
    EXPECT_EQ(data.colorsDict.size(), 1u);
}

TEST_F(LevelDataTest, GoalLookupLooksOnlyAtModeLines) {
    data.colorsDict[0] = BallColor::red;
    // The limit, star and map lines are well formed and would change the data in a full read; here
    // they must be passed over, so limit 40, star 0 and an empty first cell remain.
    data.ProcesDataFromString("LIMIT 0/5\nMODE 2\nSTARS 1/2/3\n3 3 3\nMODE two\n");
    EXPECT_EQ(data.mode, ModeGame::Animals);  // "two" is no number: 2 stays
    EXPECT_TRUE(data.colorsDict.empty());
    EXPECT_EQ(data.LimitAmount(), 40);
    EXPECT_EQ(data.star1, 0);
    EXPECT_EQ(data.map[0], 0);
}

}  // namespace
}  // namespace riverpop
