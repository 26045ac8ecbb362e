#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "support/CaseNames.h"

namespace eng {
namespace {

const std::string kFixtures = RIVERPOP_TEST_FIXTURES;

std::string fixture(const std::string& name) { return kFixtures + "/sprites/" + name + ".svg"; }

// One pixel of a premultiplied ARGB raster, as straight 0-255 channels.
struct Px {
    int a, r, g, b;
};
Px pixel(const std::vector<uint32_t>& px, int w, int x, int y) {
    uint32_t p = px[static_cast<size_t>(y) * w + x];
    return {int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

struct SampleCase {
    const char* what;
    float u, v;
    Color expected;
};
void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.what << " (u " << c.u << ", v " << c.v << ")";
}

// quadrants.svg: red top left, green top right, blue bottom left, half-transparent
// yellow bottom right. v counts upwards, so v = 0.75 is the top half.
class SampleColorTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleColorTest, ReadsThePictureWithVUpAndStraightColour) {
    Sprite s("quadrants", fixture("quadrants"));
    ASSERT_TRUE(s.loaded());
    const SampleCase& c = GetParam();
    Color got = s.sampleColor(c.u, c.v);
    EXPECT_NEAR(got.r, c.expected.r, 0.02f) << c.what;
    EXPECT_NEAR(got.g, c.expected.g, 0.02f) << c.what;
    EXPECT_NEAR(got.b, c.expected.b, 0.02f) << c.what;
    EXPECT_NEAR(got.a, c.expected.a, 0.02f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Quadrants, SampleColorTest,
    ::testing::Values(SampleCase{"top left", 0.25f, 0.75f, {1, 0, 0, 1}},
                      SampleCase{"top right", 0.75f, 0.75f, {0, 1, 0, 1}},
                      SampleCase{"bottom left", 0.25f, 0.25f, {0, 0, 1, 1}},
                      // Straight colour: the half-transparent yellow stays fully yellow.
                      SampleCase{"bottom right, translucent", 0.75f, 0.25f, {1, 1, 0, 0.5f}},
                      SampleCase{"bottom row corner", 0.0f, 0.0f, {0, 0, 1, 1}},
                      SampleCase{"top row corner", 1.0f, 1.0f, {0, 1, 0, 1}},
                      // Bilinear: exactly on the red/green seam is half of each.
                      SampleCase{"red-green seam", 0.5f, 0.75f, {0.5f, 0.5f, 0, 1}},
                      // Outside the picture the edge texels answer.
                      SampleCase{"left of the picture", -3.0f, 0.75f, {1, 0, 0, 1}},
                      SampleCase{"below the picture", 0.25f, -1.0f, {0, 0, 1, 1}}),
    riverpop::support::NameFrom(&SampleCase::what));

TEST(SpriteTest, SizeComesFromWidthAndHeightElseTheViewBox) {
    Sprite square("red_square", fixture("red_square"));
    EXPECT_TRUE(square.loaded());
    EXPECT_FLOAT_EQ(square.pixelSize().x, 150);
    EXPECT_FLOAT_EQ(square.pixelSize().y, 150);
    EXPECT_FLOAT_EQ(square.worldSize().x, 1);

    Sprite wide("viewbox_only", fixture("viewbox_only"));
    EXPECT_TRUE(wide.loaded());
    EXPECT_FLOAT_EQ(wide.pixelSize().x, 300);
    EXPECT_FLOAT_EQ(wide.pixelSize().y, 150);
}

TEST(SpriteTest, RasterisesAtExactlyTheAskedSizeStretchingThePicture) {
    Sprite s("quadrants", fixture("quadrants"));
    std::vector<uint32_t> px;
    ASSERT_TRUE(s.rasterize(40, 10, px));
    ASSERT_EQ(px.size(), 400u);
    Px tl = pixel(px, 40, 5, 2), tr = pixel(px, 40, 35, 2), bl = pixel(px, 40, 5, 8),
       br = pixel(px, 40, 35, 8);
    EXPECT_EQ(tl.a, 255);
    EXPECT_EQ(tl.r, 255);
    EXPECT_EQ(tr.g, 255);
    EXPECT_EQ(bl.b, 255);
    // Premultiplied: half-transparent yellow stores half-strength channels.
    EXPECT_NEAR(br.a, 128, 2);
    EXPECT_NEAR(br.r, 128, 2);
    EXPECT_EQ(br.b, 0);

    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-4, 4}, {100000, 10}}) {
        EXPECT_FALSE(s.rasterize(w, h, px)) << w << "x" << h;
        EXPECT_TRUE(px.empty());
    }
}

// Parsed pictures are kept for the next size: each picture, asked for in turns at growing
// sizes, still gives its own colours.
TEST(SpriteTest, PicturesRasterisedInTurnsKeepTheirOwnLook) {
    Sprite red("red_square", fixture("red_square")), blue("blue_square", fixture("blue_square"));
    std::vector<uint32_t> px;
    for (int side = 8; side <= 40; side += 8) {
        ASSERT_TRUE(red.rasterize(side, side, px));
        EXPECT_EQ(pixel(px, side, side / 2, side / 2).r, 255) << side;
        ASSERT_TRUE(blue.rasterize(side, side, px));
        Px p = pixel(px, side, side / 2, side / 2);
        EXPECT_EQ(p.b, 255) << side;
        EXPECT_EQ(p.r, 0) << side;
    }
}

