// The bubble's side of a shot: the colour-group search, popping with its score, the test
// of connection to the top, and falling. Every case plays a small level through the
// simulator's path; bubbles are placed in cells as the board builder makes them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "support/BoardHarness.h"

namespace riverpop {
namespace {

using namespace support;

constexpr int kVertical = 0, kRounded = 1, kAnimals = 2;

std::vector<eng::ObjRef> RefsOf(BoardHarness& h, const std::vector<std::pair<int, int>>& cells) {
    std::vector<eng::ObjRef> out;
    for (auto [r, c] : cells) out.push_back(h.at(r, c));
    return out;
}

int CountPopped(const std::vector<eng::ObjRef>& refs) {
    int n = 0;
    for (auto& ref : refs)
        if (!ref || BoardHarness::bubble(ref.get()).Destroyed()) ++n;
    return n;
}

// Floating score labels currently shown, with their text and where they appeared.
struct Label {
    std::string text;
    eng::Vec3 pos;
};
std::vector<Label> ScoreLabels(BoardHarness& h) {
    std::vector<Label> out;
    if (eng::GameObject* canvas = h.scene().find("CanvasScore"))
        for (auto* o : canvas->children())
            if (o->name() == "PopupScore")
                if (auto* t = o->getComponentInChildren<eng::UiText>(true))
                    out.push_back({t->text, o->position()});
    return out;
}

// ---- the group search ------------------------------------------------------------------

struct GroupCase {
    const char* name;
    std::vector<std::string> rows;
    int r, c;  // where the red shot rests
    size_t size;
};

TEST(MatchGroup, SizeOfTheGroupDecidesThePop) {
    const GroupCase cases[] = {
        {"alone", {"0 0 0 0 0 1 0 0 0 0 8"}, 1, 0, 1},
        {"beside one bubble of its colour", {"3 0 0 0 0 0 0 0 0 0 8"}, 1, 0, 2},
        {"another colour beside the pair does not join", {"3 1 0 0 0 0 0 0 0 0 8"}, 1, 0, 2},
        {"three touching", {"3 3 0 0 0 0 0 0 0 0 8"}, 1, 0, 3},
        {"the shot joins two pairs", {"3 3 0 3 3 0 0 0 0 0 8"}, 0, 2, 5},
        {"the group runs on past the first ring", {"3 3 3 3 3 0 0 0 0 0 8"}, 1, 4, 6},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        BoardHarness h(LevelText(kAnimals, tc.rows));
        ASSERT_TRUE(h.ok()) << h.error;
        std::vector<eng::ObjRef> reds;
        for (auto* o : h.settled())
            if (o->tag() == "red") reds.push_back(o);
        eng::GameObject* shot = h.place(tc.r, tc.c, BallColor::red);
        reds.push_back(shot);
        h.ms().SetComboCount(2);
        h.ms().bounceCounter = 0;

        BoardHarness::bubble(shot).checkNearestColor();
        EXPECT_EQ(h.ms().countOfPreparedToDestroy, static_cast<int>(tc.size));
        EXPECT_FALSE(h.ms().dropingDown);
        h.frames(30);
        int popped = CountPopped(reds);
        if (tc.size >= 3) {
            EXPECT_EQ(h.ms().ComboCount(), 3);
            EXPECT_EQ(h.ms().bounceCounter, 0);
            EXPECT_EQ(popped, static_cast<int>(tc.size));
        } else {
            EXPECT_EQ(h.ms().ComboCount(), 0) << "a miss breaks the combo";
            EXPECT_EQ(h.ms().bounceCounter, 1);
            EXPECT_EQ(popped, 0);
            EXPECT_EQ(Game(h.scene()).mainscript.Score(), 0);
        }
    }
}

// The first ring reaches 0.9 bei from the shot; from there the steps alternate between the
// bouncer's reach (bei) and the bubble's (a fixed 1.0). Bubbles are laid off the grid on
// one line so that each distance is exactly the one under test.
TEST(MatchGroup, SearchStepsAlternateTheirReach) {
    struct ReachCase {
        const char* name;
        std::vector<float> gaps;  // distances along the line, from the shot on
        size_t size;
    };
    BoardHarness h(LevelText(kAnimals, {"0 0 0 0 0 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    const float bei = Game(h.scene()).GamePlay.bei;  // as the level's screen fitting has set it
    const ReachCase cases[] = {
        {"first ring just inside 0.9 bei", {0.89f * bei}, 2},
        {"first ring just outside 0.9 bei", {0.91f * bei}, 1},
        {"second step (bouncer) inside bei", {0.6f, 0.98f * bei}, 3},
        {"second step (bouncer) outside bei", {0.6f, 1.02f * bei}, 2},
        {"third step (ball) inside 1.0", {0.6f, 0.6f, 0.98f}, 4},
        {"third step (ball) outside 1.0", {0.6f, 0.6f, 1.02f}, 3},
    };
    int lane = 2;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case on its own row of the empty board, far from the others.
        eng::Vec3 p = h.cellPos(lane, 0);
        lane += 2;
        eng::GameObject* shot = h.placeAt(p, BallColor::red);
        for (float gap : tc.gaps) {
            p.x += gap;
            h.placeAt(p, BallColor::red);
        }
        BoardHarness::bubble(shot).checkNearestColor();
        EXPECT_EQ(h.ms().countOfPreparedToDestroy, static_cast<int>(tc.size));
    }
}

TEST(MatchGroup, RainbowBubblesTakeTheShotsColourAndJoin) {
    // (0, 1) and (0, 6) are blue bubbles named "Rainbow"; only (0, 1) touches the group.
    BoardHarness h(LevelText(kAnimals, {"3 1 0 0 0 0 1 0 0 1 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    eng::GameObject* near = h.at(0, 1);
    eng::GameObject* far = h.at(0, 6);
    eng::GameObject* plain = h.at(0, 9);
    near->setName("ballRainbow1");
    far->setName("ballRainbow2");
    eng::ObjRef red = h.at(0, 0), nearRef = near;
    eng::GameObject* shot = h.place(1, 0, BallColor::red);

    BoardHarness::bubble(shot).checkNearestColor();
    EXPECT_EQ(h.ms().countOfPreparedToDestroy, 3);
    EXPECT_EQ(far->tag(), "red") << "every rainbow bubble takes the colour";
    EXPECT_EQ(plain->tag(), "blue");
    h.frames(10);
    EXPECT_EQ(CountPopped({red, nearRef, shot}), 3);
    EXPECT_FALSE(BoardHarness::bubble(far).Destroyed());
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 60);
}

// ---- popping and its score --------------------------------------------------------------

TEST(MatchPop, GroupOfNScoresFiveNTimesNPlusOneShownAtTheShot) {
    const std::pair<int, int> cases[] = {{3, 60}, {4, 100}, {5, 150}, {10, 550}};
    for (auto [n, points] : cases) {
        SCOPED_TRACE("group of " + std::to_string(n));
        RedRun run = RedRunOf(n);
        BoardHarness h(LevelText(kAnimals, run.rows));
        ASSERT_TRUE(h.ok()) << h.error;
        eng::GameObject* shot = h.place(run.shotRow, run.shotCol, BallColor::red);
        eng::Vec3 at = shot->position();
        h.land(shot);
        ASSERT_TRUE(h.runUntil([&] { return !ScoreLabels(h).empty(); }, 60));
        auto labels = ScoreLabels(h);
        ASSERT_EQ(labels.size(), 1u) << "one label for the whole group";
        EXPECT_EQ(labels[0].text, std::to_string(points));
        EXPECT_NEAR(labels[0].pos.x, at.x, 1e-4);
        EXPECT_NEAR(labels[0].pos.y, at.y, 0.05);
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), points);
        // The label goes after a second; the score stays.
        h.frames(62);
        EXPECT_TRUE(ScoreLabels(h).empty());
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), points);
    }
}

// Every popped bubble leaves a hit effect, and the effect goes once it has played: left
// behind, each pop of a long level added an object to the work of every later frame.
TEST(MatchPop, HitEffectsAreRemovedOnceTheyHavePlayed) {
    const auto effects = [](BoardHarness& h) {
        int n = 0;
        h.scene().forEachObject([&](eng::GameObject& o) { n += o.name() == "EffeArma"; });
        return n;
    };
    RedRun run = RedRunOf(5);
    BoardHarness h(LevelText(kAnimals, run.rows));
    ASSERT_TRUE(h.ok()) << h.error;
    eng::GameObject* shot = h.place(run.shotRow, run.shotCol, BallColor::red);
    h.land(shot);
    ASSERT_TRUE(h.runUntil([&] { return effects(h) == 5; }, 120));
    h.frames(2 * 60);
    EXPECT_EQ(effects(h), 0);
}

// A group below 10 pops its first bubble in the frame of the match and one a frame after;
// from 10 on up to 20 go at once. Whatever the pace, every bubble scores once.
TEST(MatchPop, BigGroupsPopAtOnceSmallOnesOneAFrame) {
    const std::pair<int, int> cases[] = {{9, 1}, {10, 10}, {12, 12}, {25, 20}};
    for (auto [n, atOnce] : cases) {
        SCOPED_TRACE("group of " + std::to_string(n));
        RedRun run = RedRunOf(n);
        BoardHarness h(LevelText(kAnimals, run.rows));
        ASSERT_TRUE(h.ok()) << h.error;
        auto group = RefsOf(h, run.reds);
        eng::GameObject* shot = h.place(run.shotRow, run.shotCol, BallColor::red);
        group.push_back(shot);

        BoardHarness::bubble(shot).checkNearestColor();
        EXPECT_EQ(CountPopped(group), atOnce);
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), atOnce == n ? 5 * n * (n + 1) : 0);
        ASSERT_TRUE(h.runUntil(
            [&] { return CountPopped(group) == n && Game(h.scene()).mainscript.Score() > 0; }, 60));
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), 5 * n * (n + 1));
    }
}

