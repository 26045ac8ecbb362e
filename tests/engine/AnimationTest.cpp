// Keyframe curves, clip animation with events, armatures of sprite parts and particle
// effects, all driven through a headless scene's frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/AnimationCurve.h"
#include "engine/Armature.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiElement.h"

using namespace eng;

namespace {

// The frame count is seconds / dt rounded to the nearest whole number, so a quotient landing just
// under an integer does not lose a frame. Time asked for that is no multiple of dt is rounded too:
// 0.31 s at 0.02 is 15.5 steps and becomes 16 frames, 0.32 s.
void run(Scene& s, float seconds, float dt = 0.02f) {
    int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) s.frame(dt);
}

// Numerical slope, one-sided where asked.
float slopeAt(const AnimationCurve& c, float t, float side) {
    // Both points lie on the asked side of t, so a key's left and right slopes can be measured
    // apart. The step is finite, so a flat key still reads slightly off zero and callers compare
    // with a tolerance.
    const float h = 1e-3f;
    return side < 0 ? (c.evaluate(t) - c.evaluate(t - h)) / h
                    : (c.evaluate(t + h) - c.evaluate(t)) / h;
}

// Counts the named operations the object receives.
struct MessageCounter : Component {
    // A sum per name, while order keeps the sequence across names; tests that reuse the counter
    // have to clear both.
    std::map<std::string, int> calls;
    std::vector<std::string> order;
    std::function<void(std::string_view)> onMessage;
    // The message is recorded before onMessage runs, so a hook that stops or switches the clip
    // still finds its own trigger counted.
    bool receiveMessage(std::string_view name) override {
        ++calls[std::string(name)];
        order.emplace_back(name);
        if (onMessage) onMessage(name);
        return true;
    }
    // Looks up with find, so asking about a name that never arrived gives 0 and adds no entry to
    // the map.
    int count(const std::string& name) const {
        auto it = calls.find(name);
        return it == calls.end() ? 0 : it->second;
    }
};

}  // namespace

// ---- curves ------------------------------------------------------------------------------

TEST(AnimationCurve, TwoFlatKeysRunAsSmoothstepAndHoldBeyondTheirEnds) {
    // Unequal ends of opposite sign make a missing offset or scale visible. At t = 0.25 the weight
    // is 3 * 0.0625 - 2 * 0.015625 = 0.15625, so the curve must give -1.5 + 5.5 * 0.15625 =
    // -0.640625.
    const float a = -1.5f, b = 4.0f;
    AnimationCurve c{{0, a}, {1, b}};
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(c.evaluate(t), a + (b - a) * (3 * t * t - 2 * t * t * t), 1e-5f) << t;
    // The finite step leaves a small remainder on a flat end: 5.5 * 3 * 0.001 is about 0.0165,
    // which is why 0.05 is allowed.
    EXPECT_NEAR(slopeAt(c, 0, +1), 0, 0.05f);
    EXPECT_NEAR(slopeAt(c, 1, -1), 0, 0.05f);
    for (float t : {-100.0f, -0.001f}) EXPECT_FLOAT_EQ(c.evaluate(t), a);
    for (float t : {1.0001f, 3.0f, 1e6f}) EXPECT_FLOAT_EQ(c.evaluate(t), b);
}

