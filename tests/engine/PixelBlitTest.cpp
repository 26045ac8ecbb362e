/*
 * Checks BlitPixels against a slow floating-point model of the same blend, and pins exact results
 * for solid and clear pixels. The parameterised test runs once per look, fills a source and a
 * target from a seeded generator and keeps a copy of the target before the blit. The model needs
 * that copy, because the blit overwrites the pixels it blends with. The same copy shows whether
 * the columns beyond the width were left alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/PixelBlit.h"
#include "support/CaseNames.h"

namespace eng {
namespace {

// The blend in floating point, rounded once at the end.
uint32_t expected(uint32_t s, uint32_t d, const PixelBlitLook& k) {
    auto ch = [](uint32_t p, int shift) { return double((p >> shift) & 255) / 255.0; };
    double sa = ch(s, 24) * k.a / 255.0;
    double sc[3] = {ch(s, 16) * k.r / 255.0, ch(s, 8) * k.g / 255.0, ch(s, 0) * k.b / 255.0};
    double dc[3] = {ch(d, 16), ch(d, 8), ch(d, 0)};
    // Without blend the tinted source replaces the target, alpha included. With it, 0x80ffffff
    // over 0xff000000 and an untinted look gives 0xff808080: alpha returns to 1 and each colour is
    // 128/255.
    double oa = k.blend ? sa + ch(d, 24) * (1 - sa) : sa;
    uint32_t out = uint32_t(std::lround(oa * 255)) << 24;
    for (int i = 0; i < 3; ++i) {
        double c = k.blend ? sc[i] * sa + dc[i] * (1 - sa) : sc[i];
        out |= uint32_t(std::lround(c * 255)) << (16 - 8 * i);
    }
    return out;
}

// Compares channel by channel, alpha included, because closeness as whole numbers means nothing
// here: 0x00010000 and 0x0000ffff differ by 1 as integers but by 255 in green and blue.
int worstChannel(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return worst;
}

struct BlitCase {
    const char* name;
    PixelBlitLook look;
};
// googletest finds this by argument type and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class PixelBlitTest : public ::testing::TestWithParam<BlitCase> {};

// Random pixels (with many wholly clear and wholly solid ones, as pictures have) on a
// target whose rows are wider than the copy: every written pixel is within a level of the
// exact blend, and nothing outside the rectangle is touched. Widths not a multiple of four
// take the one-at-a-time tail.
TEST_P(PixelBlitTest, MatchesTheExactBlendAndStaysInsideItsRectangle) {
    const PixelBlitLook look = GetParam().look;
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same pixels on every run,
    // so a failure can be repeated.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int w : {1, 3, 4, 7, 16, 33}) {
        // Pitches count pixels, not bytes. They differ from each other and from the width, so
        // mixing them up shifts the rows and shows.
        const int h = 5, srcPitch = w + 2, dstPitch = w + 5;
        std::vector<uint32_t> src(size_t(srcPitch) * h), dst(size_t(dstPitch) * h);
        for (uint32_t& p : src) {
            uint32_t r = next();
            // The top three bits of r make one pixel in eight clear and one in eight solid; the
            // others draw a fresh alpha.
            uint32_t a = (r >> 29) == 0 ? 0 : (r >> 29) == 1 ? 255 : (next() >> 24);
            p = (a << 24) | (next() >> 8);
        }
        for (uint32_t& p : dst) p = next();
        const std::vector<uint32_t> before = dst;
        BlitPixels(src.data(), srcPitch, dst.data(), dstPitch, w, h, look);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < dstPitch; ++x) {
                size_t i = size_t(y) * dstPitch + x;
                if (x >= w) {
                    ASSERT_EQ(dst[i], before[i]) << "outside at " << x << "," << y;
                    continue;
                }
                uint32_t want = expected(src[size_t(y) * srcPitch + x], before[i], look);
                ASSERT_LE(worstChannel(dst[i], want), 1)
                    << std::hex << "src " << src[size_t(y) * srcPitch + x] << " dst " << before[i]
                    << " got " << dst[i] << " want " << want << std::dec << " w " << w;
            }
    }
}

// The case names become test names, which googletest requires to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Looks, PixelBlitTest,
                         ::testing::Values(BlitCase{"Over", {true, 255, 255, 255, 255}},
                                           BlitCase{"OverTintedAndFaded",
                                                    {true, 40, 200, 255, 128}},
                                           BlitCase{"OverFadedOut", {true, 255, 255, 255, 0}},
                                           BlitCase{"Replace", {false, 255, 255, 255, 255}},
                                           BlitCase{"ReplaceTinted", {false, 10, 255, 90, 77}}),
                         riverpop::support::NameFrom(&BlitCase::name));

TEST(PixelBlitEdgeTest, WholeSolidAndClearPixelsAreExact) {
    uint32_t dst[4] = {0xff102030, 0xff102030, 0x80405060, 0x00000000};
    // In order: solid over solid, clear over solid, solid over half-clear, and clear white over an
    // empty pixel, where the white must not leak into the result.
    const uint32_t src[4] = {0xffabcdef, 0x00abcdef, 0xff000000, 0x00ffffff};
    BlitPixels(src, 4, dst, 4, 4, 1, PixelBlitLook{});
    EXPECT_EQ(dst[0], 0xffabcdefu);
    EXPECT_EQ(dst[1], 0xff102030u) << "a clear pixel leaves the target alone";
    EXPECT_EQ(dst[2], 0xff000000u);
    EXPECT_EQ(dst[3], 0x00000000u);
    BlitPixels(nullptr, 4, dst, 4, 4, 1, PixelBlitLook{});  // nothing to copy: no effect
    BlitPixels(src, 4, dst, 4, 0, 1, PixelBlitLook{});
    EXPECT_EQ(dst[0], 0xffabcdefu);
}

}  // namespace
}  // namespace eng
