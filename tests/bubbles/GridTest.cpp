// The grid cells of the launcher ("boxSecond" makes the next bubble, "boxCatapult" takes
// it in), the swap of the two waiting bubbles, and the hit ripple that runs through the
// board from a landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bubbles/ColorBallScript.h"
#include "bubbles/Grid.h"
#include "bubbles/ShotLevel.h"
#include "bubbles/ball.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "scenes/Layout.h"
#include "support/BareBoard.h"

namespace riverpop {
namespace {

using namespace shots;

// The launcher: "boxSecond" makes a bubble, the empty catapult takes it and glides it over
// in 0.3 s, and only then can it be thrown; "boxSecond" makes the next one once its
// bubble is 0.9 away.
TEST(Launcher, MakesTakesAndGlidesTheNextBubbleIntoTheCatapult) {
    ShotLevel l("hole");
    ASSERT_TRUE(l.waitGate());
    Grid* catapult = l.cell("boxCatapult");
    Grid* second = l.cell("boxSecond");
    eng::Vec3 catapultAt = catapult->gameObject().position();
    eng::Vec3 secondAt = second->gameObject().position();
    // These are kept as ObjRef, which can be tested after its object is destroyed, because the
    // thrown bubble may go while the test still runs.
    eng::ObjRef thrown = catapult->Busy();
    eng::ObjRef next = second->Busy();
    ASSERT_TRUE(thrown && next && thrown != next);
    l.release({0, 3, 0});

    int frame = 0;
    // The counter carries on into the glide loop below, so that loop's limit of 60 counts frames
    // from the throw, not from the moment the bubble is taken.
    while (catapult->Busy() != next.get() && frame < 3) {
        l.frame();
        ++frame;
    }
    ASSERT_EQ(catapult->Busy(), next.get()) << "taken within two frames of the throw";
    EXPECT_FALSE(Game(l.scene()).Grid.waitForAnim);
    float takenAt = l.scene().time();
    ball* nb = ballOf(next.get());
    eng::ObjRef made;
    float lastDistance = 0;
    while (!nb->newBall && frame < 60) {
        // Measured before the frame runs, so when the new bubble turns up, this is how far the old
        // one had got by the end of the frame before. The check against 0.9 therefore cannot pass
        // merely because of the glide step made in that same frame.
        lastDistance = eng::distance(next->position(), secondAt);
        l.frame();
        ++frame;
        // The cell may still refer to the bubble that is leaving, so only a different one counts
        // as new. Once set, the reference is not replaced, and the distance is checked just once.
        if (!made && second->Busy() && second->Busy() != next.get()) {
            made = second->Busy();
            EXPECT_GT(lastDistance, 0.9f) << "a new bubble only once the last is 0.9 away";
        }
        if (!nb->newBall) {
            // Not throwable while it glides.
            EXPECT_GT(eng::distance(next->position(), catapultAt), 0) << "frame " << frame;
        }
    }
    ASSERT_TRUE(nb->newBall);
    // The tolerance is one and a half frames at 60 a second, 0.025 s, because the end of the glide
    // can only be seen on a frame boundary.
    EXPECT_NEAR(l.scene().time() - takenAt, 0.3f, 1.5f / 60.0f);
    EXPECT_LT(eng::distance(next->position(), catapultAt), kEps);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->layer(), Layers::NewBall);
    EXPECT_LT(eng::distance(made->position(), secondAt), kEps);
    EXPECT_FALSE(ballOf(made.get())->newBall);
}

// Each case throws one bubble to free the catapult, then sets the state and the moves and looks at
// both cells a second later. WaitForChicken appears twice, with 3 moves and with 0, to show that
// the moves decide there and not the state alone.
TEST(Launcher, NextBubbleIsMadeOnlyWhilePlayingWithMovesLeft) {
    struct Case {
        GameState state;
        float moves;
        bool made;
    };
    const Case cases[] = {
        {GameState::Playing, 5, true},
        {GameState::Pause, 5, false},
        {GameState::WaitForChicken, 3, true},
        {GameState::WaitForChicken, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GameStateName(c.state)) + " with " + std::to_string(c.moves) +
                     " moves");
        ShotLevel l("hole");
        ASSERT_TRUE(l.waitGate());
        eng::ObjRef next = l.inSecond();
        l.release({0, 3, 0});
        // State and moves are set after the throw, so the throw itself goes through under normal
        // play, and the amount under test replaces whatever the level held by then.
        Game(l.scene()).GamePlay.Instance->gameStatus = c.state;
        Game(l.scene()).LevelData.SetLimitAmount(c.moves);
        l.run(1.0f);
        // Expected in all four cases: the waiting bubble still moves into the catapult when paused
        // or out of moves. Only the making of the next one depends on the state and the moves.
        EXPECT_EQ(l.inCatapult(), next.get());
        EXPECT_EQ(l.inSecond() != nullptr, c.made);
    }
}