// The fly-out of a freed bubble: it dips one unit, then rises to its target and stays.
TEST(AnimationCurve, AddedMiddleKeyMakesTheFlyOutDipThenRiseAndHold) {
    // The dip is relative to the start, so the heights range from a long rise (-5 to 8.4) to a
    // short one (6 to 8.4).
    for (float y0 : {-4.0f, 0.0f, 2.5f, 7.0f}) {
        SCOPED_TRACE(y0);
        AnimationCurve x{{0, 0.7f}, {0.5f, 3.2f}};
        AnimationCurve y{{0, y0}, {0.5f, 8.4f}};
        // addKey returns the index the key got after sorting; 1 puts it between the two end keys.
        EXPECT_EQ(y.addKey(0.2f, y0 - 1), 1);
        ASSERT_EQ(y.keyCount(), 3u);
        EXPECT_FLOAT_EQ(y.keys()[1].time, 0.2f);

        // The extremes start out of range so the first sample replaces both. The scan runs to 0.8,
        // past the last key at 0.5, so the held part is searched as well.
        float minV = 1e9f, minT = -1, maxV = -1e9f;
        for (int i = 0; i <= 800; ++i) {
            float t = static_cast<float>(i) * 0.001f;
            float v = y.evaluate(t);
            if (v < minV) minV = v, minT = t;
            maxV = std::max(maxV, v);
        }
        // The dip must reach its key but not go below it. With y0 = 0, a slope taken through the
        // neighbours would be 8.4 / 0.5 = 16.8 at the dip, and the curve would sink well under -1
        // just before 0.2.
        EXPECT_LT(minV, y0 - 0.9f);
        EXPECT_NEAR(minV, y0 - 1, 0.05f);
        EXPECT_NEAR(minT, 0.2f, 0.02f);
        EXPECT_LE(maxV, 8.4f + 1e-4f);  // no overshoot past the target
        // Rising all the way from the dip to the target.
        for (float t = 0.21f; t < 0.5f; t += 0.01f) EXPECT_LE(y.evaluate(t), y.evaluate(t + 0.01f));
        // The loop above also accepts equal neighbours, so these strict comparisons rule out a
        // flat stretch.
        EXPECT_LT(y.evaluate(0.25f), y.evaluate(0.35f));
        EXPECT_LT(y.evaluate(0.35f), y.evaluate(0.45f));
        // Both coordinates have their last key at 0.5, so the bubble has to come to rest in x and
        // y together, from that key onwards.
        for (float t : {0.5f, 0.6f, 0.768f, 2.0f}) {
            EXPECT_FLOAT_EQ(y.evaluate(t), 8.4f) << t;
            EXPECT_FLOAT_EQ(x.evaluate(t), 3.2f) << t;
        }
        EXPECT_FLOAT_EQ(y.evaluate(0), y0);
    }
}

// A spider's hop rises exactly three units at mid-time; a middle key that is neither a
// peak nor a dip gets one slope on both sides.
TEST(AnimationCurve, MiddleKeysAreSmoothAndPeaksStayAtTheirKey) {
    // The ends differ on purpose. A slope through the neighbours would be (0 - 1) / 1 = -1 at the
    // middle key, which would put the top before 0.5 and above 4; a peak therefore has to be flat.
    AnimationCurve hop{{0, 1.0f}, {1, 0.0f}};
    hop.addKey(0.5f, 4.0f);
    float peak = -1e9f, peakT = -1;
    for (int i = 0; i <= 1000; ++i) {
        float t = static_cast<float>(i) * 0.001f;
        // The strict comparison keeps the earliest time at which the highest value is reached.
        if (hop.evaluate(t) > peak) peak = hop.evaluate(t), peakT = t;
    }
    EXPECT_NEAR(peak, 4.0f, 1e-4f);
    EXPECT_NEAR(peakT, 0.5f, 0.002f);

    // The straight lines between these keys climb by 1 and then by 2 per unit, so equal slopes on
    // both sides of the middle key show that the corner is really smoothed.
    AnimationCurve rise{{0, 0.0f}, {1, 1.0f}, {2, 3.0f}};
    float left = slopeAt(rise, 1, -1), right = slopeAt(rise, 1, +1);
    EXPECT_NEAR(left, right, 0.02f);
    EXPECT_NEAR(left, 1.5f, 0.02f);  // through its neighbours: (3 - 0) / (2 - 0)
    // The middle key's slope must not leak into the ends, which stay flat.
    EXPECT_NEAR(slopeAt(rise, 0, +1), 0, 0.05f);
    EXPECT_NEAR(slopeAt(rise, 2, -1), 0, 0.05f);
}

// Keys arrive out of time order: 1, then 0, then 0.5. Each returned index is the position after
// sorting, so the second key also gets 0 because it goes in front of the first.
TEST(AnimationCurve, KeysStaySortedAndAnOldEndBecomesSmoothWhenPassed) {
    AnimationCurve c;
    EXPECT_EQ(c.addKey(1, 10), 0);
    EXPECT_EQ(c.addKey(0, 0), 0);
    EXPECT_EQ(c.addKey(0.5f, 2), 1);
    EXPECT_EQ(c.addKey(0.5f, 5), 1);  // same time: replaced, not doubled
    ASSERT_EQ(c.keyCount(), 3u);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 5);
    // The strict comparison rules out two keys at one time as well as a wrong order.
    for (size_t i = 1; i < c.keyCount(); ++i) EXPECT_LT(c.keys()[i - 1].time, c.keys()[i].time);

    // Key at 1 is the end (flat) until a later key makes it a middle one.
    EXPECT_NEAR(slopeAt(c, 1, -1), 0, 0.1f);
    c.addKey(2, 20);
    // As a middle key it takes the slope through its neighbours at 0.5 and 2: (20 - 5) / (2 - 0.5)
    // = 10, far from the flat end it was before.
    EXPECT_GT(slopeAt(c, 1, -1), 5);
    EXPECT_NEAR(slopeAt(c, 1, -1), slopeAt(c, 1, +1), 0.1f);
    // The flat end has moved on to the new last key.
    EXPECT_NEAR(slopeAt(c, 2, -1), 0, 0.1f);
}

