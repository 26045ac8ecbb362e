#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "engine/Resources.h"
#include "level/LevelData.h"
#include "level/LevelReader.h"

namespace riverpop {
namespace {

const std::string kReaderFixtures = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/reader";

std::string Fixture(const std::string& name) {
    eng::Resources resources;
    resources.setFolder("Levels", kReaderFixtures);
    std::optional<std::string> text = resources.loadText("Levels/" + name);
    EXPECT_TRUE(text.has_value()) << "missing fixture " << name;
    return text.value_or("");
}

std::vector<BallColor> Colors(const LevelData& data) {
    std::vector<BallColor> out;
    int expectedKey = 0;
    for (const auto& [key, color] : data.colorsDict) {
        EXPECT_EQ(key, expectedKey++) << "colour keys must run 0, 1, 2 ... without gaps";
        out.push_back(color);
    }
    return out;
}

std::vector<int> Row(const LevelData& data, int row) {
    return std::vector<int>(data.map.begin() + 11 * row, data.map.begin() + 11 * row + 11);
}

std::vector<int> ProblemLines(const std::vector<LevelProblem>& problems) {
    std::vector<int> lines;
    for (const LevelProblem& p : problems) lines.push_back(p.line);
    return lines;
}

class LevelReaderTest : public ::testing::Test {
  protected:
    void Read(const std::string& name, uint64_t seed = 7) {
        eng::Random random(seed);
        problems.clear();
        LevelReader::ReadFull(data, Fixture(name), board, random, &problems);
    }