TEST(Launcher, NewBubblesTakeColoursStillOnTheBoard) {
    ShotLevel l("hole");
    ASSERT_TRUE(l.waitGate());
    // The loop walks a copy of the child list, so destroying bubbles cannot upset the iteration.
    for (auto* b : std::vector<eng::GameObject*>(l.ms()->Balls->children()))
        if (b->tag() == "red") l.scene().destroy(b);
    l.frame();
    std::set<std::string> made;
    // Forty draws make a missing colour very unlikely: if two colours are equally likely, the
    // chance that one never comes up is 2 * 0.5^40, about 2 in a million million.
    for (int i = 0; i < 40; ++i) {
        eng::GameObject* b = l.ms()->createFirstBall({0, -6, 0});
        made.insert(b->tag());
        l.scene().destroy(b);
    }
    // Comparing the whole set checks two things at once: red no longer appears, and both remaining
    // colours do.
    EXPECT_EQ(made, (std::set<std::string>{"blue", "green"}));
}

TEST(Launcher, CatapultBubbleIsRecolouredWhenItsColourLeavesTheBoardTheNextIsNot) {
    ShotLevel l("hole");
    ASSERT_TRUE(l.waitGate());
    eng::GameObject* current = l.inCatapult();
    eng::GameObject* next = l.inSecond();
    // Both bubbles start out red, so the different outcomes at the end come from the cell each one
    // sits in and not from its colour.
    current->getComponent<ColorBallScript>()->SetColor(BallColor::red);
    next->getComponent<ColorBallScript>()->SetColor(BallColor::red);
    for (auto* b : std::vector<eng::GameObject*>(l.ms()->Balls->children()))
        if (b->tag() == "red") l.scene().destroy(b);
    l.frame();
    l.frame();
    EXPECT_NE(current->tag(), "red");
    EXPECT_TRUE(current->tag() == "blue" || current->tag() == "green") << current->tag();
    EXPECT_EQ(next->tag(), "red");
}

TEST(Launcher, WithNoColourLeftOnTheBoardNewBubblesTakeTheLevelsColours) {
    // The level's colours are violet and green.
    ShotLevel l("random-cells");
    ASSERT_TRUE(l.waitGate());
    for (auto* b : std::vector<eng::GameObject*>(l.ms()->Balls->children())) l.scene().destroy(b);
    l.frame();
    ASSERT_TRUE(Game(l.scene()).mainscript.colorsDict.empty());
    std::set<std::string> made;
    for (int i = 0; i < 40; ++i) {
        // As in the frame the last coloured bubble goes: the on-board colours still list
        // one, and the rebuild finds none.
        Game(l.scene()).mainscript.colorsDict = {{0, BallColor::yellow}};
        eng::GameObject* b = l.ms()->createFirstBall({0, -6, 0});
        made.insert(b->tag());
        l.scene().destroy(b);
    }
    // The yellow planted before each draw must not show up either, so a stale entry in the
    // on-board colours does not reach a new bubble.
    EXPECT_EQ(made, (std::set<std::string>{"violet", "green"}));
}