TEST(AnimationCurve, ExplicitTangentsDegenerateCurvesAndBadNumbers) {
    // The arguments are start time, start value, end time, end value, so the slope is 2
    // throughout. Flat tangents would give 4 * 0.15625 = 0.625 at 0.5 instead of 1.
    AnimationCurve line = AnimationCurve::linear(0, 0, 2, 4);
    EXPECT_NEAR(line.evaluate(0.5f), 1, 1e-5f);
    EXPECT_NEAR(line.evaluate(1.5f), 3, 1e-5f);
    EXPECT_FLOAT_EQ(line.evaluate(9), 4);

    // A curve without keys evaluates to 0, and a constant one gives its value on both sides of
    // time 0.
    EXPECT_FLOAT_EQ(AnimationCurve().evaluate(0.3f), 0);
    EXPECT_FLOAT_EQ(AnimationCurve::constant(7).evaluate(-3), 7);
    EXPECT_FLOAT_EQ(AnimationCurve::constant(7).evaluate(3), 7);

    AnimationCurve c{{0, 1}, {1, 2}};
    // A key whose time or value is not finite is refused with -1 and leaves the curve as it was.
    EXPECT_EQ(c.addKey(std::nanf(""), 3), -1);
    EXPECT_EQ(c.addKey(0.5f, INFINITY), -1);
    EXPECT_EQ(c.keyCount(), 2u);
    // NaN compares false with every time, so range checks alone would not stop it from reaching
    // the interpolation.
    EXPECT_FALSE(std::isnan(c.evaluate(std::nanf(""))));
    // The key list given to the constructor is filtered in the same way: the NaN key is dropped
    // and the one at 0 stays.
    AnimationCurve fromBad{{std::nanf(""), 1}, {0, 2}};
    EXPECT_EQ(fromBad.keyCount(), 1u);
}

// ---- clips -------------------------------------------------------------------------------

namespace {

// Members are initialised in the order written, so the scene has to come first, then the object,
// then its components. The counter sits on the same object as the animation because that is where
// clip events are delivered.
struct ClipFixture : ::testing::Test {
    Scene scene;
    GameObject* obj = scene.createObject("label");
    Animation* anim = obj->addComponent<Animation>();
    MessageCounter* counter = obj->addComponent<MessageCounter>();
};

}  // namespace

