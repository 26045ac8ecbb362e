// A thrown bubble from the launch to its cell: the launch gate, the speed bounds, the
// contacts, the landing search and the snap, and the move it costs. Whole shots go through
// the simulator's path (SimRunner) on small fixture levels; the landing search runs on a
// few hand-placed cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/SimRunner.h"
#include "bubbles/Grid.h"
#include "bubbles/ShotLevel.h"
#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"
#include "scenes/Layout.h"
#include "support/BareBoard.h"

namespace riverpop {
namespace {

using namespace shots;

// (row, col) of a board cell, or (-1, -1).
std::pair<int, int> CellOf(eng::GameObject* cellObj) {
    creatorBall* cb = cellObj ? Game(*cellObj).creatorBall.Instance.get() : nullptr;
    for (size_t i = 0; cb && cellObj && i < cb->squares.size(); ++i)
        if (cb->squares[i].get() == cellObj)
            return {static_cast<int>(i) / 11, static_cast<int>(i) % 11};
    return {-1, -1};
}

// Neighbouring cells on the board, whose odd rows are shifted right by half a step.
bool Adjacent(std::pair<int, int> a, std::pair<int, int> b) {
    auto [r, c] = a;
    if (b.first == r) return b.second == c - 1 || b.second == c + 1;
    if (b.first != r - 1 && b.first != r + 1) return false;
    return r % 2 ? (b.second == c || b.second == c + 1) : (b.second == c - 1 || b.second == c);
}

TEST(Flight, LaunchGateLetsThroughOnlyReleasesAboveMinusTwo) {
    struct Case {
        float y;
        bool throws;
    };
    for (Case c : {Case{-2.0f, false}, Case{-1.99f, true}, Case{-3.5f, false}, Case{3.0f, true}}) {
        SCOPED_TRACE("release at y " + std::to_string(c.y));
        ShotLevel l("hole");
        ASSERT_TRUE(l.waitGate());
        eng::GameObject* x = l.inCatapult();
        ball* xb = ballOf(x);
        eng::Vec3 start = x->position();
        float moves = Game(l.scene()).LevelData.LimitAmount();

        l.release({0.6f, c.y, 0});
        EXPECT_EQ(xb->launched, c.throws);
        EXPECT_EQ(xb->setTarget, c.throws);
        EXPECT_EQ(l.ms()->newBall2.get() == x, c.throws);
        l.run(0.3f);
        if (c.throws) {
            EXPECT_GT(x->position().y, start.y + 3.0f);
        } else {
            EXPECT_EQ(l.inCatapult(), x);
            EXPECT_LT(eng::distance(x->position(), start), kEps);
            EXPECT_TRUE(xb->newBall);
            EXPECT_EQ(Game(l.scene()).LevelData.LimitAmount(), moves);
        }
    }
}

// A miss sets the drop-down timer; a throw made before it fires flies at full speed all
// the same, and the timer still re-assigns the cells when it fires.
TEST(Flight, AThrowRightAfterAMissFliesAtOnce) {
    ShotLevel l("hole");
    ASSERT_TRUE(l.waitGate());
    eng::ObjRef miss = l.inCatapult();
    l.release({-2.0f, 3, 0});
    ASSERT_TRUE(l.sim.runUntil([&] { return l.ms()->dropDownTime != 0; }, 900));
    // The game's own gate, which opens before the board has finished its scroll (the
    // simulator's gate waits for that).
    eng::GameObject* x = nullptr;
    ASSERT_TRUE(l.sim.runUntil(
        [&] {
            x = l.inCatapult();
            return x && x != miss.get() && ballOf(x)->newBall && !l.ms()->newBall2;
        },
        120));
    ASSERT_GT(l.ms()->dropDownTime, l.scene().time()) << "the test needs the timer pending";
    eng::Vec3 start = x->position();

    l.release({0.6f, 3, 0});
    ASSERT_TRUE(ballOf(x)->setTarget);
    l.run(0.15f);
    EXPECT_GT(l.ms()->dropDownTime, 0.0f) << "the throw must fly before the timer fires";
    EXPECT_GT(x->position().y, start.y + 1.5f);
    // The miss's timer fires all the same (the second shot may set a new one).
    const float timer = l.ms()->dropDownTime;
    l.run(0.5f);
    EXPECT_NE(l.ms()->dropDownTime, timer);
}

TEST(Flight, ReleaseOverAButtonThrowsNothing) {
    for (bool buttonShown : {true, false}) {
        SCOPED_TRACE(buttonShown ? "button shown" : "button hidden");
        ShotLevel l("hole");
        ASSERT_TRUE(l.waitGate());
        // A button over world (0, 1), well above the launch gate.
        eng::GameObject* b = l.scene().createObject("TestButton", l.scene().find("Canvas"));
        b->setLocalPosition({0, 150, 0});
        auto* button = b->addComponent<eng::UiButton>();
        button->size = {300, 300};
        int clicks = 0;
        button->onClick = [&clicks] { ++clicks; };
        b->setActive(buttonShown);
        eng::GameObject* x = l.inCatapult();

        l.release({0, 1, 0});
        EXPECT_EQ(clicks, buttonShown ? 1 : 0);
        EXPECT_EQ(ballOf(x)->launched, !buttonShown);
        EXPECT_EQ(l.ms()->newBall2.get() == x, !buttonShown);
    }
}

TEST(Flight, OnlyOneBubbleFliesUntilTheCleanUpOfTheLastHasStarted) {
    ShotLevel l("hole");
    ASSERT_TRUE(l.waitGate());
    eng::ObjRef first = l.inCatapult();
    // Off the right wall: a long flight, so the next bubble is ready before it lands.
    const eng::Vec3 aim{3.5f, -1.9f, 0};
    l.release(aim);
    ASSERT_EQ(l.ms()->newBall2, first);
    bool nextWasReady = false;
    eng::ObjRef next;
    // A release every frame until the first shot's clean-up starts.
    for (int i = 0; i < 300 && first && l.ms()->newBall2 == first; ++i) {
        l.release(aim);
        if (l.ms()->newBall2 != first) break;
        int flying = 0;
        l.scene().forEachObject([&](eng::GameObject& o) {
            if (ball* b = ballOf(&o); b && b->launched && b->enabled()) ++flying;
        });
        EXPECT_EQ(flying, 1) << "frame " << i;
        eng::GameObject* c = l.inCatapult();
        if (c && c != first.get()) {
            next = c;
            nextWasReady = nextWasReady || ballOf(c)->newBall;
            EXPECT_FALSE(ballOf(c)->launched) << "frame " << i;
        }
    }
    EXPECT_TRUE(nextWasReady) << "the test needs the next bubble ready while the first flies";
    ASSERT_TRUE(next);
    // The clean-up has started: the first has been handed over, and a release throws again
    // (in the same frame, or at the next release).
    ASSERT_TRUE(first);
    EXPECT_FALSE(ballOf(first.get())->enabled());
    if (!ballOf(next.get())->launched) l.release(aim);
    EXPECT_TRUE(ballOf(next.get())->setTarget);
    EXPECT_EQ(l.ms()->newBall2.get(), next.get());
}

TEST(Flight, SpeedIsKeptBetween15And20AndRisesNoFlatterThan1Point7) {
    struct Case {
        eng::Vec2 v, expected;
        const char* what;
    };
    const Case cases[] = {
        {{1.8f, 2.4f}, {9.0f, 12.0f}, "3 raised to 15"},
        {{24.0f, 32.0f}, {12.0f, 16.0f}, "40 cut to 20"},
        {{0.0f, 0.0f}, {0.0f, 0.0f}, "exactly 0 left alone"},
        {{-16.0f, 1.2f}, {-16.0f, 1.7f}, "rising at 1.2: 1.7, horizontal kept"},
        {{19.9f, 0.5f}, {19.9f, 1.7f}, "rising at 0.5: 1.7"},
        {{16.0f, -1.2f}, {16.0f, -1.2f}, "falling: unchanged"},
        {{16.0f, 1.5f}, {16.0f, 1.5f}, "rising at 1.5: unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotLevel l("hole");
        ASSERT_TRUE(l.waitGate());
        eng::GameObject* x = l.inCatapult();
        l.release({0, 3, 0});
        l.frame();
        l.frame();
        // In open space, far from walls and board, with the case's velocity.
        x->setPosition({0, -1, 0});
        auto* rb = x->getComponent<eng::Rigidbody2D>();
        rb->setVelocity(c.v);
        uint64_t steps = l.scene().fixedStepCount();
        l.scene().frame(eng::Scene::kFixedStep);
        ASSERT_EQ(l.scene().fixedStepCount(), steps + 1);
        EXPECT_NEAR(rb->velocity().x, c.expected.x, kEps);
        EXPECT_NEAR(rb->velocity().y, c.expected.y, kEps);
    }
}

// A few cells of the board's kind around one bubble, without a level: the landing search
// alone.
class LandingSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = std::make_unique<eng::Scene>();
        holder = support::BareBoard(*scene);
        cells.clear();
    }

