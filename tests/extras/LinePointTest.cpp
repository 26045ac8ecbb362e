// One dot of the aiming line: it glides from its home to the next dot's home, starts
// over, and the last dot of a run hides itself.
#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/DrawLine.h"
#include "extras/LinePoint.h"
#include "level/GameContext.h"

using namespace eng;
using riverpop::DrawLine;
using riverpop::LinePoint;

namespace {

// 0.25 unit a frame at the default speed: exact in binary, so the cycle is exact too.
constexpr float kDt = 0.05f;

struct Dot {
    GameObject* object;
    LinePoint* point;
    SpriteRenderer* sprite;
};

Dot makeDot(Scene& s, Vec2 home, Vec2 next) {
    GameObject* o = s.createObject("AimDot");
    o->setPosition({7, 7, 0});
    auto* sr = o->addComponent<SpriteRenderer>();
    auto* lp = o->addComponent<LinePoint>();
    lp->startPoint = home;
    lp->nextPoint = next;
    return {o, lp, sr};
}

class LinePointTest : public ::testing::Test {
  protected:
    Scene scene;
};

TEST_F(LinePointTest, GlidesToTheNextHomeAndStartsOver) {
    riverpop::Game(scene).DrawLine.waypoints[0] = {0, 0};
    Dot dot = makeDot(scene, {0, 0}, {0, 1});
    // Before its first frame it joins the start of the line, then glides from there.
    const float expected[] = {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f};
    for (float y : expected) {
        scene.frame(kDt);
        EXPECT_EQ(dot.object->position().y, y);
        EXPECT_EQ(dot.object->position().x, 0.0f);
        EXPECT_TRUE(dot.sprite->enabled());
    }
}

TEST_F(LinePointTest, NeverOvershootsItsNextHome) {
    riverpop::Game(scene).DrawLine.waypoints[0] = {1, 1};
    Dot dot = makeDot(scene, {1, 1}, {1, 1.1f});
    dot.point->speed = 50;  // 2.5 units a frame against a 0.1 gap
    for (int i = 0; i < 3; ++i) {
        scene.frame(kDt);
        EXPECT_FLOAT_EQ(dot.object->position().y, 1.0f);
    }
}

TEST_F(LinePointTest, LastDotOfARunHidesItselfAndRests) {
    riverpop::Game(scene).DrawLine.waypoints[0] = {2, 3};
    Dot dot = makeDot(scene, {2, 3}, {2, 3});
    scene.frame(kDt);
    EXPECT_FALSE(dot.sprite->enabled());
    EXPECT_EQ(dot.object->position().xy(), Vec2(2, 3));
    // Shown again by the line, it hides again in its next frame.
    dot.sprite->setEnabled(true);
    scene.frame(kDt);
    EXPECT_FALSE(dot.sprite->enabled());
}

}  // namespace
