// Special bubbles placed by level letters, and the three boosts: what each pops, what it
// spares and what it scores, played through the simulator's path on small levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "bubbles/ColorBallScript.h"
#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Rigidbody2D.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "progress/BoostButtons.h"
#include "progress/BoostShop.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"
#include "progress/PreTutorial.h"
#include "support/BoardHarness.h"

namespace riverpop {
namespace {

using support::BoardHarness;
using support::LevelText;

constexpr int kVertical = 0, kAnimals = 2;

using Cells = std::vector<std::pair<int, int>>;

// What became of the bubble that started in a cell.
enum class Fate { Stays, Popped, Falls };

// Destroyed is asked before falling, so a bubble that is both counts as popped. An empty reference
// must be caught first, as there is no bubble left to ask.
Fate FateOf(const eng::ObjRef& ref) {
    if (!ref) return Fate::Popped;  // popped and gone
    ball& b = BoardHarness::bubble(ref.get());
    if (b.Destroyed()) return Fate::Popped;
    if (b.falling) return Fate::Falls;
    return Fate::Stays;
}

// The words make a failed comparison readable, where the enum itself would print as a number.
const char* FateName(Fate f) {
    return f == Fate::Stays ? "stays" : f == Fate::Popped ? "popped" : "falls";
}

// References to the bubbles of the first rows, taken before anything moves. FateOf can then ask
// what became of the bubble that started in a cell, even after the cell is empty or holds another
// one.
struct Board {
    std::vector<std::vector<eng::ObjRef>> cells;
    explicit Board(BoardHarness& h, int rows) {
        for (int r = 0; r < rows; ++r) {
            cells.emplace_back();
            for (int c = 0; c < 11; ++c) cells.back().push_back(h.at(r, c));
        }
    }
    // The pair is row, then column. Nothing checks the range, so the row must be below the count
    // given to the constructor and the column below 11.
    eng::ObjRef& at(std::pair<int, int> rc) {
        return cells[static_cast<size_t>(rc.first)][static_cast<size_t>(rc.second)];
    }
};

// The score of the pops alone: read before anything falling could reach a pot.
constexpr float kPopTime = 0.4f;

// ---- specials at a landing --------------------------------------------------------------

struct LandingCase {
    const char* name;
    std::vector<std::string> rows;
    int r, c;  // where the shot rests
    BallColor shot;
    Cells popped, falls, stays;
    int score;  // points of the pops (falling bubbles score later, in pots)
};

TEST(SpecialsAtALanding, EachSpecialPopsSparesAndScoresByItsRule) {
    // Odd rows sit half a cell to the right, so a shot at (1, 0) touches (0, 0) and (0, 1). In the
    // first case it therefore makes a group of three with the red bubble and the rainbow, worth 10
    // + 20 + 30 = 60. The light case scores only 10 for the light and 10 for the shot, since the
    // rest of the row falls instead of popping.
    const LandingCase cases[] = {
        {"a rainbow takes the shot's colour and joins its group",
         {"3 R 0 0 0 0 0 0 0 0 8"},
         1,
         0,
         BallColor::red,
         {{0, 0}, {0, 1}},
         {},
         {{0, 10}},
         60},
        {"a rainbow matches any colour",
         {"1 R 0 0 0 0 0 0 0 0 8"},
         1,
         0,
         BallColor::blue,
         {{0, 0}, {0, 1}},
         {},
         {{0, 10}},
         60},
        {"a rainbow and the shot alone are no group",
         {"R 2 0 0 0 0 0 0 0 0 8"},
         1,
         0,
         BallColor::red,
         {},
         {},
         {{0, 0}, {0, 1}},
         0},
        {"a light pops with the shot and drops its row",
         {"1 1 1 1 1 1 1 1 1 1 8", "2 2 L 2 2 0 0 0 0 0 0"},
         2,
         2,
         BallColor::red,
         {{1, 2}},
         {{1, 0}, {1, 1}, {1, 3}, {1, 4}},
         {{0, 0}, {0, 5}, {0, 10}},
         20},
        {"an empty bubble is no colour and stays",
         {"3 3 E 0 0 0 0 0 0 0 8"},
         1,
         1,
         BallColor::red,
         {{0, 0}, {0, 1}},
         {},
         {{0, 2}, {0, 10}},
         60},
        {"a black hole a shot lands beside is just a bubble",
         {"H 1 0 0 0 0 0 0 0 0 8"},
         1,
         0,
         BallColor::red,
         {},
         {},
         {{0, 0}, {0, 1}},
         0},
    };
    for (const LandingCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case gets a level of its own, so its score starts from nothing and no bubble is
        // left over from the case before.
        BoardHarness h(LevelText(kAnimals, tc.rows));
        ASSERT_TRUE(h.ok()) << h.error;
        // The references have to be collected before the landing, while every bubble is still in
        // its starting cell.
        Board board(h, static_cast<int>(tc.rows.size()));
        eng::GameObject* shot = h.place(tc.r, tc.c, tc.shot);
        // The raw pointer may be left dangling once the shot pops, so its fate is asked through a
        // reference, which empties instead.
        eng::ObjRef shotRef = shot;
        h.land(shot);
        // 0.4 s at 60 frames a second makes 24 frames: time for the pops, but too little for a
        // fallen bubble to add pot points.
        h.frames(static_cast<int>(kPopTime * 60));
        for (auto rc : tc.popped)
            EXPECT_STREQ(FateName(FateOf(board.at(rc))), "popped") << rc.first << "," << rc.second;
        for (auto rc : tc.falls)
            EXPECT_STREQ(FateName(FateOf(board.at(rc))), "falls") << rc.first << "," << rc.second;
        for (auto rc : tc.stays)
            EXPECT_STREQ(FateName(FateOf(board.at(rc))), "stays") << rc.first << "," << rc.second;
        // In these cases the shot is part of whatever scores, so a score above 0 also means that
        // the shot itself popped.
        EXPECT_EQ(FateOf(shotRef), tc.score > 0 ? Fate::Popped : Fate::Stays);
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), tc.score);
    }
}