    eng::GameObject* addCell(eng::Vec2 at, eng::Vec2 box) {
        eng::GameObject* c = scene->createObject("cell" + std::to_string(cells.size()));
        c->setTag("Mesh");
        c->setLayer(Layers::Mesh);
        c->setPosition({at, 0});
        c->addComponent<Grid>();
        auto* b = c->addComponent<eng::BoxCollider2D>();
        b->setSize(box);
        b->setTrigger(true);
        cells.push_back(c);
        return c;
    }
    // A bubble at `at` stops there and searches; returns the cell it snapped into.
    eng::GameObject* land(eng::Vec2 at, int maxSteps = 40) {
        bubble = scene->instantiate("ball", {at, 0});
        scene->frame(eng::Scene::kFixedStep);  // its start
        ballOf(bubble)->StopBall(true, nullptr);
        for (int i = 0; i < maxSteps && ballOf(bubble)->findMesh; ++i)
            scene->frame(eng::Scene::kFixedStep);
        scene->frame(eng::Scene::kFixedStep);  // the snap
        return ballOf(bubble)->mesh.get();
    }
    // The colliders pass A meets, in the world's query order.
    std::vector<eng::GameObject*> queryOrder(eng::Vec2 at) {
        std::vector<eng::GameObject*> out;
        for (auto* c : scene->physics().overlapCircleAll(at, Game(*scene).GamePlay.bei * 0.1f,
                                                         Layers::bit(Layers::Mesh)))
            out.push_back(&c->gameObject());
        return out;
    }

