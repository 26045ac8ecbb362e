/*
 * Reshapes linear tween progress into a curve. The input is clamped first, so times outside the
 * tween give its end values; OutBack and OutElastic pass 1 on the way before settling there.
 */
#pragma once
// Easing curves for tweens and interface animations: t in [0, 1] to eased progress.
#include <cmath>

#include "engine/Math.h"

namespace eng {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutSine, OutCubic, OutBack, OutElastic };

inline float applyEase(Ease e, float t) {
    t = clamp01(t);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            // Overshoots: t = 0.5 gives 1 - 0.338 + 0.425, about 1.088.
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
        case Ease::OutElastic: {
            // At t = 1 the formula would give 1 + 0.5 / 1024, about 1.0005, so both ends are
            // returned exactly.
            if (t == 0 || t == 1) return t;
            const float c4 = 2 * kPi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    return t;
}

}  // namespace eng
