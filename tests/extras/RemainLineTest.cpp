// The shrinking indicator line: its height for the two fitted view sizes, and the two
// operations the scene binds.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/Scene.h"
#include "extras/RemainLine.h"

using namespace eng;
using riverpop::RemainLine;

namespace {

// Each test builds its own scene, runs one frame so that RemainLine sets itself up, then reads the
// ends of its polyline. make returns raw pointers to objects the scene created, so they are used
// only while that Scene is alive.
struct Made {
    GameObject* object;
    RemainLine* remain;
};

Made make(Scene& s, float orthographicSize, Vec3 at) {
    GameObject* cam = s.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>()->orthographicSize = orthographicSize;
    GameObject* o = s.createObject("RemainLine");
    o->setPosition(at);
    auto* r = o->addComponent<RemainLine>();
    s.frame(1.0f / 60);
    return {o, r};
}

void expectEnds(const RemainLine& r, float left, float right, float y) {
    ASSERT_TRUE(r.line);
    ASSERT_EQ(r.line->positionCount(), 2u);
    EXPECT_FLOAT_EQ(r.line->getPosition(0).x, left);
    EXPECT_FLOAT_EQ(r.line->getPosition(1).x, right);
    EXPECT_FLOAT_EQ(r.line->getPosition(0).y, y);
    EXPECT_FLOAT_EQ(r.line->getPosition(1).y, y);
}

TEST(RemainLine, StartsFullWidthAtTheHeightForTheViewSize) {
    struct Case {
        float size;
        float y;
    };
    // Sizes 5 and 6 replace the object's height with a fixed one. At 6.4 the height it was placed
    // at, 1.5, stays.
    for (Case c : {Case{5.0f, 5.8f}, Case{6.0f, 6.7f}, Case{6.4f, 1.5f}}) {
        SCOPED_TRACE(c.size);
        Scene s;
        Made m = make(s, c.size, {0.5f, 1.5f, 0});
        EXPECT_FLOAT_EQ(m.object->position().y, c.y);
        expectEnds(*m.remain, -8, 8, c.y);
    }
}

TEST(RemainLine, ShrinksSymmetricallyAndNeverTurnsInsideOut) {
    Scene s;
    Made m = make(s, 6.4f, {0, 2, 0});
    struct Case {
        float step, left, right;
    };
    // The step is the total taken off the full width of 16, half from each end, and does not add
    // up between calls: 4 gives -8 + 2 = -6, and 15 after it gives -0.5. Beyond 16 both ends stay
    // at 0, and a negative step leaves the full width.
    const Case cases[] = {{4, -6, 6}, {15, -0.5f, 0.5f}, {16, 0, 0}, {20, 0, 0}, {-3, -8, 8}};
    for (Case c : cases) {
        SCOPED_TRACE(c.step);
        m.remain->UpdateLine(c.step);
        expectEnds(*m.remain, c.left, c.right, 2);
    }
    m.remain->UpdateLine(10);
    EXPECT_TRUE(m.object->sendMessage("ResetLine"));
    expectEnds(*m.remain, -8, 8, 2);
}

TEST(RemainLine, UsesThePolylineTheSceneGaveIt) {
    Scene s;
    GameObject* o = s.createObject("RemainLine");
    auto* own = o->addComponent<LineRenderer>();
    own->width = 0.2f;
    auto* r = o->addComponent<RemainLine>();
    s.frame(1.0f / 60);
    EXPECT_EQ(r->line.get(), own);
    // A polyline already on the object is adopted, not joined by a second one.
    EXPECT_EQ(o->getComponents<LineRenderer>().size(), 1u);
    expectEnds(*r, -8, 8, 0);
}

}  // namespace