// Two lights beside one shot: each pops, scores and drops its own row, whether they share
// a row (where one light's row would otherwise carry the other off unpopped) or not; the
// shot pops once.
TEST(SpecialsAtALanding, EveryLightBesideTheShotClearsItsRowAndScores) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int r, c;
        Cells lights, falls;
    };
    // In the first case the shot at (1, 4) has a light on either side in its own row. In the
    // second, the shot at (2, 2) touches (1, 2) above and (3, 2) below, so two different rows must
    // be cleared.
    const Case cases[] = {
        {"in one row",
         {"1 1 1 1 1 1 1 1 1 1 8", "2 2 2 L 0 L 2 2 0 0 0"},
         1,
         4,
         {{1, 3}, {1, 5}},
         {{1, 0}, {1, 2}, {1, 6}, {1, 7}}},
        {"above and below",
         {"1 1 1 1 1 1 1 1 1 1 8", "2 2 L 2 2 0 0 0 0 0 0", "5 5 0 5 5 0 0 0 0 0 0",
          "4 4 L 4 4 0 0 0 0 0 0"},
         2,
         2,
         {{1, 2}, {3, 2}},
         {{1, 0}, {1, 4}, {3, 0}, {3, 4}}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        BoardHarness h(LevelText(kAnimals, tc.rows));
        ASSERT_TRUE(h.ok()) << h.error;
        Board board(h, static_cast<int>(tc.rows.size()));
        eng::GameObject* shot = h.place(tc.r, tc.c, BallColor::green);
        eng::ObjRef shotRef = shot;
        h.land(shot);
        h.frames(static_cast<int>(kPopTime * 60));
        for (auto rc : tc.lights)
            EXPECT_EQ(FateOf(board.at(rc)), Fate::Popped) << rc.first << "," << rc.second;
        for (auto rc : tc.falls)
            EXPECT_EQ(FateOf(board.at(rc)), Fate::Falls) << rc.first << "," << rc.second;
        EXPECT_EQ(FateOf(shotRef), Fate::Popped);
        // The top row holds no light and must be left alone.
        EXPECT_EQ(FateOf(board.at({0, 0})), Fate::Stays);
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), 30)
            << "10 for each light and 10 for the shot, once";
    }
}

