// The aiming line in a headless scene: walls at the view's edges, a game-over border
// across the board, bubbles on the board layer, a ready bubble in the catapult, and the
// pointer fed as a player would. The line shows the path a bubble of the thrown one's
// radius takes, so it ends a radius short of what it touches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/LineRenderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/DrawLine.h"
#include "extras/LinePoint.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/mainscript.h"

using namespace eng;
using riverpop::ball;
using riverpop::DrawLine;
using riverpop::Grid;
using riverpop::LinePoint;
using riverpop::mainscript;
namespace Layers = riverpop::Layers;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kTol = 1e-3f;
constexpr Vec2 kStart{0, -5};
constexpr float kWallFace = 3.6f;  // inner faces of the walls centred at +-3.7
constexpr float kHalfBubble = 0.325f;
// The thrown bubble's radius (it has no round collider of its own here).
constexpr float kR = riverpop::FlightPath::kDefaultRadius;
// Where the centre turns at a wall.
constexpr float kTurnX = kWallFace - kR;
// How far out the pointer is held: above the launch gate for every aim the tests take.
constexpr float kAim = 6.0f;

// A point `dist` units from the start, `degrees` right of straight up (left if negative).
Vec2 along(float degrees, float dist, Vec2 from = kStart) {
    float r = degrees * kDegToRad;
    return from + Vec2{std::sin(r), std::cos(r)} * dist;
}

float degreesFromVertical(Vec2 d) { return std::atan2(d.x, d.y) * kRadToDeg; }

