/*
 * Checks the size an SVG picture gets from its root tag alone. A table of small documents fixes
 * which roots the quick read answers and which it declines, and a sweep over the shipped sprites
 * holds its answers against the full parser. The last test takes a picture whose root can be read
 * but whose body cannot, and follows it through sizing and drawing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/detail/SvgRaster.h"
#include "engine/detail/SvgSize.h"
#include "support/CaseNames.h"

namespace eng {
namespace {

struct RootCase {
    const char* what;
    const char* svg;
    // False means the quick read must decline; size is then not compared.
    bool found;
    Vec2 size;
};

class SvgRootSizeTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(SvgRootSizeTest, ReadsTheRootOrLeavesItToTheParser) {
    const RootCase& c = GetParam();
    // No case expects a negative side, so a read that returns true without filling in the size
    // still fails.
    Vec2 size{-1, -1};
    EXPECT_EQ(detail::svgRootSize(c.svg, size), c.found);
    if (c.found) {
        EXPECT_FLOAT_EQ(size.x, c.size.x);
        EXPECT_FLOAT_EQ(size.y, c.size.y);
    }
}

// A complete root tag is not enough: "cut off" gives both sides as 10 but the document never
// closes, so it must be declined. A plain doctype is skipped, while one with an entity subset is
// declined. The view box "0,0 300 150" mixes separators and gives its last two numbers as the
// size.
INSTANTIATE_TEST_SUITE_P(
    Documents, SvgRootSizeTest,
    ::testing::Values(
        RootCase{"width and height", "<svg width=\"24\" height=\"12\"></svg>", true, {24, 12}},
        RootCase{"px units win over the view box",
                 "<svg viewBox=\"0 0 5 5\" width='30px' height='10px'>\n</svg>\n",
                 true,
                 {30, 10}},
        RootCase{"view box only", "<svg viewBox=\"0,0 300 150\"><g/></svg>", true, {300, 150}},
        RootCase{"prolog, comment and doctype",
                 "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- art -->\n<!DOCTYPE svg>\n"
                 "<svg\n width=\"8\"\n height=\"9\"></svg>",
                 true,
                 {8, 9}},
        RootCase{
            "other units need the parser", "<svg width=\"10mm\" height=\"5mm\"></svg>", false, {}},
        RootCase{"percent needs the parser", "<svg width=\"100%\" height=\"5\"></svg>", false, {}},
        RootCase{"one side only", "<svg width=\"10\"></svg>", false, {}},
        RootCase{"cut off", "<svg width=\"10\" height=\"10\"><rect", false, {}},
        RootCase{"no size at all", "<svg></svg>", false, {}},
        RootCase{"not an svg root", "<svgx width=\"1\" height=\"1\"></svg>", false, {}},
        RootCase{"garbage", "this is not an svg <<<", false, {}},
        RootCase{"unquoted attribute", "<svg width=10 height=10></svg>", false, {}},
        RootCase{"entity subset",
                 "<!DOCTYPE svg [<!ENTITY a \"b\">]><svg width=\"1\" "
                 "height=\"1\"></svg>",
                 false,
                 {}}),
    riverpop::support::NameFrom(&RootCase::what));

// The quick read must agree with the full parser on every picture the game ships.
TEST(SvgSizeTest, EveryShippedSpriteIsSizedAsTheFullParserSizesIt) {
    Resources res;
    // The folder is taken from one known sprite, so the sweep follows wherever Resources finds its
    // pictures.
    std::filesystem::path dir = std::filesystem::path(res.sprite("ball_red")->path()).parent_path();
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream f(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        Vec2 quick, full;
        std::string why;
        // Declining is a failure here, even though the full parser could still size the picture: a
        // shipped sprite with, say, a width in mm or percent stops the test.
        ASSERT_TRUE(detail::svgRootSize(ss.str(), quick)) << entry.path();
        ASSERT_TRUE(detail::svgMeasure(ss.str(), entry.path().string(), full, &why))
            << entry.path() << ": " << why;
        EXPECT_FLOAT_EQ(quick.x, full.x) << entry.path();
        EXPECT_FLOAT_EQ(quick.y, full.y) << entry.path();
        ++checked;
    }
    // Without a minimum, a wrong or nearly empty folder would pass with little or nothing
    // compared.
    EXPECT_GT(checked, 20);
}

TEST(SvgSizeTest, DamageBehindASoundRootDrawsThePlaceholderWithOneMessage) {
    std::string path = std::string(RIVERPOP_TEST_FIXTURES) + "/sprites/damaged_body.svg";
    Sprite s("damaged_body", path);
    // Sized before the capture starts, so the count below covers only what drawing prints.
    EXPECT_FLOAT_EQ(s.pixelSize().x, 40);
    ::testing::internal::CaptureStderr();
    std::vector<uint32_t> px;
    ASSERT_TRUE(s.rasterize(16, 8, px));
    // The repeat must succeed too, yet add no second message.
    ASSERT_TRUE(s.rasterize(16, 8, px));
    std::string err = ::testing::internal::GetCapturedStderr();
    // Messages are counted by their line ends.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("damaged_body"), std::string::npos) << err;
    // Magenta, the placeholder's first square.
    EXPECT_EQ(px[0], 0xffff00ffu);
}

}  // namespace
}  // namespace eng