    std::unique_ptr<eng::Scene> scene;
    eng::GameObject* holder = nullptr;
    eng::GameObject* bubble = nullptr;
    std::vector<eng::GameObject*> cells;
};

TEST_F(LandingSearch, TakesTheHigherOfTwoFreeCellsWhateverTheirOrder) {
    for (bool higherFirst : {false, true}) {
        SetUp();
        eng::GameObject* low = nullptr;
        eng::GameObject* high = nullptr;
        if (higherFirst) high = addCell({0, 2.5f}, {0.6f, 0.6f});
        low = addCell({0, 2.0f}, {0.6f, 0.6f});
        if (!higherFirst) high = addCell({0, 2.5f}, {0.6f, 0.6f});
        ASSERT_EQ(queryOrder({0, 2.25f}).size(), 2u);
        EXPECT_EQ(land({0, 2.25f}), high)
            << "higher created " << (higherFirst ? "first" : "second");
        EXPECT_EQ(high->getComponent<Grid>()->Busy(), bubble);
        EXPECT_EQ(low->getComponent<Grid>()->Busy(), nullptr);
        EXPECT_LT(eng::distance(bubble->position(), high->position()), kEps);
        EXPECT_EQ(bubble->parent(), holder);
        TearDown();
    }
}

// The physics world's query order is nothing a player can see (nor the aiming line
// know): at equal height the nearer cell wins, and the later made only when they are as
// near.
TEST_F(LandingSearch, AtEqualHeightTakesTheNearerCellThenTheLaterMade) {
    struct Case {
        float stopX;
        bool leftFirst;
        bool expectLeft;
    };
    const Case cases[] = {{0.05f, true, false},  {0.05f, false, false}, {-0.05f, true, true},
                          {-0.05f, false, true}, {0.0f, true, false},   {0.0f, false, true}};
    for (const Case& c : cases) {
        SetUp();
        eng::Vec2 left{-0.25f, 2.0f}, right{0.25f, 2.0f};
        eng::GameObject* first = addCell(c.leftFirst ? left : right, {0.6f, 0.6f});
        eng::GameObject* second = addCell(c.leftFirst ? right : left, {0.6f, 0.6f});
        eng::GameObject* leftCell = c.leftFirst ? first : second;
        eng::GameObject* rightCell = c.leftFirst ? second : first;
        EXPECT_EQ(land({c.stopX, 2.0f}), c.expectLeft ? leftCell : rightCell)
            << "stop at x " << c.stopX << ", left cell made " << (c.leftFirst ? "first" : "second");
        TearDown();
    }
}

TEST_F(LandingSearch, SkipsBusyCellsAndWidensUntilAFreeOneIsFound) {
    struct Case {
        const char* what;
        std::vector<std::pair<eng::Vec2, eng::Vec2>> cells;  // position, box
        int busy;                                            // index of an occupied cell, or -1
        int expected;                                        // index of the chosen cell
    };
    const Case cases[] = {
        {"the higher cell is taken", {{{0, 2.5f}, {0.6f, 0.6f}}, {{0, 2.0f}, {0.6f, 0.6f}}}, 0, 1},
        {"nothing within 0.1 bei: the 0.2 bei pass", {{{0.15f, 2.0f}, {0.02f, 0.02f}}}, -1, 0},
        {"nothing near: the circle grows", {{{1.0f, 2.0f}, {0.02f, 0.02f}}}, -1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        for (auto& [at, box] : c.cells) addCell(at, box);
        if (c.busy >= 0)
            cells[static_cast<size_t>(c.busy)]->getComponent<Grid>()->SetBusy(
                scene->createObject("ballOther"));
        EXPECT_EQ(land({0, 2.0f}), cells[static_cast<size_t>(c.expected)]) << c.what;
        EXPECT_LT(
            eng::distance(bubble->position(), cells[static_cast<size_t>(c.expected)]->position()),
            kEps)
            << c.what;
        TearDown();
    }
}

TEST(Flight, SnapMovesTheShotToLayer9InTheSamePhysicsStep) {
    ShotLevel l("hole");
    ASSERT_TRUE(l.waitGate());
    eng::ObjRef x = l.inCatapult();
    ball* xb = ballOf(x.get());
    ASSERT_EQ(x->layer(), Layers::NewBall);
    l.release({-1.2f, 3, 0});
    float moves = Game(l.scene()).LevelData.LimitAmount();
    bool chosen = false;
    // One game frame holds at most one physics step, so each frame shows one step's work.
    for (int i = 0; i < 300 && x && xb->enabled(); ++i) {
        bool wasChosen = xb->stopedBall;
        uint64_t steps = l.scene().fixedStepCount();
        l.frame();
        ASSERT_TRUE(x);
        ASSERT_LE(l.scene().fixedStepCount(), steps + 1);
        bool stepped = l.scene().fixedStepCount() > steps;
        if (wasChosen && stepped) {
            chosen = true;
            EXPECT_EQ(x->layer(), Layers::Ball);
            EXPECT_LT(eng::distance(x->position(), xb->meshPos), kEps);
            EXPECT_FALSE(xb->enabled());
            // Handed over in that step: the frame's update has already counted it.
            EXPECT_EQ(Game(l.scene()).LevelData.LimitAmount(), moves - 1);
            break;
        }
        EXPECT_EQ(x->layer(), Layers::NewBall) << "frame " << i;
        EXPECT_TRUE(xb->enabled());
        EXPECT_EQ(Game(l.scene()).LevelData.LimitAmount(), moves);
    }
    EXPECT_TRUE(chosen);
}

TEST(Flight, EveryShotCostsExactlyOneMoveAndMovesStayAtLeastZero) {
    struct Case {
        const char* what;
        const char* folder;
        eng::Vec3 aim;
        float movesBefore;  // set just before the throw; <0: the level's own
        float setInFlight;  // moves set while the bubble flies; <0: untouched
        float movesAfter;
        bool pops, lost;
    };
    const Case cases[] = {
        {"a shot that pops", "one-colour", {0.3f, 3, 0}, -1, -1, 29, true, false},
        {"a shot that pops nothing", "hole", {-2.0f, 3, 0}, -1, -1, 29, false, false},
        {"a bubble that misses a round board",
         "rounded-small",
         {2.5f, 4.4f, 0},
         -1,
         -1,
         29,
         false,
         true},
        {"the last move", "hole", {-2.0f, 3, 0}, 1, -1, 0, false, false},
        {"no move left while it flies", "hole", {-2.0f, 3, 0}, -1, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotLevel l(c.folder);
        ASSERT_TRUE(l.waitGate());
        if (c.movesBefore >= 0) Game(l.scene()).LevelData.SetLimitAmount(c.movesBefore);
        int scoreBefore = Game(l.scene()).mainscript.score;
        eng::ObjRef x = l.inCatapult();
        l.release(c.aim);
        ASSERT_TRUE(ballOf(x.get())->setTarget);
        if (c.setInFlight >= 0) Game(l.scene()).LevelData.SetLimitAmount(c.setInFlight);
        // Until the shot has been handed over and counted.
        ASSERT_TRUE(l.sim.runUntil([&] { return !l.ms()->newBall2 && !l.ms()->checkBall; }, 900));
        bool settled = x && !ballOf(x.get())->Destroyed() && ballOf(x.get())->mesh;
        EXPECT_EQ(settled, !c.lost && !c.pops);
        l.run(1.0f);
        EXPECT_EQ(Game(l.scene()).LevelData.LimitAmount(), c.movesAfter);
        EXPECT_EQ(Game(l.scene()).mainscript.score > scoreBefore, c.pops);
    }
}

// A shot at the centre of a free cell that a straight throw reaches lands in that cell,
// also in a hole of the lowest row.
TEST(Flight, AimAtAReachableFreeCellLandsInIt) {
    for (auto [row, col] : {std::pair{4, 0}, {4, 2}, {4, 5}, {4, 8}, {4, 10}, {3, 5}}) {
        SCOPED_TRACE("cell " + std::to_string(row) + "," + std::to_string(col));
        ShotLevel l("hole");
        ASSERT_TRUE(l.waitGate());
        eng::GameObject* target = Game(l.scene()).creatorBall.Instance->GetSquare(row, col);
        ASSERT_EQ(target->getComponent<Grid>()->Busy(), nullptr);
        eng::ObjRef x = l.inCatapult();
        l.release(l.sim.cellCentre(row, col));
        ASSERT_TRUE(l.waitSnap(x.get()));
        EXPECT_EQ(ballOf(x.get())->mesh.get(), target);
        EXPECT_LT(eng::distance(x->position(), target->position()), kEps);
    }
}

// Throws at many angles on a dense board (14 full rows), off the walls at the flat
// angles (the aim points lie beyond the view there), in a row per seed so that later
// throws meet the holes and bumps the earlier ones left. Each must stop without
// overlapping a settled bubble, next to a bubble it touched, in a cell that was free.
class ThrowAngles : public ::testing::TestWithParam<uint64_t> {};

TEST_P(ThrowAngles, LandNextToWhatTheyTouchedNeverInsideTheBoard) {
    const float radius = layout::kFlightRadius;
    const uint64_t seed = GetParam();
    ShotLevel l("dense", seed);
    for (int k = 0; k <= 50; ++k) {
        // Every 3 degrees from 15 to 165, each seed in its own order.
        int degrees = 15 + 3 * static_cast<int>((static_cast<uint64_t>(k) * 7 + seed * 11) % 51);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", shot " + std::to_string(k) + " at " +
                     std::to_string(degrees) + " degrees");
        ASSERT_TRUE(l.waitGate());
        std::set<std::pair<int, int>> before;
        for (const SimBubble& b : l.sim.board()) before.insert({b.row, b.col});
        eng::ObjRef x = l.inCatapult();
        float a = static_cast<float>(degrees) * eng::kPi / 180.0f;
        l.release(x->position() + eng::Vec3{std::cos(a), std::sin(a), 0} * 12.0f);
        ASSERT_TRUE(ballOf(x.get())->setTarget);

        // The flight, up to the stop: never through a wall.
        float widest = 0;
        l.sim.runUntil(
            [&] {
                if (!x) return true;
                widest = std::max(widest, std::fabs(x->position().x));
                return !ballOf(x.get())->setTarget;
            },
            600);
        ASSERT_TRUE(x && !ballOf(x.get())->setTarget) << "stopped on the board";
        EXPECT_LE(widest, layout::kWallX - radius + 0.02f);
        // Where it stopped, before the search moves it: touching the board, inside none of it.
        eng::Vec2 stop = Game(l.scene()).mainscript.lastBall.xy();
        std::vector<std::pair<int, int>> touched;
        bool topTouched = false;
        for (auto* c : l.scene().physics().overlapCircleAll(
                 stop, radius + 0.05f, Layers::bit(Layers::Ball) | Layers::bit(Layers::Top))) {
            eng::GameObject& o = c->gameObject();
            if (o.name() == "TopBorder") topTouched = true;
            if (ball* ob = ballOf(&o); ob && ob->mesh && &o != x.get())
                touched.push_back(CellOf(ob->mesh.get()));
        }
        ASSERT_TRUE(topTouched || !touched.empty()) << "stopped at " << stop.x << "," << stop.y;
        for (auto* b : l.ms()->Balls->children()) {
            if (b == x.get() || b->layer() != Layers::Ball) continue;
            eng::Vec3 p = b->position();
            float half = Game(l.scene()).GamePlay.x_size * 0.5f;
            float dx = std::max(std::fabs(stop.x - p.x) - half, 0.0f);
            float dy = std::max(std::fabs(stop.y - p.y) - half, 0.0f);
            EXPECT_GT(std::sqrt(dx * dx + dy * dy), radius - 0.02f) << "overlaps " << b->name();
        }

        // The cell: free before the shot, next to what it touched, clear of every bubble.
        ASSERT_TRUE(l.waitSnap(x.get()));
        ball* xb = ballOf(x.get());
        std::pair<int, int> landed = CellOf(xb->mesh.get());
        ASSERT_GE(landed.first, 0);
        EXPECT_EQ(before.count(landed), 0u)
            << "cell " << landed.first << "," << landed.second << " was taken";
        EXPECT_LT(eng::distance(x->position(), xb->mesh->position()), kEps);
        bool nextToIt = topTouched && landed.first == 0;
        for (auto t : touched) nextToIt = nextToIt || Adjacent(landed, t);
        EXPECT_TRUE(nextToIt) << "landed in " << landed.first << "," << landed.second
                              << ", stopped at " << stop.x << "," << stop.y;
        for (auto* b : l.ms()->Balls->children())
            if (b != x.get() && b->layer() == Layers::Ball) {
                EXPECT_GT(eng::distance(b->position(), x->position()), 0.6f) << b->name();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ThrowAngles, ::testing::Values(1u, 2u, 3u),
                         [](const ::testing::TestParamInfo<uint64_t>& p) {
                             return "Seed" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace riverpop
