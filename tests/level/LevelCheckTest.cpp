#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/LevelCheck.h"
#include "level/LevelData.h"

namespace riverpop {
namespace {

const char* const kHeader = "MODE 0\nSIZE 11/2\nLIMIT 0/30\nCOLOR LIMIT 3\nSTARS 100/200/300\n";

std::vector<std::string> Messages(std::string_view text) {
    // Line and message are joined into one string, so a right message on the wrong line also
    // fails; an empty result means no problem was found.
    std::vector<std::string> out;
    for (const LevelProblem& p : LevelCheck::CheckText(text)) {
        out.push_back(std::to_string(p.line) + ": " + p.message);
    }
    return out;
}

TEST(LevelCheck, CleanLevelHasNoProblems) {
    // The 8 in the second row is an animal, and it raises no problem although the mode is 0 and
    // not 2.
    std::string text = std::string(kHeader) +
                       "1 1 2 2 3 3 1 1 2 2 3\n"
                       "0 1 2 2 3 3 1 1 2 8 0\n";
    EXPECT_EQ(Messages(text), std::vector<std::string>{});
}

TEST(LevelCheck, SpecialsAreKnownAndWhatMakesNoSenseIsReported) {
    struct Case {
        const char* rows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Every letter is a bubble: connected, counted, no problem.
        {"1 R 2 L 3 C 1 H 2 E 3\n0 E 1 1 R 2 2 L C H 0\n", {}},
        // Specials are no colours: nothing on the board matches a shot.
        {"R L C H E R L C H E R\n0 0 0 0 0 0 0 0 0 0 0\n",
         {"6: the map has no coloured bubble (1-6); a shot has nothing to match"}},
        // A glass bubble in the top row is a target that nothing clears ...
        {"E 1 1 2 2 3 3 1 1 2 2\n1 1 2 2 3 3 1 1 2 2 3\n",
         {"6: an empty bubble (E) in the top row never pops and never falls unless a light "
          "(L) in that row drops it"}},
        // ... unless a light in that row drops it.
        {"E 1 1 2 2 L 3 1 1 2 2\n1 1 2 2 3 3 1 1 2 2 3\n", {}},
        // Lower-case and unknown letters are no specials.
        {"1 1 2 2 3 3 1 r 2 2 3\n1 1 2 2 3 3 1 1 2 2 B\n",
         {"6: cell \"r\" starts with neither a digit 0-8 nor a letter R L C H E; left empty",
          "7: cell \"B\" starts with neither a digit 0-8 nor a letter R L C H E; left empty"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Messages(std::string(kHeader) + c.rows), c.expected) << c.rows;
}

TEST(LevelCheck, RoundedMapMayFillCellRow70ButNoFurther) {
    // Map row 66 lands in cell row 70, the last one; row 67 would be below the board.
    auto rounded = [](int rows) {
        // The same count goes into SIZE and into the rows written below, so header and map agree
        // and only the board's depth is tested.
        std::string text = "MODE 1\nSIZE 11/" + std::to_string(rows) +
                           "\nLIMIT 0/30\nCOLOR LIMIT 3\nSTARS 100/200/300\n";
        for (int r = 0; r < rows; ++r) {
            // Row 4 holds the chicken with a 3 on each side, so both bubbles have something to
            // hang from and are not reported as loose.
            text += r == 4 ? "0 0 0 0 3 7 3 0 0 0 0\n" : "0 0 0 0 0 0 0 0 0 0 0\n";
        }
        return text;
    };
    EXPECT_EQ(Messages(rounded(67)), std::vector<std::string>{});
    EXPECT_EQ(Messages(rounded(68)),
              std::vector<std::string>{"73: a Rounded map starts 4 rows down: this row would be "
                                       "cell row 71, below the board's last (70)"});
}

TEST(LevelCheck, LooseBubblesAreFoundThroughTheShiftedRows) {
    // Odd rows sit half a cell right: (1,9) hangs from (0,10) alone, (2,9) from (1,9),
    // while (3,0) touches only the empty (2,0) and (2,1).
    std::string text =
        "MODE 0\nSIZE 11/4\nLIMIT 0/30\nCOLOR LIMIT 3\nSTARS 100/200/300\n"
        "1 1 1 1 1 1 1 1 0 0 1\n"
        "0 0 0 0 0 0 0 0 0 2 0\n"
        "0 0 0 0 0 0 0 0 0 2 0\n"
        "3 0 0 0 0 0 0 0 0 0 0\n";
    EXPECT_EQ(Messages(text),
              std::vector<std::string>{"9: 1 bubble is not connected to the top; it falls at "
                                       "the first shot"});
}

TEST(LevelCheck, RoundedBubblesHangFromTheChicken) {
    std::string text =
        "MODE 1\nSIZE 11/3\nLIMIT 0/30\nCOLOR LIMIT 3\nSTARS 100/200/300\n"
        "0 0 0 0 1 1 0 0 0 0 0\n"
        "0 0 0 0 0 7 0 0 0 0 0\n"
        "0 0 0 0 0 1 1 0 0 0 2\n";
    EXPECT_EQ(Messages(text),
              std::vector<std::string>{"8: 1 bubble is not connected to the chicken; it falls "
                                       "at the first shot"});
}

TEST(LevelCheck, ABlackHoleBesideTheChickenKeepsItIn) {
    auto rounded = [](const char* above, const char* middle) {
        return std::string("MODE 1\nSIZE 11/3\nLIMIT 0/30\nCOLOR LIMIT 3\nSTARS 100/200/300\n") +
               above + "\n" + middle + "\n0 0 0 0 1 1 0 0 0 0 0\n";
    };
    // The line number is left out here because each case puts its own in front: 6 for a hole in
    // map row 0, 7 for one in map row 1.
    const std::string kept =
        ": a black hole (H) touches the chicken: it never falls and nothing but a colour bomb "
        "takes it, so the chicken cannot be freed";
    // A round map starts 4 rows down, so its row 1 is an odd row: the chicken at (1,5)
    // touches (0,5), (0,6), (1,4) and (1,6) here, and neither (0,4) nor (1,3).
    EXPECT_EQ(Messages(rounded("0 0 0 0 1 1 H 0 0 0 0", "0 0 0 0 1 7 1 0 0 0 0")),
              std::vector<std::string>{"6" + kept});
    // Two holes stand in this row, but (1,6) touches the chicken and (1,3) does not, so exactly
    // one message is expected.
    EXPECT_EQ(Messages(rounded("0 0 0 0 1 1 0 0 0 0 0", "0 0 0 H 1 7 H 0 0 0 0")),
              std::vector<std::string>{"7" + kept});
    // Both holes are one cell too far away, at (0,4) and (1,3), so neither may be reported.
    EXPECT_EQ(Messages(rounded("0 0 0 0 H 1 1 0 0 0 0", "0 0 0 H 1 7 1 0 0 0 0")),
              std::vector<std::string>{});
}

TEST(LevelCheck, CheckingLeavesTheRunningLevelAlone) {
    eng::Scene scene;
    LevelData& running = Game(scene).LevelData;
    // These values all differ from what the two texts below would set (mode 0, limit 30, cells of
    // 1 or 2, blue or green), so any write into the running level shows.
    running.mode = ModeGame::Animals;
    running.SetLimitAmount(3);
    running.map[5] = 4;
    running.colorsDict[0] = BallColor::violet;
    LevelCheck::CheckText(std::string(kHeader) + "1 1 1 1 1 1 1 1 1 1 1\n");
    LevelCheck::LevelJson("x.txt", std::string(kHeader) + "2 2 2 2 2 2 2 2 2 2 2\n");
    EXPECT_EQ(running.mode, ModeGame::Animals);
    EXPECT_EQ(running.LimitAmount(), 3);
    EXPECT_EQ(running.map[5], 4);
    EXPECT_EQ(running.map[0], 0);
    // The size must be checked first and stop the test, since indexing a map with a missing key
    // would insert an entry.
    ASSERT_EQ(running.colorsDict.size(), 1u);
    EXPECT_EQ(running.colorsDict[0], BallColor::violet);
}

TEST(LevelCheck, JsonShowsWhatTheReaderMade) {
    std::string text =
        "MODE 2\nSIZE 11/4\nLIMIT 0/-3\nCOLOR LIMIT 4\nSTARS 10/20/30\n"
        "3 3 1 1 1 1 1 1 1 1 5\n"
        "0 8 0 0 0 0 0 0 0 0 0\n"
        "0 0 0 0 0 0 0 0 0 0 0\n"
        "0 0 0 0 0 0 0 0 0 0 0\n";
    std::vector<LevelProblem> problems;
    // Quotes in the file name are escaped, colours come in order of first appearance (3, 1, 5),
    // and the map ends after the last row with a piece in it: two rows are written although the
    // size still says 4.
    EXPECT_EQ(LevelCheck::LevelJson("dir/\"7\".txt", text, &problems),
              "{\"file\": \"dir/\\\"7\\\".txt\", \"mode\": \"Animals\", \"size\": [11, 4], "
              "\"limit\": 0, \"colors\": [\"red\", \"blue\", \"yellow\"], \"color_limit\": 4, "
              "\"stars\": [10, 20, 30], \"total_targets\": 1, "
              "\"map\": [[3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 5], [0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0]]}");
    EXPECT_EQ(problems, (std::vector<LevelProblem>{{3, "LIMIT moves -3 is negative; read as 0"}}));
}

TEST(LevelCheck, JsonOfUnknownModeAndDefaultColoursIsStable) {
    std::string text =
        "MODE 7\nSIZE 11/1\nLIMIT 0/9\nCOLOR LIMIT 5\nSTARS 1/2/3\n"
        "0 0 0 0 0 6 0 0 0 0 0\n";
    // The only piece is a 6, which is no colour, so the default colours are used: yellow and red
    // first, then three in random order. The second call can match only if that order is drawn the
    // same way each time.
    std::string first = LevelCheck::LevelJson("a.txt", text);
    EXPECT_NE(first.find("\"mode\": 7,"), std::string::npos) << first;
    EXPECT_NE(first.find("\"colors\": [\"yellow\", \"red\", "), std::string::npos) << first;
    EXPECT_EQ(LevelCheck::LevelJson("a.txt", text), first);
}

TEST(LevelCheck, OnlyNumberedFilesAreLevels) {
    // The name must be a positive number without a leading zero, followed by exactly ".txt" in
    // lower case; a number too large for an int is refused, not cut down.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"7.txt", 7},
        {"32.txt", 32},
        {"100.txt", 100},
        {"07.txt", std::nullopt},
        {"0.txt", std::nullopt},
        {"a.txt", std::nullopt},
        {"7.TXT", std::nullopt},
        {".txt", std::nullopt},
        {"7.txt.bak", std::nullopt},
        {"-1.txt", std::nullopt},
        {"99999999999.txt", std::nullopt},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(LevelCheck::LevelFileNumber(name), number) << name;
}

}  // namespace
}  // namespace riverpop
