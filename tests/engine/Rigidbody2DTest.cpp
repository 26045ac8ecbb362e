// A body's settings take effect at once, even on a body the physics has put to sleep.
#include <gtest/gtest.h>

#include "engine/Collider2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

// A bubble waits weightless in the catapult long enough to fall asleep; when the win flow
// gives it gravity with no push it must still fall (it used to hang there for good).
TEST(Rigidbody2D, GravityGivenToASleepingBodyMakesItFall) {
    for (Vec2 push : {Vec2{0, 0}, Vec2{1, 0}}) {
        Scene s;
        GameObject* o = s.createObject("ball");
        o->addComponent<CircleCollider2D>()->setRadius(0.26f);
        auto* rb = o->addComponent<Rigidbody2D>();
        rb->setGravityScale(0);
        for (int i = 0; i < 120; ++i) s.frame(1.0f / 60);
        ASSERT_FLOAT_EQ(o->position().y, 0);
        rb->setBodyType(BodyType::Dynamic);
        rb->setGravityScale(1);
        rb->setVelocity(rb->velocity() + push);
        for (int i = 0; i < 30; ++i) s.frame(1.0f / 60);
        // Half a second of free fall: about 1.2 units.
        EXPECT_LT(o->position().y, -1.0f) << "push " << push.x;
    }
}

}  // namespace
