// The pots along the bottom: a falling bubble that lands in one is gone with a splash and
// scores the pot's points, doubled while the double-score flag is on; the label follows
// the value; the splash sound is throttled; a bubble scores once even where two pots meet.
// Bubbles really fall into the scene's pots, under gravity, and the moves left at a win
// land in them through the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Rigidbody2D.h"
#include "extras/Pot.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "scenes/Layout.h"
#include "support/BoardHarness.h"

namespace riverpop {
namespace {

using support::BoardHarness;
using support::QuietLevel;

std::vector<Pot*> Pots(BoardHarness& h) {
    std::vector<Pot*> out;
    if (eng::GameObject* canvas = h.scene().find("CanvasPots"))
        for (auto* o : canvas->children())
            if (auto* p = o->getComponent<Pot>()) out.push_back(p);
    return out;
}

// The middle of a pot's opening: its splash comes out there.
eng::Vec3 Opening(const Pot* p) { return p->gameObject().position() + eng::Vec3{-0.35f, 0.9f, 0}; }

// Splash sounds only: the level's spiders swish as they hop in meanwhile.
int Splashes(const std::vector<std::string>& clips) {
    return static_cast<int>(std::count(clips.begin(), clips.end(), "pops"));
}

bool AllGone(const std::vector<eng::ObjRef>& refs) {
    return std::none_of(refs.begin(), refs.end(), [](const eng::ObjRef& r) { return bool(r); });
}

TEST(Pots, TheSceneHasARowOfPotsAcrossTheWidth) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    auto pots = Pots(h);
    ASSERT_EQ(pots.size(), 5u);
    for (size_t i = 0; i < pots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(pots[i]->score, 0);
        ASSERT_TRUE(pots[i]->label);
        EXPECT_EQ(pots[i]->label->text, std::to_string(pots[i]->score));
        if (i > 0) {
            EXPECT_GT(Opening(pots[i]).x, Opening(pots[i - 1]).x);
        }
    }
    EXPECT_EQ(pots[2]->score, 200) << "the pot under the catapult is worth most";
}

TEST(Pots, ALandingScoresThePotsValueDoubledWhileTheFlagIsOn) {
    for (int doubled : {1, 2}) {
        SCOPED_TRACE("doubleScore " + std::to_string(doubled));
        BoardHarness h(QuietLevel());
        ASSERT_TRUE(h.ok()) << h.error;
        Pot* pot = Pots(h)[1];
        pot->score = 100;
        Game(h.scene()).mainscript.doubleScore = doubled;
        h.frames(1);
        EXPECT_EQ(pot->label->text, std::to_string(100 * doubled));
        EXPECT_EQ(pot->glow->activeSelf(), doubled == 2) << "the pot glows while doubled";

        int before = Game(h.scene()).mainscript.Score();
        size_t mark = h.playMark();
        eng::ObjRef b = h.drop(Opening(pot) + eng::Vec3{0, 2.5f, 0});
        ASSERT_TRUE(h.runUntil([&] { return !b; }, 300)) << "the bubble lands";
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), before + 100 * doubled);
        EXPECT_EQ(h.ms().potPoints, 100 * doubled);
        EXPECT_EQ(Splashes(h.clipsSince(mark)), 1);
        // The splash shows at the opening and goes after two seconds; the score floats up.
        eng::GameObject* splash = h.scene().find("Splash");
        ASSERT_NE(splash, nullptr);
        EXPECT_NEAR(splash->position().x, Opening(pot).x, 1e-4);
        EXPECT_NEAR(splash->position().y, Opening(pot).y, 1e-4);
        eng::ObjRef splashRef = splash;
        h.frames(125);
        EXPECT_FALSE(splashRef);
    }
}

