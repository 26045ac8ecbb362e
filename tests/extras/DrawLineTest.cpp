// The aiming line in a headless scene: walls at the view's edges, a game-over border
// across the board, bubbles on the board layer, and the pointer fed as a player would.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bubbles/Grid.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/LineRenderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/DrawLine.h"
#include "extras/LinePoint.h"
#include "level/GameContext.h"
#include "level/Layers.h"
#include "level/mainscript.h"

using namespace eng;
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
    GameObject* bubble(const char* sprite) {
        GameObject* o = scene.createObject("ball");
        o->setPosition({kStart, 0});
        o->addComponent<SpriteRenderer>()->sprite = scene.resources().sprite(sprite);
        return o;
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
    // The dots gathered at the start before their first frame (one glide step since).
    EXPECT_LT(distance(line->pointers[7]->position().xy(), kStart), 0.1f);
    ASSERT_TRUE(line->line);
    EXPECT_EQ(line->line->positionCount(), 3u);
    EXPECT_FALSE(line->line->enabled());
}

// A bubble 3 units out: dots at 0, 0.667, 1.333, 2.0 and 2.667, the last one hidden by
// itself, nothing after the bubble. Straight and slanted aims, some through the
// game-over border on the way.
TEST_F(AimingLine, DotsAreTwoThirdsApartAndStopAtTheFirstBubble) {
    for (float degrees : {0.0f, 20.0f, -35.0f}) {
        SCOPED_TRACE("aim " + std::to_string(degrees));
        GameObject* target = bubbleAhead(degrees, 3.0f);
        press(along(degrees, 2.0f));
        Vec2 hit = along(degrees, 3.0f);
        EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], hit));
        EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[2], hit));
        expectFirstRun(kStart, along(degrees, 1.0f) - kStart, 5);
        EXPECT_EQ(shown(line->pointers), 4);
        EXPECT_EQ(shown(line->pointers2), 0);
        EXPECT_TRUE(near(line->line->getPosition(1).xy(), hit));
        EXPECT_TRUE(near(line->line->getPosition(2).xy(), hit));
        release(along(degrees, 2.0f));
        scene.destroy(target);
        hold();
    }
}

// The second run leaves the wall at the incoming angle, mirrored; it starts at the bounce
// point and shows dots 0.5 unit apart up to 1 unit, the last one hidden by itself.
TEST_F(AimingLine, SecondRunMirrorsTheAimOffEitherWall) {
    for (float degrees : {-30.0f, 30.0f, -55.0f, 50.0f}) {
        SCOPED_TRACE("aim " + std::to_string(degrees));
        float side = degrees < 0 ? -1.0f : 1.0f;
        float toWall = kWallFace / std::sin(std::fabs(degrees) * kDegToRad);
        Vec2 hit = along(degrees, toWall);
        ASSERT_NEAR(hit.x, side * kWallFace, kTol);
        press(along(degrees, 2.0f));

        EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], hit));
        Vec2 out = riverpop::Game(scene).DrawLine.waypoints[2] -
                   riverpop::Game(scene).DrawLine.waypoints[1];
        EXPECT_NEAR(degreesFromVertical(out), -degrees, 0.05f);
        EXPECT_EQ(line->addAngle, side < 0 ? 0.0f : 180.0f);

        int laid = 0;
        while (laid < DrawLine::kFirstRun && static_cast<float>(laid) / 1.5f < toWall) ++laid;
        expectFirstRun(kStart, along(degrees, 1.0f) - kStart, laid);

        Vec2 mirrored = along(-degrees, 1.0f, {0, 0});
        for (int j = 0; j < DrawLine::kSecondRun; ++j) {
            SCOPED_TRACE("second run dot " + std::to_string(j));
            const ObjRef& dot = line->pointers2[static_cast<size_t>(j)];
            EXPECT_TRUE(near(lp(dot)->startPoint, hit + mirrored * (0.5f * static_cast<float>(j))));
            EXPECT_EQ(sr(dot)->enabled(), j < 2);
        }
        EXPECT_TRUE(near(lp(line->pointers2[0])->nextPoint, hit + mirrored * 0.5f));
        // The faint guide follows the dots: it bends at the wall and ends with them.
        EXPECT_TRUE(near(line->line->getPosition(0).xy(), kStart));
        EXPECT_TRUE(near(line->line->getPosition(1).xy(), hit));
        EXPECT_TRUE(near(line->line->getPosition(2).xy(), hit + mirrored));
        release(along(degrees, 2.0f));
    }
}

// The two named borders neither end nor bend the line; other border objects bend it, a
// bubble ends it, objects on other layers are passed through.
TEST_F(AimingLine, OnlyTheNamedBordersArePassedThrough) {
    struct Case {
        const char* name;
        int layer;
        bool stops;
    };
    const Case cases[] = {
        {"GameOverBorder", Layers::Border, false},
        {"borderForRoundedLevels", Layers::Border, false},
        {"TopBorder", Layers::Top, false},
        {"mesh", Layers::Mesh, false},
        {"someBorder", Layers::Border, true},
        {"ball", Layers::Ball, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* across = box(c.name, {0, 0}, {7.0f, 0.2f}, c.layer, true);
        press(along(0, 3.0f));
        if (c.stops) {
            EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], Vec2(0, -0.1f)));
            EXPECT_LT(shown(line->pointers), 14);
        } else {
            // The full 10 units: 15 dots, the last at 9.333 and hidden by itself.
            EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], kStart + Vec2{0, 10}));
            EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[2], kStart + Vec2{0, 10}));
            expectFirstRun(kStart, {0, 1}, 15);
            EXPECT_NEAR(lp(line->pointers[14])->startPoint.y - kStart.y, 9.3333f, kTol);
            EXPECT_EQ(shown(line->pointers2), 0);
            EXPECT_TRUE(near(line->line->getPosition(1).xy(), kStart + Vec2{0, 10}));
        }
        release(along(0, 3.0f));
        scene.destroy(across);
        hold();
    }
}