// The praise popup draws 0.4 per bubble popped at once, only while the group's list holds
// 11 or more; a group of exactly 10 never shows it.
TEST(MatchPop, PraiseOnlyForGroupsOfElevenOrMore) {
    const std::pair<int, int> cases[] = {
        {10, 0}, {11, 10}, {12, 10}};  // size, at least shown of 12
    for (auto [n, atLeast] : cases) {
        SCOPED_TRACE("group of " + std::to_string(n));
        RedRun run = RedRunOf(n);
        // Each round lays the group anew on an empty board.
        BoardHarness h(LevelText(kAnimals, {"0 0 0 0 0 0 0 0 0 0 8"}));
        ASSERT_TRUE(h.ok()) << h.error;
        eng::GameObject* perfect = h.scene().createObject("perfect");
        perfect->setActive(false);
        h.ms().perfect = perfect;
        int shown = 0;
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            h.scene().random().setSeed(seed);
            perfect->setActive(false);
            for (auto [r, c] : run.reds) h.place(r, c, BallColor::red);
            eng::GameObject* shot = h.place(run.shotRow, run.shotCol, BallColor::red);
            BoardHarness::bubble(shot).checkNearestColor();
            ASSERT_EQ(h.ms().countOfPreparedToDestroy, n);
            if (perfect->activeSelf()) ++shown;
            // Let the popped bubbles go before the next round fills the cells again.
            h.frames(75);
        }
        if (atLeast == 0)
            EXPECT_EQ(shown, 0);
        else
            EXPECT_GE(shown, atLeast);
    }
}