TEST(Pots, FiveLandingsAtOnceAllScoreButOnlyThreeSplashesAreHeard) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    Pot* pot = Pots(h)[2];
    std::vector<eng::ObjRef> drops;
    for (int i = 0; i < 5; ++i)
        drops.push_back(
            h.drop(Opening(pot) + eng::Vec3{-0.5f + 0.25f * static_cast<float>(i), 2, 0}));
    int before = Game(h.scene()).mainscript.Score();
    size_t mark = h.playMark();
    ASSERT_TRUE(h.runUntil([&] { return AllGone(drops); }, 300));
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), before + 5 * pot->Value());
    EXPECT_EQ(Splashes(h.clipsSince(mark)), 3);
    // The throttle lets go 0.2 s later.
    h.frames(13);
    EXPECT_EQ(h.ms().potSounds, 0);
    mark = h.playMark();
    eng::ObjRef late = h.drop(Opening(pot) + eng::Vec3{0, 2, 0});
    ASSERT_TRUE(h.runUntil([&] { return !late; }, 300));
    EXPECT_EQ(Splashes(h.clipsSince(mark)), 1);
}

TEST(Pots, ABubbleFallingWhereTwoPotsMeetScoresOnce) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    auto pots = Pots(h);
    for (size_t left = 0; left + 1 < pots.size(); ++left) {
        SCOPED_TRACE(left);
        eng::Vec3 seam = (Opening(pots[left]) + Opening(pots[left + 1])) * 0.5f;
        int before = Game(h.scene()).mainscript.Score();
        int potBefore = h.ms().potPoints;
        eng::ObjRef b = h.drop(seam + eng::Vec3{0, 2, 0});
        ASSERT_TRUE(h.runUntil([&] { return !b; }, 300));
        h.frames(2);
        int gained = Game(h.scene()).mainscript.Score() - before;
        EXPECT_TRUE(gained == pots[left]->Value() || gained == pots[left + 1]->Value()) << gained;
        EXPECT_EQ(h.ms().potPoints - potBefore, gained);
    }
}

TEST(Pots, OnlyBubblesLandInAPot) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    Pot* pot = Pots(h)[2];
    // A falling object on the bubbles' layer whose name is not a bubble's.
    eng::GameObject* rock = h.scene().createObject("rock");
    rock->setLayer(Layers::Falling);
    rock->setPosition(Opening(pot) + eng::Vec3{0, 1, 0});
    rock->addComponent<eng::Rigidbody2D>();
    rock->addComponent<eng::CircleCollider2D>()->setRadius(0.3f);
    eng::ObjRef ref = rock;
    int before = Game(h.scene()).mainscript.Score();
    size_t mark = h.playMark();
    h.frames(90);
    EXPECT_TRUE(ref) << "it stays, resting on the pot";
    EXPECT_GT(rock->position().y, Opening(pot).y);
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), before);
    EXPECT_EQ(Splashes(h.clipsSince(mark)), 0);
}

// At a win the moves left are thrown out as falling bubbles, and the board left falls
// too: every one of them lands in a pot and scores there (before the pots, they dropped
// through and the moves left were worth nothing), and none falls past the pots.
TEST(Pots, EveryMoveLeftAtAWinLandsInAPotAndScores) {
    SimOptions o;
    o.level = 1;
    o.levelsDir = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/instant-win";
    o.maxFrames = 3000;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    eng::Scene& s = sim.scene();
    // The lowest point each falling bubble reached before it went.
    std::unordered_map<eng::ObjectId, float> lowest;
    ASSERT_TRUE(sim.runUntil(
        [&] {
            s.forEachObject([&](eng::GameObject& b) {
                if (b.tag() != "Ball" || b.name().rfind("ball", 0) != 0) return;
                auto [it, fresh] = lowest.try_emplace(b.id(), b.position().y);
                if (!fresh) it->second = std::min(it->second, b.position().y);
            });
            return sim.levelOver();
        },
        3000));
    ASSERT_EQ(Game(s).GamePlay.GameStatus(), GameState::Win);
    EXPECT_EQ(sim.movesLeftAtWin(), 12);
    EXPECT_GE(lowest.size(), 12u) << "each move left is thrown out";
    for (const auto& [id, y] : lowest)
        EXPECT_GT(y, layout::kPotRimY - 1) << "it fell past the pots";
    mainscript* ms = Game(s).mainscript.Instance.get();
    ASSERT_NE(ms, nullptr);
    EXPECT_GE(ms->potPoints, static_cast<int>(lowest.size()) * 50)
        << "a landing for each, 50 in the smallest pot";
    EXPECT_EQ(Game(s).mainscript.Score(), ms->potPoints + ms->bugPoints)
        << "the pots and the spiders they passed score, nothing else";
}

}  // namespace
}  // namespace riverpop
