// The browser's sprites: the native sprite tool rasterises each SVG to a PNG at a scale,
// and the browser build's decoder (engine/detail/PngRaster.cpp, linked into this test in
// place of librsvg, at the scale 2) reads them back as sprites of the SVG's own size,
// resampled to whatever size they are drawn at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Sprite.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"

namespace eng {
namespace {

const std::string kFixtures = RIVERPOP_TEST_FIXTURES;

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The fixtures' sprites as the browser build gets them, made once for the suite.
class PngSpriteTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<riverpop::support::TempDir>("riverpop-png-sprites");
        const std::string cmd = "'" + std::string(RIVERPOP_SPRITE_TOOL) + "' '" + kFixtures +
                                "' '" + dir_->file("sprites") + "' 2 2>'" + dir_->file("tool.err") +
                                "'";
        status_ = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::string png(const std::string& name) {
        return dir_->file("sprites/" + name + ".png");
    }

    static std::unique_ptr<riverpop::support::TempDir> dir_;
    static int status_;
};
std::unique_ptr<riverpop::support::TempDir> PngSpriteTest::dir_;
int PngSpriteTest::status_ = -1;

struct Px {
    int a, r, g, b;
};
Px pixel(const std::vector<uint32_t>& px, int w, int x, int y) {
    uint32_t p = px[static_cast<size_t>(y) * w + x];
    return {int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

TEST_F(PngSpriteTest, ToolWritesEveryReadableSpriteAtTheScaleAndNamesTheOthers) {
    // broken.svg is no picture: the tool says so and fails, after writing the rest.
    EXPECT_NE(status_, 0);
    const std::string err = readAll(dir_->file("tool.err"));
    EXPECT_NE(err.find("broken.svg"), std::string::npos) << err;
    EXPECT_EQ(err.find("quadrants"), std::string::npos) << err;
    for (auto [name, w, h] : {std::tuple{"quadrants", 200, 200}, {"viewbox_only", 600, 300}}) {
        SDL_Surface* s = IMG_Load(png(name).c_str());
        ASSERT_NE(s, nullptr) << name << ": " << IMG_GetError();
        EXPECT_EQ(s->w, w) << name;
        EXPECT_EQ(s->h, h) << name;
        SDL_FreeSurface(s);
    }
}

TEST_F(PngSpriteTest, SpriteHasTheSizeOfItsSvg) {
    for (auto [name, w, h] : {std::tuple{"quadrants", 100.0f, 100.0f},
                              {"red_square", 150.0f, 150.0f},
                              {"viewbox_only", 300.0f, 150.0f}}) {
        Sprite s(name, png(name));
        EXPECT_TRUE(s.loaded()) << name;
        EXPECT_FLOAT_EQ(s.pixelSize().x, w) << name;
        EXPECT_FLOAT_EQ(s.pixelSize().y, h) << name;
    }
}

// quadrants: red top left, green top right, blue bottom left, half-transparent yellow
// bottom right; drawn at sizes below, at and above the PNG's 200 x 200 pixels.
struct DrawCase {
    const char* what;
    int w, h;
};
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.what; }

class PngSpriteDrawTest : public PngSpriteTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(PngSpriteDrawTest, KeepsEachQuadrantsColourPremultiplied) {
    const DrawCase& c = GetParam();
    Sprite s("quadrants", png("quadrants"));
    std::vector<uint32_t> px;
    ASSERT_TRUE(s.rasterize(c.w, c.h, px));
    ASSERT_EQ(px.size(), static_cast<size_t>(c.w) * c.h);
    const int l = c.w / 4, r = c.w - 1 - c.w / 4, t = c.h / 4, b = c.h - 1 - c.h / 4;
    Px tl = pixel(px, c.w, l, t), tr = pixel(px, c.w, r, t), bl = pixel(px, c.w, l, b),
       br = pixel(px, c.w, r, b);
    EXPECT_EQ(tl.a, 255);
    EXPECT_EQ(tl.r, 255);
    EXPECT_EQ(tl.g, 0);
    EXPECT_EQ(tr.g, 255);
    EXPECT_EQ(tr.r, 0);
    EXPECT_EQ(bl.b, 255);
    EXPECT_EQ(bl.a, 255);
    // Premultiplied, as librsvg gives it: half-strength channels for half-opaque yellow.
    EXPECT_NEAR(br.a, 128, 2);
    EXPECT_NEAR(br.r, 128, 2);
    EXPECT_NEAR(br.g, 128, 2);
    EXPECT_EQ(br.b, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngSpriteDrawTest,
                         ::testing::Values(DrawCase{"the PNG's own size", 200, 200},
                                           DrawCase{"the sprite's size", 100, 100},
                                           DrawCase{"one pixel a quadrant", 2, 2},
                                           DrawCase{"stretched and smaller", 40, 10},
                                           DrawCase{"larger", 300, 500}),
                         riverpop::support::NameFrom(&DrawCase::what));

TEST_F(PngSpriteTest, SmallerAveragesAndLargerBlendsAcrossASeam) {
    Sprite s("quadrants", png("quadrants"));
    std::vector<uint32_t> px;
    // Three pixels across 200: the middle one covers red and green alike.
    ASSERT_TRUE(s.rasterize(3, 2, px));
    Px mid = pixel(px, 3, 1, 0);
    EXPECT_NEAR(mid.r, 128, 3);
    EXPECT_NEAR(mid.g, 128, 3);
    EXPECT_EQ(mid.a, 255);
    // Four times larger: the pixels next to the seam mix, the edges keep their colour.
    ASSERT_TRUE(s.rasterize(800, 800, px));
    Px left = pixel(px, 800, 399, 100), right = pixel(px, 800, 400, 100);
    EXPECT_GT(left.r, right.r);
    EXPECT_GT(left.g, 0);
    EXPECT_GT(right.r, 0);
    EXPECT_LT(right.g, 255);
    Px edge = pixel(px, 800, 0, 0);
    EXPECT_EQ(edge.r, 255);
    EXPECT_EQ(edge.a, 255);
}

TEST_F(PngSpriteTest, FileThatIsNoPngOrIsCutShortDrawsThePlaceholder) {
    // Not a PNG at all: said once when loaded.
    ::testing::internal::CaptureStderr();
    Sprite svg("broken", kFixtures + "/sprites/broken.svg");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(svg.loaded());
    EXPECT_NE(err.find("not a PNG file"), std::string::npos) << err;

    // A sound header over a damaged body: it has its size, and draws the placeholder.
    const std::string bytes = readAll(png("quadrants"));
    ASSERT_GT(bytes.size(), 100u);
    const std::string cut = dir_->file("cut.png");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 100);
    Sprite damaged("cut", cut);
    EXPECT_TRUE(damaged.loaded());
    EXPECT_FLOAT_EQ(damaged.pixelSize().x, 100);
    std::vector<uint32_t> px;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(damaged.rasterize(20, 20, px));
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cut"), std::string::npos) << err;
    Px p = pixel(px, 20, 0, 0);
    EXPECT_EQ(p.a, 255);
    EXPECT_GT(p.r, 200);
    EXPECT_GT(p.b, 200);
}

}  // namespace
}  // namespace eng