    LevelData data;
    BoardFields board;
    std::vector<LevelProblem> problems;
};

using C = BallColor;

// One file per behaviour; every value the file sets is compared.
struct ReaderCase {
    const char* file;
    ModeGame mode;
    int maxCols, maxRows;
    int limit;
    std::vector<BallColor> colors;
    int colorCount;
    std::vector<int> stars;
    int totalTargets;
    std::vector<std::pair<int, std::vector<int>>> rows;  // map row, its 11 cells
    std::vector<int> problemLines;
};

const std::vector<int> kOnes(11, 1);

// clang-format off
const ReaderCase kReaderCases[] = {
    // Colours in the order they first appear; 6, 7 and 8 are no colours, and the
    // COLOR LIMIT does not matter when the map has colours.
    {"color_order", ModeGame::Vertical, 11, 3, 30, {C::red, C::blue, C::yellow}, 5,
     {100, 200, 300}, 1,
     {{0, {0, 7, 6, 3, 0, 8, 0, 0, 3, 0, 0}}, {2, {3, 1, 5, 0, 0, 0, 0, 0, 0, 0, 3}}}, {}},
    {"default_colors_2", ModeGame::Vertical, 11, 2, 30, {C::yellow, C::red}, 2,
     {100, 200, 300}, 0, {{0, std::vector<int>(11, 6)}}, {}},
    // Clamped to 2..5 for the default colours (the loop could never end above 5).
    {"color_limit_1", ModeGame::Vertical, 11, 2, 30, {C::yellow, C::red}, 1,
     {100, 200, 300}, 0, {}, {4}},
    {"no_color_limit", ModeGame::Vertical, 11, 2, 30, {C::yellow, C::red}, 0,
     {100, 200, 300}, 0, {}, {1}},
    {"negative_limit", ModeGame::Vertical, 11, 1, 0, {C::blue, C::green, C::red}, 3,
     {100, 200, 300}, 0, {}, {3}},
    // Moves are whole numbers up to 999: 2^24 + 1 as a float could never count down, and
    // 2^31 - 1 would overflow on the first move added.
    {"huge_limit", ModeGame::Vertical, 11, 1, 999, {C::blue, C::green, C::red}, 3,
     {100, 200, 300}, 0, {}, {3}},
    {"int_max_limit", ModeGame::Vertical, 11, 1, 999, {C::blue, C::green, C::red}, 3,
     {100, 200, 300}, 0, {}, {3}},
    // A byte-order mark before the first keyword is skipped, not part of "MODE".
    {"bom", ModeGame::Rounded, 11, 2, 12, {C::blue, C::green}, 3, {100, 200, 300}, 0,
     {{0, {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}}, {1, {0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}}}, {}},
    // Only a piece's first character counts; the check still points at it.
    {"wide_cell", ModeGame::Vertical, 11, 1, 30, {C::red, C::blue}, 3,
     {100, 200, 300}, 0, {{0, {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}, {6}},
    {"crlf", ModeGame::Animals, 11, 2, 25, {C::blue, C::green, C::red}, 3,
     {100, 200, 300}, 1,
     {{0, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {1, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 8}}}, {}},
    // Keyword lines may stand between map rows; the later of two wins.
    {"later_keyword", ModeGame::Animals, 11, 2, 20, {C::blue, C::green}, 4,
     {400, 500, 600}, 0,
     {{0, {1, 1, 1, 1, 1, 7, 1, 1, 1, 1, 1}}, {1, std::vector<int>(11, 2)}}, {}},
    // Too few parts: the whole line is ignored.
    {"short_lines", ModeGame::Vertical, 11, 1, 33, {C::blue, C::green, C::red}, 3,
     {100, 200, 300}, 0, {}, {6, 7, 8}},
    // A value that is no number keeps the old one; the other values of the line count.
    {"not_numbers", ModeGame::Animals, 11, 1, 33, {C::blue, C::green, C::red}, 3,
     {150, 200, 350}, 0, {}, {6, 7, 7, 8, 9, 10}},
    {"targets", ModeGame::Animals, 11, 3, 30, {C::blue, C::green, C::red}, 3,
     {100, 200, 300}, 4,
     {{1, {1, 8, 2, 2, 3, 8, 1, 1, 2, 8, 3}}, {2, {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}}}, {}},
    // Row 70 lies beyond the 770 cells; its colour never reaches the board.
    {"beyond_770", ModeGame::Vertical, 11, 71, 40, {C::blue}, 3,
     {100, 200, 300}, 0, {{69, kOnes}}, {76}},
    // A column count so large or negative that the cells land outside the map.
    {"huge_columns", ModeGame::Vertical, -11, 2, 40, {C::blue}, 3,
     {100, 200, 300}, 0, {{0, kOnes}, {1, std::vector<int>(11, 0)}}, {7, 9}},
    // Blank lines, a comment-like line, a double and a trailing blank, a piece that is
    // no digit (keeps its place) and the reserved 9 (keeps its place, stays empty).
    {"blank_and_junk", ModeGame::Vertical, 11, 3, 30,
     {C::blue, C::green, C::red, C::violet, C::yellow}, 3, {100, 200, 300}, 0,
     {{0, {1, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0}}, {1, std::vector<int>(11, 4)},
      {2, std::vector<int>(11, 5)}, {3, std::vector<int>(11, 0)}},
     {6, 7, 7, 7, 8, 9, 12}},
};
// clang-format on

TEST_F(LevelReaderTest, ReadsEachFixtureAsExpected) {
    for (const ReaderCase& c : kReaderCases) {
        SCOPED_TRACE(c.file);
        data = LevelData();
        board = BoardFields{};
        Read(c.file);
        EXPECT_EQ(data.mode, c.mode);
        EXPECT_EQ(board.maxCols, c.maxCols);
        EXPECT_EQ(board.maxRows, c.maxRows);
        EXPECT_EQ(board.limitType, LIMIT::MOVES);
        EXPECT_EQ(data.LimitAmount(), c.limit);
        EXPECT_EQ(Colors(data), c.colors);
        EXPECT_EQ(data.colors, c.colorCount);
        EXPECT_EQ((std::vector<int>{data.star1, data.star2, data.star3}), c.stars);
        EXPECT_EQ(data.totalTargets, c.totalTargets);
        for (const auto& [row, cells] : c.rows)
            EXPECT_EQ(Row(data, row), cells) << "map row " << row;
        EXPECT_EQ(ProblemLines(problems), c.problemLines);
    }
}

TEST_F(LevelReaderTest, FiveDefaultColoursAreYellowRedThenTheOtherThreeInRandomOrder) {
    const std::set<BallColor> rest = {C::blue, C::green, C::violet};
    std::set<std::vector<BallColor>> orders;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Read("default_colors_5", seed);
        std::vector<BallColor> colors = Colors(data);
        ASSERT_EQ(colors.size(), 5u);
        EXPECT_EQ(colors[0], C::yellow);
        EXPECT_EQ(colors[1], C::red);
        EXPECT_EQ(std::set<BallColor>(colors.begin() + 2, colors.end()), rest);
        orders.insert(colors);
        EXPECT_TRUE(problems.empty());
    }
    EXPECT_GT(orders.size(), 1u) << "the three extra colours must come in a random order";
}

TEST_F(LevelReaderTest, ColorLimitAboveFiveStopsAtFiveColours) {
    Read("color_limit_9");
    EXPECT_EQ(Colors(data).size(), 5u);
    EXPECT_EQ(data.colors, 9);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 4);
    EXPECT_NE(problems[0].message.find("COLOR LIMIT 9"), std::string::npos);
}

TEST_F(LevelReaderTest, ValuesNotGivenKeepWhatThePreviousLevelLeft) {
    data.SetLimitAmount(12);
    data.mode = ModeGame::Rounded;
    data.star1 = 5;
    board = BoardFields{11, 9, LIMIT::MOVES};
    eng::Random random;
    LevelReader::ReadFull(data, "1 1 1 1 1 1 1 1 1 1 1\n", board, random);
    EXPECT_EQ(data.LimitAmount(), 12);
    EXPECT_EQ(data.mode, ModeGame::Rounded);
    EXPECT_EQ(data.star1, 5);
    EXPECT_EQ(board.maxRows, 9);
    EXPECT_EQ(Row(data, 0), kOnes);
}

TEST_F(LevelReaderTest, MapIsClearedBetweenLevels) {
    Read("long_map");
    ASSERT_EQ(Row(data, 19), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2}));
    Read("short_map");
    EXPECT_EQ(Row(data, 1), (std::vector<int>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}));
    for (int r = 2; r < LevelData::kRows; ++r) {
        EXPECT_EQ(Row(data, r), std::vector<int>(11, 0)) << "row " << r << " kept the old level";
    }
    EXPECT_EQ(Colors(data), (std::vector<BallColor>{C::yellow, C::violet}));
}