TEST(SpecialsAtALanding, ACloudTurnsOnlyWhilePlayingButAPopTurnsItAnyway) {
    BoardHarness h(LevelText(kAnimals, {"C 2 0 0 0 0 5 5 0 0 8", "0 0 0 0 0 0 0 0 0 0 0"}));
    ASSERT_TRUE(h.ok()) << h.error;
    // The cloud is followed by its object: turning changes the tag and mainColor of the same
    // bubble rather than replacing it.
    eng::GameObject* cloud = h.at(0, 0);
    ASSERT_EQ(cloud->tag(), "cloud");

    // A shot beside it while play is blocked (the level's start) leaves it a cloud. Not a
    // pause: that holds the whole level still, pops included.
    Game(h.scene()).GamePlay.SetGameStatus(GameState::BlockedGame);
    eng::GameObject* shot = h.place(1, 0, BallColor::red);
    // Only this step of a landing is run, so what is seen comes from the check of the neighbours
    // and not from a pop.
    BoardHarness::bubble(shot).checkNearestColor();
    EXPECT_EQ(cloud->tag(), "cloud");

    // A pop beside it turns it, whatever the status.
    BoardHarness::bubble(shot).DestroySingle(shot);
    h.frames(12);
    // The test does not fix which colour the cloud takes. It accepts those present: green and
    // yellow from the map, and red from the shot.
    std::set<std::string> onBoard = {"green", "yellow", "red"};
    EXPECT_TRUE(onBoard.count(cloud->tag())) << cloud->tag();
    EXPECT_NE(cloud->getComponent<ColorBallScript>()->mainColor, BallColor::cloud);

    // While playing, a landing beside a cloud turns it.
    Game(h.scene()).GamePlay.SetGameStatus(GameState::Playing);
    // A fresh level is needed because the first cloud has already turned; its score also starts at
    // 0 for the last check.
    BoardHarness h2(LevelText(kAnimals, {"C 2 0 0 0 0 5 5 0 0 8"}));
    ASSERT_TRUE(h2.ok()) << h2.error;
    eng::GameObject* cloud2 = h2.at(0, 0);
    h2.land(h2.place(1, 0, BallColor::red));
    EXPECT_NE(cloud2->tag(), "cloud");
    EXPECT_EQ(Game(h2.scene()).mainscript.Score(), 0) << "a cloud turning scores nothing";
}

// ---- the colour bomb's blast --------------------------------------------------------------

TEST(ColourBomb, PopsEverythingAroundButChickensAnimalsAndEmptyBubbles) {
    // The bomb rests at (1, 5); its six neighbours are (0, 5), (0, 6), (1, 4), (1, 6),
    // (2, 5), (2, 6).
    struct Case {
        const char* name;
        std::string row0, row1, row2;
        Cells spared;
        int score;
    };
    // The k-th pop is worth 10 x k and the bomb is the first. Six neighbours make seven pops, 10 +
    // 20 + ... + 70 = 280; sparing one leaves six pops and 210; sparing two leaves five and 150.
    const Case cases[] = {
        {"six plain bubbles",
         "0 0 0 0 0 1 2 0 0 0 0",
         "0 0 0 0 3 0 4 0 0 0 0",
         "0 0 0 0 0 5 1 0 0 0 8",
         {},
         280},
        {"one of them a chicken",
         "0 0 0 0 0 1 7 0 0 0 0",
         "0 0 0 0 3 0 4 0 0 0 0",
         "0 0 0 0 0 5 1 0 0 0 8",
         {{0, 6}},
         210},
        {"an animal and an empty bubble",
         "0 0 0 0 0 1 2 0 0 0 0",
         "0 0 0 0 E 0 4 0 0 0 0",
         "0 0 0 0 0 8 1 0 0 0 8",
         {{1, 4}, {2, 5}},
         150},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        BoardHarness h(LevelText(kAnimals, {tc.row0, tc.row1, tc.row2}));
        ASSERT_TRUE(h.ok()) << h.error;
        Board board(h, 3);
        eng::GameObject* bomb = h.place(1, 5, BallColor::red);
        ball& b = BoardHarness::bubble(bomb);
        // The boost is set on the placed bubble directly, so neither the stock nor the boost
        // buttons play a part here.
        b.SetBoost(BoostType::ColorBallBoost);
        ASSERT_TRUE(b.IsColorBomb());
        int combo = h.ms().ComboCount();
        // The bomb is stopped by hand in the cell where it was placed, so the blast has a known
        // centre and does not depend on a flight.
        b.StopBall(false, nullptr);
        h.frames(static_cast<int>(kPopTime * 60));
        // The whole blast raises the combo by one, however many bubbles it pops.
        EXPECT_EQ(h.ms().ComboCount(), combo + 1);
        // A set makes each neighbour's expected fate a simple lookup: listed cells must stay, the
        // others must pop.
        std::set<std::pair<int, int>> spared(tc.spared.begin(), tc.spared.end());
        for (auto rc : Cells{{0, 5}, {0, 6}, {1, 4}, {1, 6}, {2, 5}, {2, 6}})
            EXPECT_EQ(FateOf(board.at(rc)), spared.count(rc) ? Fate::Stays : Fate::Popped)
                << rc.first << "," << rc.second;
        EXPECT_EQ(FateOf(board.at({2, 10})), Fate::Stays) << "out of reach";
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), tc.score)
            << "10 x k for the k-th, the bomb first";
    }
}