::testing::AssertionResult near(Vec2 a, Vec2 b) {
    if (std::fabs(a.x - b.x) <= kTol && std::fabs(a.y - b.y) <= kTol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

class AimingLine : public ::testing::Test {
  protected:
    Scene scene;
    Camera* camera = nullptr;
    GameObject* aim = nullptr;
    DrawLine* line = nullptr;
    Grid* catapult = nullptr;
    GameObject* redBubble = nullptr;

    void SetUp() override {
        GameObject* cam = scene.createObject("Main Camera");
        cam->setTag("MainCamera");
        camera = cam->addComponent<Camera>();
        camera->orthographicSize = 6.4f;
        scene.setScreenSize({1080, 1920});

        box("wallLeft", {-3.7f, 0}, {0.2f, 30}, Layers::Border);
        box("wallRight", {3.7f, 0}, {0.2f, 30}, Layers::Border);
        box("GameOverBorder", {0, -3.5f}, {7.2f, 0.1f}, Layers::Border, true);
        scene.createObject("GamePlay")->addComponent<riverpop::GamePlay>();
        scene.frame(kDt);
        riverpop::Game(scene).GamePlay.SetGameStatus(riverpop::GameState::Playing);
        // The board's lowest row, beyond the reach of a straight shot from the start.
        for (int c = 0; c < 11; ++c)
            box("ball", {-3.25f + 0.65f * static_cast<float>(c), 5.6f}, {0.65f, 0.65f},
                Layers::Ball);

        // The controller stays inactive: the preview only reads its catapult cell.
        GameObject* controller = scene.createObject("controller");
        controller->setActive(false);
        riverpop::Game(scene).mainscript.Instance = controller->addComponent<mainscript>();
        GameObject* cell = scene.createObject("boxCatapult");
        cell->setPosition({kStart, 0});
        catapult = cell->addComponent<Grid>();
        riverpop::Game(scene).mainscript.Instance->boxCatapult = cell;
        redBubble = bubble("ball_red");
        catapult->busy = redBubble;

        scene.registerTemplate("Prefabs/AimDot", [](Scene& s) {
            GameObject* dot = s.createObject("AimDot");
            dot->addComponent<SpriteRenderer>()->sprite = s.resources().sprite("aim_dot");
            dot->addComponent<LinePoint>();
            return dot;
        });
        aim = scene.createObject("aimLine");
        aim->setPosition({kStart, 0});
        line = aim->addComponent<DrawLine>();
        // Set-up, then the dots' own start.
        scene.frame(kDt);
        scene.frame(kDt);
    }

    void TearDown() override {
        // The controller's handle must not outlive this scene.
    }

    GameObject* box(const char* name, Vec2 at, Vec2 size, int layer, bool trigger = false) {
        GameObject* o = scene.createObject(name);
        o->setPosition({at, 0});
        o->setLayer(layer);
        auto* c = o->addComponent<BoxCollider2D>();
        c->setSize(size);
        c->setTrigger(trigger);
        return o;
    }
    // A board bubble whose lower face the straight aim `degrees` meets `dist` units out.
    GameObject* bubbleAhead(float degrees, float dist) {
        Vec2 face = along(degrees, dist);
        return box("ball", {face.x, face.y + kHalfBubble}, {0.65f, 0.65f}, Layers::Ball);
    }
    // A bubble ready to be thrown from the catapult.
    GameObject* bubble(const char* sprite) {
        GameObject* o = scene.createObject("ball");
        o->setPosition({kStart, 0});
        auto* r = o->addComponent<SpriteRenderer>();
        r->sprite = scene.resources().sprite(sprite);
        r->size = {0.64f, 0.64f};
        o->addComponent<ball>()->newBall = true;
        return o;
    }
    // A free cell of the board.
    GameObject* cell(Vec2 at) {
        GameObject* c = box("mesh", at, {0.5f, 0.5f}, Layers::Mesh, true);
        c->getComponent<BoxCollider2D>()->setEnabled(false);
        c->addComponent<Grid>();
        return c;
    }
    // The catapult bubble thrown by a release is made ready again, as the launcher would.
    void rearm() {
        if (GameObject* o = catapult->busy.get())
            if (auto* b = o->getComponent<ball>()) {
                b->launched = b->setTarget = false;
                b->newBall = true;
                o->setPosition({kStart, 0});
            }
        if (auto* ms = riverpop::Game(scene).mainscript.Instance.get()) ms->newBall2 = nullptr;
    }
    bool ghostShown() const {
        GameObject* g = line->ghost.get();
        return g && g->activeInHierarchy();
    }

    Vec2 screen(Vec2 world) const { return camera->worldToScreen({world, 0}); }
    void press(Vec2 world) {
        scene.input().pointerPress(screen(world));
        scene.frame(kDt);
    }
    void moveTo(Vec2 world) {
        scene.input().pointerMove(screen(world));
        scene.frame(kDt);
    }
    void release(Vec2 world) {
        scene.input().pointerRelease(screen(world));
        scene.frame(kDt);
        rearm();
    }
    void hold(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.frame(kDt);
    }

    static SpriteRenderer* sr(const ObjRef& dot) { return dot->getComponent<SpriteRenderer>(); }
    static LinePoint* lp(const ObjRef& dot) { return dot->getComponent<LinePoint>(); }
    template <size_t N>
    static int shown(const std::array<ObjRef, N>& run) {
        int n = 0;
        for (auto& d : run) n += sr(d)->enabled() ? 1 : 0;
        return n;
    }
    int shownAll() const { return shown(line->pointers) + shown(line->pointers2); }

    // The first run laid from the start along `dir`: dots 2/3 unit apart, each gliding to
    // the next, the last of the `laid` ones resting at home and hidden by itself.
    void expectFirstRun(Vec2 from, Vec2 dir, int laid) {
        for (int i = 0; i < DrawLine::kFirstRun; ++i) {
            SCOPED_TRACE("first run dot " + std::to_string(i));
            const ObjRef& dot = line->pointers[static_cast<size_t>(i)];
            if (i >= laid) {
                EXPECT_FALSE(sr(dot)->enabled());
                continue;
            }
            Vec2 home = from + dir * (static_cast<float>(i) / 1.5f);
            EXPECT_TRUE(near(lp(dot)->startPoint, home));
            if (i + 1 < laid) {
                EXPECT_TRUE(sr(dot)->enabled());
                EXPECT_TRUE(
                    near(lp(dot)->nextPoint, from + dir * (static_cast<float>(i + 1) / 1.5f)));
            } else {
                EXPECT_FALSE(sr(dot)->enabled());
                EXPECT_TRUE(lp(dot)->nextPoint == lp(dot)->startPoint);
            }
        }
    }
};

TEST_F(AimingLine, SetUpMakesHiddenDotsUnderTheAimingObject) {
    for (auto& dot : line->pointers) {
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->parent(), aim);
        EXPECT_FALSE(sr(dot)->enabled());
    }
    for (auto& dot : line->pointers2) {
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->parent(), aim);
    }
    EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[0], kStart));
    EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], kStart + Vec2{0, 5}));
    // The dots gathered at the start before their first frame, resting there hidden.
    EXPECT_LT(distance(line->pointers[7]->position().xy(), kStart), 0.1f);
    ASSERT_TRUE(line->line);
    EXPECT_EQ(line->line->positionCount(), 3u);
    EXPECT_FALSE(line->line->enabled());
}