TEST_F(AimingLine, ReleaseHidesEveryDotInItsFrameEvenWhileStopped) {
    press(along(-30, 2.0f));
    ASSERT_GT(shown(line->pointers), 0);
    ASSERT_GT(shown(line->pointers2), 0);
    riverpop::Game(scene).mainscript.StopControl = true;
    release(along(-30, 2.0f));
    EXPECT_FALSE(line->draw);
    EXPECT_EQ(shownAll(), 0);
    EXPECT_FALSE(line->line->enabled());
    hold(3);
    EXPECT_EQ(shownAll(), 0);
}

// While stopped with the pointer down, the dots keep their homes and go on flowing; once
// released from the stop they follow the pointer again.
TEST_F(AimingLine, StopControlFreezesTheDotsWhileHeld) {
    press(along(0, 3.0f));
    std::vector<Vec2> homes;
    std::vector<bool> visible;
    for (auto& dot : line->pointers) {
        homes.push_back(lp(dot)->startPoint);
        visible.push_back(sr(dot)->enabled());
    }
    Vec3 mouse = line->lastMousePos;
    riverpop::Game(scene).mainscript.StopControl = true;
    Vec2 before = line->pointers[0]->position().xy();
    moveTo(along(40, 3.0f));
    hold(2);
    for (size_t i = 0; i < homes.size(); ++i) {
        EXPECT_TRUE(near(lp(line->pointers[i])->startPoint, homes[i]));
        EXPECT_EQ(sr(line->pointers[i])->enabled(), visible[i]) << i;
    }
    EXPECT_TRUE(line->lastMousePos == mouse);
    EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], kStart + Vec2{0, 10}));
    EXPECT_GT(distance(line->pointers[0]->position().xy(), before), 0.1f);  // still flowing

    riverpop::Game(scene).mainscript.StopControl = false;
    hold();
    EXPECT_NEAR(riverpop::Game(scene).DrawLine.waypoints[1].x, kWallFace, kTol);
    EXPECT_GT(shown(line->pointers2), 0);
}

// Resting, the dots flow from home towards the next dot and start over; moving, they are
// laid at their homes again every frame.
TEST_F(AimingLine, DotsFlowWhileThePointerRestsAndResetWhileItMoves) {
    press(along(0, 3.0f));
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
        moveTo(along(static_cast<float>(f + 1) * 3.0f, 3.0f));
        EXPECT_FALSE(line->startAnim);
        EXPECT_NEAR(distance(first->position().xy(), kStart), step, kTol);
    }
}

// A press where the last one was shows the dots at once: the line does not wait for the
// pointer to move. A tap (press and release in one frame) leaves nothing behind.
TEST_F(AimingLine, PressAtThePreviousPositionShowsTheLineAtOnce) {
    Vec2 at = along(-10, 3.0f);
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

// The dots take the colour of the catapult bubble at (0.6, 0.6), opaque; with the
// catapult empty, or no controller at all, they keep the last one.
TEST_F(AimingLine, DotsTakeTheCatapultColourAndKeepItWhenEmpty) {
    auto expectDots = [&](Color c) {
        for (auto& dot : line->pointers)
            if (sr(dot)->enabled()) {
                EXPECT_TRUE(sr(dot)->color == c);
            }
    };
    Color red = redBubble->getComponent<SpriteRenderer>()->sprite->sampleColor(0.6f, 0.6f);
    red.a = 1;
    press(along(0, 3.0f));
    EXPECT_TRUE(line->col == red);
    EXPECT_GT(red.r, red.g + 0.3f);  // the bubble's body, not its symbol or a clear corner
    expectDots(red);

    GameObject* blueBubble = bubble("ball_blue");
    catapult->busy = blueBubble;
    moveTo(along(5, 3.0f));
    Color blue = blueBubble->getComponent<SpriteRenderer>()->sprite->sampleColor(0.6f, 0.6f);
    blue.a = 1;
    EXPECT_TRUE(line->col == blue);
    EXPECT_FALSE(blue == red);
    expectDots(blue);

    catapult->busy = nullptr;
    moveTo(along(10, 3.0f));
    EXPECT_TRUE(line->col == blue);
    expectDots(blue);

    catapult->busy = redBubble;
    scene.destroy(redBubble);
    moveTo(along(15, 3.0f));
    EXPECT_TRUE(line->col == blue);

    riverpop::Game(scene).mainscript.Instance = nullptr;
    moveTo(along(20, 3.0f));
    EXPECT_TRUE(line->col == blue);
    EXPECT_GT(shown(line->pointers), 0);
}

// Nothing on the cast: the waypoints stay, and the dots are laid along them again from
// the new start.
TEST_F(AimingLine, CastCrossingNothingKeepsTheWaypoints) {
    bubbleAhead(0, 3.0f);
    press(along(0, 2.0f));
    Vec2 end = riverpop::Game(scene).DrawLine.waypoints[1];
    EXPECT_TRUE(near(end, kStart + Vec2{0, 3}));

    Vec2 newStart = kStart + Vec2{0.5f, 0};
    aim->setPosition({newStart, 0});
    moveTo(newStart + Vec2{0, -3});
    EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[0], newStart));
    EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[1], end));
    EXPECT_TRUE(near(riverpop::Game(scene).DrawLine.waypoints[2], end));
    Vec2 d = (end - newStart).normalized();
    int laid = 0;
    while (static_cast<float>(laid) / 1.5f < distance(end, newStart)) ++laid;
    expectFirstRun(newStart, d, laid);
}

}  // namespace
