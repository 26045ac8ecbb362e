// Which components the frame calls: only those with an update (or fixed update) of
// their own, enabled, started and on active objects, in object order, with what other
// components change during the frame seen at once. The frame skips the rest by cached
// answers; these cases are where a stale answer would show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60;

std::vector<std::string>* gLog = nullptr;

struct Ticker : Component {
    std::string name;
    int updates = 0, fixedUpdates = 0, starts = 0;
    void start() override { ++starts; }
    void update() override {
        ++updates;
        if (gLog) gLog->push_back(name);
    }
    void fixedUpdate() override { ++fixedUpdates; }
};

// Its update switches another component on, or off.
struct Switcher : Component {
    Component* target = nullptr;
    bool on = true;
    void update() override {
        if (target) target->setEnabled(on);
        target = nullptr;
    }
};

struct Quiet : Component {};  // neither update nor fixed update

// Counts its updates while its object has no parent and rests while it has one.
struct Loose : Component {
    int updates = 0;
    void update() override {
        if (gameObject().parent()) {
            pauseUpdates();
            return;
        }
        ++updates;
    }
    void onParentChanged() override {
        if (!gameObject().parent()) resumeUpdates();
    }
};

// Its update takes another object from its parent.
struct Releaser : Component {
    GameObject* target = nullptr;
    void update() override {
        if (target) target->setParent(nullptr);
        target = nullptr;
    }
};

class SceneUpdates : public ::testing::Test {
  protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    Ticker* ticker(GameObject* o, const char* name) {
        auto* t = o->addComponent<Ticker>();
        t->name = name;
        return t;
    }
    Scene scene;
    std::vector<std::string> log;
};

TEST_F(SceneUpdates, OnlyComponentsThatTakeCallsAreCalledInObjectOrder) {
    GameObject* a = scene.createObject("a");
    a->addComponent<Quiet>();
    Ticker* ta = ticker(a, "a");
    GameObject* b = scene.createObject("b");
    for (int i = 0; i < 3; ++i) b->addComponent<Quiet>();
    GameObject* c = scene.createObject("c");
    Ticker* tc = ticker(c, "c");
    for (int i = 0; i < 10; ++i) scene.frame(kFrame);
    EXPECT_EQ(ta->updates, 10);
    EXPECT_EQ(tc->updates, 10);
    EXPECT_EQ(ta->starts, 1);
    // 10 frames of 1/60 s: 8 fixed steps of 0.02 s.
    EXPECT_EQ(ta->fixedUpdates, 8);
    EXPECT_EQ(log.size(), 20u);
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i], i % 2 ? "c" : "a");
}

// An update that enables a component of a later object: that component starts in the
// next frame's start pass and is updated from then on; one that disables a later
// component stops its update in the same frame.
TEST_F(SceneUpdates, ChangesMadeDuringTheFrameTakeEffectAsBefore) {
    GameObject* first = scene.createObject("first");
    auto* sw = first->addComponent<Switcher>();
    GameObject* later = scene.createObject("later");
    Ticker* t = ticker(later, "later");
    t->setEnabled(false);
    for (int i = 0; i < 5; ++i) scene.frame(kFrame);
    EXPECT_EQ(t->starts, 0);
    EXPECT_EQ(t->updates, 0);

    sw->target = t;
    sw->on = true;
    scene.frame(kFrame);  // enabled during the update pass, after the start pass
    EXPECT_EQ(t->starts, 0);
    scene.frame(kFrame);
    EXPECT_EQ(t->starts, 1);
    EXPECT_EQ(t->updates, 1);
    scene.frame(kFrame);
    EXPECT_EQ(t->updates, 2);

    sw->target = t;
    sw->on = false;
    scene.frame(kFrame);  // disabled before its turn in this frame
    EXPECT_EQ(t->updates, 2);
    // While it is off, something else starts, so the frame looks at every object afresh
    // and sees it off; switched on again, it is updated at once all the same.
    ticker(scene.createObject("newcomer"), "newcomer");
    scene.frame(kFrame);
    scene.frame(kFrame);
    EXPECT_EQ(t->updates, 2);
    t->setEnabled(true);
    scene.frame(kFrame);
    EXPECT_EQ(t->updates, 3);
}

TEST_F(SceneUpdates, InactiveParentsStopTheirChildrenWhereverTheyMove) {
    GameObject* parent = scene.createObject("parent");
    GameObject* other = scene.createObject("other");
    GameObject* child = scene.createObject("child", parent);
    Ticker* t = ticker(child, "child");
    scene.frame(kFrame);
    EXPECT_EQ(t->updates, 1);
    parent->setActive(false);
    scene.frame(kFrame);
    EXPECT_EQ(t->updates, 1);
    child->setParent(other);  // out from under the inactive parent
    scene.frame(kFrame);
    EXPECT_EQ(t->updates, 2);
    other->setActive(false);
    scene.frame(kFrame);
    EXPECT_EQ(t->updates, 2);
    child->setParent(parent);
    parent->setActive(true);
    scene.frame(kFrame);
    EXPECT_EQ(t->updates, 3);
}

// A component that rests while its object is held is told when it is let go, and is
// updated from its next turn on: in the same frame when that comes later in it.
TEST_F(SceneUpdates, AComponentRestingUntilItsObjectIsLetGoRunsFromItsNextTurn) {
    GameObject* holder = scene.createObject("holder");
    GameObject* first = scene.createObject("first");
    auto* releaser = first->addComponent<Releaser>();
    GameObject* held = scene.createObject("held", holder);
    auto* loose = held->addComponent<Loose>();
    for (int i = 0; i < 3; ++i) scene.frame(kFrame);
    EXPECT_EQ(loose->updates, 0);
    releaser->target = held;
    scene.frame(kFrame);
    EXPECT_EQ(loose->updates, 1);
    held->setParent(holder);
    scene.frame(kFrame);
    scene.frame(kFrame);
    EXPECT_EQ(loose->updates, 1);
    held->setParent(nullptr);
    scene.frame(kFrame);
    EXPECT_EQ(loose->updates, 2);
}

// An animation that has nothing playing takes no updates; playing it again brings them
// back, and the clip runs on as before.
TEST_F(SceneUpdates, AnAnimationPlaysAgainAfterItStopped) {
    GameObject* o = scene.createObject("bubble");
    auto* anim = o->addComponent<Animation>();
    AnimationClip grow;
    grow.name = "grow";
    grow.curve(AnimProperty::ScaleX, AnimationCurve({{0, 0.2f}, {0.25f, 1.0f}}));
    anim->addClip(grow);
    ASSERT_TRUE(anim->play("grow"));
    for (int i = 0; i < 30; ++i) scene.frame(kFrame);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(o->localScale().x, 1.0f);
    for (int i = 0; i < 30; ++i) scene.frame(kFrame);  // idle frames

    ASSERT_TRUE(anim->play("grow"));
    EXPECT_FLOAT_EQ(o->localScale().x, 0.2f);
    for (int i = 0; i < 6; ++i) scene.frame(kFrame);  // 0.1 s of 0.25
    EXPECT_GT(o->localScale().x, 0.4f);
    EXPECT_LT(o->localScale().x, 0.6f);
    for (int i = 0; i < 30; ++i) scene.frame(kFrame);
    EXPECT_FLOAT_EQ(o->localScale().x, 1.0f);
}

}  // namespace
