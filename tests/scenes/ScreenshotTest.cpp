// The game scene rendered offscreen, as `riverpop screenshot` does: the picture is not
// blank and every bubble colour can be seen in it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"

using namespace riverpop;

namespace {

// Checks the picture in two ways: one test renders a scene in this process and judges the raw
// pixels by colour, the other runs the built program through the shell and judges only its exit
// status and the file it leaves. For the first, packed pixels are split into channels, compared by
// summed channel difference, and counted when they lie within a tolerance.
struct Rgb {
    int r, g, b;
};

// The alpha byte is dropped: 0xff3f7fe0 gives 63, 127, 224.
Rgb unpack(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
            static_cast<int>(argb & 0xff)};
}

// Ranges from 0 for equal colours to 765 between black and white.
int distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Count of pixels close to a colour.
int countNear(const std::vector<uint32_t>& px, Rgb want, int tolerance) {
    int n = 0;
    for (uint32_t p : px)
        if (distance(unpack(p), want) <= tolerance) ++n;
    return n;
}

}  // namespace

TEST(Screenshot, GameSceneShowsAllFiveBubbleColours) {
    SimOptions o;
    o.level = 1;
    o.levelsDir = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/screens";
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    for (int i = 0; i < 90; ++i) sim.frame();

    const int w = 540, h = 960;
    std::vector<uint32_t> px;
    ASSERT_TRUE(eng::renderScenePixels(sim.scene(), w, h, px, &error)) << error;
    ASSERT_EQ(px.size(), static_cast<size_t>(w * h));

    // Not blank: many distinct colours, not one flat fill.
    int differing = 0;
    // The first pixel stands for the background; more than a quarter of the picture, 129600 of
    // 518400 pixels, must differ from it clearly.
    for (uint32_t p : px)
        if (distance(unpack(p), unpack(px[0])) > 30) ++differing;
    EXPECT_GT(differing, w * h / 4);

    // The bubbles' base colours (see assets/sprites/STYLE.md), each over a clear area.
    const struct {
        const char* name;
        Rgb rgb;
    } colours[] = {{"blue", {0x3f, 0x7f, 0xe0}},
                   {"green", {0x45, 0xcf, 0x8c}},
                   {"red", {0xef, 0x45, 0x23}},
                   {"violet", {0x6a, 0x28, 0xa3}},
                   {"yellow", {0xff, 0xe0, 0x3d}}};
    // No pixel can count for two colours: the closest pair, blue and green, is 170 apart, more
    // than twice the tolerance of 36. Keep that gap when changing a colour or the tolerance.
    for (auto& c : colours)
        EXPECT_GT(countNear(px, c.rgb, 36), 400) << c.name << " is missing from the picture";
}

TEST(Screenshot, CommandWritesAPngAndRejectsABadScene) {
    // The process id keeps test runs going on at the same time from writing to one file.
    std::string out = ::testing::TempDir() + "riverpop-shot-" + std::to_string(::getpid()) + ".png";
    std::string cmd = std::string(RIVERPOP_BINARY) +
                      " screenshot --level 1 --frames 10 --size 270x480 --out " + out +
                      " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    ASSERT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    std::remove(out.c_str());
    // Bytes 1 to 3 of a PNG signature are these letters; byte 0 is not a text character.
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
    std::string bad = std::string(RIVERPOP_BINARY) +
                      " screenshot --level 1 --scene nowhere --out /tmp/x.png 2>/dev/null";
    int status = std::system(bad.c_str());
    // std::system returns a wait status, not the exit code itself, so the code has to be extracted
    // before it is compared with 2.
    EXPECT_EQ(WEXITSTATUS(status), 2);
}
