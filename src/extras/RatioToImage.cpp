/*
 * Compares screen-fitting entries and describes them as text, using two local number formatters.
 */
#include "extras/RatioToImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace riverpop {

namespace {
// The shortest text that reads back as the same float ("0.5625", "1", "1.21875").
std::string General(float v) {
    char buf[32];
    // Nine significant digits bring any finite float back exactly, so the loop ends on a match;
    // 0.5625 stops at four.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}
std::string OneDecimal(float v) {
    // Printing 2.25 directly would give 2.2; scaled to 22.5 and rounded to 23, it gives 2.3.
    char buf[32];
    // Halves away from zero (2.25 gives 2.3), as the general format rounds.
    std::snprintf(buf, sizeof buf, "%.1f", std::round(static_cast<double>(v) * 10.0) / 10.0);
    return buf;
}
}  // namespace

bool RatioToImage::IsEqual(const RatioToImage* rTI) const {
    if (!rTI) return false;
    // Sprites match by pointer, not by content; the squared bound 1e-10 accepts positions less
    // than 1e-5 apart.
    return rTI->sprite == sprite && rTI->ratio == ratio && rTI->lScale == lScale &&
           (rTI->lPosition - lPosition).sqrLength() < 1e-10f;
}

std::string RatioToImage::ToString() const {
    std::string s = "ratio: " + General(ratio) + " ;sprite: ";
    if (sprite) return s + sprite->name();
    return s + "none sprite ;scale: " + General(lScale) + " ;position(" + OneDecimal(lPosition.x) +
           ", " + OneDecimal(lPosition.y) + ", " + OneDecimal(lPosition.z) + ")";
}

}  // namespace riverpop
