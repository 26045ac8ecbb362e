// Butterflies and bonus pickups: the controller's three starters and their delays from the
// moment the level is played, the butterfly's dart across the board, the pickup's drift
// (the same at any frame rate), the catch by a bubble in flight and nothing else, the liana
// pickup's switch, and visitors made during a pause going on once play resumes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Rigidbody2D.h"
#include "extras/bonus.h"
#include "extras/butterfly.h"
#include "extras/creatorButterFly.h"
#include "level/GameContext.h"
#include "level/Layers.h"
#include "scenes/Templates.h"
#include "support/BoardHarness.h"

namespace riverpop {
namespace {

using support::BoardHarness;
using support::QuietLevel;

// Matches on the start of the name, so "bonus_" finds either pickup. The component test keeps out
// other objects with such names, and one already asked to be destroyed counts as gone. Returns
// null when none is left.
eng::GameObject* Find(BoardHarness& h, const char* prefix) {
    eng::GameObject* found = nullptr;
    h.scene().forEachObject([&](eng::GameObject& o) {
        if (!found && !o.destroyRequested() && o.name().rfind(prefix, 0) == 0 &&
            (o.getComponent<butterfly>() || o.getComponent<bonus>()))
            found = &o;
    });
    return found;
}

// Asks the scene's creator directly, so a test need not sit through the starter's delay. Side 1
// starts at x = 3 and flies left, side -1 starts at x = -3 and flies right.
eng::GameObject* NewButterfly(BoardHarness& h, int side) {
    return h.scene().find("Creator")->getComponent<creatorButterFly>()->createButterFly(side);
}

// A bubble in flight (or resting, or misnamed) placed on a visitor; the next physics step
// reports the overlap to both.
eng::ObjRef Touch(BoardHarness& h, eng::GameObject* visitor, bool flying,
                  const char* rename = nullptr) {
    eng::GameObject* b = h.placeAt(visitor->position(), BallColor::red);
    b->setParent(nullptr, true);
    if (rename) b->setName(rename);
    // The layer here and setTarget below both follow flying, so a resting bubble differs from a
    // shot in both at once.
    b->setLayer(flying ? Layers::NewBall : Layers::Ball);
    auto* rb = b->addComponent<eng::Rigidbody2D>();
    rb->setGravityScale(0);
    b->getComponent<eng::CircleCollider2D>()->setEnabled(true);
    BoardHarness::bubble(b).setTarget = flying;
    return b;
}

TEST(Visitors, TheStartersRunOnceTheLevelIsPlayedEachAfterItsDelay) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        BoardHarness h(QuietLevel(), seed);
        ASSERT_TRUE(h.ok()) << h.error;
        ASSERT_EQ(Game(h.scene()).GamePlay.GameStatus(), GameState::Playing);
        EXPECT_TRUE(h.ms().visitorsStarted);
        // The board became idle in Playing a moment ago; the delays count from then.
        float now = h.time();
        struct Seen {
            const char* prefix;
            float from, to, at = -1;
        };
        // Each range is the shortest and longest delay in seconds. The cap of 60 * 125 frames
        // below is 125 s, a little over the longest delay.
        std::vector<Seen> seen = {
            {"butterfly", 5, 10}, {"bonus_score", 5, 20}, {"bonus_liana", 30, 120}};
        ASSERT_TRUE(h.runUntil(
            [&] {
                bool all = true;
                for (Seen& s : seen) {
                    // The time is taken only on the first sighting, since -1 marks a visitor not
                    // seen yet. The visitors may come in any order, and one may be gone before the
                    // next appears.
                    if (s.at < 0 && Find(h, s.prefix)) s.at = h.time();
                    all &= s.at >= 0;
                }
                return all;
            },
            60 * 125));
        for (const Seen& s : seen) {
            SCOPED_TRACE(s.prefix);
            // The starters were already running when now was read, so s.at - now can fall a little
            // short of the real delay. Only the upper bound is therefore measured from now, with
            // three frames to spare; the lower one uses the clock reading itself.
            EXPECT_LE(s.at - now, s.to + 0.05f);
            EXPECT_GE(s.at, s.from) << "not before the delay";
        }
        // Each starter makes one visitor: once they are gone, nothing else comes.
        ASSERT_TRUE(h.runUntil([&] { return !Find(h, "butterfly") && !Find(h, "bonus_"); }, 600));
        // Twenty seconds covers the longest delay of the butterfly (10 s) and of the score pickup
        // (20 s), so a repeat of either would show. Sightings are gathered over all frames because
        // a visitor can come and leave within the window.
        float until = h.time() + 20;
        bool more = false;
        h.runUntil(
            [&] {
                more |= Find(h, "butterfly") || Find(h, "bonus_");
                return h.time() > until;
            },
            60 * 25);
        EXPECT_FALSE(more);
    }
}