// A bubble whose face is 3 units out: the thrown bubble touches it a radius short (more
// on a slant), so dots at 0, 0.667, 1.333, 2.0 and 2.667, the last one hidden by itself,
// nothing after the bubble. Straight and slanted aims, some through the game-over border
// on the way.
TEST_F(AimingLine, DotsAreTwoThirdsApartAndStopWhereTheBubbleTouches) {
    for (float degrees : {0.0f, 20.0f, -35.0f}) {
        SCOPED_TRACE("aim " + std::to_string(degrees));
        GameObject* target = bubbleAhead(degrees, 3.0f);
        press(along(degrees, kAim));
        Vec2 hit = along(degrees, 3.0f - kR / std::cos(degrees * kDegToRad));
        EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], hit));
        EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[2], hit));
        expectFirstRun(kStart, along(degrees, 1.0f) - kStart, 5);
        EXPECT_EQ(shown(line->pointers), 4);
        EXPECT_EQ(shown(line->pointers2), 0);
        ASSERT_EQ(line->line->positionCount(), 2u);
        EXPECT_TRUE(near(line->line->getPosition(1).xy(), hit));
        release(along(degrees, kAim));
        scene.destroy(target);
        hold();
    }
}

// The second run leaves the wall at the incoming angle, mirrored: it starts where the
// bubble's edge meets the wall and runs, 2/3 unit apart, to where it stops at the far row.
TEST_F(AimingLine, SecondRunMirrorsTheAimOffEitherWall) {
    for (float degrees : {-30.0f, 30.0f, -22.0f, 25.0f}) {
        SCOPED_TRACE("aim " + std::to_string(degrees));
        float side = degrees < 0 ? -1.0f : 1.0f;
        float toWall = kTurnX / std::sin(std::fabs(degrees) * kDegToRad);
        Vec2 hit = along(degrees, toWall);
        ASSERT_NEAR(hit.x, side * kTurnX, kTol);
        press(along(degrees, kAim));

        EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], hit));
        Vec2 out = riverpop::Game(scene).DrawLine.waypoints[2] -
                   riverpop::Game(scene).DrawLine.waypoints[1];
        EXPECT_NEAR(degreesFromVertical(out), -degrees, 0.05f);

        int laid = 0;
        while (laid < DrawLine::kFirstRun && static_cast<float>(laid) / 1.5f < toWall) ++laid;
        expectFirstRun(kStart, along(degrees, 1.0f) - kStart, laid);

        Vec2 mirrored = along(-degrees, 1.0f, {0, 0});
        float after = out.length();
        int secondLaid = 0;
        while (static_cast<float>(secondLaid) / 1.5f < after) ++secondLaid;
        ASSERT_LE(secondLaid, DrawLine::kSecondRun);
        for (int j = 0; j < DrawLine::kSecondRun; ++j) {
            SCOPED_TRACE("second run dot " + std::to_string(j));
            const ObjRef& dot = line->pointers2[static_cast<size_t>(j)];
            if (j < secondLaid) {
                EXPECT_TRUE(
                    near(lp(dot)->startPoint, hit + mirrored * (static_cast<float>(j) / 1.5f)));
            }
            EXPECT_EQ(sr(dot)->enabled(), j + 1 < secondLaid);
        }
        // It stops under the far row, a radius below its bubbles' faces.
        EXPECT_NEAR(riverpop::Game(scene).DrawLine.waypoints[2].y, 5.6f - kHalfBubble - kR, kTol);
        // The faint guide follows the dots: it bends at the wall and ends with them.
        ASSERT_EQ(line->line->positionCount(), 3u);
        EXPECT_TRUE(near(line->line->getPosition(0).xy(), kStart));
        EXPECT_TRUE(near(line->line->getPosition(1).xy(), hit));
        EXPECT_TRUE(near(line->line->getPosition(2).xy(), hit + out));
        release(along(degrees, kAim));
    }
}