// The pop routine runs on the controller: a group so big that its shot bubble is gone long
// before the last pop still scores in full, once.
TEST(MatchPop, HugeGroupKeepsItsScoreAfterTheShotBubbleIsGone) {
    RedRun run = RedRunOf(121);
    BoardHarness h(LevelText(kAnimals, run.rows));
    ASSERT_TRUE(h.ok()) << h.error;
    auto group = RefsOf(h, run.reds);
    eng::ObjRef shot = h.place(run.shotRow, run.shotCol, BallColor::red);
    h.land(shot.get());
    // 20 at once, then one a frame: the last pop comes about 1.7 s later.
    ASSERT_TRUE(h.runUntil([&] { return !shot; }, 120))
        << "the shot bubble goes about 1.1 s after its pop";
    EXPECT_LT(CountPopped(group), 120);
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 0);
    ASSERT_TRUE(h.runUntil([&] { return Game(h.scene()).mainscript.Score() != 0; }, 120));
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 5 * 121 * 122);
    h.frames(30);
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 5 * 121 * 122);
}

// ---- the connection test ----------------------------------------------------------------

struct TopCase {
    const char* name;
    int mode;
    float depth;  // below the top wall, in bei
    BallColor color;
    bool connected;
};

TEST(MatchConnection, TouchingTheTopDependsOnTheMode) {
    // 0.46875 bei is 0.6 at the start value of bei (1.28).
    const TopCase cases[] = {
        {"vertical, 0.6 below", kVertical, 0.46875f, BallColor::blue, true},
        {"vertical, just within half a bei", kVertical, 0.499f, BallColor::blue, true},
        {"vertical, just beyond half a bei", kVertical, 0.51f, BallColor::blue, false},
        {"animals like vertical", kAnimals, 0.46875f, BallColor::blue, true},
        {"round board, 0.6 below", kRounded, 0.46875f, BallColor::blue, false},
        {"round board, a chicken 0.6 below", kRounded, 0.46875f, BallColor::chicken, true},
        {"round board, a chicken anywhere", kRounded, 6.0f, BallColor::chicken, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The right half of the top row stays empty so that the bubble under test has no
        // neighbours; a round board keeps its chicken far below.
        std::vector<std::string> rows = {"1 1 1 1 1 0 0 0 0 0 8"};
        if (tc.mode == kRounded)
            rows = {"0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0 0",
                    "0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0 0",
                    "0 0 0 0 0 7 3 0 0 0 0"};
        BoardHarness h(LevelText(tc.mode, rows));
        ASSERT_TRUE(h.ok()) << h.error;
        eng::Vec3 top = h.ms().TopBorder->position();
        eng::GameObject* lone =
            h.placeAt({1.0f, top.y - tc.depth * Game(h.scene()).GamePlay.bei, 0}, tc.color);
        h.ms().connectNearBallsGlobal();
        h.ms().controlArray.clear();
        ObjectList b;
        EXPECT_EQ(BoardHarness::bubble(lone).checkNearestBall(b), tc.connected);
        EXPECT_EQ(b.empty(), tc.connected) << "a cut-off search hands back what it collected";
    }
}

// A search that reaches the top, or a bubble already known to be connected, comes back
// empty, and what it collected is known to be connected from then on (so that no later
// start of the same clean-up searches it again).
TEST(MatchConnection, KnownConnectedBubblesEndTheSearch) {
    BoardHarness h(LevelText(
        kAnimals, {"1 1 0 0 0 0 0 0 0 0 8", "1 0 0 0 0 0 0 0 0 0 0", "1 0 0 0 0 0 0 0 0 0 0"}));
    ASSERT_TRUE(h.ok()) << h.error;
    h.ms().connectNearBallsGlobal();
    h.ms().controlArray.clear();
    ball& low = BoardHarness::bubble(h.at(2, 0));
    ObjectList b;
    EXPECT_TRUE(low.checkNearestBall(b));
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(h.ms().controlArray.contains(h.at(2, 0)));
    EXPECT_TRUE(h.ms().controlArray.contains(h.at(1, 0)));

    h.ms().controlArray.clear();
    h.ms().controlArray.add(h.at(1, 0));
    ObjectList b2;
    EXPECT_TRUE(low.checkNearestBall(b2));
    EXPECT_TRUE(b2.empty());
    EXPECT_TRUE(h.ms().controlArray.contains(h.at(2, 0)));
    EXPECT_FALSE(h.ms().controlArray.contains(h.at(0, 0))) << "never reached";
}

// Only bubbles with 1 to 6 entries in their neighbour list (themselves included) start a
// search; crowded ones are reached through their neighbours.
TEST(MatchConnection, CrowdedBubblesAreVisitedButNeverStart) {
    struct CrowdCase {
        const char* name;
        std::vector<std::pair<int, int>> cells;  // cells of a cut-off cluster
        std::vector<int> copies;                 // bubbles stacked in each cell
        bool falls;
    };
    // (5, 5) with its six neighbours: a flower whose centre has 7 entries.
    const std::vector<std::pair<int, int>> flower = {{5, 5}, {5, 4}, {5, 6}, {4, 5},
                                                     {4, 6}, {6, 5}, {6, 6}};
    const std::vector<std::pair<int, int>> triangle = {{5, 5}, {5, 6}, {4, 6}};
    const CrowdCase cases[] = {
        {"a flower falls, its crowded centre too", flower, {1, 1, 1, 1, 1, 1, 1}, true},
        {"stacks of 3, 2, 2: every bubble has 7 entries, none may start, the cluster hangs",
         triangle,
         {3, 2, 2},
         false},
        {"stacks of three: every bubble has 8 entries and the cluster hangs",
         triangle,
         {3, 3, 3},
         false},
        {"thin two of the stacks and it falls", triangle, {1, 1, 3}, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        BoardHarness h(LevelText(kAnimals, {"1 1 0 0 0 0 0 0 0 0 8"}));
        ASSERT_TRUE(h.ok()) << h.error;
        std::vector<eng::ObjRef> cluster;
        for (size_t i = 0; i < tc.cells.size(); ++i)
            for (int k = 0; k < tc.copies[i]; ++k)
                cluster.push_back(
                    h.placeAt(h.cellPos(tc.cells[i].first, tc.cells[i].second), BallColor::green));
        h.ms().connectNearBallsGlobal();
        if (tc.cells == flower) {
            ASSERT_EQ(BoardHarness::bubble(cluster[0].get()).countNEarBalls, 7);
        }
        if (!tc.falls) {
            for (auto& o : cluster) ASSERT_GE(BoardHarness::bubble(o.get()).countNEarBalls, 7);
        }

        h.ms().startRoutine(h.ms().destroyAloneBall());
        ASSERT_TRUE(h.runUntil([&] { return h.cleanupOver(); }, 300));
        for (auto& o : cluster) {
            ASSERT_TRUE(o);
            EXPECT_EQ(BoardHarness::bubble(o.get()).falling, tc.falls);
        }
        EXPECT_FALSE(BoardHarness::bubble(h.at(0, 0)).falling);
    }
}

TEST(MatchConnection, NeighbourListHoldsTheBubbleItselfAndAtMostEight) {
    BoardHarness h(LevelText(
        kAnimals, {"1 1 1 0 0 0 0 0 0 0 8", "1 1 1 0 0 0 0 0 0 0 0", "1 1 1 0 0 0 0 0 0 0 0"}));
    ASSERT_TRUE(h.ok()) << h.error;
    // Two more bubbles stacked on (1, 1): nine overlap its circle.
    h.placeAt(h.cellPos(1, 1), BallColor::blue);
    h.placeAt(h.cellPos(1, 1), BallColor::blue);
    h.ms().connectNearBallsGlobal();
    // Entries: the bubble, its direct neighbours (the stack on (1, 1) counts three times),
    // nothing further away; (1, 1) itself overlaps nine and keeps eight.
    const std::pair<std::pair<int, int>, int> cases[] = {
        {{2, 0}, 3}, {{0, 2}, 6}, {{1, 0}, 8}, {{1, 1}, 8}};
    for (auto [cellRC, entries] : cases) {
        ball& b = BoardHarness::bubble(h.at(cellRC.first, cellRC.second));
        EXPECT_EQ(b.countNEarBalls, entries) << cellRC.first << "," << cellRC.second;
        EXPECT_EQ(b.nearBalls.size(), static_cast<size_t>(entries));
        if (cellRC == std::make_pair(1, 1)) continue;  // which eight is the query's order
        bool self = false;
        for (auto& r : b.nearBalls) self |= r.get() == &b.gameObject();
        EXPECT_TRUE(self);
    }
}

// ---- falling ----------------------------------------------------------------------------

TEST(MatchFall, FallingBubbleLeavesItsCellWithAPushOfMinusTwoToOne) {
    BoardHarness h(LevelText(kAnimals, {"1 1 1 1 0 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    eng::GameObject* first = h.at(0, 1);
    Grid* cell = h.cell(0, 1)->getComponent<Grid>();
    ball& b = BoardHarness::bubble(first);
    b.StartFall();
    EXPECT_EQ(cell->Busy(), nullptr);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(first->layer(), Layers::Falling);
    EXPECT_EQ(first->tag(), "Ball");
    EXPECT_TRUE(b.falling);
    EXPECT_FALSE(b.setTarget);
    auto* rb = first->getComponent<eng::Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->bodyType(), eng::BodyType::Dynamic);
    EXPECT_EQ(rb->gravityScale(), 1.0f);
    auto* circle = first->getComponent<eng::CircleCollider2D>();
    EXPECT_TRUE(circle->enabled());
    EXPECT_FALSE(circle->isTrigger());
    EXPECT_FLOAT_EQ(circle->radius(), 0.3f);

    std::set<int> pushes;
    for (int i = 0; i < 160; ++i) {
        eng::GameObject* o = h.placeAt(h.cellPos(3, i % 11), BallColor::green);
        BoardHarness::bubble(o).StartFall();
        float vx = o->getComponent<eng::Rigidbody2D>()->velocity().x;
        ASSERT_EQ(vx, static_cast<float>(static_cast<int>(vx)));
        pushes.insert(static_cast<int>(vx));
        if (i % 20 == 19) h.frames(1);
    }
    EXPECT_EQ(pushes, (std::set<int>{-2, -1, 0, 1}));
}

// A bubble leaves play below -16 once the board has let it go; one the board holds stays
// wherever the board takes it, and is looked at again from the frame it is let go.
TEST(MatchFall, OnlyABubbleLetGoLeavesPlayBelowTheScreen) {
    BoardHarness h(LevelText(kAnimals, {"1 1 1 1 0 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    eng::ObjRef held = h.at(0, 1);
    eng::ObjRef fallen = h.at(0, 2);
    held->setPosition({0, -17, 0});
    h.frames(3);
    ASSERT_TRUE(held);
    EXPECT_NE(held->parent(), nullptr);
    BoardHarness::bubble(fallen.get()).StartFall();
    fallen->setPosition({0, -15, 0});
    h.frames(1);
    ASSERT_TRUE(fallen);
    fallen->setPosition({0, -17, 0});
    h.frames(1);
    EXPECT_FALSE(fallen);
    held->setParent(nullptr);
    h.frames(1);
    EXPECT_FALSE(held);
}

TEST(MatchFall, GoalBubbleOfAnAnimalsLevelFliesToTheCounterUpToTheGoal) {
    // Two animals: the goal is 2.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 2}, {5, 5}};
    for (auto [before, after] : cases) {
        SCOPED_TRACE("counter at " + std::to_string(before));
        BoardHarness h(LevelText(kAnimals, {"1 1 0 0 0 0 0 0 0 8 8"}));
        ASSERT_TRUE(h.ok()) << h.error;
        ASSERT_EQ(h.ms().TotalTargets, 2);
        h.ms().TargetCounter = before;
        eng::ObjRef flier = h.placeAt(h.cellPos(3, 3), BallColor::blue);
        BoardHarness::bubble(flier.get())
            .startRoutine(BoardHarness::bubble(flier.get()).FlyToTarget());
        EXPECT_EQ(h.ms().TargetCounter, after);
        float start = h.time();
        ASSERT_TRUE(h.runUntil([&] { return !flier; }, 120));
        EXPECT_NEAR(h.time() - start, Game(h.scene()).GamePlay.bei * 0.6f, 2.5f / 60.0f);
        EXPECT_EQ(h.ms().TargetCounter, after);
    }
}

// ---- faults the rules leave: each bubble leaves the board once ---------------------------

// A popped bubble keeps its colour tag for a second; a shot landing beside it must not
// count it again (nor reach through it).
TEST(MatchFaults, JustPoppedBubblesAreNotMatchedAgain) {
    BoardHarness h(LevelText(kAnimals, {"3 3 0 0 0 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    eng::GameObject* first = h.place(1, 0, BallColor::red);
    BoardHarness::bubble(first).checkNearestColor();
    h.frames(10);
    ASSERT_EQ(Game(h.scene()).mainscript.Score(), 60);
    eng::ObjRef ghost = h.cell(0, 1)->getComponent<Grid>()->Busy();
    ASSERT_TRUE(ghost) << "the popped bubble is still there for a while";

    eng::GameObject* live = h.place(1, 2, BallColor::red);
    eng::GameObject* second = h.place(1, 1, BallColor::red);
    BoardHarness::bubble(second).checkNearestColor();
    EXPECT_EQ(h.ms().countOfPreparedToDestroy, 2);
    h.frames(10);
    EXPECT_FALSE(BoardHarness::bubble(live).Destroyed());
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 60);
}

int CountNamed(eng::Scene& s, const char* name) {
    int n = 0;
    s.forEachObject([&](eng::GameObject& o) { n += o.name() == name ? 1 : 0; });
    return n;
}

TEST(MatchFaults, SinglePopScoresOnceHoweverOftenItIsAsked) {
    BoardHarness h(LevelText(kAnimals, {"1 2 0 0 0 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    ball& caller = BoardHarness::bubble(h.at(0, 0));
    eng::GameObject* target = h.at(0, 1);
    int effects = CountNamed(h.scene(), "EffeArma");
    caller.DestroySingle(target);
    caller.DestroySingle(target);
    h.frames(1);
    caller.DestroySingle(target);
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 10);
    h.frames(12);
    EXPECT_EQ(CountNamed(h.scene(), "EffeArma"), effects + 1) << "one pop animation";
}

TEST(MatchFaults, PopListSkipsBubblesThatAlreadyLeftTheBoard) {
    BoardHarness h(LevelText(kAnimals, {"3 3 3 3 3 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    auto list = std::make_shared<ObjectList>();
    for (int c = 0; c < 5; ++c) list->add(h.at(0, c));
    ball& fallen = BoardHarness::bubble(h.at(0, 3));
    ball& popped = BoardHarness::bubble(h.at(0, 4));
    fallen.StartFall();
    BoardHarness::bubble(h.at(0, 0)).DestroySingle(&popped.gameObject());
    ASSERT_EQ(Game(h.scene()).mainscript.Score(), 10);

    BoardHarness::bubble(h.at(0, 0)).destroy(list, 1e-5f);
    h.frames(10);
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 10 + 60) << "three pops in the list, not five";
    EXPECT_FALSE(fallen.Destroyed()) << "a falling bubble is not popped as well";
    EXPECT_EQ(fallen.gameObject().layer(), Layers::Falling);
}

// In a Vertical level every top-row bubble that leaves the board makes one goal marker.
TEST(MatchFaults, TopRowBubbleMarksTheGoalOnceWhetherItFallsOrPops) {
    BoardHarness h(LevelText(kVertical, {"1 1 1 1 1 1 1 1 1 1 1"}));
    ASSERT_TRUE(h.ok()) << h.error;
    ASSERT_EQ(h.ms().TargetCounter, 0);
    ball& faller = BoardHarness::bubble(h.at(0, 2));
    ball& popped = BoardHarness::bubble(h.at(0, 6));
    ASSERT_TRUE(faller.isTarget);
    faller.StartFall();
    faller.StartFall();
    BoardHarness::bubble(h.at(0, 0)).DestroySingle(&popped.gameObject());
    // The win flow asks every bubble under "-Ball" to fall, popped ones included.
    popped.StartFall();
    h.frames(20);
    EXPECT_EQ(h.ms().TargetCounter, 2);
    EXPECT_FALSE(popped.falling);
}

}  // namespace
}  // namespace riverpop
