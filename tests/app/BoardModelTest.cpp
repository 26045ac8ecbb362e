// The built-in player's reading of the board: neighbours as the game's distances make
// them, the pop and cut-off of a shot, and how deep the goal lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/BoardModel.h"
#include "app/SimRunner.h"
#include "engine/GameObject.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/creatorBall.h"
#include "support/CaseNames.h"

namespace riverpop {
namespace {

constexpr uint8_t kBlue = 1, kGreen = 2, kRed = 3, kYellow = 5;
constexpr int kCols = BoardModel::kColumns;
int At(int row, int col) { return row * kCols + col; }

std::set<int> Neighbours(const BoardModel& b, int cell) {
    int out[6];
    int n = b.neighbours(cell, out);
    return {out, out + n};
}

SimRunner* StartLevel(SimRunner& sim, std::string* error) {
    if (!sim.start(error)) return nullptr;
    sim.runUntil([&] { return sim.gateOpen(); }, 2000);
    return &sim;
}

// The grid's neighbours must be exactly the cells the game's searches reach: those
// within the group search's 0.9 bei of each other, in the real scene's layout.
TEST(BoardModelTest, NeighboursAreTheCellsWithinTheGroupSearchDistance) {
    SimOptions o;
    o.level = 1;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(StartLevel(sim, &error)) << error;
    BoardModel board = BoardModel::Current(sim.scene());
    const auto& cells = Game(sim.scene()).creatorBall.Instance->squares;
    ASSERT_EQ(static_cast<size_t>(board.cellCount()), cells.size() - cells.size() % kCols);
    float limit = Game(sim.scene()).GamePlay.bei * 0.9f;
    for (int i = 0; i < board.cellCount(); ++i) {
        std::set<int> near;
        for (int j = 0; j < board.cellCount(); ++j)
            if (j != i && eng::distance(cells[static_cast<size_t>(i)]->position(),
                                        cells[static_cast<size_t>(j)]->position()) <= limit)
                near.insert(j);
        ASSERT_EQ(Neighbours(board, i), near) << "cell " << i / kCols << "," << i % kCols;
    }
}

// What the player reads is what the simulator reports: every settled bubble, in its cell.
TEST(BoardModelTest, CurrentReadsEverySettledBubbleInItsCell) {
    for (int level : {5, 16, 19}) {
        SimOptions o;
        o.level = level;
        SimRunner sim(o);
        std::string error;
        ASSERT_TRUE(StartLevel(sim, &error)) << error;
        BoardModel board = BoardModel::Current(sim.scene());
        std::vector<SimBubble> bubbles = sim.board();
        ASSERT_FALSE(bubbles.empty());
        EXPECT_EQ(board.bubbles(), static_cast<int>(bubbles.size())) << "level " << level;
        for (const SimBubble& b : bubbles)
            EXPECT_EQ(board.at(At(b.row, b.col)), BoardModel::KindOf(b.tag))
                << "level " << level << " cell " << b.row << "," << b.col;
    }
}

struct PlayCase {
    const char* name;
    std::vector<std::pair<int, uint8_t>> bubbles;  // cell, kind; row 0 bubbles are targets
    int shot;
    uint8_t colour;
    int group, popped, dropped, targets, remaining, points;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class PlayTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayTest, PopsAndCutsOffAsTheRulesSay) {
    const PlayCase& c = GetParam();
    BoardModel b(8, false);
    for (auto [cell, kind] : c.bubbles) b.set(cell, kind, cell < kCols);
    BoardModel::Outcome o = b.play(c.shot, c.colour);
    EXPECT_EQ(o.group, c.group);
    EXPECT_EQ(o.popped, c.popped);
    EXPECT_EQ(o.dropped, c.dropped);
    EXPECT_EQ(o.targets, c.targets);
    EXPECT_EQ(o.remaining, c.remaining);
    EXPECT_EQ(o.points, c.points);
    // The board itself is left as it was; after() gives the board the shot leaves.
    EXPECT_EQ(b.bubbles(), static_cast<int>(c.bubbles.size()));
    EXPECT_EQ(b.after(c.shot, c.colour).bubbles(), c.remaining);
}

// A green pair in the top row with a third green below it; two reds and a yellow hang
// from that green only; a blue pair hangs from the top elsewhere.
const std::vector<std::pair<int, uint8_t>> kHanging = {
    {At(0, 3), kGreen}, {At(0, 4), kGreen},  {At(1, 3), kGreen}, {At(2, 3), kRed},
    {At(2, 4), kRed},   {At(3, 3), kYellow}, {At(0, 8), kBlue},  {At(1, 8), kBlue}};

INSTANTIATE_TEST_SUITE_P(
    Shots, PlayTest,
    ::testing::Values(
        PlayCase{"ThreeInARowPop",
                 {{At(0, 0), kBlue}, {At(0, 1), kBlue}},
                 At(1, 0),
                 kBlue,
                 3,
                 3,
                 0,
                 2,
                 0,
                 60},
        PlayCase{"TwoDoNotPop",
                 {{At(0, 0), kBlue}, {At(0, 2), kRed}},
                 At(1, 0),
                 kBlue,
                 2,
                 0,
                 0,
                 0,
                 3,
                 0},
        PlayCase{"OtherColourDoesNotJoin",
                 {{At(0, 0), kBlue}, {At(0, 1), kRed}},
                 At(1, 0),
                 kBlue,
                 2,
                 0,
                 0,
                 0,
                 3,
                 0},
        // Two cells apart in the same row do not touch.
        PlayCase{"GapBreaksGroup",
                 {{At(0, 0), kBlue}, {At(0, 2), kBlue}},
                 At(1, 2),
                 kBlue,
                 2,
                 0,
                 0,
                 0,
                 3,
                 0},
        PlayCase{"PopCutsOffWhatHangsFromIt", kHanging, At(1, 4), kGreen, 4, 4, 3, 2, 2, 100},
        PlayCase{"ChainBelowThePopFalls",
                 {{At(0, 0), kRed}, {At(0, 1), kRed}, {At(1, 1), kBlue}, {At(2, 1), kBlue}},
                 At(1, 0),
                 kRed,
                 3,
                 3,
                 2,
                 2,
                 0,
                 60}),
    support::NameFrom(&PlayCase::name));

TEST(BoardModelTest, RoundBoardHangsFromTheChickenOnly) {
    BoardModel b(12, true);
    int chicken = At(5, 5);
    b.set(chicken, BoardModel::kChicken);
    // A red pair beside the chicken, a blue hanging from the red pair, and a yellow in
    // row 0 that nothing holds: row 0 does not anchor a round board.
    b.set(At(4, 5), kRed);
    b.set(At(5, 4), kRed);
    b.set(At(3, 5), kBlue);
    b.set(At(0, 2), kYellow);
    BoardModel::Outcome o = b.play(At(4, 4), kRed);
    EXPECT_EQ(o.popped, 3);
    EXPECT_EQ(o.dropped, 2);  // the blue and the yellow
    EXPECT_EQ(o.remaining, 1);
    EXPECT_EQ(b.after(At(4, 4), kRed).at(chicken), BoardModel::kChicken);
}

TEST(BoardModelTest, AnimalsFallWithWhatHoldsThem) {
    BoardModel b(6, false);
    b.set(At(0, 0), kBlue, true);
    b.set(At(0, 1), kBlue, true);
    b.set(At(1, 1), BoardModel::kAnimal);
    BoardModel::Outcome o = b.play(At(1, 0), kBlue);
    EXPECT_EQ(o.popped, 3);
    EXPECT_EQ(o.animals, 1);
}

TEST(BoardModelTest, GoalDepthCountsTheBubblesBetweenGoalAndOpenCells) {
    BoardModel b(6, false);
    b.set(At(0, 5), kBlue, true);
    EXPECT_EQ(b.goalDepth(), 0);  // open all round
    // Fill rows 1 to 3 right across: three bubbles stand between the target and the
    // open cells below.
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < kCols; ++c) b.set(At(r, c), kRed);
    EXPECT_EQ(b.goalDepth(), 3);
    // Cells shut in above a full row are not open: the target's own neighbours do not
    // help while nothing can reach them.
    b.set(At(0, 4), BoardModel::kEmpty);
    EXPECT_EQ(b.goalDepth(), 3);
    b.set(At(3, 5), BoardModel::kEmpty);
    EXPECT_EQ(b.goalDepth(), 2);
}

}  // namespace
}  // namespace riverpop
