#include <gtest/gtest.h>

#include <vector>

#include "engine/RotatedPicture.h"

using eng::RotatedPicture;
using eng::RotatePicture;

namespace {

// A white square on clear black, as a rasteriser leaves it.
std::vector<uint32_t> whiteSquare(int n, int border) {
    std::vector<uint32_t> px(size_t(n) * n, 0u);
    for (int y = border; y < n - border; ++y)
        for (int x = border; x < n - border; ++x) px[size_t(y) * n + x] = 0xffffffffu;
    return px;
}

uint32_t at(const RotatedPicture& p, int x, int y) { return p.pixels[size_t(y) * p.w + x]; }

}  // namespace

// A quarter turn moves each corner where SDL's turn would: clockwise on the screen.
TEST(RotatedPicture, AQuarterTurnIsClockwiseOnTheScreenAndMirrorsFirst) {
    // Red on the left half, blue on the right, 8 x 4.
    std::vector<uint32_t> px(32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) px[size_t(y) * 8 + x] = x < 4 ? 0xffff0000u : 0xff0000ffu;
    RotatedPicture p = RotatePicture(px.data(), 8, 4, 8, 4, 90, false, false);
    ASSERT_EQ(p.w, 4 + 2);
    ASSERT_EQ(p.h, 8 + 2);
    EXPECT_EQ(at(p, 3, 2), 0xffff0000u) << "the left half turned to the top";
    EXPECT_EQ(at(p, 3, 7), 0xff0000ffu) << "the right half turned to the bottom";
    RotatedPicture m = RotatePicture(px.data(), 8, 4, 8, 4, 90, true, false);
    EXPECT_EQ(at(m, 3, 2), 0xff0000ffu) << "mirrored, then turned";
    RotatedPicture big = RotatePicture(px.data(), 8, 4, 16, 8, 0, false, false);
    EXPECT_EQ(big.w, 16 + 2) << "drawn twice the size";
    EXPECT_EQ(at(big, 2, 4), 0xffff0000u);
    EXPECT_EQ(at(big, 15, 4), 0xff0000ffu);
}

// The clear texels around a picture are black: filtered by alpha, the turned edge stays
// the picture's own colour instead of darkening to grey.
TEST(RotatedPicture, TheTurnedEdgeKeepsItsColour) {
    std::vector<uint32_t> px = whiteSquare(40, 8);
    RotatedPicture p = RotatePicture(px.data(), 40, 40, 40, 40, 30, false, false);
    int partly = 0;
    for (uint32_t c : p.pixels) {
        uint32_t a = c >> 24;
        if (a == 0) continue;
        if (a < 255) ++partly;
        EXPECT_GE((c >> 16) & 255, 250u);
        EXPECT_GE(c & 255, 250u);
    }
    EXPECT_GT(partly, 20) << "the edge is smoothed";
}

TEST(RotatedPicture, NothingToTurnGivesNothing) {
    std::vector<uint32_t> px = whiteSquare(4, 0);
    // A turn of next to nothing is a copy (its step along a column is nearly nought).
    RotatedPicture tiny = RotatePicture(px.data(), 4, 4, 4, 4, 1e-9, false, false);
    ASSERT_EQ(tiny.w, 6);
    EXPECT_EQ(at(tiny, 2, 2), 0xffffffffu);
    EXPECT_EQ(RotatePicture(nullptr, 4, 4, 4, 4, 10, false, false).w, 0);
    EXPECT_EQ(RotatePicture(px.data(), 0, 4, 4, 4, 10, false, false).w, 0);
    EXPECT_EQ(RotatePicture(px.data(), 4, 4, 0, 4, 10, false, false).w, 0);
    EXPECT_EQ(RotatePicture(px.data(), 4, 4, 4, 4, 1.0 / 0.0, false, false).w, 0);
}