// What a thrown bubble meets across its way: the two named borders, trigger borders and
// cells are passed through; a solid border turns it back; the top border of a hanging
// board and a bubble stop it.
TEST_F(AimingLine, OnlyWhatTheBubbleMeetsEndsOrTurnsTheLine) {
    enum Outcome { Passes, Turns, Stops };
    struct Case {
        const char* name;
        int layer;
        bool trigger;
        Outcome outcome;
    };
    const Case cases[] = {
        {"GameOverBorder", Layers::Border, true, Passes},
        {"borderForRoundedLevels", Layers::Border, false, Passes},
        {"someBorder", Layers::Border, true, Passes},
        {"mesh", Layers::Mesh, true, Passes},
        {"someBorder", Layers::Border, false, Turns},
        {"TopBorder", Layers::Top, false, Stops},
        {"ball", Layers::Ball, true, Stops},
    };
    const Vec2 meet{0, -0.1f - kR};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.trigger ? " (trigger)" : ""));
        GameObject* across = box(c.name, {0, 0}, {7.0f, 0.2f}, c.layer, c.trigger);
        press(along(0, kAim));
        const auto& w = riverpop::Game(scene).DrawLine.waypoints;
        switch (c.outcome) {
            case Passes:
                // Up to the far row: the first run shows all 15 dots.
                EXPECT_TRUE(near(w[1], {0, 5.6f - kHalfBubble - kR}));
                expectFirstRun(kStart, {0, 1}, 15);
                EXPECT_EQ(shown(line->pointers2), 0);
                break;
            case Turns:
                EXPECT_TRUE(near(w[1], meet));
                EXPECT_LT(w[2].y, -9.0f);  // back down and off the board
                EXPECT_TRUE(line->promise.lost);
                EXPECT_FALSE(ghostShown());
                break;
            case Stops:
                EXPECT_TRUE(near(w[1], meet));
                EXPECT_TRUE(near(w[2], meet));
                EXPECT_EQ(shown(line->pointers2), 0);
                break;
        }
        release(along(0, kAim));
        scene.destroy(across);
        hold();
    }
}

TEST_F(AimingLine, ReleaseHidesEveryDotInItsFrameEvenWhileStopped) {
    press(along(-30, kAim));
    ASSERT_GT(shown(line->pointers), 0);
    ASSERT_GT(shown(line->pointers2), 0);
    riverpop::Game(scene).mainscript.StopControl = true;
    release(along(-30, kAim));
    EXPECT_FALSE(line->draw);
    EXPECT_EQ(shownAll(), 0);
    EXPECT_FALSE(line->line->enabled());
    hold(3);
    EXPECT_EQ(shownAll(), 0);
}