TEST_F(LevelReaderTest, PieceTableKnowsEveryDigitAndNothingElse) {
    // Letters are tested below; every other character names nothing.
    using K = LevelReader::PieceKind;
    const K expected[10] = {K::Empty, K::Color,  K::Color,   K::Color,  K::Color,
                            K::Color, K::Random, K::Chicken, K::Animal, K::Reserved};
    for (int d = 0; d <= 9; ++d) {
        std::optional<LevelReader::Piece> piece = LevelReader::PieceFor(static_cast<char>('0' + d));
        ASSERT_TRUE(piece.has_value()) << d;
        EXPECT_EQ(piece->kind, expected[d]) << d;
        EXPECT_EQ(piece->value, d);
    }
    for (char c : {' ', '\r', 'x', '-', '/', ':', 'r', 'l', 'A', 'B', '\0'})
        EXPECT_FALSE(LevelReader::PieceFor(c)) << c;
}

TEST_F(LevelReaderTest, EachSpecialHasOneLetter) {
    const std::pair<char, BallColor> cases[] = {{'R', BallColor::rainbow},
                                                {'L', BallColor::light},
                                                {'C', BallColor::cloud},
                                                {'H', BallColor::black_hole},
                                                {'E', BallColor::empty}};
    for (const auto& [letter, color] : cases) {
        std::optional<LevelReader::Piece> piece = LevelReader::PieceFor(letter);
        ASSERT_TRUE(piece.has_value()) << letter;
        EXPECT_EQ(piece->kind, LevelReader::PieceKind::Special) << letter;
        EXPECT_EQ(piece->value, static_cast<int>(color)) << letter;
    }
}

