// Aiming with keys or a gamepad only ever aims where a throw can go.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Math.h"
#include "extras/KeyboardAim.h"

namespace riverpop {
namespace {

TEST(KeyboardAim, EveryAimItCanTakeIsAboveTheLaunchGate) {
    for (float origin : {-4.3f, -5.0f, -2.5f}) {
        for (float a = KeyboardAim::kMinAngle; a <= 180 - KeyboardAim::kMinAngle; a += 0.5f) {
            float d = KeyboardAim::AimDistance(a, origin);
            float y = origin + std::sin(a * eng::kDegToRad) * d;
            EXPECT_GT(y, KeyboardAim::kGateY) << "angle " << a << " from " << origin;
            EXPECT_GE(d, KeyboardAim::kAimDistance);
        }
    }
}

}  // namespace
}  // namespace riverpop
