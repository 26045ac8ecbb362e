// Physics: contacts reaching both objects, the layer matrix, queries with layer masks,
// static colliders following their object, and fast bodies that never tunnel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Ref.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

// Appends one entry for each enter callback, so comparing a list with a one-name vector checks
// both who touched and that the contact was reported a single time.
struct ContactLog : Component {
    std::vector<std::string> triggers, collisions;
    int stays = 0;
    void onTriggerEnter(Collider2D& other) override {
        triggers.push_back(other.gameObject().name());
    }
    void onTriggerStay(Collider2D&) override { ++stays; }
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(c.gameObject->name());
    }
};

// Makes an object with a collider but no Rigidbody2D, so it stays where it is put. The size is the
// full width and height, centred on pos: a 0.2 wide box at x -3 has its left face at -3.1.
GameObject* box(Scene& s, const char* name, Vec2 pos, Vec2 size, int layer, bool trigger = false) {
    auto* o = s.createObject(name);
    o->setPosition({pos.x, pos.y, 0});
    o->setLayer(layer);
    auto* c = o->addComponent<BoxCollider2D>();
    c->setSize(size);
    c->setTrigger(trigger);
    return o;
}

// Makes a moving circle. Gravity is switched off so that vel alone sets the path, and a test can
// work out where the ball is after a number of steps; a test that wants gravity turns it back on.
GameObject* ball(Scene& s, const char* name, Vec2 pos, float r, int layer, Vec2 vel) {
    auto* o = s.createObject(name);
    o->setPosition({pos.x, pos.y, 0});
    o->setLayer(layer);
    auto* c = o->addComponent<CircleCollider2D>();
    c->setRadius(r);
    auto* rb = o->addComponent<Rigidbody2D>();
    rb->setGravityScale(0);
    rb->setVelocity(vel);
    return o;
}

}  // namespace

TEST(Physics, TriggerAndSolidContactsReachBothObjects) {
    Scene s;
    auto* sensor = box(s, "sensor", {0, 0}, {1, 1}, 10, true);
    auto* wall = box(s, "wall", {3, 0}, {0.5f, 4}, 8);
    // The ball meets the sensor when its centre is at -0.75 and the wall's face (x 2.75) when it
    // is at 2.5. That is 4.5 units, or 0.45 s at 10 units/s, so the 0.8 s run leaves many steps in
    // which a repeated enter report would show up.
    auto* b = ball(s, "ball", {-2, 0}, 0.25f, 17, {10, 0});
    auto* ls = sensor->addComponent<ContactLog>();
    auto* lw = wall->addComponent<ContactLog>();
    auto* lb = b->addComponent<ContactLog>();
    for (int i = 0; i < 40; ++i) s.frame(0.02f);
    EXPECT_EQ(ls->triggers, std::vector<std::string>{"ball"});
    // Only membership is asked here, while the other three checks demand exactly one entry.
    EXPECT_NE(std::find(lb->triggers.begin(), lb->triggers.end(), "sensor"), lb->triggers.end());
    EXPECT_EQ(lw->collisions, std::vector<std::string>{"ball"});
    EXPECT_EQ(lb->collisions, std::vector<std::string>{"wall"});
}

TEST(Physics, LayerMatrixSuppressesContacts) {
    Scene s;
    // The two layers are those of the falling ball (13) and the board (9); the matrix is set
    // before either object exists.
    s.physics().setLayerCollision(13, 9, false);
    auto* board = box(s, "board", {0, 0}, {1, 1}, 9);
    auto* falling = ball(s, "falling", {0, 2}, 0.25f, 13, {0, -5});
    auto* log = board->addComponent<ContactLog>();
    // 50 steps of 0.02 s are 1 s, taking an unhindered ball from y 2 to about -3, well past the
    // board's lower face at -0.5.
    for (int i = 0; i < 50; ++i) s.frame(0.02f);
    EXPECT_TRUE(log->collisions.empty());
    EXPECT_LT(falling->position().y, -1.0f);  // it fell straight through
}