// Where a release would throw nothing, neither the line nor the ghost is shown; once it
// would throw again, both come back.
TEST_F(AimingLine, NothingIsShownWhereAReleaseThrowsNothing) {
    cell({0, 5.04f});
    struct Case {
        const char* what;
        std::function<void(bool)> set;  // true: the release would throw nothing
        Vec2 pointer;
    };
    auto* ms = riverpop::Game(scene).mainscript.Instance.get();
    ball* thrown = redBubble->getComponent<ball>();
    const Case cases[] = {
        {"stopped", [&](bool on) { riverpop::Game(scene).mainscript.StopControl = on; },
         along(0, kAim)},
        {"a bubble still in flight",
         [&](bool on) { ms->newBall2 = on ? scene.createObject("ballFlying") : nullptr; },
         along(0, kAim)},
        {"the catapult bubble gliding in", [&](bool on) { thrown->newBall = !on; }, along(0, kAim)},
        {"paused",
         [&](bool on) {
             riverpop::Game(scene).GamePlay.SetGameStatus(on ? riverpop::GameState::Pause
                                                             : riverpop::GameState::Playing);
         },
         along(0, kAim)},
        {"no moves left",
         [&](bool on) { riverpop::Game(scene).LevelData.SetLimitAmount(on ? 0 : 10); },
         along(0, kAim)},
        {"an empty catapult", [&](bool on) { catapult->busy = on ? nullptr : redBubble; },
         along(0, kAim)},
        {"a release below the launch gate", [](bool) {}, {0.3f, -2.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(along(0, kAim));
        ASSERT_GT(shown(line->pointers), 0);
        ASSERT_TRUE(ghostShown());
        c.set(true);
        moveTo(c.pointer);
        EXPECT_EQ(shownAll(), 0);
        EXPECT_FALSE(line->line->enabled());
        EXPECT_FALSE(ghostShown());
        EXPECT_FALSE(line->promise.valid);
        c.set(false);
        moveTo(along(0, kAim));
        EXPECT_GT(shown(line->pointers), 0);
        EXPECT_TRUE(ghostShown());
        release(along(0, kAim));
    }
}

// A faint copy of the thrown bubble sits in the cell the throw settles in, and moves on
// when the aim moves to another; it goes with the line.
TEST_F(AimingLine, AGhostOfTheBubbleSitsInThePromisedCell) {
    // Free cells under the far row, where its bubbles leave room.
    GameObject* left = cell({-0.325f, 5.04f});
    GameObject* right = cell({0.325f, 5.04f});
    press(along(2, kAim));
    ASSERT_TRUE(ghostShown());
    EXPECT_EQ(line->promise.cell.get(), right);
    GameObject* g = line->ghost.get();
    EXPECT_LT(distance(g->position(), right->position()), kTol);
    auto* gs = g->getComponent<SpriteRenderer>();
    EXPECT_EQ(gs->sprite, redBubble->getComponent<SpriteRenderer>()->sprite);
    EXPECT_LT(gs->color.a, 0.5f);
    EXPECT_GT(gs->color.a, 0.2f);
    EXPECT_TRUE(near(gs->drawSize(), {0.64f, 0.64f}));

    moveTo(along(-2, kAim));
    EXPECT_EQ(line->promise.cell.get(), left);
    EXPECT_LT(distance(g->position(), left->position()), kTol);

    // A cell taken meanwhile: the next free one.
    left->getComponent<Grid>()->busy = scene.createObject("ballOther");
    hold();
    EXPECT_EQ(line->promise.cell.get(), right);

    release(along(-2, kAim));
    EXPECT_FALSE(ghostShown());

    // A fire ball burns out where it stops: a line, but no ghost.
    redBubble->getComponent<ball>()->fireBall = true;
    left->getComponent<Grid>()->busy = nullptr;
    press(along(2, kAim));
    EXPECT_GT(shown(line->pointers), 0);
    EXPECT_FALSE(ghostShown());
}

// Resting, the dots flow from home towards the next dot and start over; moving, they are
// laid at their homes again every frame.
TEST_F(AimingLine, DotsFlowWhileThePointerRestsAndResetWhileItMoves) {
    press(along(0, kAim));
    const ObjRef& first = line->pointers[0];
    float step = lp(first)->speed * kDt;
    EXPECT_NEAR(first->position().y - kStart.y, step, kTol);
    bool restarted = false;
    float last = first->position().y;
    for (int f = 0; f < 12 && !restarted; ++f) {
        hold();
        float y = first->position().y;
        EXPECT_LE(y - kStart.y, 1.0f / 1.5f + kTol);
        restarted = y < last;
        last = y;
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(line->startAnim);

    for (int f = 0; f < 5; ++f) {
        moveTo(along(static_cast<float>(f + 1) * 3.0f, kAim));
        EXPECT_FALSE(line->startAnim);
        EXPECT_NEAR(distance(first->position().xy(), kStart), step, kTol);
    }
}

// A press where the last one was shows the dots at once: the line does not wait for the
// pointer to move. A tap (press and release in one frame) leaves nothing behind.
TEST_F(AimingLine, PressAtThePreviousPositionShowsTheLineAtOnce) {
    Vec2 at = along(-10, kAim);
    press(at);
    release(at);
    ASSERT_EQ(shownAll(), 0);
    press(at);
    EXPECT_TRUE(line->startAnim);
    EXPECT_GT(shown(line->pointers), 0);
    // Resting from then on: the dots flow instead of being laid again every frame.
    const ObjRef& first = line->pointers[0];
    hold(2);
    EXPECT_NEAR(distance(first->position().xy(), lp(first)->startPoint), 3 * lp(first)->speed * kDt,
                kTol);
    EXPECT_GT(shown(line->pointers), 0);
    release(at);

    scene.input().pointerPress(screen(at));
    scene.input().pointerRelease(screen(at));
    scene.frame(kDt);
    EXPECT_FALSE(line->draw);
    EXPECT_EQ(shownAll(), 0);
    hold();
    EXPECT_EQ(shownAll(), 0);
}

// The dots take the colour of the catapult bubble at (0.6, 0.6), opaque, and follow it
// when another bubble comes in.
TEST_F(AimingLine, DotsTakeTheCatapultColour) {
    auto expectDots = [&](Color c) {
        for (auto& dot : line->pointers)
            if (sr(dot)->enabled()) {
                EXPECT_TRUE(sr(dot)->color == c);
            }
    };
    Color red = redBubble->getComponent<SpriteRenderer>()->sprite->sampleColor(0.6f, 0.6f);
    red.a = 1;
    press(along(0, kAim));
    EXPECT_TRUE(line->col == red);
    EXPECT_GT(red.r, red.g + 0.3f);  // the bubble's body, not its symbol or a clear corner
    expectDots(red);

    GameObject* blueBubble = bubble("ball_blue");
    catapult->busy = blueBubble;
    moveTo(along(5, kAim));
    Color blue = blueBubble->getComponent<SpriteRenderer>()->sprite->sampleColor(0.6f, 0.6f);
    blue.a = 1;
    EXPECT_TRUE(line->col == blue);
    EXPECT_FALSE(blue == red);
    expectDots(blue);
    EXPECT_GT(shown(line->pointers), 0);
}

}  // namespace