TEST_F(ClipFixture, PlaybackDrivesTheObjectAndFiresEachEventOnce) {
    // The Alpha channel needs something with a colour on the object; here it is the sprite.
    auto* sprite = obj->addComponent<SpriteRenderer>();
    // The curves are straight over one second, so expected values can be read off directly. The
    // later event is added first, so firing must not depend on the order of adding. No length is
    // set, yet playback has to end at 1 s.
    AnimationClip clip;
    clip.name = "slide";
    clip.curve(AnimProperty::PositionX, AnimationCurve::linear(0, 0, 1, 2))
        .curve(AnimProperty::ScaleY, AnimationCurve::linear(0, 1, 1, 3))
        .curve(AnimProperty::Rotation, AnimationCurve::linear(0, 0, 1, 90))
        .curve(AnimProperty::Alpha, AnimationCurve::linear(0, 1, 1, 0))
        .event(1.0f, "OnFinished")
        .event(0.5f, "Half");
    anim->addClip(clip);
    // A position unlike anything the clip writes separates driven channels from untouched ones: x
    // jumps to 0, while y and z keep 5 and 1.
    obj->setLocalPosition({5, 5, 1});

    ASSERT_TRUE(anim->play());  // the only clip is the default one
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_TRUE(anim->isPlaying("slide"));
    EXPECT_FALSE(anim->isPlaying("other"));
    EXPECT_FLOAT_EQ(obj->localPosition().x, 0);  // first frame shown at once

    // Four frames of 0.1 bring the clip to 0.4: x = 2 * 0.4, scale y = 1 + 2 * 0.4, rotation = 90
    // * 0.4, alpha = 1 - 0.4.
    run(scene, 0.4f, 0.1f);
    EXPECT_NEAR(obj->localPosition().x, 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(obj->localPosition().y, 5);  // untouched channels stay
    EXPECT_FLOAT_EQ(obj->localPosition().z, 1);
    EXPECT_NEAR(obj->localScale().y, 1.8f, 1e-4f);
    EXPECT_FLOAT_EQ(obj->localScale().x, 1);
    EXPECT_NEAR(obj->localRotation(), 36, 1e-3f);
    EXPECT_NEAR(sprite->color.a, 0.6f, 1e-4f);
    EXPECT_EQ(counter->count("Half"), 0);

    // Two more frames reach 0.6 and so cross the event at 0.5.
    run(scene, 0.2f, 0.1f);
    EXPECT_EQ(counter->count("Half"), 1);
    EXPECT_EQ(counter->count("OnFinished"), 0);
    EXPECT_TRUE(anim->isPlaying());

    // The clip time would run to 1.6. The event placed exactly at the end must still fire, and
    // once, although frames go on after it.
    run(scene, 1.0f, 0.1f);
    EXPECT_EQ(counter->count("Half"), 1);
    EXPECT_EQ(counter->count("OnFinished"), 1);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(anim->isPlaying("slide"));
    EXPECT_FLOAT_EQ(obj->localPosition().x, 2);  // the last frame holds
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
    // The name outlasts the playback; isPlaying is what tells whether the clip still runs.
    EXPECT_EQ(anim->currentClip(), "slide");

    // Playing again starts over and fires the events again.
    anim->play("slide");
    run(scene, 1.2f, 0.1f);
    EXPECT_EQ(counter->count("Half"), 2);
    EXPECT_EQ(counter->count("OnFinished"), 2);
}

// Each event fires once per pass however the frames fall, also with frames longer than
// the clip.
TEST_F(ClipFixture, LoopingClipFiresItsEventsOncePerPassAtAnyFrameLength) {
    AnimationClip clip;
    clip.name = "blink";
    // The loop period is 0.5 s, the same as the curve's last key.
    clip.length = 0.5f;
    clip.loop = true;
    clip.curve(AnimProperty::Alpha, AnimationCurve{{0, 1}, {0.5f, 0}});
    // The event at time 0 belongs to the start of each pass. It is added second but has to arrive
    // first.
    clip.event(0.25f, "Mid").event(0, "Tick");
    anim->addClip(clip);
    // The same 1.9 s is cut into 95, 19, 5, 2 and 1 frames. It covers 3.8 passes: the fourth
    // starts at 1.5 and gets 0.4 far, past the event at 0.25 but short of a fifth start.
    for (float dt : {0.02f, 0.1f, 0.38f, 0.95f, 1.9f}) {
        SCOPED_TRACE(dt);
        // Cleared before play, so that an event fired by play itself still counts. The clip is
        // still looping from the round before, and play has to restart it from 0.
        counter->calls.clear();
        counter->order.clear();
        anim->play("blink");
        run(scene, 1.9f, dt);
        EXPECT_EQ(counter->count("Tick"), 4);  // passes starting at 0, 0.5, 1, 1.5
        EXPECT_EQ(counter->count("Mid"), 4);
        ASSERT_GE(counter->order.size(), 2u);
        EXPECT_EQ(counter->order[0], "Tick");
        EXPECT_EQ(counter->order[1], "Mid");
        EXPECT_TRUE(anim->isPlaying("blink"));
    }
}

TEST_F(ClipFixture, AReceiverThatStopsOrReplacesTheClipEndsTheOldClipsEvents) {
    AnimationClip a;
    a.name = "a";
    a.curve(AnimProperty::PositionX, AnimationCurve::linear(0, 0, 1, 1));
    // One event lies just behind the switch and one at the very end, so a delivery that carried on
    // with the old clip would show in either.
    a.event(0.3f, "Switch").event(0.31f, "LateA").event(1.0f, "EndA");
    AnimationClip b;
    b.name = "b";
    b.curve(AnimProperty::PositionX, AnimationCurve::linear(0, 10, 1, 11));
    b.event(0.5f, "MidB");
    anim->addClip(a);
    anim->addClip(b);
    // Calls play from inside the delivery of an event, while the animation is still working
    // through the same frame.
    counter->onMessage = [&](std::string_view name) {
        if (name == "Switch") anim->play("b");
    };
    anim->play("a");
    scene.frame(2.0f);  // one long frame passes every event of "a"
    EXPECT_EQ(counter->count("Switch"), 1);
    EXPECT_EQ(counter->count("LateA"), 0);
    EXPECT_EQ(counter->count("EndA"), 0);
    EXPECT_TRUE(anim->isPlaying("b"));
    // The new clip shows its first frame and does not inherit the rest of the long frame; with the
    // remaining 1.7 s it would already stand at 11.
    EXPECT_FLOAT_EQ(obj->localPosition().x, 10);

    // Replaces the earlier hook. This time the receiver stops the clip halfway, so the last second
    // and a half of the run must change nothing.
    counter->onMessage = [&](std::string_view name) {
        if (name == "MidB") anim->stop();
    };
    run(scene, 2.0f, 0.1f);
    EXPECT_EQ(counter->count("MidB"), 1);
    EXPECT_FALSE(anim->isPlaying());
    float x = obj->localPosition().x;
    run(scene, 0.5f);
    EXPECT_FLOAT_EQ(obj->localPosition().x, x);  // stopped where it was
}

TEST_F(ClipFixture, PlaysAutomaticallyWhenEnabledAndIgnoresUnknownNames) {
    AnimationClip appear;
    appear.name = "appear";
    appear.curve(AnimProperty::ScaleX, AnimationCurve::linear(0, 0, 0.3f, 1));
    // A copy under another name, added first, so the default must be chosen by name and not by
    // order.
    AnimationClip other = appear;
    other.name = "other";
    anim->addClip(other);
    anim->addClip(appear);
    anim->setDefaultClip("appear");
    // Set after the component was enabled, so it takes effect at the next enabling, which the test
    // brings about by switching the object off and on.
    anim->playAutomatically = true;
    auto* image = obj->addComponent<UiImage>();
    AnimationClip fade;
    fade.name = "fade";
    // A single key makes a clip without extent; its value still has to be applied by play, before
    // a frame has run. It drives the alpha of the UiImage.
    fade.curve(AnimProperty::Alpha, AnimationCurve{{0, 0.25f}});
    anim->addClip(fade);

    EXPECT_FALSE(anim->isPlaying());  // enabled before it had clips
    obj->setActive(false);
    obj->setActive(true);
    EXPECT_TRUE(anim->isPlaying("appear"));
    run(scene, 0.5f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(obj->localScale().x, 1);

    // An unknown name returns false and does not fall back to the default clip.
    EXPECT_FALSE(anim->play("missing"));
    EXPECT_FALSE(anim->isPlaying());
    anim->play("fade");
    EXPECT_FLOAT_EQ(image->color.a, 0.25f);

    // A disabled animation holds its pose.
    anim->play("appear");
    // play has already applied the first frame, scale 0. Disabling suspends the clip without
    // ending it, so the scale stays there while isPlaying remains true.
    anim->setEnabled(false);
    run(scene, 0.5f);
    EXPECT_FLOAT_EQ(obj->localScale().x, 0);
    EXPECT_TRUE(anim->isPlaying());
}

// ---- armatures ---------------------------------------------------------------------------

namespace {

// Tracks address these objects by name, at whatever depth they sit under the root. The listener
// below captures the fixture, which owns the scene and so lives as long as the armature's objects.
struct Otter : ::testing::Test {
    Scene scene;
    GameObject* root = scene.createObject("otter");
    GameObject* body = scene.createObject("body", root);
    GameObject* head = scene.createObject("head", body);  // parts may nest
    GameObject* arm = scene.createObject("arm", root);
    std::shared_ptr<Sprite> calm =
        std::make_shared<Sprite>("calm", RIVERPOP_SOURCE_ASSETS "/sprites/ball_blue.svg");
    std::shared_ptr<Sprite> happy =
        std::make_shared<Sprite>("happy", RIVERPOP_SOURCE_ASSETS "/sprites/ball_green.svg");
    Armature* armature = nullptr;
    std::vector<std::string> events;

    // The head's sprite and the arm's offset are set before the armature is added; the tests later
    // expect exactly these values as the setup pose.
    void SetUp() override {
        for (auto* part : {body, head, arm}) part->addComponent<SpriteRenderer>();
        head->getComponent<SpriteRenderer>()->sprite = calm;
        arm->setLocalPosition({0.4f, 0.2f, 0});
        armature = root->addComponent<Armature>();
        // Without a fade a new animation shows its pose at once; the cross-fade test sets its own
        // time.
        armature->fadeTime = 0;

        ArmatureAnimation idle;
        idle.name = "idle";
        idle.duration = 1;
        idle.track("body").y = AnimationCurve{{0, 0}, {0.5f, 0.1f}, {1, 0}};
        armature->addAnimation(idle);

        ArmatureAnimation throwing;
        // No duration is given: the tests count on 0.5 s, the time of the last key. It ends at -30
        // degrees and x = 0.6, away from the setup pose, so holding the last frame can be told
        // from a reset.
        throwing.name = "throw";
        throwing.track("arm").rotation = AnimationCurve{{0, 0}, {0.2f, -80}, {0.5f, -30}};
        throwing.track("arm").x = AnimationCurve{{0, 0.4f}, {0.5f, 0.6f}};
        armature->addAnimation(throwing);

        ArmatureAnimation win;
        win.name = "win";
        win.duration = 0.8f;
        // Swaps the sprite at 0.2 s while the same track lifts the head, which peaks at 0.4 s.
        win.track("head").swap(0.2f, happy).y = AnimationCurve{{0, 0}, {0.4f, 0.3f}, {0.8f, 0}};
        armature->addAnimation(win);

        armature->addListener("complete", [this](const std::string& type, const ArmatureEvent& e) {
            EXPECT_EQ(type, e.type);
            EXPECT_EQ(e.object, root->id());
            events.push_back(type + ":" + e.animationName);
        });
    }
    // Adds the comparison's result, 1 for a match and 0 otherwise, over the logged events.
    int completes(const std::string& name) const {
        int n = 0;
        for (auto& e : events) n += e == "complete:" + name;
        return n;
    }
};

}  // namespace

TEST_F(Otter, PlayOnceCompletesOnceAndHoldsTheLastFrame) {
    ASSERT_TRUE(armature->play("throw", 1));
    EXPECT_TRUE(armature->isPlaying());
    EXPECT_EQ(armature->currentAnimation(), "throw");
    // At 0.3 s the arm is on its way back from -80 at 0.2 to -30 at 0.5, so it must still be below
    // -30.
    run(scene, 0.3f);
    EXPECT_EQ(completes("throw"), 0);
    EXPECT_LT(arm->localRotation(), -30);
    run(scene, 2.0f);
    EXPECT_EQ(completes("throw"), 1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_EQ(armature->currentAnimation(), "throw");
    EXPECT_FLOAT_EQ(arm->localRotation(), -30);
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0.6f);
    EXPECT_FLOAT_EQ(arm->localPosition().y, 0.2f);  // not keyed: setup pose
}

TEST_F(Otter, PlayTimesCountsPassesAndLoopingNeverCompletes) {
    // Three passes of 0.5 s end at 1.5: at 1.4 two are complete, at 1.6 the third. The event comes
    // after the last pass, not after each one.
    armature->play("throw", 3);
    run(scene, 1.4f);
    EXPECT_EQ(completes("throw"), 0);
    EXPECT_EQ(armature->completedTimes(), 2);
    run(scene, 0.2f);
    EXPECT_EQ(completes("throw"), 1);
    EXPECT_EQ(armature->completedTimes(), 3);

    // Zero and a negative count both mean looping without end.
    for (int times : {0, -1}) {
        events.clear();
        armature->play("idle", times);
        // With a duration of 1 s this is five passes and 0.3 s of the sixth, hence the curve value
        // at 0.3 below.
        run(scene, 5.3f);
        EXPECT_TRUE(events.empty()) << times;
        EXPECT_TRUE(armature->isPlaying());
        EXPECT_GE(armature->completedTimes(), 5);
        EXPECT_NEAR(body->localPosition().y,
                    AnimationCurve({{0, 0}, {0.5f, 0.1f}, {1, 0}}).evaluate(0.3f), 2e-3f);
    }
}

// The thrower goes back to idle after every throw, also when the throw interrupted "win".
TEST_F(Otter, ThrowReplacesWinAndTheCompleteListenerSwitchesToIdle) {
    // Joins the listener from SetUp, so completions are still logged. It starts an animation from
    // inside the event; "idle" loops and never completes, so it cannot trigger itself again.
    armature->addListener("complete", [this](const std::string&, const ArmatureEvent&) {
        armature->play("idle", 0);
    });
    armature->play("win", 0);
    // Past the swap at 0.2 and a quarter of the way down from the top: 0.3 * (1 - 0.15625) is
    // about 0.25.
    run(scene, 0.5f);
    EXPECT_EQ(head->getComponent<SpriteRenderer>()->sprite, happy);
    EXPECT_GT(head->localPosition().y, 0.1f);

    armature->play("throw", 1);
    EXPECT_EQ(armature->currentAnimation(), "throw");
    // Parts the throw does not key are back in their setup pose at once.
    EXPECT_EQ(head->getComponent<SpriteRenderer>()->sprite, calm);
    EXPECT_FLOAT_EQ(head->localPosition().y, 0);
    run(scene, 0.3f);
    EXPECT_EQ(armature->currentAnimation(), "throw");
    // Brings the throw to 0.7 s, beyond its end at 0.5, so the listener has switched by now.
    run(scene, 0.4f);
    EXPECT_EQ(completes("throw"), 1);
    EXPECT_EQ(armature->currentAnimation(), "idle");
    EXPECT_TRUE(armature->isPlaying());
    run(scene, 3.0f);
    EXPECT_EQ(armature->currentAnimation(), "idle");
    EXPECT_EQ(completes("throw"), 1);
    EXPECT_EQ(completes("idle"), 0);
    // "idle" has no track for the arm, so the arm must leave the throw's last frame and return to
    // its setup pose.
    EXPECT_FLOAT_EQ(arm->localRotation(), 0);
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0.4f);
}

TEST_F(Otter, CrossFadeBlendsFromTheOldPoseAndUnknownNamesChangeNothing) {
    armature->fadeTime = 0.1f;
    armature->play("throw", 1);
    // Stops on the key at 0.2, where the arm is at -80, to give the fade a large distance to
    // cover.
    run(scene, 0.2f);
    float before = arm->localRotation();
    ASSERT_LT(before, -70);
    armature->play("idle", 0);
    EXPECT_NEAR(arm->localRotation(), before, 1e-4f);  // no jump
    // Half of the 0.1 s fade: the arm should be halfway from about -80 to its setup rotation 0.
    scene.frame(0.05f);
    EXPECT_NEAR(arm->localRotation(), before * 0.5f, 0.5f);
    run(scene, 0.1f);
    EXPECT_FLOAT_EQ(arm->localRotation(), 0);

    EXPECT_FALSE(armature->play("dance", 1));
    EXPECT_EQ(armature->currentAnimation(), "idle");
    EXPECT_TRUE(armature->isPlaying());
}

TEST_F(Otter, ADestroyedPartIsSkippedAndARemovedListenerIsNotCalled) {
    int extra = 0;
    int id = armature->addListener("complete",
                                   [&](const std::string&, const ArmatureEvent&) { ++extra; });
    armature->play("win", 1);
    // The head is the one part "win" has a track for; the animation must still run its 0.8 s and
    // report its end.
    scene.destroy(head);
    run(scene, 1.0f);
    EXPECT_EQ(completes("win"), 1);
    EXPECT_EQ(extra, 1);
    // The id returned by addListener removes that listener alone; the one from SetUp goes on
    // logging.
    armature->removeListener(id);
    armature->play("throw", 1);
    run(scene, 1.0f);
    EXPECT_EQ(completes("throw"), 1);
    EXPECT_EQ(extra, 1);
}

// ---- particles ---------------------------------------------------------------------------

namespace {

// The effect sits on a child with its own offset, so local and world positions differ: (2, -1) +
// (0.5, 0.5) = (2.5, -0.5).
struct Effect : ::testing::Test {
    Scene scene;
    GameObject* holder = scene.createObject("holder");
    GameObject* obj = scene.createObject("splash", holder);
    ParticleSystem* ps = obj->addComponent<ParticleSystem>();
    void SetUp() override {
        holder->setPosition({2, -1, 0});
        obj->setLocalPosition({0.5f, 0.5f, 0});
        ps->lifetime = 0.5f;
    }
};

}  // namespace

TEST_F(Effect, EmittedParticlesStartAtTheObjectFlyFadeAndDie) {
    // Emits without play, which is why the system counts as alive but not as playing further down.
    ps->emit(10);
    ASSERT_EQ(ps->particles().size(), 10u);
    for (const auto& p : ps->particles()) {
        EXPECT_EQ(p.position, Vec2(2.5f, -0.5f));
        float speed = p.velocity.length();
        EXPECT_GE(speed, ps->speedMin - 1e-4f);
        EXPECT_LE(speed, ps->speedMax + 1e-4f);
    }
    // Starting speeds are scattered, so each one is kept for comparison by index; nothing dies
    // before the second look, so the order can be relied on.
    std::vector<float> vy;
    for (const auto& p : ps->particles()) vy.push_back(p.velocity.y);
    // Twelve frames, 0.24 of 0.5 s, or 0.48 of a life. Alpha falls and size changes in proportion
    // to that fraction, while gravity adds to the vertical speed by elapsed time.
    run(scene, 0.24f);
    ASSERT_EQ(ps->particles().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const auto& p = ps->particles()[i];
        EXPECT_NEAR(p.velocity.y, vy[i] + ps->gravity * 0.24f, 1e-3f);
        EXPECT_NEAR(p.color.a, 1 - 0.48f, 1e-3f);
        EXPECT_NEAR(p.size, ps->startSize + (ps->endSize - ps->startSize) * 0.48f, 1e-4f);
    }
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isAlive());
    // Takes the age to 0.54 s, just past the lifetime.
    run(scene, 0.3f);
    EXPECT_TRUE(ps->particles().empty());
    EXPECT_FALSE(ps->isAlive());
}