// ---- shots that fly: the black hole and the fire ball ------------------------------------

// Runs until the thrown bubble has been handed to the controller and the clean-up is over.
bool SettleShot(BoardHarness& h) {
    // Two frames pass first, because the conditions below could still hold from before the throw
    // and end the wait at once.
    h.frames(2);
    return h.runUntil([&] { return h.sim().gateOpen() && h.cleanupOver(); }, 1200);
}

TEST(BlackHole, SwallowsTheShotWhichCountsAsAMissAndScoresItsPop) {
    // The level allows 20 moves, which is why 19 must be left after the one throw.
    BoardHarness h(LevelText(kAnimals, {"3 3 0 0 0 H 0 0 0 1 8"}, 20));
    ASSERT_TRUE(h.ok()) << h.error;
    eng::ObjRef hole = h.at(0, 5);
    size_t before = h.settled().size();
    // The mark separates the sounds of this throw from those played while the level started.
    size_t mark = h.playMark();
    // The reference is taken while the bubble is still in the catapult, since afterwards that
    // place belongs to another one.
    eng::ObjRef shot = h.sim().scene().find("boxCatapult")->getComponent<Grid>()->Busy();
    h.sim().fire(h.cellPos(0, 5));
    // It goes into the hole: it never takes a cell, not even while its pop runs.
    bool tookCell = false;
    // The condition doubles as an observer: it looks at the shot on each check and remembers
    // whether it ever had a cell. Looking only at the end would miss a cell taken for a moment.
    // The wait ends when the shot is gone.
    h.runUntil(
        [&] {
            tookCell |= shot && BoardHarness::bubble(shot.get()).mesh;
            return !shot;
        },
        300);
    EXPECT_FALSE(tookCell);
    // The shot may vanish before the controller is ready again, so the board, moves and score are
    // read only after this second wait.
    ASSERT_TRUE(SettleShot(h)) << "play goes on after the hole";
    EXPECT_EQ(FateOf(hole), Fate::Stays) << "the hole stays";
    EXPECT_EQ(h.settled().size(), before) << "the shot never joins the board";
    EXPECT_EQ(Game(h.scene()).LevelData.LimitAmount(), 19) << "the move counts";
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 10);
    EXPECT_EQ(h.ms().ComboCount(), 0);
    auto clips = h.clipsSince(mark);
    EXPECT_NE(std::find(clips.begin(), clips.end(), "black_hole"), clips.end());
}

TEST(BlackHole, AColourBombStillGoesOffAtIt) {
    BoardHarness h(LevelText(kAnimals, {"3 3 0 0 1 H 2 0 0 1 8"}, 20));
    ASSERT_TRUE(h.ok()) << h.error;
    Board board(h, 1);
    // The boost has to be pressed before the throw, as it changes the bubble that is waiting in
    // the catapult.
    ASSERT_TRUE(h.sim().pressBoost(BoostType::ColorBallBoost));
    h.sim().fire(h.cellPos(0, 5));
    ASSERT_TRUE(SettleShot(h));
    // The blast takes the hole itself at column 5 along with the bubbles on both sides.
    for (int c : {4, 5, 6}) EXPECT_EQ(FateOf(board.at({0, c})), Fate::Popped) << c;
    EXPECT_EQ(FateOf(board.at({0, 0})), Fate::Stays);
    // The map has seven bubbles and the blast removes three, which leaves four; a bomb that stayed
    // would make it five.
    EXPECT_EQ(h.settled().size(), 4u) << "the bomb does not settle";
}