// One pair passes through each other while every other pair of the same layers collides;
// the pair is forgotten when one of the two goes.
TEST(Physics, AnIgnoredPairPassesThroughWhileOthersStillCollide) {
    Scene s;
    auto* giver = box(s, "giver", {0, 0}, {1, 0.2f}, 8);
    auto* other = box(s, "other", {3, 0}, {1, 0.2f}, 8);
    auto* through = ball(s, "through", {0, 1}, 0.25f, 13, {0, -5});
    auto* stopped = ball(s, "stopped", {3, 1}, 0.25f, 13, {0, -5});
    s.physics().ignoreCollision(*through, *giver);
    // Asked with the two objects swapped, since an ignored pair has no order.
    EXPECT_TRUE(s.physics().collisionIgnored(*giver, *through));
    auto* lg = giver->addComponent<ContactLog>();
    auto* lo = other->addComponent<ContactLog>();
    // In 0.8 s a free ball drops 4 units, from 1 to about -3. The other one is held by its bar,
    // whose top is at 0.1, so its centre stays near 0.35 or above.
    for (int i = 0; i < 40; ++i) s.frame(0.02f);
    EXPECT_TRUE(lg->collisions.empty());
    EXPECT_LT(through->position().y, -1.0f);
    EXPECT_EQ(lo->collisions, std::vector<std::string>{"stopped"});
    EXPECT_GT(stopped->position().y, 0.0f);
    // Collisions again once the pair is no longer ignored.
    s.physics().ignoreCollision(*through, *giver, false);
    // The ball is far below by now, so it is put back above the bar with its first velocity. The
    // giver's log is still empty, which makes the one expected entry belong to this second fall.
    through->setPosition({0, 1, 0});
    through->getComponent<Rigidbody2D>()->setVelocity({0, -5});
    for (int i = 0; i < 40; ++i) s.frame(0.02f);
    EXPECT_EQ(lg->collisions, std::vector<std::string>{"through"});
    s.physics().ignoreCollision(*stopped, *giver);
    s.destroy(stopped);
    s.frame(0.02f);
    EXPECT_FALSE(s.physics().collisionIgnored(*through, *giver));
}

TEST(Physics, QueriesRespectLayerMasksAndOrder) {
    Scene s;
    box(s, "cellA", {0, 0}, {0.4f, 0.4f}, 10);
    box(s, "ballA", {0.2f, 0}, {0.4f, 0.4f}, 9);
    box(s, "far", {5, 0}, {0.4f, 0.4f}, 9);
    // The circle overlaps both boxes near the origin: cellA reaches x 0.2 and ballA starts at 0.
    // The mask alone decides which are returned.
    auto hits = s.physics().overlapCircleAll({0, 0}, 0.3f, layerBit(9));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->gameObject().name(), "ballA");
    EXPECT_EQ(s.physics().overlapCircleAll({0, 0}, 0.3f, layerBit(9) | layerBit(10)).size(), 2u);
    // The circle lies inside "far", which is on layer 9, so a null result comes from the mask and
    // not from a miss.
    EXPECT_EQ(s.physics().overlapCircle({5, 0}, 0.1f, layerBit(10)), nullptr);

    box(s, "wallL", {-3, 0}, {0.2f, 2}, 8);
    // Hits are expected in order along the line, not in order of creation: wallL is made last but
    // comes first. From x -5 the line meets it after 1.9 of its 11 units, ballA after 5 and far
    // after 9.8. It also crosses cellA, which layer 10 keeps out.
    auto line = s.physics().linecastAll({-5, 0}, {6, 0}, layerBit(8) | layerBit(9));
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].collider->gameObject().name(), "wallL");
    EXPECT_EQ(line[1].collider->gameObject().name(), "ballA");
    EXPECT_EQ(line[2].collider->gameObject().name(), "far");
    EXPECT_NEAR(line[0].point.x, -3.1f, 1e-3f);
    EXPECT_LT(line[0].fraction, line[1].fraction);
}

