// Texts fit their boxes: one line when they can, wrapped, or smaller.
#include <gtest/gtest.h>

#include "engine/TextFit.h"

using namespace eng;

namespace {
// Every character half as wide as the size.
float Mono(float px, std::string_view s) { return 0.5f * px * static_cast<float>(s.size()); }
}  // namespace

TEST(TextFit, OneLineWrappedOrSmallerButNeverPastTheBox) {
    struct Case {
        const char* text;
        float px, w, h;
        float wantPx;  // 0: only check that it fits
        int lines;
    };
    const Case cases[] = {
        {"Play", 60, 400, 80, 60, 1},                          // fits as it is
        {"How to play", 60, 300, 80, 0, 1},                    // 330 wide: a little smaller
        {"one two three four five six", 50, 400, 200, 50, 2},  // wraps, same size
        {"one two three four five six seven eight nine ten", 50, 300, 120, 0, 0},
        {"Antidisestablishmentarianism", 60, 300, 300, 0, 1},  // one long word shrinks
    };
    for (const Case& c : cases) {
        TextFit f = FitText(c.text, c.px, c.w, c.h, Mono);
        if (c.wantPx > 0) {
            EXPECT_FLOAT_EQ(f.px, c.wantPx) << c.text;
        }
        if (c.lines > 0) {
            EXPECT_EQ(f.lines, c.lines) << c.text;
        }
        EXPECT_LE(f.px, c.px) << c.text;
        if (f.wrapWidth == 0) {
            EXPECT_LE(Mono(f.px, c.text), c.w) << c.text;
        } else {
            EXPECT_LE(static_cast<float>(f.lines) * f.px * 1.2f, c.h) << c.text;
        }
    }
}