TEST(Launcher, SwapExchangesTheTwoBubblesOnlyWhenBothAreReady) {
    // JustThrown, CatapultEmpty and StillGliding are three successive moments after one throw: the
    // catapult still refers to the thrown bubble, then it is empty, then it holds the next one,
    // which cannot be thrown yet.
    enum class Setup { BothReady, SecondEmpty, JustThrown, CatapultEmpty, StillGliding };
    struct Case {
        const char* what;
        Setup setup;
    };
    const Case cases[] = {
        {"both ready", Setup::BothReady},
        {"next cell empty", Setup::SecondEmpty},
        {"catapult bubble just thrown", Setup::JustThrown},
        {"catapult empty after the throw", Setup::CatapultEmpty},
        {"catapult bubble still gliding in", Setup::StillGliding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotLevel l("hole");
        ASSERT_TRUE(l.waitGate());
        Grid* catapult = l.cell("boxCatapult");
        Grid* second = l.cell("boxSecond");
        eng::ObjRef current = catapult->Busy();
        eng::ObjRef next = second->Busy();
        switch (c.setup) {
            case Setup::BothReady:
                break;
            case Setup::SecondEmpty:
                // Paused, so that the cell does not fill again at once.
                Game(l.scene()).GamePlay.Instance->gameStatus = GameState::Pause;
                l.scene().destroy(next.get());
                l.frame();
                ASSERT_EQ(second->Busy(), nullptr);
                break;
            case Setup::JustThrown:
                l.release({0, 3, 0});
                // No frame has run since the release, so the catapult has not let go of the thrown
                // bubble. A swap that only asked whether both cells are filled would go ahead
                // here.
                ASSERT_EQ(catapult->Busy(), current.get());
                break;
            case Setup::CatapultEmpty:
                l.release({0, 3, 0});
                l.frame();
                ASSERT_EQ(catapult->Busy(), nullptr);
                // This state lasts only briefly: the catapult is already empty, but the next
                // bubble has not been taken over. Running one more frame here could miss it.
                ASSERT_EQ(second->Busy(), next.get());
                break;
            case Setup::StillGliding:
                l.release({0, 3, 0});
                for (int i = 0; i < 3 && catapult->Busy() != next.get(); ++i) l.frame();
                ASSERT_EQ(catapult->Busy(), next.get());
                ASSERT_FALSE(ballOf(next.get())->newBall);
                break;
        }
        // Cells and readiness are recorded just before the swap is asked for, so the checks right
        // after it compare against the state each setup really produced.
        eng::GameObject* catapultHeld = catapult->Busy();
        eng::GameObject* secondHeld = second->Busy();
        bool currentReady = ballOf(current.get()) && ballOf(current.get())->newBall;

        l.ms()->ChangeBoost();
        if (c.setup != Setup::BothReady) {
            // Inert: nothing waits for a swap, nobody changed cells, nobody changed roles.
            EXPECT_FALSE(Game(l.scene()).Grid.waitForAnim);
            EXPECT_EQ(catapult->Busy(), catapultHeld);
            EXPECT_EQ(second->Busy(), secondHeld);
            if (current) {
                EXPECT_EQ(ballOf(current.get())->newBall, currentReady);
            }
        }
        // Half a second outlasts the 0.3 s glide, so by now a swap or an ordinary refill of the
        // catapult has finished.
        l.run(0.5f);
        ASSERT_TRUE(current);
        // The SecondEmpty setup destroyed this bubble itself, so it is the one case where the
        // reference may be empty.
        if (c.setup != Setup::SecondEmpty) {
            ASSERT_TRUE(next);
        }
        eng::Vec3 catapultAt = catapult->gameObject().position();
        switch (c.setup) {
            case Setup::BothReady:
                EXPECT_EQ(catapult->Busy(), next.get());
                EXPECT_EQ(second->Busy(), current.get());
                EXPECT_LT(eng::distance(next->position(), catapultAt), kEps);
                EXPECT_LT(eng::distance(current->position(), second->gameObject().position()),
                          kEps);
                // Readiness goes with the catapult and not with the bubble: the one that moved in
                // can now be thrown, and the one that moved out no longer can.
                EXPECT_TRUE(ballOf(next.get())->newBall);
                EXPECT_FALSE(ballOf(current.get())->newBall);
                EXPECT_FALSE(Game(l.scene()).Grid.waitForAnim);
                break;
            case Setup::SecondEmpty:
                EXPECT_EQ(catapult->Busy(), current.get());
                EXPECT_LT(eng::distance(current->position(), catapultAt), kEps);
                EXPECT_TRUE(ballOf(current.get())->newBall);
                break;
            case Setup::JustThrown:
            case Setup::CatapultEmpty:
            case Setup::StillGliding:
                // The throw flies on; the next bubble glides in as usual and can be thrown.
                if (c.setup != Setup::StillGliding) {
                    EXPECT_GT(current->position().y, 0.0f);
                }
                EXPECT_EQ(catapult->Busy(), next.get());
                EXPECT_LT(eng::distance(next->position(), catapultAt), kEps);
                EXPECT_TRUE(ballOf(next.get())->newBall);
                break;
        }
    }
}

// The hit ripple, on bubbles laid out by hand under a board: "-Meshes" > "-Ball".
class Ripple : public ::testing::Test {
  protected:
    // Besides running before each test, this is called by hand for every landing column, so it
    // must reset all the state. The raw pointers in the bubble list belong to the old scene and
    // would dangle if they were kept.
    void SetUp() override {
        scene = std::make_unique<eng::Scene>();
        holder = support::BareBoard(*scene);
        bubbles.clear();
        start.clear();
        moved.clear();
        table.clear();
    }

    // Rows run downwards and odd rows are shifted sideways: row 1, column 0 lies at x =
    // kOddRowShift, y = -kPitchY.
    static eng::Vec2 CellAt(int r, int c) {
        return {layout::kPitchX * static_cast<float>(c) + (r % 2 ? layout::kOddRowShift : 0.0f),
                -layout::kPitchY * static_cast<float>(r)};
    }
    // The three lists share one index, so the order of the calls matters: tests find the landing
    // bubble as the last entry, or the chicken as entry 1. The start position is read after
    // parenting because run() compares local positions.
    eng::GameObject* add(eng::Vec2 at, const char* tag = "blue") {
        eng::GameObject* b = scene->instantiate("ball", {at, 0});
        b->setParent(holder, true);
        b->setTag(tag);
        bubbles.push_back(b);
        start.push_back(b->localPosition());
        moved.push_back(0);
        return b;
    }
    // One frame runs with the bubble scripts on, and then they are switched off. The ripple does
    // not depend on their being enabled, since the tests start it after this and still expect
    // movement.
    void settle() {
        scene->frame(1.0f / 60);
        for (auto* b : bubbles) ballOf(b)->setEnabled(false);
    }
    // Keeps the largest distance each bubble reached, sampled after every frame. The ripple brings
    // bubbles back to their places, so a look at the end alone would show no movement.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            scene->frame(1.0f / 60);
            for (size_t i = 0; i < bubbles.size(); ++i)
                moved[i] = std::max(moved[i], eng::distance(bubbles[i]->localPosition(), start[i]));
        }
    }

    std::unique_ptr<eng::Scene> scene;
    eng::GameObject* holder = nullptr;
    std::vector<eng::GameObject*> bubbles;
    std::vector<eng::Vec3> start;
    std::vector<float> moved;
    // PlayHitAnim fills this with the ids of the bubbles the ripple reached, the landing one
    // included.
    std::unordered_map<eng::ObjectId, int> table;
};