// A column of full rows, so that every cell near the fire ball's path is taken.
std::vector<std::string> FullRows(int n) {
    std::vector<std::string> rows;
    const char* patterns[] = {"1 2 3 4 1 2 3 4 1 2 3", "2 3 4 1 2 3 4 1 2 3 4",
                              "3 4 1 2 3 4 1 2 3 4 1", "4 1 2 3 4 1 2 3 4 1 2"};
    // The four patterns repeat, so row 4 is like row 0. None of them has a free cell, and any
    // number of rows can be asked for.
    for (int r = 0; r < n; ++r) rows.push_back(patterns[r % 4]);
    return rows;
}

// The squares are stored row by row with 11 to a row, so index 25 is in row 2. A cell that is not
// on the board gives -1.
int RowOfCell(BoardHarness& h, eng::GameObject* cell) {
    const auto& squares = h.creator().squares;
    for (size_t i = 0; i < squares.size(); ++i)
        if (squares[i].get() == cell) return static_cast<int>(i) / 11;
    return -1;
}

TEST(FireBall, BurnsNineStopsOnTheTenthAndSettlesWhereItStopped) {
    const int rows = 14;
    // Fourteen full rows are more than the ball can burn, so it is the limit that stops it and not
    // the end of the board.
    BoardHarness h(LevelText(kVertical, FullRows(rows), 20));
    ASSERT_TRUE(h.ok()) << h.error;
    ASSERT_TRUE(h.sim().pressBoost(BoostType::FireBallBoost));
    // The boost changes the bubble already in the catapult, so the reference taken here is the
    // ball that will fly.
    eng::ObjRef fire = h.scene().find("boxCatapult")->getComponent<Grid>()->Busy();
    ASSERT_TRUE(fire);
    ball& fb = BoardHarness::bubble(fire.get());
    EXPECT_TRUE(fb.fireBall);
    size_t before = h.settled().size();
    h.sim().fire({0, 4, 0});
    int cellRow = -1;
    ASSERT_TRUE(h.runUntil(
        [&] {
            // The row is noted as soon as the ball has a cell and is no longer looking for one.
            // The reference is tested first because the ball pops after settling and may be gone
            // at a later check.
            if (fire && fb.mesh && !fb.findMesh) cellRow = RowOfCell(h, fb.mesh.get());
            return cellRow >= 0;
        },
        600));
    h.frames(static_cast<int>(kPopTime * 60));
    // Its own pop and nine burnt bubbles at 10 each.
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 100);
    // Exactly nine fewer means that nothing else left the board, and that the fire ball has not
    // stayed on it as an extra bubble.
    EXPECT_EQ(h.settled().size(), before - 9);
    // It took one of the cells it burnt free, inside the board, not a cell below it.
    EXPECT_GE(cellRow, 0);
    // The rows run from 0 to 13, so a row of 14 or more would be a cell hanging under the map.
    EXPECT_LT(cellRow, rows) << "settled below the board";
}

TEST(FireBall, PassesChickensAnimalsAndEmptyBubblesForFree) {
    // The path straight up from the catapult runs through the middle columns.
    std::vector<std::string> rows = {"1 1 1 1 1 2 1 1 1 1 1", "0 0 0 0 E 8 0 0 0 0 0",
                                     "0 0 0 0 0 E 0 0 0 0 0", "0 0 0 0 8 E 0 0 0 0 0"};
    BoardHarness h(LevelText(kVertical, rows, 20));
    ASSERT_TRUE(h.ok()) << h.error;
    Board board(h, 4);
    ASSERT_TRUE(h.sim().pressBoost(BoostType::FireBallBoost));
    h.sim().fire({0, 4, 0});
    ASSERT_TRUE(SettleShot(h));
    // These can stay because they still hang from the top row after (0, 5) burns: (1, 4) also
    // touches (0, 4), and (1, 5) also touches (0, 6). The lower ones hang from those two.
    for (auto rc : Cells{{1, 4}, {1, 5}, {2, 5}, {3, 4}, {3, 5}})
        EXPECT_EQ(FateOf(board.at(rc)), Fate::Stays) << rc.first << "," << rc.second;
    // The ball reaches this bubble after passing the others, so its pop shows that they neither
    // stopped it nor put it out.
    EXPECT_EQ(FateOf(board.at({0, 5})), Fate::Popped) << "the first plain bubble burns";
}

