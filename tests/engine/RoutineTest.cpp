// Routines: timing of the four waits and their end with their owner.
#include <gtest/gtest.h>

#include "engine/Ref.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

struct Counter : Component {
    int steps = 0;
    bool ended = false;
    float resumedAt = -1;
    // Adds one step before the wait and one after it, so steps reads 1 while the routine is
    // suspended and 2 once it has finished.
    Routine waitThenMark(float seconds) {
        ++steps;
        co_await waitSeconds(seconds);
        resumedAt = time();
        ++steps;
    }
    // Never returns by itself: it ends only when its owner goes or its routines are stopped.
    Routine everyFrame(int* counter) {
        while (true) {
            ++*counter;
            co_await nextFrame();
        }
    }
};

// Tells when a routine's frame is destroyed, to check it goes with its owner.
struct FrameWitness {
    // Must outlive the routine's frame, because the destructor writes through it.
    bool* flag;
    ~FrameWitness() { *flag = true; }
};

}  // namespace

TEST(Routine, RunsAtOnceToItsFirstWaitThenAfterTheSeconds) {
    Scene s;
    auto* c = s.createObject("o")->addComponent<Counter>();
    c->startRoutine(c->waitThenMark(0.5f));
    EXPECT_EQ(c->steps, 1);
    // 29 frames make about 0.483 s, short of the 0.5 s wait. Two more follow because 30 float
    // steps of 1/60 may add up to just under 0.5.
    for (int i = 0; i < 29; ++i) s.frame(1.0f / 60);
    EXPECT_EQ(c->steps, 1);
    s.frame(1.0f / 60);
    s.frame(1.0f / 60);
    EXPECT_EQ(c->steps, 2);
    EXPECT_GE(c->resumedAt, 0.5f);
    EXPECT_EQ(s.routineCount(), 0u);
}

TEST(Routine, NextFrameResumesOncePerFrame) {
    Scene s;
    int n = 0;
    auto* c = s.createObject("o")->addComponent<Counter>();
    c->startRoutine(c->everyFrame(&n));
    EXPECT_EQ(n, 1);
    for (int i = 0; i < 5; ++i) s.frame(0.016f);
    // One count from the start itself and one from each of the five frames.
    EXPECT_EQ(n, 6);
}

TEST(Routine, EndsWithItsObjectAndItsFrameGoesFirst) {
    Scene s;
    bool frameGone = false;
    auto* o = s.createObject("o");
    struct Holder : Component {
        bool* gone;
        Routine hold() {
            // A local of the coroutine lives in its frame. The loop below has no exit, so the flag
            // can be set only by destroying the suspended frame.
            FrameWitness w{gone};
            while (true) co_await nextFrame();
        }
    };
    auto* h = o->addComponent<Holder>();
    // Set before the routine starts, since its body copies the pointer into the witness.
    h->gone = &frameGone;
    h->startRoutine(h->hold());
    s.frame(0.016f);
    EXPECT_FALSE(frameGone);
    s.destroy(o);
    s.frame(0.016f);
    EXPECT_TRUE(frameGone);
    EXPECT_EQ(s.routineCount(), 0u);
}

TEST(Routine, StopAllRoutinesStopsThem) {
    Scene s;
    int n = 0;
    auto* c = s.createObject("o")->addComponent<Counter>();
    c->startRoutine(c->everyFrame(&n));
    s.frame(0.016f);
    c->stopAllRoutines();
    s.frame(0.016f);
    s.frame(0.016f);
    // One count at the start and one in the first frame; the two frames after the stop add none.
    EXPECT_EQ(n, 2);
}

TEST(Routine, EndOfFrameFromEndOfFrameWaitsForTheNextFrame) {
    Scene s;
    std::vector<uint64_t> frames;
    struct Eof : Component {
        std::vector<uint64_t>* out;
        Routine r() {
            for (int i = 0; i < 3; ++i) {
                co_await endOfFrame();
                out->push_back(scene().frameCount());
            }
        }
    };
    auto* e = s.createObject("o")->addComponent<Eof>();
    e->out = &frames;
    e->startRoutine(e->r());
    // Three waits take three frames, and the fourth shows that nothing more is recorded. Were a
    // wait made at the end of a frame served in that same frame, the list would read 1, 1, 1.
    for (int i = 0; i < 4; ++i) s.frame(0.016f);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], 1u);
    EXPECT_EQ(frames[1], 2u);
    EXPECT_EQ(frames[2], 3u);
}