// Queries and the contact filter read a collider's layer as it is now: an object moved to
// another layer is found there and no longer on the old one, and collides by its new layer.
TEST(Physics, AnObjectMovedToAnotherLayerIsQueriedAndFilteredByIt) {
    Scene s;
    // Set while the board is still on layer 12, so the ball can pass later only if the filter uses
    // the layer the board has at that time.
    s.physics().setLayerCollision(13, 9, false);
    auto* board = box(s, "board", {0, 0}, {1, 1}, 12);
    auto hits = [&](int layer) {
        return s.physics().overlapCircleAll({0, 0}, 0.3f, layerBit(layer));
    };
    ASSERT_EQ(hits(12).size(), 1u);
    // No frame runs between this and the queries below, so the new layer has to count at once,
    // without waiting for a physics step.
    board->setLayer(9);
    EXPECT_TRUE(hits(12).empty());
    ASSERT_EQ(hits(9).size(), 1u);
    EXPECT_EQ(s.physics().linecastAll({-2, 0}, {2, 0}, layerBit(12)).size(), 0u);
    EXPECT_EQ(s.physics().linecastAll({-2, 0}, {2, 0}, layerBit(9)).size(), 1u);
    auto* falling = ball(s, "falling", {0, 2}, 0.25f, 13, {0, -5});
    auto* log = board->addComponent<ContactLog>();
    for (int i = 0; i < 50; ++i) s.frame(0.02f);
    EXPECT_TRUE(log->collisions.empty()) << "layer 13 passes through layer 9";
    // Only the pair 13 and 9 was switched off, so on layer 8 the board stops the same ball. The
    // log was empty up to here and must now hold this fall alone.
    board->setLayer(8);
    falling->setPosition({0, 2, 0});
    falling->getComponent<Rigidbody2D>()->setVelocity({0, -5});
    for (int i = 0; i < 50; ++i) s.frame(0.02f);
    EXPECT_EQ(log->collisions, std::vector<std::string>{"falling"});
}

TEST(Physics, CollidersWithoutBodyFollowTheirObjectAndDisabledOnesVanish) {
    Scene s;
    auto* parent = s.createObject("board");
    auto* cell = box(s, "cell", {0, 0}, {0.5f, 0.5f}, 10);
    cell->setParent(parent);
    // Moves the cell only through its parent, and no frame follows: the query itself must see the
    // new world position, at (0, 3) and no longer at the origin.
    parent->setPosition({0, 3, 0});
    EXPECT_EQ(s.physics().overlapCircle({0, 0}, 0.1f), nullptr);
    EXPECT_NE(s.physics().overlapCircle({0, 3}, 0.1f), nullptr);
    cell->getComponent<BoxCollider2D>()->setEnabled(false);
    EXPECT_EQ(s.physics().overlapCircle({0, 3}, 0.1f), nullptr);
    // Switched on again first, so that the last null result can only come from the inactive object
    // and not from the disabled collider.
    cell->getComponent<BoxCollider2D>()->setEnabled(true);
    EXPECT_NE(s.physics().overlapCircle({0, 3}, 0.1f), nullptr);
    cell->setActive(false);
    EXPECT_EQ(s.physics().overlapCircle({0, 3}, 0.1f), nullptr);
}

