// The overlap index answers circle queries as the world does, colliders and order alike:
// on a crowded world of boxes and circles (static and moving bodies, turned, on several
// layers, some moved since the last step, some switched off), for the whole world and for
// a region, and once more after the world changed and it was made again.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/OverlapIndex.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

struct Crowd {
    Scene s;
    std::mt19937 rng{7};
    std::vector<GameObject*> objects;
    float u(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    void add(int n) {
        for (int i = 0; i < n; ++i) {
            auto* o = s.createObject("o");
            o->setPosition({u(-6, 6), u(-10, 10), 0});
            o->setRotation(u(0, 1) < 0.3f ? u(0, 90) : 0);
            o->setLayer(static_cast<int>(rng() % 3) + 4);
            if (u(0, 1) < 0.6f)
                o->addComponent<BoxCollider2D>()->setSize({u(0.2f, 0.9f), u(0.2f, 0.9f)});
            if (u(0, 1) < 0.5f) o->addComponent<CircleCollider2D>()->setRadius(u(0.1f, 0.5f));
            if (u(0, 1) < 0.2f) o->addComponent<Rigidbody2D>()->setGravityScale(0);
            objects.push_back(o);
        }
    }
    // Static bodies moved since the last query, some colliders switched off.
    void stir() {
        for (auto* o : objects) {
            if (u(0, 1) < 0.2f)
                o->setPosition(o->position() + Vec3{u(-0.5f, 0.5f), u(-0.5f, 0.5f), 0});
            if (u(0, 1) < 0.05f)
                if (auto* c = o->getComponent<BoxCollider2D>())
                    c->setEnabled(!c->isActiveAndEnabled());
        }
    }
};

void expectSameAnswers(Crowd& c, OverlapIndex& index, uint32_t mask, float radius, Vec2 lower,
                       Vec2 upper, int queries) {
    std::vector<Collider2D*> got;
    for (int q = 0; q < queries; ++q) {
        float r = radius * c.u(0.3f, 1.0f);
        Vec2 at{c.u(lower.x + r, upper.x - r), c.u(lower.y + r, upper.y - r)};
        index.overlapCircleAll(at, r, got);
        ASSERT_EQ(got, c.s.physics().overlapCircleAll(at, r, mask)) << "query " << q;
    }
}

}  // namespace

TEST(OverlapIndex, AnswersAsTheWorldDoesInItsOrder) {
    Crowd c;
    c.add(600);
    c.s.frame(1.0f / 60);
    c.stir();
    uint32_t mask = layerBit(4) | layerBit(6);
    OverlapIndex index;
    index.build(c.s.physics(), mask, 1.0f);
    expectSameAnswers(c, index, mask, 1.0f, {-7, -11}, {7, 11}, 400);
    // A region: answers for the circles inside it.
    index.build(c.s.physics(), mask, 0.5f, {-2, -3}, {3, 4});
    expectSameAnswers(c, index, mask, 0.5f, {-2, -3}, {3, 4}, 200);
    // The world changes (more objects, a step, moves): made again, it follows.
    c.add(200);
    c.s.frame(1.0f / 60);
    c.stir();
    index.build(c.s.physics(), layerBit(5), 1.5f);
    expectSameAnswers(c, index, layerBit(5), 1.5f, {-7, -11}, {7, 11}, 300);
}

TEST(OverlapIndex, KeepLeavesOutOnlyWhatItRefuses) {
    Crowd c;
    c.add(300);
    uint32_t mask = layerBit(4) | layerBit(5) | layerBit(6);
    OverlapIndex index;
    index.build(c.s.physics(), mask, 1.0f);
    std::vector<Collider2D*> got;
    for (int q = 0; q < 100; ++q) {
        Vec2 at{c.u(-6, 6), c.u(-10, 10)};
        std::vector<Collider2D*> want;
        for (auto* col : c.s.physics().overlapCircleAll(at, 1.0f, mask))
            if (col->gameObject().layer() != 5) want.push_back(col);
        index.overlapCircleAll(at, 1.0f, got,
                               [](const Collider2D& col) { return col.gameObject().layer() != 5; });
        ASSERT_EQ(got, want);
    }
    // An empty world, or none on the layers: nothing.
    Scene empty;
    index.build(empty.physics(), mask, 1.0f);
    index.overlapCircleAll({0, 0}, 5.0f, got);
    EXPECT_TRUE(got.empty());
}