// The fire ball flies without its round collider; it must still bounce off the walls as
// a plain bubble does (where the aiming line shows the bounce), not leave through them.
TEST(FireBall, BouncesOffTheWallsLikeAnyThrownBubble) {
    // Throws one bubble on a fresh copy of the same board at the same point, with or without the
    // boost, and returns where it was in each frame. The boost is then the only difference between
    // the two paths.
    auto flight = [](bool fire) {
        std::vector<eng::Vec3> path;
        BoardHarness h(LevelText(kVertical, {"3 3 3 3 3 3 3 3 3 3 3"}, 20));
        EXPECT_TRUE(h.ok()) << h.error;
        // ASSERT cannot be used where a value is returned, so a failed start leaves by hand. The
        // empty path then fails the size checks below.
        if (!h.ok()) return path;
        if (fire) {
            EXPECT_TRUE(h.sim().pressBoost(BoostType::FireBallBoost));
        }
        eng::ObjRef shot = h.scene().find("boxCatapult")->getComponent<Grid>()->Busy();
        h.sim().fire({-3.5f, -1.0f, 0});
        // The position is read before the frame runs, so the first entry is the starting point. A
        // bubble that disappears ends the path early.
        for (int i = 0; i < 40 && shot; ++i) {
            path.push_back(shot->position());
            h.frames(1);
        }
        return path;
    };
    std::vector<eng::Vec3> plain = flight(false), fire = flight(true);
    // Both paths must be complete before they are compared, because the loop below reads entries
    // 26 to 39 of each without a further check.
    ASSERT_EQ(fire.size(), 40u);
    ASSERT_EQ(plain.size(), 40u);
    // The throw goes to the left, where x is negative, so the smallest x is the furthest the ball
    // got towards that wall.
    float minX = 0;
    for (const eng::Vec3& p : fire) minX = std::min(minX, p.x);
    EXPECT_GT(minX, -3.6f) << "the fire ball left through the wall";
    // From a few frames after the bounce on, both fly the same path.
    for (size_t i = 26; i < 40; ++i) {
        EXPECT_NEAR(fire[i].x, plain[i].x, 0.02f) << "frame " << i;
        EXPECT_NEAR(fire[i].y, plain[i].y, 0.02f) << "frame " << i;
    }
    // Having kept inside the wall is not enough, as a ball stuck to it would too; the last
    // position must be well back towards the middle.
    EXPECT_GT(fire.back().x, -1.0f) << "it came back off the wall";
}

// ---- the boost buttons ------------------------------------------------------------------

struct ButtonLevel : BoardHarness {
    ButtonLevel() : BoardHarness(LevelText(kAnimals, {"3 3 0 0 0 0 0 0 0 1 8"}, 20)) {}
    InitScript& profile() { return *Game(scene()).InitScript.Instance.get(); }
    BoostButtons& buttons() {
        return *scene().find("Canvas")->findChild("Boosts")->getComponent<BoostButtons>();
    }
    eng::GameObject* shop() { return GamePopups::CanvasChild(scene(), "BoostShop"); }
    // This is the bubble waiting now, so after a throw the same call may give a different one. The
    // button tests make no throw and keep seeing the same bubble.
    eng::GameObject* catapult() {
        return scene().find("boxCatapult")->getComponent<Grid>()->Busy();
    }
};