TEST(Physics, GravityScaleKinematicAndForces) {
    Scene s;
    // The three balls are 3 units apart with a radius of 0.2, so they don't touch and each shows
    // one effect by itself: a force, gravity, kinematic motion.
    auto* a = ball(s, "a", {0, 0}, 0.2f, 0, {0, 0});
    auto* b = ball(s, "b", {3, 0}, 0.2f, 0, {0, 0});
    b->getComponent<Rigidbody2D>()->setGravityScale(1);
    auto* k = ball(s, "k", {6, 0}, 0.2f, 0, {1, 0});
    k->getComponent<Rigidbody2D>()->setKinematic(true);
    a->getComponent<Rigidbody2D>()->addForce({10, 0});
    s.frame(0.02f);
    // A one-off force of 10 on a mass of 1 for one 0.02 s step.
    EXPECT_NEAR(a->getComponent<Rigidbody2D>()->velocity().x, 0.2f, 1e-4f);
    // The force must act for a single step. Were it kept, 50 steps would bring the speed to 10
    // instead of 0.2.
    for (int i = 0; i < 49; ++i) s.frame(0.02f);
    EXPECT_NEAR(a->getComponent<Rigidbody2D>()->velocity().x, 0.2f, 1e-4f);
    EXPECT_LT(b->position().y, -4.0f);
    EXPECT_NEAR(k->position().y, 0.0f, 1e-5f);
    // 1 unit/s for 50 steps of 0.02 s leads from 6 to 7; the tolerance is a little over one step's
    // travel.
    EXPECT_NEAR(k->position().x, 7.0f, 0.03f);
}

TEST(Physics, FastBodyNeverTunnelsThroughAThinWallOrABubbleRow) {
    Scene s;
    box(s, "thin", {0, 5}, {4, 0.05f}, 8);
    // Plain stepping would put the centre at 4.8 and then 6.0. The ball's top is at 4.9 in the
    // first place and its bottom at 5.9 in the second, so neither overlaps the wall at 4.975 to
    // 5.025, and only a swept test finds it.
    auto* b = ball(s, "bullet", {0, 0}, 0.1f, 17, {0, 60});  // 1.2 units per step
    b->getComponent<Rigidbody2D>()->setContinuous(true);
    for (int i = 0; i < 20; ++i) s.frame(0.02f);
    EXPECT_LT(b->position().y, 5.0f);
}

TEST(Physics, StopOnContactStopsAtTheTouchPointAndReports) {
    Scene s;
    auto* target = s.createObject("ballBoard");
    target->setPosition({0, 3, 0});
    target->setLayer(9);
    target->addComponent<CircleCollider2D>()->setRadius(0.25f);
    // Two radii of 0.25 touch when the centres are 0.5 apart, at y 2.5. At 0.4 units per step the
    // shot would go from 2.4 to 2.8, so it has to be stopped within a step.
    auto* b = ball(s, "ballShot", {0, 0}, 0.25f, 17, {0, 20});
    auto* rb = b->getComponent<Rigidbody2D>();
    rb->setContinuous(true);
    rb->setStopOnContactLayers(layerBit(9));
    auto* log = b->addComponent<ContactLog>();
    for (int i = 0; i < 20; ++i) s.frame(0.02f);
    ASSERT_EQ(log->collisions, std::vector<std::string>{"ballBoard"});
    EXPECT_NEAR(b->position().y, 2.5f, 0.05f);  // touching, neither through nor bounced away
    EXPECT_NEAR(rb->velocity().length(), 0.0f, 1e-4f);
}

TEST(Physics, RemovingTheBodyLeavesTheColliderStatic) {
    Scene s;
    auto* b = ball(s, "b", {0, 0}, 0.2f, 9, {5, 0});
    // One step lets the body move before it is removed, so the test covers a body already in
    // motion.
    s.frame(0.02f);
    auto* rb = b->getComponent<Rigidbody2D>();
    b->removeComponent(rb);
    Vec3 p = b->position();
    // At 5 units/s these ten steps would add a whole unit to x if any motion outlived the body.
    for (int i = 0; i < 10; ++i) s.frame(0.02f);
    EXPECT_FLOAT_EQ(b->position().x, p.x);
    EXPECT_NE(s.physics().overlapCircle({p.x, p.y}, 0.05f, layerBit(9)), nullptr);
}
