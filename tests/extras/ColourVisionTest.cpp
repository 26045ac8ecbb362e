// The five bubble colours must stay apart for players with any of the common
// colour-vision deficiencies, and each colour carries its own symbol as a second cue.
// Colours are read from the sprite files themselves (the element with id="main"), so a
// retouched sprite is checked as it ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Sprite.h"

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;  // sRGB, 0..255
};

struct Lab {
    double L = 0, a = 0, b = 0;
};

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

const Vision kVisions[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                           Vision::Tritanopia};

const char* visionName(Vision v) {
    switch (v) {
        case Vision::Normal:
            return "normal vision";
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Deuteranopia:
            return "deuteranopia";
        case Vision::Tritanopia:
            return "tritanopia";
    }
    return "?";
}

// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
const double kMachado[3][3][3] = {
    {{0.152286, 1.052583, -0.204868},
     {0.114503, 0.786281, 0.099216},
     {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968},
     {0.280085, 0.672501, 0.047413},
     {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779},
     {-0.078411, 0.930809, 0.147602},
     {0.004733, 0.691367, 0.303900}},
};

double toLinear(int c8) {
    double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// CIE Lab (D65) of a colour as seen with the given vision.
Lab labOf(Rgb c, Vision v) {
    double lin[3] = {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    if (v != Vision::Normal) {
        const auto& m = kMachado[static_cast<int>(v) - 1];
        double out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = clamp01(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2]);
        for (int i = 0; i < 3; ++i) lin[i] = out[i];
    }
    double X = 0.4124564 * lin[0] + 0.3575761 * lin[1] + 0.1804375 * lin[2];
    double Y = 0.2126729 * lin[0] + 0.7151522 * lin[1] + 0.0721750 * lin[2];
    double Z = 0.0193339 * lin[0] + 0.1191920 * lin[1] + 0.9503041 * lin[2];
    auto f = [](double t) {
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    double fx = f(X / 0.95047), fy = f(Y / 1.0), fz = f(Z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

constexpr double kPi = 3.14159265358979323846;
double deg(double r) { return r * 180.0 / kPi; }
double rad(double d) { return d * kPi / 180.0; }

// CIEDE2000 (Sharma, Wu and Dalal's formulation).
double deltaE2000(Lab p, Lab q) {
    double C1 = std::hypot(p.a, p.b), C2 = std::hypot(q.a, q.b);
    double Cbar7 = std::pow((C1 + C2) / 2, 7);
    double G = 0.5 * (1 - std::sqrt(Cbar7 / (Cbar7 + std::pow(25.0, 7))));
    double a1 = (1 + G) * p.a, a2 = (1 + G) * q.a;
    double C1p = std::hypot(a1, p.b), C2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dL = q.L - p.L, dC = C2p - C1p;
    double dh = 0;
    if (C1p * C2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    double dH = 2 * std::sqrt(C1p * C2p) * std::sin(rad(dh / 2));
    double Lbar = (p.L + q.L) / 2, Cbarp = (C1p + C2p) / 2;
    double hbar = h1 + h2;
    if (C1p * C2p != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hbar = (h1 + h2) / 2;
        else
            hbar = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double T = 1 - 0.17 * std::cos(rad(hbar - 30)) + 0.24 * std::cos(rad(2 * hbar)) +
               0.32 * std::cos(rad(3 * hbar + 6)) - 0.20 * std::cos(rad(4 * hbar - 63));
    double dTheta = 30 * std::exp(-std::pow((hbar - 275) / 25, 2));
    double Cbarp7 = std::pow(Cbarp, 7);
    double Rc = 2 * std::sqrt(Cbarp7 / (Cbarp7 + std::pow(25.0, 7)));
    double Sl = 1 + 0.015 * std::pow(Lbar - 50, 2) / std::sqrt(20 + std::pow(Lbar - 50, 2));
    double Sc = 1 + 0.045 * Cbarp;
    double Sh = 1 + 0.015 * Cbarp * T;
    double Rt = -std::sin(rad(2 * dTheta)) * Rc;
    double l = dL / Sl, c = dC / Sc, h = dH / Sh;
    return std::sqrt(l * l + c * c + h * h + Rt * c * h);
}

double difference(Rgb x, Rgb y, Vision v) { return deltaE2000(labOf(x, v), labOf(y, v)); }

struct ClosestPair {
    double deltaE = 1e9;
    size_t first = 0, second = 0;
};

ClosestPair closestPair(const std::vector<Rgb>& colours, Vision v) {
    ClosestPair best;
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j) {
            double d = difference(colours[i], colours[j], v);
            if (d < best.deltaE) best = {d, i, j};
        }
    return best;
}

bool parseHex(const std::string& s, Rgb& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
    out = {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
           static_cast<int>(v & 0xff)};
    return true;
}

// The start tag of the element carrying id="ID", or "" when there is none.
std::string elementWithId(const std::string& svg, const std::string& id) {
    size_t at = svg.find("id=\"" + id + "\"");
    if (at == std::string::npos) return "";
    size_t open = svg.rfind('<', at), close = svg.find('>', at);
    if (open == std::string::npos || close == std::string::npos) return "";
    return svg.substr(open, close - open + 1);
}

std::string attribute(const std::string& tag, const std::string& name) {
    std::string key = " " + name + "=\"";
    size_t at = tag.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    size_t end = tag.find('"', at);
    return end == std::string::npos ? "" : tag.substr(at, end - at);
}

std::string spritePath(const std::string& name) {
    return std::string(RIVERPOP_SOURCE_ASSETS) + "/sprites/" + name + ".svg";
}

struct BubbleArt {
    std::string name;
    bool complete = false;
    Rgb main, symbolFill;
    std::string symbolPath;
};

const char* const kBubbles[] = {"ball_blue", "ball_green", "ball_red", "ball_violet",
                                "ball_yellow"};

// Records a failure naming the file for every piece that is missing or unreadable.
BubbleArt loadBubble(const std::string& name) {
    BubbleArt art;
    art.name = name;
    std::ifstream f(spritePath(name), std::ios::binary);
    if (!f) {
        ADD_FAILURE() << spritePath(name) << ": cannot read the file";
        return art;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string svg = ss.str();
    std::string mainTag = elementWithId(svg, "main"), symbolTag = elementWithId(svg, "symbol");
    bool ok = true;
    if (!parseHex(attribute(mainTag, "fill"), art.main)) {
        ADD_FAILURE() << name << ": no element id=\"main\" with a fill of the form #RRGGBB";
        ok = false;
    }
    art.symbolPath = attribute(symbolTag, "d");
    if (art.symbolPath.empty()) {
        ADD_FAILURE() << name << ": no path id=\"symbol\" with path data";
        ok = false;
    }
    if (!parseHex(attribute(symbolTag, "fill"), art.symbolFill)) {
        ADD_FAILURE() << name << ": the symbol has no fill of the form #RRGGBB";
        ok = false;
    }
    art.complete = ok;
    return art;
}

std::vector<BubbleArt> loadAll() {
    std::vector<BubbleArt> all;
    for (const char* n : kBubbles) all.push_back(loadBubble(n));
    return all;
}

// Bubble colours must differ at least this much (CIEDE2000) for every vision: about
// six times a just-noticeable difference, a difference seen at a glance.
constexpr double kMinBubbleDifference = 12.0;
// A symbol must stand out from its own bubble by more, as it is small.
constexpr double kMinSymbolContrast = 18.0;

}  // namespace

TEST(ColourScience, DeltaE2000MatchesPublishedPairs) {
    // Rows of Sharma, Wu and Dalal's test data, chosen to cover the hue wrap, the
    // blue rotation term and near-black colours.
    struct Case {
        Lab p, q;
        double expected;
    };
    const Case cases[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
        {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
        {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(deltaE2000(c.p, c.q), c.expected, 1e-4);
        EXPECT_NEAR(deltaE2000(c.q, c.p), c.expected, 1e-4) << "the difference is symmetric";
    }
}

TEST(ColourScience, SimulationsMergeTheirOwnConfusionColours) {
    // Greys look the same to everyone.
    for (Vision v : kVisions)
        for (Rgb grey : {Rgb{255, 255, 255}, Rgb{128, 128, 128}, Rgb{20, 20, 20}})
            EXPECT_LT(deltaE2000(labOf(grey, Vision::Normal), labOf(grey, v)), 0.5)
                << visionName(v);

    // A tomato red and a grass green: plain to normal vision, nearly one colour to a
    // deuteranope and close for a protanope, but still apart under tritanopia.
    Rgb red{204, 51, 51}, green{102, 153, 51};
    EXPECT_GT(difference(red, green, Vision::Normal), 40);
    EXPECT_LT(difference(red, green, Vision::Deuteranopia), 8);
    EXPECT_LT(difference(red, green, Vision::Protanopia), 30);
    EXPECT_GT(difference(red, green, Vision::Tritanopia), 40);

    // Tritanopes confuse a sky blue with a sea green that others tell apart.
    Rgb sky{70, 150, 230}, sea{40, 170, 160};
    EXPECT_GT(difference(sky, sea, Vision::Deuteranopia),
              2 * difference(sky, sea, Vision::Tritanopia));
}

TEST(ColourScience, ClosestPairReportsTheWorstPair) {
    std::vector<Rgb> palette = {{63, 127, 224}, {255, 224, 61}, {63, 127, 224}, {239, 69, 35}};
    for (Vision v : kVisions) {
        ClosestPair p = closestPair(palette, v);
        EXPECT_NEAR(p.deltaE, 0.0, 1e-9) << visionName(v);
        EXPECT_EQ(p.first, 0u);
        EXPECT_EQ(p.second, 2u);
    }
    // The red/green pair above passes for normal vision and fails for a deuteranope.
    std::vector<Rgb> confusing = {{204, 51, 51}, {63, 127, 224}, {102, 153, 51}};
    EXPECT_GE(closestPair(confusing, Vision::Normal).deltaE, kMinBubbleDifference);
    ClosestPair d = closestPair(confusing, Vision::Deuteranopia);
    EXPECT_LT(d.deltaE, kMinBubbleDifference);
    EXPECT_EQ(d.first, 0u);
    EXPECT_EQ(d.second, 2u);
}

TEST(BubbleArt, ColoursStayApartForEveryVision) {
    std::vector<BubbleArt> all = loadAll();
    std::vector<Rgb> colours;
    for (const BubbleArt& b : all) {
        if (!b.complete) return;  // loadBubble has reported what is missing
        colours.push_back(b.main);
    }
    for (Vision v : kVisions) {
        ClosestPair p = closestPair(colours, v);
        EXPECT_GE(p.deltaE, kMinBubbleDifference)
            << all[p.first].name << " and " << all[p.second].name << " are too alike under "
            << visionName(v) << " (CIEDE2000 " << p.deltaE << ")";
    }
}

TEST(BubbleArt, EachColourHasItsOwnVisibleSymbol) {
    std::vector<BubbleArt> all = loadAll();
    for (const BubbleArt& b : all)
        if (!b.complete) return;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_NE(all[i].symbolPath, all[j].symbolPath)
                << all[i].name << " and " << all[j].name << " share one symbol";
    // Shape is the cue that works without colour, so the symbol must show on its bubble
    // whatever the vision.
    for (const BubbleArt& b : all)
        for (Vision v : kVisions)
            EXPECT_GE(difference(b.main, b.symbolFill, v), kMinSymbolContrast)
                << b.name << ": the symbol hardly shows under " << visionName(v);
}

TEST(BubbleArt, AimProbeSeesTheBaseColour) {
    // The aiming dots take the colour of the bubble sprite at (0.6, 0.6); the symbol and
    // the highlight must leave that spot (and its mirror (0.6, 0.4), should the texture be
    // read the other way up) showing the plain base colour.
    for (const char* name : kBubbles) {
        BubbleArt art = loadBubble(name);
        if (!art.complete) continue;
        eng::Sprite sprite(name, spritePath(name));
        ASSERT_TRUE(sprite.loaded()) << name;
        EXPECT_EQ(sprite.pixelSize().x, 96) << name;
        EXPECT_EQ(sprite.pixelSize().y, 96) << name;
        for (float v : {0.6f, 0.4f}) {
            eng::Color c = sprite.sampleColor(0.6f, v);
            char where[32];
            std::snprintf(where, sizeof where, "(0.6, %.1f)", v);
            Rgb seen{static_cast<int>(std::lround(c.r * 255)),
                     static_cast<int>(std::lround(c.g * 255)),
                     static_cast<int>(std::lround(c.b * 255))};
            EXPECT_NEAR(c.a, 1.0f, 0.01f) << name;
            EXPECT_LT(difference(seen, art.main, Vision::Normal), 1.0)
                << name << " at " << where << " shows " << seen.r << "," << seen.g << "," << seen.b;
        }
    }
}

namespace {

// Every sprite a board bubble or an armed shot can show. Without colour (in greys) each
// must still differ from every other by its shape: the special bubbles and the boosts
// carry their own figure as the five colours carry their symbols.
const char* const kAllBubbleSprites[] = {
    "ball_blue",       "ball_green",  "ball_red",     "ball_violet", "ball_yellow",
    "ball_chicken",    "ball_animal", "ball_rainbow", "ball_light",  "ball_cloud",
    "ball_black_hole", "ball_empty",  "boost_bomb",   "boost_fire"};

constexpr int kGrid = 32;

// Lightness (CIE L*) of the sprite on a grid, composited over a mid-grey backdrop.
std::vector<double> Greys(const std::string& name) {
    std::vector<double> out;
    eng::Sprite sprite(name, spritePath(name));
    EXPECT_TRUE(sprite.loaded()) << name;
    if (!sprite.loaded()) return out;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            eng::Color c = sprite.sampleColor((x + 0.5f) / kGrid, (y + 0.5f) / kGrid);
            auto over = [&](float v) {
                return static_cast<int>(std::lround((v * c.a + 0.5f * (1 - c.a)) * 255));
            };
            out.push_back(labOf(Rgb{over(c.r), over(c.g), over(c.b)}, Vision::Normal).L);
        }
    return out;
}

// The share of the grid where two sprites differ plainly in lightness.
double ShapeDifference(const std::vector<double>& a, const std::vector<double>& b) {
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += std::fabs(a[i] - b[i]) > 15.0;
    return static_cast<double>(differ) / static_cast<double>(a.size());
}

}  // namespace

TEST(BubbleArt, EverySpecialAndBoostTellsApartInGreys) {
    std::vector<std::vector<double>> greys;
    for (const char* name : kAllBubbleSprites) {
        greys.push_back(Greys(name));
        if (greys.back().size() != static_cast<size_t>(kGrid * kGrid)) return;
        eng::Sprite sprite(name, spritePath(name));
        EXPECT_EQ(sprite.pixelSize().x, 96) << name;
        EXPECT_EQ(sprite.pixelSize().y, 96) << name;
    }
    // The five colours differ in greys by their symbols alone (blue and red, of one
    // lightness, on about 6 % of the grid: they are checked by EachColourHasItsOwnVisibleSymbol).
    // A special or a boost must stand out further from every other sprite.
    constexpr size_t kColours = 5;
    constexpr double kMinShare = 0.10;
    for (size_t i = 0; i < greys.size(); ++i)
        for (size_t j = std::max(i + 1, kColours); j < greys.size(); ++j)
            EXPECT_GE(ShapeDifference(greys[i], greys[j]), kMinShare)
                << kAllBubbleSprites[i] << " and " << kAllBubbleSprites[j]
                << " look alike without colour";
}