TEST(Visitors, NothingStartsBeforeTheLevelIsPlayed) {
    // Uses SimRunner directly because the harness already reports Playing once it is built, too
    // late to watch the frames before it.
    SimOptions o;
    o.level = 1;
    o.levelsDir = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/flows";
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    GameContext& g = Game(sim.scene());
    while (g.GamePlay.GameStatus() != GameState::Playing && sim.frames() < 2000) {
        ASSERT_FALSE(g.mainscript.Instance->visitorsStarted)
            << GameStateName(g.GamePlay.GameStatus());
        sim.frame();
    }
    // Playing has only just been reached, so the controller gets one frame in that state to raise
    // the flag.
    sim.frame();
    EXPECT_TRUE(g.mainscript.Instance->visitorsStarted);
}

TEST(Visitors, AButterflyDartsAcrossFromEitherSideAndGoesAtTheBandsEdge) {
    // step is the sign of the flight, 1 to the right and -1 to the left. onScreen is the expected
    // time in seconds: 7 / 18 is about 0.39, and in arcade mode 7 / 18 / 0.3 is about 1.30. The 7
    // units run from x = 3 to the edge at x = -4, or the mirror of that.
    struct Case {
        int side;
        bool arcade;
        float startX, step, onScreen;
    };
    // 7 of the 18 units of the flight, at 18 units a second (or 0.3 of that).
    const Case cases[] = {{-1, false, -3, 1, 7.0f / 18},
                          {1, false, 3, -1, 7.0f / 18},
                          {1, true, 3, -1, 7.0f / 18 / 0.3f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.side) + (k.arcade ? " arcade" : ""));
        BoardHarness h(QuietLevel());
        ASSERT_TRUE(h.ok()) << h.error;
        h.ms().arcadeMode = k.arcade;
        eng::GameObject* b = NewButterfly(h, k.side);
        eng::ObjRef ref = b;
        h.frames(1);
        ASSERT_TRUE(ref);
        EXPECT_EQ(b->localScale().x < 0, k.side != 1) << "mirrored when it flies right";
        float y = b->position().y;
        EXPECT_GE(y, -2);
        EXPECT_LE(y, 3);
        EXPECT_EQ(y, std::round(y));
        // The butterfly has already flown the one frame run above, so the start is set back by
        // 1/60 s.
        float t0 = h.time() - 1.0f / 60;
        float lastX = k.startX;
        ASSERT_TRUE(h.runUntil(
            [&] {
                if (!ref) return true;
                float x = ref->position().x;
                // Multiplying by step makes forward motion positive on both sides: going left from
                // 3 to 2.7 gives -0.3 * -1 = 0.3. The limit of 4.5 below leaves room for one such
                // frame of travel past the edge before the butterfly is removed.
                EXPECT_GE((x - lastX) * k.step, 0) << "always the same way";
                EXPECT_LE(std::abs(x), 4 + 0.5f);
                EXPECT_EQ(ref->position().y, y);
                lastX = x;
                return false;
            },
            400));
        EXPECT_NEAR(h.time() - t0, k.onScreen, 0.06f);
    }
}