TEST(BoostButtons, APressSpendsOneAndArmsTheCatapultOrAddsFiveMoves) {
    ButtonLevel h;
    ASSERT_TRUE(h.ok()) << h.error;
    // Two are stocked so that one is left after the first press; the refused press further down
    // then has something it could wrongly spend.
    h.profile().AddBoost(BoostType::ColorBallBoost, 2);
    h.profile().AddBoost(BoostType::FiveBallsBoost, 1);
    h.buttons().FiveBallsBoost();
    EXPECT_EQ(Game(h.scene()).LevelData.LimitAmount(), 25) << "the moves come at once";
    EXPECT_EQ(h.profile().StoredBoost(BoostType::FiveBallsBoost), 0);

    h.buttons().ColorBallBoost();
    EXPECT_TRUE(BoardHarness::bubble(h.catapult()).IsColorBomb());
    EXPECT_EQ(h.catapult()->tag(), "Ball");
    EXPECT_EQ(h.profile().StoredBoost(BoostType::ColorBallBoost), 1);
    // One boost per catapult bubble: a second press before the throw spends nothing.
    h.profile().AddBoost(BoostType::FireBallBoost, 1);
    h.buttons().ColorBallBoost();
    h.buttons().FireBallBoost();
    EXPECT_EQ(h.profile().StoredBoost(BoostType::ColorBallBoost), 1);
    EXPECT_EQ(h.profile().StoredBoost(BoostType::FireBallBoost), 1);
    EXPECT_FALSE(BoardHarness::bubble(h.catapult()).fireBall);
    // A refused press must not be taken for an empty stock, which would have opened the shop.
    EXPECT_FALSE(h.shop()->activeSelf());
}

TEST(BoostButtons, WithNoStockThePopupOffersTheBoostAndPlayResumes) {
    ButtonLevel h;
    ASSERT_TRUE(h.ok()) << h.error;
    // The mark is taken before the press, so that the click it makes can be told from the silence
    // of the later one.
    size_t mark = h.playMark();
    h.buttons().FireBallBoost();
    ASSERT_TRUE(h.shop()->activeSelf());
    EXPECT_EQ(Game(h.scene()).GamePlay.GameStatus(), GameState::Pause);
    BoostShop* shop = h.shop()->getComponent<BoostShop>();
    EXPECT_EQ(shop->boostType, BoostType::FireBallBoost);
    EXPECT_EQ(shop->title->text, "Fire ball");
    // Prices are stored by boost, with the fire ball's at index 2. Comparing with the table keeps
    // the test valid when a price changes.
    EXPECT_EQ(shop->price->text, std::to_string(shop->prices[2]));
    EXPECT_EQ(h.profile().StoredBoost(BoostType::FireBallBoost), 0) << "never below 0";
    EXPECT_FALSE(BoardHarness::bubble(h.catapult()).fireBall);

    // While the popup is open the buttons do nothing, not even click.
    size_t open = h.playMark();
    // With one in stock the press would succeed if it were let through, so an unchanged stock
    // shows that the popup blocks it.
    h.profile().AddBoost(BoostType::ColorBallBoost, 1);
    h.buttons().ColorBallBoost();
    // An unchanged mark means that no sound was played since the popup opened.
    EXPECT_EQ(h.playMark(), open);
    EXPECT_EQ(h.profile().StoredBoost(BoostType::ColorBallBoost), 1);
    EXPECT_GT(open, mark) << "the press that opened it clicked";

    shop->CloseMenu();
    EXPECT_FALSE(h.shop()->activeSelf());
    // The popup closes at once, but the return to Playing is allowed up to 120 frames.
    EXPECT_TRUE(h.runUntil(
        [&] { return Game(h.scene()).GamePlay.GameStatus() == GameState::Playing; }, 120));
}

TEST(BoostButtons, ABoostBoughtInThePopupArmsTheCatapultBubble) {
    ButtonLevel h;
    ASSERT_TRUE(h.ok()) << h.error;
    h.buttons().FireBallBoost();
    BoostShop* shop = h.shop()->getComponent<BoostShop>();
    // The purse is filled with the price and 2 more, so exactly 2 gems must remain, whatever the
    // price is.
    h.profile().AddGems(shop->prices[2] + 2);
    shop->BuyBoost();
    EXPECT_TRUE(BoardHarness::bubble(h.catapult()).fireBall);
    EXPECT_EQ(Game(h.scene()).InitScript.Gems, 2);
    // The store is checked as well as the value in memory, since only the stored one lasts after
    // the game closes. The default of -1 makes a missing key fail.
    EXPECT_EQ(h.scene().store().getInt("Gems", -1), 2);
    EXPECT_EQ(h.profile().StoredBoost(BoostType::FireBallBoost), 0) << "bought and used";
    EXPECT_FALSE(h.shop()->activeSelf());
    EXPECT_TRUE(h.runUntil(
        [&] { return Game(h.scene()).GamePlay.GameStatus() == GameState::Playing; }, 120));
}