TEST_F(LevelReaderTest, SpecialsTakeTheirCellsAndAreNeverLevelColours) {
    Read("letters");
    EXPECT_TRUE(problems.empty()) << problems.front().line << ": " << problems.front().message;
    EXPECT_EQ(Row(data, 0), (std::vector<int>{10, 11, 12, 13, 14, 0, 3, 3, 1, 0, 10}));
    EXPECT_EQ(Row(data, 1), (std::vector<int>{0, 14, 5, 0, 0, 0, 0, 0, 0, 0, 11}));
    // The colours are those of the plain cells, in order; no special adds one.
    EXPECT_EQ(Colors(data), (std::vector<BallColor>{C::red, C::blue, C::yellow}));

    // A map of specials alone falls back to the default colours like an empty map.
    eng::Random random(7);
    LevelReader::ReadFull(data, "MODE 0\nSIZE 11/1\nCOLOR LIMIT 2\nR L C H E R L C H E R\n", board,
                          random);
    EXPECT_EQ(Colors(data), (std::vector<BallColor>{C::yellow, C::red}));
}

TEST_F(LevelReaderTest, UnknownLettersAreReportedAndLeftEmpty) {
    eng::Random random(7);
    LevelReader::ReadFull(data, "MODE 0\nSIZE 11/1\n1 r 1 X 1 1 1 1 1 1 1\n", board, random,
                          &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 3);
    EXPECT_EQ(problems[0].message,
              "cell \"r\" starts with neither a digit 0-8 nor a letter R L C H E; left empty");
    EXPECT_EQ(Row(data, 0), (std::vector<int>{1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(LevelReaderText, ParsesNumbersOnlyWhenWhollyNumeric) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"40", 40},
        {" -5 ", -5},
        {"+7\r", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"3.5", std::nullopt},
        {"1 2", std::nullopt},
        {"x", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LevelReader::ParseNumber(text), value) << text;
}

TEST(LevelReaderFiles, FileNumberWrapsEvery64Levels) {
    const std::pair<int, int> cases[] = {{1, 1},  {7, 7},  {33, 33},  {48, 48}, {64, 64},
                                         {65, 1}, {72, 8}, {128, 64}, {129, 1}, {1000, 40}};
    for (const auto& [level, file] : cases) {
        EXPECT_EQ(LevelReader::FileNumberForLevel(level), file) << "level " << level;
    }
    // As written, the remainder keeps the dividend's sign; LoadLevel never passes these.
    EXPECT_EQ(LevelReader::FileNumberForLevel(0), 0);
    EXPECT_EQ(LevelReader::FileNumberForLevel(-72), -8);
}

// Letters must not change what any file written before them reads as.
TEST(LevelReaderFiles, DigitFilesReadAsTheyDidBeforeLetters) {
    const std::string root = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/";
    std::ifstream golden(std::string(RIVERPOP_TEST_FIXTURES) + "/golden/old_levels.txt");
    ASSERT_TRUE(golden) << "missing golden/old_levels.txt";
    std::string line;
    int files = 0;
    while (std::getline(golden, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, mode, colors, targets, cells;
        fields >> file >> mode >> colors >> targets >> cells;
        std::ifstream in(root + file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::ostringstream text;
        text << in.rdbuf();

        // As `levels show` read them: from the starting values, with seed 1.
        LevelData data;
        BoardFields board;
        eng::Random random(1);
        LevelReader::ReadFull(data, text.str(), board, random);
        std::string readColors;
        for (const auto& entry : data.colorsDict)
            readColors +=
                (readColors.empty() ? "" : ",") + std::string(BallColorName(entry.second));
        size_t last = 0;
        for (size_t i = 0; i < data.map.size(); ++i)
            if (data.map[i] != 0) last = (i / 11 + 1) * 11;
        std::string readCells;
        for (size_t i = 0; i < last; ++i) readCells += std::to_string(data.map[i]);

        std::string readMode = ModeGameName(data.mode);
        if (readMode.empty()) readMode = std::to_string(static_cast<int>(data.mode));
        EXPECT_EQ(readMode, mode) << file;
        EXPECT_EQ(readColors.empty() ? "-" : readColors, colors) << file;
        EXPECT_EQ(std::to_string(data.totalTargets), targets) << file;
        EXPECT_EQ(readCells.empty() ? "-" : readCells, cells) << file;
        ++files;
    }
    EXPECT_GE(files, 60);
}

}  // namespace
}  // namespace riverpop