TEST_F(Effect, PlayBurstsThenEmitsAtItsRateUntilStopped) {
    // 5 at once and 50 over the first second make 55; one either way is allowed for the fraction
    // of a particle due at the edge. The long duration keeps the loop from bursting again
    // meanwhile.
    ps->burstCount = 5;
    ps->emissionRate = 50;
    ps->lifetime = 2;
    ps->loop = true;
    ps->duration = 10;
    ps->play();
    EXPECT_EQ(ps->particles().size(), 5u);
    run(scene, 1.0f);
    EXPECT_NEAR(static_cast<double>(ps->particles().size()), 55.0, 1.0);
    ps->stop();
    EXPECT_FALSE(ps->isPlaying());
    size_t n = ps->particles().size();
    run(scene, 0.5f);
    EXPECT_EQ(ps->particles().size(), n);  // none added, none old enough to go
    // 3.1 s after the start. The youngest particles date from about 1.0 and live 2 s, so they are
    // gone as well.
    run(scene, 1.6f);
    EXPECT_TRUE(ps->particles().empty());

    // The cap cuts the request of 20 down to 8.
    ps->maxParticles = 8;
    ps->emit(20);
    EXPECT_EQ(ps->particles().size(), 8u);
    ps->clear();
    EXPECT_TRUE(ps->particles().empty());
}