// round_panel.svg: a solid rounded panel on a translucent shadow, a translucent spot in
// it. Whatever it is stretched to, every texel in its solid part is solid, and that part
// takes most of the panel; a translucent picture has none.
TEST(SpriteTest, TheSolidPartOfAPictureIsSolidAtEverySize) {
    Sprite panel("round_panel", fixture("round_panel"));
    Sprite::Share solid = panel.solidInterior();
    ASSERT_FALSE(solid.empty());
    EXPECT_GT((solid.x1 - solid.x0) * (solid.y1 - solid.y0), 0.7f);
    std::vector<uint32_t> px;
    for (auto [w, h] : {std::pair{300, 400}, {900, 1720}, {61, 1000}, {1200, 90}}) {
        ASSERT_TRUE(panel.rasterize(w, h, px));
        // The texels wholly inside it.
        int x0 = int(std::ceil(solid.x0 * w)), x1 = int(std::floor(solid.x1 * w));
        int y0 = int(std::ceil(solid.y0 * h)), y1 = int(std::floor(solid.y1 * h));
        int soft = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) soft += pixel(px, w, x, y).a == 255 ? 0 : 1;
        EXPECT_EQ(soft, 0) << w << "x" << h;
    }
    EXPECT_TRUE(Sprite("mist", fixture("mist")).solidInterior().empty());
    Sprite::Share square = Sprite("red_square", fixture("red_square")).solidInterior();
    EXPECT_GT((square.x1 - square.x0) * (square.y1 - square.y0), 0.95f);
}

// banded_panel.svg says its columns from 60 to 240 of its 300 are alike. Spans of columns
// give the whole picture's pixels (to a level of colour, a gradient's rounding) at any
// size; spans past the picture are refused.
TEST(SpriteTest, ColumnsAreThoseOfTheWholePicture) {
    Sprite panel("banded_panel", fixture("banded_panel"));
    Sprite::Band band = panel.alikeColumns();
    EXPECT_FLOAT_EQ(band.from, 0.2f);
    EXPECT_FLOAT_EQ(band.to, 0.8f);
    EXPECT_TRUE(Sprite("round_panel", fixture("round_panel")).alikeColumns().empty());
    std::vector<uint32_t> whole;
    for (auto [w, h] : {std::pair{300, 400}, {517, 1333}, {90, 70}}) {
        ASSERT_TRUE(panel.rasterize(w, h, whole));
        std::vector<uint32_t> left(size_t(w / 3) * h), middle(size_t(7) * h),
            right(size_t(w / 4) * h);
        const Sprite::Columns spans[3] = {
            {0, w / 3, left.data()}, {w / 2, 7, middle.data()}, {w - w / 4, w / 4, right.data()}};
        ASSERT_TRUE(panel.rasterizeColumns(w, h, spans, 3));
        int most = 0;
        for (const Sprite::Columns& c : spans)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < c.count; ++x) {
                    uint32_t a = whole[size_t(y) * w + c.first + x],
                             b = c.out[size_t(y) * c.count + x];
                    for (int k = 0; k < 32; k += 8)
                        most = std::max(most, std::abs(int((a >> k) & 255) - int((b >> k) & 255)));
                }
        EXPECT_LE(most, 1) << w << "x" << h;
    }
    std::vector<uint32_t> out(100 * 400);
    const Sprite::Columns past{250, 100, out.data()};
    EXPECT_FALSE(panel.rasterizeColumns(300, 400, &past, 1));
}

TEST(SpriteTest, MissingOrDamagedFileGivesAPlaceholderAndOneMessage) {
    for (const char* name : {"no_such_sprite", "broken"}) {
        ::testing::internal::CaptureStderr();
        Sprite s(name, fixture(name));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(s.loaded()) << name;
        EXPECT_NE(err.find(name), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FLOAT_EQ(s.pixelSize().x, 64);
        EXPECT_FLOAT_EQ(s.pixelSize().y, 64);

        std::vector<uint32_t> px;
        ASSERT_TRUE(s.rasterize(64, 64, px));
        Px p = pixel(px, 64, 0, 0);
        EXPECT_EQ(p.a, 255);
        EXPECT_GT(p.r, 200);
        EXPECT_GT(p.b, 200);
        EXPECT_LT(p.g, 60);
        Color c = s.sampleColor(0.01f, 0.99f);
        EXPECT_GT(c.r, 0.8f);
        EXPECT_LT(c.g, 0.2f);
    }
}

TEST(SpriteTest, ResourcesLoadEachSpriteOnceAndReportAMissingOneOnce) {
    Resources res(kFixtures);
    auto a = res.sprite("red_square");
    EXPECT_EQ(a, res.sprite("red_square"));
    EXPECT_TRUE(a->loaded());
    EXPECT_EQ(a->path(), fixture("red_square"));

    ::testing::internal::CaptureStderr();
    auto m1 = res.sprite("missing_one");
    auto m2 = res.sprite("missing_one");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m1, m2);
    EXPECT_FALSE(m1->loaded());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(SpriteTest, TheGamesOwnBubbleIsRedAtItsCentre) {
    Resources res;  // the source tree's assets
    auto ball = res.sprite("ball_red");
    ASSERT_TRUE(ball->loaded()) << ball->path();
    Color c = ball->sampleColor(0.3f, 0.3f);
    EXPECT_GT(c.r, 0.6f);
    EXPECT_LT(c.g, c.r * 0.6f);
    EXPECT_LT(c.b, c.r * 0.6f);
    // Outside the disc the picture is transparent.
    EXPECT_LT(ball->sampleColor(0.0f, 0.0f).a, 0.1f);
}

}  // namespace
}  // namespace eng