TEST(BoostButtons, StockLabelsShowTheStoredStockOrThePlus) {
    ButtonLevel h;
    ASSERT_TRUE(h.ok()) << h.error;
    // The labels are indexed by the value of the boost, so their order must follow BoostType.
    auto label = [&](BoostType t) { return h.buttons().labels[static_cast<size_t>(t)].get(); };
    // The plus sign is a sibling of the label, which is why it is looked up through the label's
    // parent.
    auto plus = [&](BoostType t) { return label(t)->gameObject().parent()->findChild("plus"); };
    for (BoostType t :
         {BoostType::FiveBallsBoost, BoostType::ColorBallBoost, BoostType::FireBallBoost}) {
        // The profile starts with no stock, so each button shows its plus and hides the number.
        EXPECT_FALSE(label(t)->gameObject().activeSelf());
        EXPECT_TRUE(plus(t)->activeSelf());
    }
    // Written straight to the store (as a shop reward is): shown by the next frame.
    h.scene().store().setInt("FireBallBoost", 3);
    h.frames(1);
    EXPECT_EQ(label(BoostType::FireBallBoost)->text, "3");
    EXPECT_TRUE(label(BoostType::FireBallBoost)->gameObject().activeSelf());
    EXPECT_FALSE(plus(BoostType::FireBallBoost)->activeSelf());
    // A stock below 0 is shown like an empty one, and never as a negative number.
    h.scene().store().setInt("FireBallBoost", -1);
    h.frames(1);
    EXPECT_EQ(label(BoostType::FireBallBoost)->text, "+");
    EXPECT_TRUE(plus(BoostType::FireBallBoost)->activeSelf());

    // Buttons take presses only while playing.
    for (auto& b : h.buttons().buttons) EXPECT_TRUE(b->interactable);
    Game(h.scene()).GamePlay.SetGameStatus(GameState::Pause);
    // The buttons follow the game status when a frame runs, so the change is not visible before
    // this.
    h.frames(1);
    for (auto& b : h.buttons().buttons) EXPECT_FALSE(b->interactable);
}

// ---- the levels that bring them in ------------------------------------------------------

TEST(SpecialLevels, EachSpecialIsBroughtInByALevelThatShowsIt) {
    struct Case {
        int level;
        BallColor special;  // none: the level brings nothing new
    };
    // Levels 34 and 48 are the counterexamples: they bring in nothing new, so both the text and
    // the picture must be hidden there.
    const Case cases[] = {{33, BallColor::rainbow},    {34, BallColor::none},
                          {35, BallColor::light},      {37, BallColor::cloud},
                          {39, BallColor::black_hole}, {41, BallColor::empty},
                          {48, BallColor::none}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        SimOptions o;
        // Only the level is set and the folder keeps its default, unlike the small levels written
        // out in the other tests.
        o.level = c.level;
        SimRunner sim(o);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        sim.runUntil([&] { return Game(sim.scene()).GamePlay.GameStatus() == GameState::Playing; },
                     600);
        // The picture was shown (and closed by the simulator, as a player would).
        eng::GameObject* pre = GamePopups::CanvasChild(sim.scene(), "PreTutorial");
        ASSERT_TRUE(pre);
        auto* picture = pre->getComponent<PreTutorial>();
        ASSERT_TRUE(picture->specialText);
        bool shows = c.special != BallColor::none;
        // The text and the picture keep their own active flags, so they still tell what was shown
        // after the popup around them has closed.
        EXPECT_EQ(picture->specialText->gameObject().activeSelf(), shows);
        EXPECT_EQ(picture->specialPicture->gameObject().activeSelf(), shows);
        // The remaining checks need a special to name and count, so they do not apply to a level
        // that brings none.
        if (!shows) continue;
        EXPECT_EQ(picture->specialText->text, PreTutorial::SpecialHint(c.special));
        EXPECT_EQ(picture->specialPicture->sprite->name(),
                  std::string("ball_") + BallColorName(c.special));
        // The level is built around it: the special is on the board from the start.
        int count = 0;
        // Each comparison adds 0 or 1, which counts the map entries that hold the number of the
        // special.
        for (int v : Game(sim.scene()).LevelData.map) count += v == static_cast<int>(c.special);
        EXPECT_GE(count, 3);
    }
}

}  // namespace
}  // namespace riverpop