TEST_F(Effect, AOneShotPlayEndsAfterItsDurationALoopBurstsAgain) {
    // The duration is shorter than the lifetime of 0.5 s, so at 0.4 s the playing is over while
    // the burst is still in the air.
    ps->burstCount = 4;
    ps->duration = 0.3f;
    ps->playOnEnable = true;
    obj->setActive(false);
    obj->setActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particles().size(), 4u);
    run(scene, 0.4f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particles().size(), 4u);

    ps->clear();
    ps->loop = true;
    // Now the lifetime is shorter than the duration, so the first burst is gone before the second
    // and the count stays at 4.
    ps->lifetime = 0.25f;
    ps->play();
    // Taken after play has filled the list. If it had to grow later, its storage would move and
    // this address would no longer match.
    const auto* data = ps->particles().data();
    run(scene, 0.31f);  // past one duration: a second burst
    EXPECT_EQ(ps->particles().size(), 4u);
    run(scene, 3.0f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particles().data(), data);  // steady state: the storage never moved
}

// Effects draw from their own stream: the game's draws are the same with or without one.
TEST(ParticleRandom, EffectsNeverShiftTheGamesDraws) {
    // Runs the same seeded scene with or without an effect and returns the game's numbers, one
    // drawn after each frame, so emission and draws alternate.
    auto draws = [](bool withEffect) {
        Scene s;
        s.random().setSeed(1234);
        if (withEffect) {
            auto* ps = s.createObject("fx")->addComponent<ParticleSystem>();
            ps->emissionRate = 200;
            ps->loop = true;
            ps->play();
        }
        std::vector<int> out;
        for (int i = 0; i < 30; ++i) {
            s.frame(0.02f);
            out.push_back(s.random().range(0, 1000000));
        }
        if (withEffect) {
            // Makes sure the effect was really emitting; an idle one would leave the draws alone
            // for the wrong reason.
            EXPECT_GT(s.find("fx")->getComponent<ParticleSystem>()->particles().size(), 20u);
        }
        return out;
    };
    EXPECT_EQ(draws(false), draws(true));
}

// Two effects started together scatter differently.
TEST(ParticleRandom, TwoEffectsDoNotScatterAlike) {
    Scene s;
    auto* a = s.createObject("a")->addComponent<ParticleSystem>();
    auto* b = s.createObject("b")->addComponent<ParticleSystem>();
    // Neither system is given a seed and no frame runs in between, so the difference has to come
    // from how each one gets its random numbers.
    a->emit(3);
    b->emit(3);
    EXPECT_NE(a->particles()[0].velocity, b->particles()[0].velocity);
}
