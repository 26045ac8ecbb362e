#include <gtest/gtest.h>

#include <vector>

#include "engine/FramePacer.h"

namespace eng {
namespace {

constexpr double kPeriod = 1.0 / 60.0;

// A window loop on a made-up clock: each frame works `work` seconds, then presents, which
// takes `present` seconds (a period under vsync that holds, nothing when it does not), then
// sleeps what the pacer asks. What it asked, frame by frame.
struct Loop {
    FramePacer pacer{kPeriod};
    double t = 50;
    std::vector<double> run(int frames, double work, double present, bool presented = true) {
        std::vector<double> sleeps;
        for (int i = 0; i < frames; ++i) {
            t += work + (presented ? present : 0);
            double rest = pacer.afterFrame(t, presented);
            EXPECT_GE(rest, 0);
            sleeps.push_back(rest);
            t += rest;
        }
        return sleeps;
    }
};

TEST(FramePacerTest, WithoutVsyncTheLoopSleepsTheRestOfEachPeriod) {
    for (double work : {0.0, 0.004, 0.015}) {
        Loop loop;
        loop.pacer.reset(false);
        loop.run(3, work, 0);
        std::vector<double> sleeps = loop.run(10, work, 0);
        EXPECT_TRUE(loop.pacer.selfPaced());
        // So frames start a period apart.
        for (double s : sleeps) EXPECT_NEAR(s, kPeriod - work, 1e-9) << "work " << work;
    }
}

TEST(FramePacerTest, VsyncThatHoldsIsLeftToPace) {
    Loop loop;
    loop.pacer.reset(true);
    for (double s : loop.run(100, 0.003, kPeriod - 0.003)) EXPECT_EQ(s, 0);
    EXPECT_FALSE(loop.pacer.selfPaced());
    // A frame with nothing to present has no present to wait on: one period.
    EXPECT_EQ(loop.run(1, 0.003, 0, false), std::vector<double>{kPeriod});
}

TEST(FramePacerTest, PresentsThatComeBackAtOnceMeanVsyncDoesNotHold) {
    Loop loop;
    loop.pacer.reset(true);
    const int fast = FramePacer::kFastPresentsForSelfPacing;
    // One slow present in the run starts the count again.
    loop.run(fast - 1, 0.002, 0);
    loop.run(1, 0.002, kPeriod);
    for (double s : loop.run(fast - 1, 0.002, 0)) EXPECT_EQ(s, 0) << "still trusting vsync";
    EXPECT_FALSE(loop.pacer.selfPaced());
    loop.run(1, 0.002, 0);
    EXPECT_TRUE(loop.pacer.selfPaced()) << "the loop must not spin";
    for (double s : loop.run(10, 0.002, 0)) EXPECT_NEAR(s, kPeriod - 0.002, 1e-9);

    // A window shown again looks afresh: vsync may hold now.
    loop.pacer.reset(true);
    EXPECT_FALSE(loop.pacer.selfPaced());
    for (double s : loop.run(20, 0.002, kPeriod - 0.002)) EXPECT_EQ(s, 0);
}

TEST(FramePacerTest, ALongFrameIsNotCaughtUpAndAnIdleWaitStartsAfresh) {
    Loop loop;
    loop.pacer.reset(false);
    loop.run(5, 0.004, 0);
    EXPECT_EQ(loop.run(1, 0.25, 0), std::vector<double>{0}) << "late: no sleep";
    for (double s : loop.run(5, 0.004, 0))
        EXPECT_NEAR(s, kPeriod - 0.004, 1e-9) << "then the usual rest, not a race";

    // After sleeping until input, the next period counts from the wake.
    loop.t += 0.7;
    loop.pacer.restart(loop.t);
    for (double s : loop.run(3, 0.004, 0)) EXPECT_NEAR(s, kPeriod - 0.004, 1e-9);
}

}  // namespace
}  // namespace eng
