// The aiming line's promise held against the game: the cell the line shows at the release
// is the cell the bubble settles in. First on a table of grazing and bank shots that a
// line traced as a point got wrong (it passed beside a bubble that the real shot clips, or
// bounced where the shot never reached the wall); then on random aims at shipped levels,
// thrown as soon as a player could and a while later, so that they meet boards still
// rippling, popping, dropping, scrolling or turning, at several display rates.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "app/SimRunner.h"
#include "bubbles/FlightPath.h"
#include "bubbles/LockLevelRounded.h"
#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"

namespace riverpop {
namespace {

const std::string kRoomy = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/roomy";

// The line as it used to be traced: a point from the bubble's centre, turned once by a
// wall, ended by the first bubble it crosses.
eng::GameObject* PointLineEnd(eng::Scene& s, eng::Vec2 from, eng::Vec2 dir) {
    for (int leg = 0; leg < 2; ++leg) {
        bool turned = false;
        for (auto& h : s.physics().linecastAll(from, from + dir * 20.0f)) {
            eng::GameObject& o = h.collider->gameObject();
            if (o.layer() == Layers::Ball) return &o;
            if (o.layer() == Layers::Border && o.name() != "GameOverBorder") {
                dir = {-dir.x, dir.y};
                from = h.point + dir * 0.001f;
                turned = true;
                break;
            }
        }
        if (!turned) return nullptr;
    }
    return nullptr;
}

eng::Vec2 Direction(float degrees) {
    float r = degrees * eng::kDegToRad;
    return {std::cos(r), std::sin(r)};
}

bool Kept(const SimThrow& t) {
    return t.done && t.promisedRow == t.settledRow && t.promisedCol == t.settledCol;
}

std::string Describe(const SimThrow& t) {
    std::ostringstream o;
    o << "aim (" << t.x << ", " << t.y << "): promised (" << t.promisedRow << ", " << t.promisedCol
      << "), settled (" << t.settledRow << ", " << t.settledCol << ")";
    return o.str();
}

struct Graze {
    int level;
    float degrees;  // from the right-hand wall
    int bounces;    // of the real path
    const char* what;
};
void PrintTo(const Graze& g, std::ostream* os) {
    *os << "level " << g.level << " at " << g.degrees << " degrees (" << g.what << ")";
}

class PointLineGotWrong : public ::testing::TestWithParam<Graze> {};

TEST_P(PointLineGotWrong, TheShotSettlesInThePromisedCell) {
    const Graze& g = GetParam();
    SimOptions o;
    o.level = g.level;
    o.levelsDir = kRoomy;
    o.seed = 7;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_TRUE(sim.runUntil([&] { return sim.gateOpen(); }, 3000));
    ball* b = ball::InCatapult(sim.scene());
    ASSERT_NE(b, nullptr);
    eng::Vec2 from = b->gameObject().position().xy();
    eng::Vec2 d = Direction(g.degrees);
    eng::Vec2 aim = from + d * ((1.5f - from.y) / d.y);

    FlightPath::Promise promise = FlightPath::Trace(sim.scene(), b->gameObject(), aim);
    ASSERT_FALSE(promise.lost);
    EXPECT_EQ(promise.bounces, g.bounces);
    // The case still shows the fault it stands for.
    ASSERT_NE(PointLineEnd(sim.scene(), from, d), promise.touched.get())
        << "the point line agrees with the real path here";

    sim.fire({aim, 0});
    ASSERT_TRUE(sim.runUntil([&] { return sim.throws().back().done; }, 600));
    const SimThrow& t = sim.throws().back();
    EXPECT_GE(t.settledRow, 0);
    EXPECT_TRUE(Kept(t)) << Describe(t);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, PointLineGotWrong,
    ::testing::Values(Graze{2, 77.2f, 0, "grazes past the bubble the point meets"},
                      Graze{9, 109.2f, 0, "clipped rows before the point's bubble"},
                      Graze{17, 63.4f, 0, "grazes a bubble the point passes"},
                      Graze{16, 88.4f, 0, "nearly straight up, clips a neighbour"},
                      Graze{3, 51.2f, 0, "stopped before the wall the point bounces off"},
                      Graze{2, 51.6f, 1, "bank shot clips after the wall"},
                      Graze{9, 122.0f, 1, "bank shot off the left wall"},
                      Graze{17, 116.8f, 1, "bank shot into a gap the point misses"},
                      Graze{6, 58.6f, 1, "bank shot that stops rows early"}),
    [](const ::testing::TestParamInfo<Graze>& i) {
        std::string n = "Level" + std::to_string(i.param.level) + "At" +
                        std::to_string(static_cast<int>(i.param.degrees * 10));
        return n + (i.param.bounces ? "Bank" : "Graze");
    });

// A round board still turning from the last landing waits for the next throw until that
// bubble has settled in its cell: turned during the landing search, it would change which
// free cell is the highest, and the bubble would settle in another than the promised one.
TEST(ShotPromise, ARoundBoardHoldsStillUntilTheThrowHasSettled) {
    SimOptions o;
    o.level = 6;
    o.levelsDir = kRoomy;
    o.seed = 5;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_EQ(Game(sim.scene()).LevelData.mode, ModeGame::Rounded);
    int metTurning = 0;
    for (float x : {2.6f, -2.4f, 1.5f, -1.2f, 0.4f, 2.9f, -2.8f, 0.9f}) {
        eng::Vec3 aim{x, 1.5f, 0};
        ASSERT_TRUE(sim.runUntil(
            [&] {
                ball* b = ball::InCatapult(sim.scene());
                return b && b->WouldLaunchAt(aim);
            },
            3000));
        LockLevelRounded* wheel = Game(sim.scene()).LockLevelRounded.Instance.get();
        ASSERT_NE(wheel, nullptr);
        eng::ObjRef thrown = &ball::InCatapult(sim.scene())->gameObject();
        auto state = [&] {
            eng::GameObject* t = thrown.get();
            return t ? t->getComponent<ball>() : nullptr;
        };
        sim.fire(aim);
        ASSERT_TRUE(sim.runUntil([&] { return !state() || state()->launched; }, 60));
        // Still turning from the last landing when this one left.
        if (!wheel->gameObject().rotationQ().approxEquals(wheel->newRot)) ++metTurning;
        float atLaunch = wheel->gameObject().rotation();
        auto landing = [&] {
            ball* b = state();
            return b && (b->setTarget || b->findMesh || b->stopedBall);
        };
        int turnedAt = -1;
        for (int f = 0; f < 600 && landing(); ++f) {
            if (turnedAt < 0 && wheel->gameObject().rotation() != atLaunch) turnedAt = f;
            sim.frame();
        }
        EXPECT_EQ(turnedAt, -1) << "aim " << x << ": the board turned under the landing";
        ASSERT_TRUE(sim.runUntil([&] { return sim.throws().back().done; }, 600));
        EXPECT_TRUE(Kept(sim.throws().back())) << Describe(sim.throws().back());
    }
    EXPECT_GT(metTurning, 0) << "no throw met a turning board: the case shows nothing";
}

// Random aims, thrown as soon as the launch gate would let a player through and up to
// 0.75 s later: the board may still be rippling, popping, dropping, scrolling or turning.
struct Random {
    int level;
    float fps;
};
void PrintTo(const Random& r, std::ostream* os) { *os << "level " << r.level << " at " << r.fps; }

class RandomAims : public ::testing::TestWithParam<Random> {};

TEST_P(RandomAims, EveryShotSettlesInItsPromisedCell) {
    const Random& r = GetParam();
    SimOptions o;
    o.level = r.level;
    o.seed = 11;
    o.fps = r.fps;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    std::mt19937 rng(static_cast<uint32_t>(r.level * 1000 + static_cast<int>(r.fps)));
    auto ready = [&](eng::Vec3 aim) {
        ball* b = ball::InCatapult(sim.scene());
        return b && b->WouldLaunchAt(aim);
    };
    int thrown = 0;
    std::ostringstream misses;
    for (int k = 0; k < 25 && !sim.levelOver(); ++k) {
        // Moves topped up: the board changes with every throw, the level goes on.
        if (Game(sim.scene()).LevelData.LimitAmount() < 5)
            Game(sim.scene()).LevelData.SetLimitAmount(20);
        eng::Vec3 aim{std::uniform_real_distribution<float>(-3.4f, 3.4f)(rng),
                      std::uniform_real_distribution<float>(-1.8f, 4.4f)(rng), 0};
        if (!sim.runUntil([&] { return ready(aim) || sim.levelOver(); }, 3000) || sim.levelOver())
            break;
        int wait = std::uniform_int_distribution<int>(0, 45)(rng);
        for (int f = 0; f < wait && ready(aim); ++f) sim.frame();
        if (!ready(aim)) continue;
        sim.fire(aim);
        ++thrown;
        if (!sim.runUntil([&] { return sim.throws().back().done; }, 1200)) break;
        if (!Kept(sim.throws().back()))
            misses << " " << Describe(sim.throws().back()) << " after " << wait << " frames;";
    }
    EXPECT_GE(thrown, 10);
    EXPECT_TRUE(misses.str().empty()) << misses.str();
}

// A hanging board, a round one that turns, one with specials, at three display rates.
INSTANTIATE_TEST_SUITE_P(Levels, RandomAims,
                         ::testing::Values(Random{3, 30}, Random{6, 60}, Random{11, 144},
                                           Random{16, 30}, Random{24, 60}, Random{40, 144}),
                         [](const ::testing::TestParamInfo<Random>& i) {
                             return "Level" + std::to_string(i.param.level) + "At" +
                                    std::to_string(static_cast<int>(i.param.fps)) + "Fps";
                         });

}  // namespace
}  // namespace riverpop