// Flight alone is not enough: the bubbles renamed xball77 and box do fly, yet the visitor must
// survive them. A null name keeps the one the bubble was made with.
TEST(Visitors, OnlyABubbleInFlightCatchesAVisitor) {
    struct Case {
        const char* template_;
        bool flying;
        const char* name;
        bool caught;
    };
    const Case cases[] = {
        {"butterfly", true, nullptr, true},
        {"butterfly", false, nullptr, false},
        {"butterfly", true, "xball77", false},
        {"Prefabs/BonusScore", true, nullptr, true},
        {"Prefabs/BonusScore", false, nullptr, false},
        {"Prefabs/BonusLiana", true, "box", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.template_) + (k.flying ? " flying " : " resting ") +
                     (k.name ? k.name : ""));
        BoardHarness h(QuietLevel());
        ASSERT_TRUE(h.ok()) << h.error;
        // Held still by a pause, so that the bubble is sure to be on it.
        h.ms().isPaused = true;
        eng::GameObject* v = std::string(k.template_) == "butterfly"
                                 ? NewButterfly(h, 1)
                                 : h.scene().instantiate(k.template_, {0, 1, -10});
        eng::ObjRef ref = v;
        h.frames(2);
        int before = Game(h.scene()).mainscript.Score();
        Touch(h, v, k.flying, k.name);
        h.frames(3);
        EXPECT_EQ(!ref, k.caught);
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), before) << "a catch scores nothing";
        EXPECT_FALSE(Game(h.scene()).mainscript.ElectricBoost);
    }
}

TEST(Visitors, ACaughtLianaSwitchesTheElectricLianaOnAndASecondOneOnlyGoes) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    eng::GameObject* liana = h.scene().find("ElectricLiana");
    ASSERT_NE(liana, nullptr);
    EXPECT_FALSE(liana->activeSelf());
    h.ms().isPaused = true;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        eng::ObjRef p = h.scene().instantiate("Prefabs/BonusLiana", {0, 1, -10});
        h.frames(2);
        eng::ObjRef b = Touch(h, p.get(), true);
        h.frames(3);
        EXPECT_FALSE(p);
        // Both pickups are made at the same spot, so a bubble left there would already overlap the
        // second one before its own Touch.
        h.scene().destroy(b.get());
        EXPECT_TRUE(Game(h.scene()).mainscript.ElectricBoost) << "on, and not switched back off";
        EXPECT_TRUE(liana->activeSelf());
    }
}

TEST(Visitors, VisitorsMadeDuringAPauseWaitAndThenGoOn) {
    for (bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "a menu over the level" : "the controller's pause flag");
        BoardHarness h(QuietLevel());
        ASSERT_TRUE(h.ok()) << h.error;
        if (byMenu)
            Game(h.scene()).GamePlay.SetGameStatus(GameState::Pause);
        else
            h.ms().isPaused = true;
        eng::ObjRef fly = NewButterfly(h, 1);
        eng::ObjRef pickup = h.scene().instantiate("Prefabs/BonusScore", {0, 0, -10});
        h.frames(2);
        eng::Vec3 flyAt = fly->position(), pickupAt = pickup->position();
        // 120 frames are 2 s, several times the 0.39 s a butterfly needs to cross, so one that
        // ignored the pause would be gone.
        h.frames(120);
        ASSERT_TRUE(fly && pickup);
        EXPECT_EQ(fly->position(), flyAt) << "still while paused";
        EXPECT_EQ(pickup->position(), pickupAt);
        if (byMenu)
            Game(h.scene()).GamePlay.SetGameStatus(GameState::Playing);
        else
            h.ms().isPaused = false;
        ASSERT_TRUE(h.runUntil([&] { return !fly && !pickup; }, 300)) << "both leave";
    }
}

// The pickup alone in a bare scene, stepped at a display's own rate.
float PickupTravel(float fps, float seconds) {
    eng::Scene s;
    Templates::RegisterAll(s);
    eng::GameObject* p = s.instantiate("Prefabs/BonusScore", {0, 0, -10});
    s.frame(1.0f / fps);
    float x0 = p->position().x;
    // The loop below stops 1e-4 s early so that rounding in the summed frame times cannot add a
    // frame: 0.5 s is 15 frames at 30, 30 at 60 and 72 at 144.
    float startedAt = s.time();
    while (s.time() - startedAt < seconds - 1e-4f) s.frame(1.0f / fps);
    return std::abs(p->position().x - x0);
}

TEST(Visitors, APickupDriftsTheSameWayAtAnyFrameRate) {
    for (float seconds : {0.5f, 1.0f, 1.5f}) {
        SCOPED_TRACE(seconds);
        float at60 = PickupTravel(60, seconds);
        // Without this a pickup that never moved would pass, since all the distances would agree
        // at zero.
        EXPECT_GT(at60, 0.05f);
        for (float fps : {30.0f, 144.0f})
            EXPECT_NEAR(PickupTravel(fps, seconds), at60, 0.03f) << fps;
    }
}

}  // namespace
}  // namespace riverpop