TEST_F(Ripple, ReachesFiftyOfEightyTouchingBubblesAndNotTheLandingOne) {
    // Eight rows of ten on the board's own grid; the bubble that lands is the last made,
    // in the lowest row, as after a throw.
    for (int landingCol = 0; landingCol < 10; ++landingCol) {
        SCOPED_TRACE("landing in column " + std::to_string(landingCol));
        SetUp();
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 10; ++c)
                if (r != 7 || c != landingCol) add(CellAt(r, c));
        eng::GameObject* landing = add(CellAt(7, landingCol));
        settle();
        ballOf(landing)->PlayHitAnim(landing->position(), table);
        run(2.0f);
        // The counts add up to the board: 50 reached are the landing bubble and 49 that move, and
        // the other 30 stay still, which makes 80.
        EXPECT_EQ(table.size(), 50u);
        EXPECT_TRUE(table.count(landing->id()));
        EXPECT_EQ(moved.back(), 0.0f) << "the landing bubble does not move";
        int movedCount = 0, still = 0;
        for (size_t i = 0; i + 1 < bubbles.size(); ++i) {
            bool reached = table.count(bubbles[i]->id()) > 0;
            EXPECT_EQ(moved[i] > 1e-4f, reached) << i;
            movedCount += moved[i] > 1e-4f;
            // Stricter than the 1e-4 used for moving: a bubble that drifted by less than that
            // would be in neither count, and the total of 30 would show it.
            still += moved[i] == 0.0f;
            EXPECT_LT(eng::distance(bubbles[i]->localPosition(), start[i]), kEps)
                << "back in place " << i;
            // Ordinary bubbles clear the flag once they are back, which leaves them free to join a
            // later ripple.
            EXPECT_FALSE(ballOf(bubbles[i])->animStarted) << i;
        }
        EXPECT_EQ(movedCount, 49);
        EXPECT_EQ(still, 30);
        // The fixture does not override TearDown, so this does nothing here; the old scene goes
        // when the next SetUp replaces it.
        TearDown();
    }
}

TEST_F(Ripple, ChickenNeverMovesAndStaysOutOfLaterRipples) {
    // landing - chicken - a - b in a row, one pitch apart: only neighbours touch.
    const float pitch = layout::kPitchX;
    eng::GameObject* landing = add({0, 0});
    eng::GameObject* chicken = add({pitch, 0}, "chicken");
    add({2 * pitch, 0});
    add({3 * pitch, 0});
    settle();
    ballOf(landing)->PlayHitAnim(landing->position(), table);
    run(1.5f);
    // The ripple does reach the chicken and lists it, so its lack of movement is not because it
    // was passed over.
    EXPECT_TRUE(table.count(chicken->id()));
    EXPECT_EQ(moved[1], 0.0f);
    EXPECT_TRUE(ballOf(chicken)->animStarted) << "a chicken keeps its ripple flag";

    // A later ripple from the same bubble stops at the chicken.
    std::fill(moved.begin(), moved.end(), 0.0f);
    table.clear();
    ballOf(landing)->PlayHitAnim(landing->position(), table);
    run(1.5f);
    EXPECT_FALSE(table.count(chicken->id()));
    // The two bubbles beyond touch the landing one only by way of the chicken, so once the chicken
    // is left out nothing else can be reached.
    EXPECT_EQ(table.size(), 1u) << "only the landing bubble itself";
    for (size_t i = 1; i < bubbles.size(); ++i) EXPECT_EQ(moved[i], 0.0f) << i;
}

}  // namespace
}  // namespace riverpop
