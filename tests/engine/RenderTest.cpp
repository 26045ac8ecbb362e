#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Letterbox.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/SdlRenderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextRenderer.h"
#include "engine/UiElement.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"

// Counts this program's C++ allocations while a test asks for it, so that a steady frame
// can be shown to allocate nothing.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
void* countedAlloc(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return countedAlloc(n); }
void* operator new[](std::size_t n) { return countedAlloc(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBackground = 0x204060;

struct Rgb {
    int r, g, b;
};
Rgb rgbOf(uint32_t p) { return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; }
bool near(uint32_t p, uint32_t rgb, int tol = 10) {
    Rgb a = rgbOf(p), b = rgbOf(rgb);
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
std::string hex(uint32_t p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06x", p & 0xffffff);
    return buf;
}

// A scene on the test sprites, with a camera, drawn offscreen.
class RenderTest : public ::testing::Test {
  protected:
    RenderTest() : res(RIVERPOP_TEST_FIXTURES), scene(SceneServices{nullptr, &res, nullptr}) {
        GameObject* o = scene.createObject("Main Camera");
        o->setTag("MainCamera");
        cam = o->addComponent<Camera>();
        cam->background = Color::fromHex(kBackground);
    }

    SpriteRenderer* sprite(const char* name, Vec3 pos, int order = 0,
                           GameObject* parent = nullptr) {
        GameObject* o = scene.createObject(name, parent);
        o->setPosition(pos);
        auto* sr = o->addComponent<SpriteRenderer>();
        sr->sprite = res.sprite(name);
        sr->sortingOrder = order;
        return sr;
    }
    Canvas* canvas(int order = 0) {
        GameObject* o = scene.createObject("Canvas");
        auto* c = o->addComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    template <class T>
    T* ui(Canvas* c, Vec2 centre, Vec2 size) {
        GameObject* o = scene.createObject("ui", &c->gameObject());
        o->setLocalPosition({centre.x, centre.y, 0});
        T* e = o->addComponent<T>();
        e->size = size;
        return e;
    }

    void render(int w, int h) {
        W = w;
        H = h;
        std::string err;
        ASSERT_TRUE(renderScenePixels(scene, w, h, px, &err)) << err;
        ASSERT_EQ(px.size(), size_t(w) * h);
    }
    uint32_t at(float x, float y) const {
        int ix = std::clamp(int(x), 0, W - 1), iy = std::clamp(int(y), 0, H - 1);
        return px[size_t(iy) * W + ix];
    }
    // Where a world point lands in the last rendered target.
    Vec2 target(Vec3 world) const {
        return Letterbox::fit(scene.screenSize(), {float(W), float(H)})
            .toTarget(cam->worldToScreen(world));
    }
    uint32_t atWorld(Vec3 world) const {
        Vec2 t = target(world);
        return at(t.x, t.y);
    }

    Resources res;
    Scene scene;
    Camera* cam = nullptr;
    std::vector<uint32_t> px;
    int W = 0, H = 0;
};

TEST_F(RenderTest, RedSpriteLandsWhereTheCameraMapsIt) {
    cam->gameObject().setPosition({0.5f, -1.0f, -10});
    sprite("red_square", {2, 3, 0});
    for (auto [w, h] : {std::pair{1080, 1920}, {540, 960}}) {
        render(w, h);
        EXPECT_TRUE(near(atWorld({2, 3, 0}), 0xff0000)) << w << ": " << hex(atWorld({2, 3, 0}));
        // The square is one unit wide: just inside and just outside its edge.
        EXPECT_TRUE(near(atWorld({2.45f, 3.45f, 0}), 0xff0000)) << w;
        EXPECT_TRUE(near(atWorld({2.56f, 3, 0}), kBackground)) << w;
        // Mirrored through the camera there is only background.
        EXPECT_TRUE(near(atWorld({-1, -5, 0}), kBackground)) << w;
        std::set<uint32_t> colours(px.begin(), px.end());
        EXPECT_GE(colours.size(), 2u) << "not blank";
    }
}

// Tiled pictures laid edge to edge at a width that is no whole number of pixels (the
// background's mirrored copies beside a wide view) meet without a gap: no pixel of the
// camera's colour between them, at any of these sizes.
TEST_F(RenderTest, TiledPicturesLaidEdgeToEdgeLeaveNoGap) {
    const float width = 1.0137f;
    for (int k = -3; k <= 3; ++k) {
        SpriteRenderer* sr = sprite("red_square", {k * width, 0, 0});
        sr->gameObject().setLocalScale({width, 1, 1});
        sr->tiled = true;
        sr->flipX = k % 2 != 0;
    }
    for (auto [w, h] : {std::pair{1080, 1920}, {1000, 1777}, {777, 1381}, {546, 972}}) {
        render(w, h);
        Vec2 from = target({-3.5f * width, 0, 0}), to = target({3.5f * width, 0, 0});
        int gaps = 0;
        for (int x = int(std::ceil(from.x)) + 1; x < int(to.x) - 1; ++x)
            if (!near(at(float(x), from.y), 0xff0000)) ++gaps;
        EXPECT_EQ(gaps, 0) << w << "x" << h;
    }
}

struct BoxCase {
    int w, h;
    bool barsLeftRight, barsTopBottom;
};
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h << (c.barsLeftRight ? ", bars left and right" : "")
        << (c.barsTopBottom ? ", bars top and bottom" : "");
}

class LetterboxRenderTest : public RenderTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(LetterboxRenderTest, ViewIsCentredWithBarsOnTheOtherSides) {
    const BoxCase& c = GetParam();
    sprite("red_square", {0, 0, 0});
    render(c.w, c.h);
    Letterbox box = Letterbox::fit(scene.screenSize(), {float(c.w), float(c.h)});
    EXPECT_TRUE(near(at(c.w / 2.0f, c.h / 2.0f), 0xff0000)) << "the world origin is the centre";
    EXPECT_TRUE(near(at(box.x + 3, c.h / 2.0f), kBackground)) << "left edge of the view";
    EXPECT_TRUE(near(at(c.w / 2.0f, box.y + 3), kBackground)) << "top edge of the view";
    uint32_t leftBar = at(2, c.h / 2.0f), topBar = at(c.w / 2.0f, 2);
    EXPECT_EQ(near(leftBar, SdlRenderer::kBarColor, 2), c.barsLeftRight) << hex(leftBar);
    EXPECT_EQ(near(topBar, SdlRenderer::kBarColor, 2), c.barsTopBottom) << hex(topBar);
    // The bars are symmetric: the right/bottom ones match.
    EXPECT_EQ(at(c.w - 2.0f, c.h / 2.0f), leftBar);
    EXPECT_EQ(at(c.w / 2.0f, c.h - 2.0f), topBar);
}

INSTANTIATE_TEST_SUITE_P(Targets, LetterboxRenderTest,
                         ::testing::Values(BoxCase{1000, 1000, true, false},
                                           BoxCase{1000, 3000, false, true},
                                           BoxCase{1080, 1920, false, false},
                                           BoxCase{1920, 1080, true, false}),
                         [](const ::testing::TestParamInfo<BoxCase>& p) {
                             return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });

TEST(LetterboxTest, MapsBothWaysAndClampsPointsInTheBars) {
    Letterbox b = Letterbox::fit({1080, 1920}, {1000, 1000});
    EXPECT_FLOAT_EQ(b.scale, 1000.0f / 1920.0f);
    EXPECT_FLOAT_EQ(b.x, (1000 - 1080 * b.scale) / 2);
    EXPECT_NEAR(b.y, 0, 1e-3);
    Vec2 mid = b.toLogical({500, 500});
    EXPECT_NEAR(mid.x, 540, 1e-3);
    EXPECT_NEAR(mid.y, 960, 1e-3);
    Vec2 back = b.toTarget({100, 200});
    Vec2 again = b.toLogical(back);
    EXPECT_NEAR(again.x, 100, 1e-3);
    EXPECT_NEAR(again.y, 200, 1e-3);
    // A press in a bar lands on the nearest edge of the view.
    EXPECT_NEAR(b.toLogical({5, 500}).x, 0, 1e-3);
    EXPECT_NEAR(b.toLogical({995, -40}).x, 1080, 1e-3);
    EXPECT_NEAR(b.toLogical({995, -40}).y, 0, 1e-3);
    Letterbox none = Letterbox::fit({1080, 1920}, {0, 0});
    EXPECT_FLOAT_EQ(none.toLogical({10, 10}).x, 0);
}

struct SortCase {
    const char* what;
    int redLayer, redOrder, blueLayer, blueOrder;
    bool redOnTop;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.what; }

class SortingTest : public RenderTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortingTest, HigherLayerThenHigherOrderThenLaterCreationDrawsOnTop) {
    const SortCase& c = GetParam();
    // Created in an order that a swap-removal has also shuffled in the registry.
    SpriteRenderer* filler = sprite("white_square", {-3, -5, 0});
    SpriteRenderer* red = sprite("red_square", {0, 0, 0});
    SpriteRenderer* blue = sprite("blue_square", {0, 0, 0});
    filler->gameObject().removeComponent(filler);
    red->sortingLayer = c.redLayer;
    red->sortingOrder = c.redOrder;
    blue->sortingLayer = c.blueLayer;
    blue->sortingOrder = c.blueOrder;
    render(540, 960);
    EXPECT_TRUE(near(atWorld({0, 0, 0}), c.redOnTop ? 0xff0000 : 0x0000ff)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, SortingTest,
                         ::testing::Values(SortCase{"higher order wins", 1, 5, 1, 1, true},
                                           SortCase{"lower order loses", 1, 1, 1, 5, false},
                                           SortCase{"layer beats order", 3, 0, 1, 100, true},
                                           SortCase{"negative order", 1, -1, 1, -2, true},
                                           SortCase{"tie: created later on top", 2, 0, 2, 0,
                                                    false}),
                         riverpop::support::NameFrom(&SortCase::what));

TEST_F(RenderTest, InactiveObjectsAndDisabledRenderersAreNotDrawn) {
    GameObject* parent = scene.createObject("parent");
    SpriteRenderer* child = sprite("red_square", {-2, 0, 0}, 0, parent);
    SpriteRenderer* self = sprite("red_square", {0, 0, 0});
    SpriteRenderer* disabled = sprite("red_square", {2, 0, 0});
    sprite("red_square", {0, 3, 0});
    parent->setActive(false);
    self->gameObject().setActive(false);
    disabled->setEnabled(false);
    render(540, 960);
    EXPECT_TRUE(near(atWorld({0, 3, 0}), 0xff0000));
    for (SpriteRenderer* hidden : {child, self, disabled})
        EXPECT_TRUE(near(atWorld(hidden->gameObject().position()), kBackground))
            << hidden->gameObject().name();
}

TEST_F(RenderTest, DegenerateTransformsAndSizesNeitherCrashNorSmearTheView) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    for (Vec3 scale : {Vec3{0, 0, 1}, Vec3{1e9f, 1e9f, 1}, Vec3{inf, 1, 1}, Vec3{nan, nan, 1}})
        sprite("red_square", {0, 0, 0})->gameObject().setLocalScale(scale);
    sprite("red_square", {nan, 0, 0});
    sprite("red_square", {inf, -inf, 0});
    sprite("blue_square", {2, 2, 0})->gameObject().setRotation(nan);
    GameObject* l = scene.createObject("line");
    l->addComponent<LineRenderer>()->points = {{nan, 0, 0}, {1, 1, 0}};
    auto* huge = ui<UiText>(canvas(), {0, 0}, {100, 100});
    huge->text = std::string(5000, 'W');
    huge->fontSize = 1e7f;
    render(270, 480);
    // The enormous square covers the whole view; the broken ones and the text too wide
    // for any texture are left out.
    for (auto [x, y] : {std::pair{135, 240}, {2, 2}, {267, 477}, {200, 100}})
        EXPECT_TRUE(near(at(float(x), float(y)), 0xff0000))
            << x << "," << y << ": " << hex(at(float(x), float(y)));
}

struct PoseCase {
    const char* what;
    float rotation;
    Vec3 scale;
    bool flipX, flipY;
    uint32_t left, right, top, bottom;  // colour just inside each edge, or kSeam
};
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.what; }
// On the seam between the halves: not checked.
constexpr uint32_t kSeam = 0xffffffffu;

class PoseTest : public RenderTest, public ::testing::WithParamInterface<PoseCase> {};

// halves.svg is red on the left, blue on the right.
TEST_P(PoseTest, RotationScaleAndFlipsTurnThePicture) {
    const PoseCase& c = GetParam();
    SpriteRenderer* sr = sprite("halves", {0, 0, 0});
    sr->gameObject().setRotation(c.rotation);
    sr->gameObject().setLocalScale(c.scale);
    sr->flipX = c.flipX;
    sr->flipY = c.flipY;
    render(540, 960);
    // Probes just inside each edge, or inside the view for a picture larger than it.
    float hx = std::min(0.4f * std::fabs(c.scale.x), 3.0f),
          hy = std::min(0.4f * std::fabs(c.scale.y), 3.0f);
    if (std::fabs(c.rotation) == 90) std::swap(hx, hy);
    struct Probe {
        Vec3 at;
        uint32_t want;
        const char* side;
    } probes[] = {{{-hx, 0, 0}, c.left, "left"},
                  {{hx, 0, 0}, c.right, "right"},
                  {{0, hy, 0}, c.top, "top"},
                  {{0, -hy, 0}, c.bottom, "bottom"}};
    for (const Probe& p : probes) {
        if (p.want == kSeam) continue;
        EXPECT_TRUE(near(atWorld(p.at), p.want))
            << c.what << ", " << p.side << ": " << hex(atWorld(p.at));
    }
    if (c.scale.x == 2) {
        EXPECT_TRUE(near(atWorld({1.1f, 0, 0}), kBackground)) << "twice as wide, no more";
    }
}

constexpr uint32_t R = 0xff0000, B = 0x0000ff, S = kSeam;
// Top and bottom sample the centre column, which sits on the seam unless turned.
INSTANTIATE_TEST_SUITE_P(
    Poses, PoseTest,
    ::testing::Values(
        PoseCase{"turned a quarter anticlockwise", 90, {1, 1, 1}, false, false, S, S, B, R},
        PoseCase{"turned a quarter clockwise", -90, {1, 1, 1}, false, false, S, S, R, B},
        PoseCase{"half turn", 180, {1, 1, 1}, false, false, B, R, S, S},
        PoseCase{"an eighth turn", 45, {1, 1, 1}, false, false, R, B, B, R},
        PoseCase{"an eighth turn, flipped", 45, {1, 1, 1}, true, false, B, R, R, B},
        PoseCase{"a quarter turn, flipped", 90, {1, 1, 1}, true, false, S, S, R, B},
        PoseCase{"flipX", 0, {1, 1, 1}, true, false, B, R, S, S},
        PoseCase{"mirrored by scale", 0, {-1, 1, 1}, false, false, B, R, S, S},
        PoseCase{"mirrored twice", 0, {-1, 1, 1}, true, false, R, B, S, S},
        PoseCase{"flipY keeps the sides", 0, {1, 1, 1}, false, true, R, B, S, S},
        PoseCase{"stretched", 0, {2, 1, 1}, false, false, R, B, S, S},
        PoseCase{"far larger than the view", 0, {40, 40, 1}, false, false, R, B, S, S},
        PoseCase{"far larger, flipped", 0, {40, 40, 1}, true, false, B, R, S, S}),
    riverpop::support::NameFrom(&PoseCase::what));

TEST_F(RenderTest, ColourTintsAndAlphaBlendsOverTheBackground) {
    SpriteRenderer* green = sprite("white_square", {-1, 0, 0});
    green->color = {0, 1, 0, 1};
    SpriteRenderer* half = sprite("white_square", {1, 0, 0});
    half->color = {1, 0, 0, 0.5f};
    render(540, 960);
    EXPECT_TRUE(near(atWorld({-1, 0, 0}), 0x00ff00));
    Rgb bg = rgbOf(kBackground);
    uint32_t blended =
        ((uint32_t(255 + bg.r) / 2) << 16) | ((uint32_t(bg.g) / 2) << 8) | (uint32_t(bg.b) / 2);
    EXPECT_TRUE(near(atWorld({1, 0, 0}), blended, 6))
        << hex(atWorld({1, 0, 0})) << " vs " << hex(blended);
}

TEST_F(RenderTest, LinesAreThickPolylinesInWorldOrObjectSpace) {
    GameObject* o = scene.createObject("line");
    auto* line = o->addComponent<LineRenderer>();
    line->color = {1, 0, 0, 1};
    line->width = 0.2f;
    line->points = {{-2, 0, 0}, {0, 0, 0}, {0, 3, 0}};
    GameObject* o2 = scene.createObject("local line");
    o2->setPosition({0, -4, 0});
    auto* local = o2->addComponent<LineRenderer>();
    local->useWorldSpace = false;
    local->color = {0, 0, 1, 1};
    local->points = {{-1, 0, 0}, {1, 0, 0}};
    render(540, 960);
    EXPECT_TRUE(near(atWorld({-1, 0, 0}), 0xff0000));
    EXPECT_TRUE(near(atWorld({-1, 0.08f, 0}), 0xff0000)) << "half the width above";
    EXPECT_TRUE(near(atWorld({-1, 0.2f, 0}), kBackground));
    EXPECT_TRUE(near(atWorld({0, 1.5f, 0}), 0xff0000)) << "the second segment";
    EXPECT_TRUE(near(atWorld({0.08f, -0.08f, 0}), 0xff0000)) << "the mitred outer corner is filled";
    EXPECT_TRUE(near(atWorld({0.5f, -4, 0}), 0x0000ff)) << "moved with its object";
    EXPECT_TRUE(near(atWorld({0.5f, 0, 0}), kBackground));
}

TEST_F(RenderTest, ParticlesAndWorldTextAreDrawn) {
    GameObject* o = scene.createObject("sparks");
    o->setPosition({-2, 2, 0});
    auto* ps = o->addComponent<ParticleSystem>();
    ps->startColor = {1, 1, 0, 1};
    ps->startSize = 0.5f;
    ps->emit(5);
    ASSERT_FALSE(ps->particles().empty());
    Vec2 p = ps->particles().front().position;

    GameObject* t = scene.createObject("label");
    t->setPosition({1, -2, 0});
    auto* text = t->addComponent<TextRenderer>();
    text->text = "HHHH";
    text->height = 0.6f;
    text->color = {1, 1, 1, 1};
    render(540, 960);
    EXPECT_FALSE(near(atWorld({p.x, p.y, 0}), kBackground)) << hex(atWorld({p.x, p.y, 0}));
    int bright = 0;
    for (float x = 0.2f; x < 1.8f; x += 0.02f)
        if (near(atWorld({x, -2, 0}), 0xffffff, 40)) ++bright;
    EXPECT_GT(bright, 10) << "text strokes across the label's line";
    EXPECT_TRUE(near(atWorld({1, -1.5f, 0}), kBackground)) << "no taller than its height";
}

TEST_F(RenderTest, UiImageFillsFromTheLeftAndDrawsAboveTheWorld) {
    SpriteRenderer* world = sprite("blue_square", {0, 0, 0}, 1000);
    world->gameObject().setLocalScale({4, 4, 1});
    Canvas* c = canvas();
    auto* bar = ui<UiImage>(c, {0, 0}, {400, 100});
    bar->sprite = res.sprite("red_square");
    bar->preserveAspect = false;
    bar->fillAmount = 0.25f;
    render(540, 960);
    // Canvas units are reference pixels, half of them here; centre at (270, 480).
    // The bar spans x 170..370 here; a quarter of it is 170..220.
    EXPECT_TRUE(near(at(270 - 90, 480), 0xff0000)) << "filled quarter";
    EXPECT_TRUE(near(at(270 - 35, 480), 0x0000ff)) << "past the fill, the world shows";
    EXPECT_TRUE(near(at(270 + 90, 480), 0x0000ff));
}

TEST_F(RenderTest, HigherCanvasOrderDrawsOnTopAndButtonsDarkenWhilePressed) {
    Canvas* high = canvas(5);
    Canvas* low = canvas(1);
    auto* top = ui<UiImage>(high, {0, 0}, {200, 200});
    top->sprite = res.sprite("red_square");
    auto* under = ui<UiImage>(low, {0, 0}, {300, 300});
    under->sprite = res.sprite("blue_square");
    auto* button = ui<UiButton>(low, {0, 500}, {300, 300});
    button->sprite = res.sprite("white_square");
    render(540, 960);
    EXPECT_TRUE(near(at(270, 480), 0xff0000));
    EXPECT_TRUE(near(at(270 + 60, 480), 0x0000ff));
    uint32_t idle = at(270, 480 - 250);
    EXPECT_TRUE(near(idle, 0xffffff)) << hex(idle);
    button->pointerDown();
    render(540, 960);
    uint32_t held = at(270, 480 - 250);
    EXPECT_LT(rgbOf(held).r, 230) << hex(held);
    EXPECT_GT(rgbOf(held).r, 150) << hex(held);
    // Slightly smaller: the old edge shows the background.
    EXPECT_TRUE(near(at(270 - 73, 480 - 250), kBackground)) << hex(at(270 - 73, 480 - 250));
}

// Mean x of the pixels near a colour inside a rectangle, or -1 when none.
float meanX(const std::vector<uint32_t>& px, int w, int x0, int y0, int x1, int y1, uint32_t rgb,
            int* n) {
    double sum = 0;
    *n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (near(px[size_t(y) * w + x], rgb, 40)) {
                sum += x;
                ++*n;
            }
    return *n ? float(sum / *n) : -1.0f;
}

TEST_F(RenderTest, UiTextIsAlignedInItsRectAndOutlined) {
    Canvas* c = canvas();
    auto* left = ui<UiText>(c, {0, 400}, {800, 100});
    left->text = "Left";
    left->align = TextAlign::Left;
    auto* right = ui<UiText>(c, {0, 0}, {800, 100});
    right->text = "Right";
    right->align = TextAlign::Right;
    auto* outlined = ui<UiText>(c, {0, -400}, {800, 100});
    outlined->text = "Outlined";
    outlined->outline = {0, 0, 0, 1};
    outlined->color = {1, 1, 0, 1};
    outlined->fontSize = 80;
    auto* faded = ui<UiText>(c, {0, -700}, {800, 100});
    faded->text = "Gone";
    faded->color = {1, 1, 1, 0};
    render(1080, 1920);
    int n = 0;
    // Rows of each text's rectangle: centre y = 960 - canvas y.
    float lx = meanX(px, W, 0, 560 - 50, W, 560 + 50, 0xffffff, &n);
    EXPECT_GT(n, 50);
    EXPECT_LT(lx, 540 - 250) << "left-aligned text hugs the left edge (rect from 140)";
    EXPECT_GT(lx, 140);
    float rx = meanX(px, W, 0, 960 - 50, W, 960 + 50, 0xffffff, &n);
    EXPECT_GT(n, 50);
    EXPECT_GT(rx, 540 + 250) << "right-aligned text hugs the right edge (rect to 940)";
    EXPECT_LT(rx, 940);
    int yellow = 0, black = 0;
    meanX(px, W, 0, 1360 - 60, W, 1360 + 60, 0xffff00, &yellow);
    meanX(px, W, 0, 1360 - 60, W, 1360 + 60, 0x000000, &black);
    EXPECT_GT(yellow, 100);
    EXPECT_GT(black, 100) << "the outline shows around the letters";
    float cx = meanX(px, W, 0, 1360 - 60, W, 1360 + 60, 0xffff00, &n);
    EXPECT_NEAR(cx, 540, 40) << "centred";
    meanX(px, W, 0, 1660 - 50, W, 1660 + 50, 0xffffff, &n);
    EXPECT_EQ(n, 0) << "zero alpha draws nothing";
}

// A paragraph too long for one line is wrapped over the height of its box, top to
// bottom; only a text whose lines could never fit a texture is left out (above).
TEST_F(RenderTest, ALongTextIsWrappedOverItsBox) {
    auto* paragraph = ui<UiText>(canvas(), {0, 0}, {400, 1200});
    paragraph->fontSize = 60;
    for (int i = 0; i < 60; ++i) paragraph->text += i ? " word" : "word";
    render(1080, 1920);
    int top = 0, bottom = 0;
    // The box spans rows 360 to 1560.
    meanX(px, W, 0, 360, W, 560, 0xffffff, &top);
    meanX(px, W, 0, 1360, W, 1560, 0xffffff, &bottom);
    EXPECT_GT(top, 100);
    EXPECT_GT(bottom, 100);
}

// The renderer itself, on a software target kept between frames.
class SdlRendererTest : public RenderTest {
  protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        drawer = std::make_unique<SdlRenderer>(sdl);
        // Plain copies then go straight into the surface's pixels, as in the window.
        drawer->setSoftwareTarget([this] { return surface; });
    }
    void TearDown() override {
        drawer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    void frame() {
        drawer->draw(scene, 540, 960);
        SDL_RenderFlush(sdl);
    }
    uint32_t pixel(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[size_t(y) * (surface->pitch / 4) + x];
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> drawer;
};

TEST_F(SdlRendererTest, EachSizeIsRasterisedOnceNotEveryFrame) {
    for (int i = 0; i < 30; ++i) sprite("red_square", {float(i % 6) - 2.5f, float(i / 6) - 2, 0});
    sprite("halves", {0, 4, 0});
    for (uint64_t i = 0; i < SdlRenderer::kExactAfterFrames; ++i) frame();
    uint64_t warm = drawer->stats().spritesRasterized;
    EXPECT_EQ(warm, 2u) << "two sprites seen for the first time: their exact sizes at once";
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(drawer->stats().spritesRasterized, warm);
    EXPECT_EQ(drawer->stats().drawn, 31);
    EXPECT_TRUE(near(pixel(270 + 20, 480 - 300), 0x0000ff)) << "the right half of the halves";
}

TEST_F(SdlRendererTest, AGrowingSpriteUsesLadderRungsThenOneExactRaster) {
    SpriteRenderer* sr = sprite("red_square", {0, 0, 0});
    for (int i = 0; i < 40; ++i) {
        float s = 0.5f + i * 0.02f;  // a new size every frame
        sr->gameObject().setLocalScale({s, s, 1});
        frame();
    }
    uint64_t animated = drawer->stats().spritesRasterized;
    EXPECT_LT(animated, 10u) << "not one raster per frame";
    // A slow animation holds each size for a few frames: still no raster of its own.
    for (int i = 0; i < 30; ++i) {
        float s = 1.3f + float(i / 3) * 0.02f;
        sr->gameObject().setLocalScale({s, s, 1});
        frame();
    }
    animated = drawer->stats().spritesRasterized;
    EXPECT_LT(animated, 14u) << "not one raster per size";
    for (uint64_t i = 0; i < SdlRenderer::kExactAfterFrames; ++i) frame();
    EXPECT_EQ(drawer->stats().spritesRasterized, animated + 1) << "the resting size, exactly";
    frame();
    EXPECT_EQ(drawer->stats().spritesRasterized, animated + 1);
    EXPECT_TRUE(near(pixel(270, 480), 0xff0000));
}

// A popup growing into place passes through many sizes for a frame each.
TEST_F(SdlRendererTest, AGrowthHoldsAboutHalfAScreenOfRungsAndNoneOnceItSettles) {
    SpriteRenderer* sr = sprite("white_square", {0, 0, 0});
    size_t most = 0;
    for (int i = 0; i <= 30; ++i) {
        float s = 1 + i * 0.37f;  // up to about 900 target pixels wide
        sr->gameObject().setLocalScale({s, s, 1});
        frame();
        most = std::max(most, drawer->stats().spriteBytes);
    }
    const size_t budget = 2u << 20, largestRung = 1024 * 1024 * 4;
    EXPECT_LE(most, budget + largestRung) << "every rung of the growth kept";
    for (uint64_t i = 0; i <= SdlRenderer::kExactAfterFrames; ++i) frame();
    const size_t exact = size_t(833) * 833 * 4;  // 11.1 units at 75 pixels each
    EXPECT_LT(drawer->stats().spriteBytes, exact + (1u << 20)) << "large rungs left behind";
    EXPECT_TRUE(near(pixel(270, 480), 0xffffff));
}

// A large picture drawn scaled past the view's edges (a popup overshooting as it grows in)
// is sent only in its part inside the view: that part must be the one that shows there.
TEST_F(SdlRendererTest, ALargePictureScaledPastTheViewKeepsItsPlace) {
    SpriteRenderer* sr = sprite("halves", {0, 0, 0});
    for (float s : {10.8f, 11.5f, 13.0f}) {  // the view is 7.2 units wide
        sr->gameObject().setLocalScale({s, 6, 1});
        frame();  // the first size exactly, the next ones from rungs of the ladder, scaled
        SCOPED_TRACE(s);
        EXPECT_TRUE(near(pixel(0, 480), 0xff0000)) << hex(pixel(0, 480));
        EXPECT_TRUE(near(pixel(266, 480), 0xff0000)) << hex(pixel(266, 480));
        EXPECT_TRUE(near(pixel(274, 480), 0x0000ff)) << hex(pixel(274, 480));
        EXPECT_TRUE(near(pixel(539, 480), 0x0000ff)) << hex(pixel(539, 480));
        EXPECT_TRUE(near(pixel(270, 200), kBackground)) << "above it";
    }
}

// A popup growing in is made once at the size it settles at and drawn scaled on the way
// (the picture it shares with the screen below it too), its text made once; a rung at every
// step and a text at every size held several screenfuls at 1080x1920.
TEST_F(SdlRendererTest, APopupGrowingInIsMadeOnceAtTheSizeItSettlesAt) {
    Canvas* c = canvas();
    ui<UiImage>(c, {0, -700}, {100, 100})->sprite = res.sprite("white_square");
    scene.frame(1.0f / 60);
    frame();
    GameObject* popup = scene.createObject("Popup", &c->gameObject());
    auto* panel = popup->addComponent<UiImage>();
    panel->sprite = res.sprite("white_square");
    panel->size = {800, 800};
    auto* appear = popup->addComponent<UiAppear>();
    GameObject* label = scene.createObject("Label", popup);
    auto* text = label->addComponent<UiText>();
    text->text = "Shop";
    text->size = {600, 120};
    text->color = {1, 0, 0, 1};
    const uint64_t rasters = drawer->stats().spritesRasterized;
    const uint64_t texts = drawer->stats().textsRendered;
    size_t most = 0;
    int grown = 0;
    for (int i = 0; i < 40; ++i) {
        scene.frame(1.0f / 60);
        frame();
        most = std::max(most, drawer->stats().spriteBytes);
        if (popup->localScale().x > 0.2f && popup->localScale().x < 0.95f) ++grown;
    }
    ASSERT_TRUE(appear->finished());
    EXPECT_GT(grown, 5) << "the growth was drawn over several frames";
    // Its first, tiny frame from the ladder; then the settled size.
    EXPECT_LE(drawer->stats().spritesRasterized - rasters, 2u);
    EXPECT_EQ(drawer->stats().textsRendered - texts, 1u);
    const size_t settled = size_t(400) * 400 * 4;  // 800 units at half a pixel each
    EXPECT_LT(most, settled + (1u << 20)) << "rungs held beside the settled picture";
    EXPECT_TRUE(near(pixel(270, 480 - 150), 0xffffff));
    int red = 0;
    for (int y = 470; y <= 490; ++y)
        for (int x = 200; x < 340; ++x) red += near(pixel(x, y), 0xff0000) ? 1 : 0;
    EXPECT_GT(red, 20) << "the label";
}

// Each frame of a popup growing in gives the heap's free pages back; a badge popping in
// during play does not, or every frame of it would fault those pages in again.
TEST_F(SdlRendererTest, OnlyALargeGrowthTrimsTheHeapEveryFrame) {
    Canvas* c = canvas();
    ui<UiImage>(c, {0, -700}, {100, 100})->sprite = res.sprite("white_square");
    scene.frame(1.0f / 60);
    frame();
    auto grow = [&](Vec2 size) {
        auto* im = ui<UiImage>(c, {0, 0}, size);
        im->sprite = res.sprite("white_square");
        auto* appear = im->gameObject().addComponent<UiAppear>();
        const uint64_t before = drawer->stats().heapTrims;
        int frames = 0;
        for (; !appear->finished() && frames < 120; ++frames) {
            scene.frame(1.0f / 60);
            frame();
        }
        EXPECT_TRUE(appear->finished());
        return std::pair{drawer->stats().heapTrims - before, frames};
    };
    auto [badgeTrims, badgeFrames] = grow({120, 120});  // 60 pixels wide
    EXPECT_GT(badgeFrames, 10);
    EXPECT_LE(badgeTrims, 1u) << "a small growth trimmed the heap " << badgeTrims << " times";
    auto [popupTrims, popupFrames] = grow({800, 800});  // a third of the view
    EXPECT_GE(popupTrims, uint64_t(popupFrames) / 2) << "of " << popupFrames << " frames";
}

// The mirrored copies beside (and above and below) a background that fits the view
// exactly show no pixel: they get no raster of their own.
TEST_F(SdlRendererTest, PicturesThatOnlyTouchTheViewsEdgeAreNotRasterised) {
    for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        SpriteRenderer* sr = sprite("halves", {dx * 7.2f, dy * 12.8f, 0});
        sr->gameObject().setLocalScale({7.2f, 12.8f, 1});
        sr->tiled = true;
        sr->flipX = dx != 0;
        sr->flipY = dy != 0;
    }
    frame();
    EXPECT_EQ(drawer->stats().spritesRasterized, 1u);
    EXPECT_EQ(drawer->stats().spriteEntries, 1u);
    EXPECT_TRUE(near(pixel(0, 480), 0xff0000)) << "the view's left edge";
    EXPECT_TRUE(near(pixel(539, 480), 0x0000ff)) << "the view's right edge";
}

TEST_F(SdlRendererTest, ANewScenesPicturesTakeThePlaceOfTheLastOnes) {
    for (const char* name : {"red_square", "blue_square"})
        scene.registerScene(name, [this, name](Scene& s) {
            GameObject* o = s.createObject("Main Camera");
            o->setTag("MainCamera");
            o->addComponent<Camera>();
            GameObject* p = s.createObject(name);
            auto* sr = p->addComponent<SpriteRenderer>();
            sr->sprite = res.sprite(name);
            // Twice the view each way: past the cache's soft limit (a screenful and 4 MB).
            p->setLocalScale({14.4f, 25.6f, 1});
        });
    const size_t picture = 1080 * 1920 * 4;
    scene.loadScene("red_square");
    frame();
    frame();
    EXPECT_GE(drawer->stats().spriteBytes, picture);
    scene.loadScene("blue_square");
    frame();
    EXPECT_LT(drawer->stats().spriteBytes, 2 * picture) << "both scenes' pictures held";
    EXPECT_TRUE(near(pixel(270, 480), 0x0000ff));
}

TEST_F(SdlRendererTest, TextsAreRenderedOncePerContentSizeAndColour) {
    Canvas* c = canvas();
    auto* t = ui<UiText>(c, {0, 0}, {600, 100});
    t->text = "Score 10";
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(drawer->stats().textsRendered, 1u);
    t->color.a = 0.5f;  // fading reuses the same picture
    frame();
    EXPECT_EQ(drawer->stats().textsRendered, 1u);
    t->text = "Score 20";
    frame();
    frame();
    EXPECT_EQ(drawer->stats().textsRendered, 2u);
    t->color = {1, 0, 0, 1};
    frame();
    EXPECT_EQ(drawer->stats().textsRendered, 3u);
}

// Software turns and resizes a picture far more slowly than it copies one: a picture held
// at an angle is turned once, and an angle it comes back to (an idle sway) is not turned
// again; a small one drawn from a rung of the size ladder is resized once per size.
TEST_F(SdlRendererTest, APictureIsResampledOncePerAngleAndSizeItIsDrawnAt) {
    SpriteRenderer* sr = sprite("halves", {0, 0, 0});
    sr->gameObject().setLocalScale({3, 3, 1});
    sr->gameObject().setRotation(90);
    for (int i = 0; i < 5; ++i) {
        sr->gameObject().setPosition({0, i * 0.01f, 0});  // moving, so each frame draws
        frame();
    }
    EXPECT_EQ(drawer->stats().picturesResampled, 1u);
    EXPECT_TRUE(near(pixel(270, 480 - 60), 0x0000ff)) << "the right half turned to the top";
    EXPECT_TRUE(near(pixel(270, 480 + 60), 0xff0000));
    for (int i = 0; i < 6; ++i) {
        sr->gameObject().setRotation(i % 2 ? 90.0f : 30.0f);
        frame();
    }
    EXPECT_EQ(drawer->stats().picturesResampled, 2u);
    for (float a : {30.05f, 29.9f, 30.1f}) {
        sr->gameObject().setRotation(a);
        frame();
    }
    EXPECT_EQ(drawer->stats().picturesResampled, 2u) << "a sway within a quarter degree";
    // A small picture drawn from a rung of the ladder (a pulse between two sizes) is
    // resized once for each size, not at every draw.
    sr->gameObject().setRotation(0);
    const uint64_t before = drawer->stats().picturesResampled;
    for (int i = 0; i < 10; ++i) {
        float s = i % 2 ? 0.6f : 0.5f;
        sr->gameObject().setLocalScale({s, s, 1});
        frame();
    }
    EXPECT_GE(drawer->stats().picturesResampled - before, 1u) << "drawn from a rung";
    EXPECT_LE(drawer->stats().picturesResampled - before, 2u);
    EXPECT_TRUE(near(pixel(270 - 9, 480 - 3), 0xff0000)) << "the left half";
    EXPECT_TRUE(near(pixel(270 + 9, 480 - 3), 0x0000ff)) << "the right half";
}

// A text that grows of its own (a pulse, a praise) is made at every size on the way; the
// sizes it has left go at once, not after two seconds.
TEST_F(SdlRendererTest, AGrowingTextKeepsOnlyTheSizesItIsDrawnAt) {
    auto* t = ui<UiText>(canvas(), {0, 0}, {1000, 400});
    t->text = "Great!";
    t->fontSize = 60;
    for (int i = 0; i < 30; ++i) {
        t->gameObject().setLocalScale({1 + i * 0.1f, 1 + i * 0.1f, 1});
        frame();
    }
    // Each size borrows the last one made until the growth passes a quarter of it.
    EXPECT_GE(drawer->stats().textsRendered, 5u);
    EXPECT_LE(drawer->stats().textEntries, 2u);
}

// A counter that pulses is drawn from the picture made before the pulse, scaled; a size
// that then holds (or a jump past a quarter) gets a picture of its own.
TEST_F(SdlRendererTest, APulsingTextBorrowsItsSizeAndHeldSizesAreMadeExactly) {
    auto* t = ui<UiText>(canvas(), {0, 0}, {1000, 400});
    t->text = "5";
    t->fontSize = 60;
    frame();
    ASSERT_EQ(drawer->stats().textsRendered, 1u);
    for (int i = 0; i <= 20; ++i) {
        float k = 1 + 0.2f * std::sin(float(i) / 20 * 3.14159265f);
        t->gameObject().setLocalScale({k, k, 1});
        frame();
    }
    EXPECT_EQ(drawer->stats().textsRendered, 1u) << "the pulse made no text of its own";
    EXPECT_EQ(drawer->stats().textsFitted, 1u) << "nor measured the text again";
    t->gameObject().setLocalScale({1.2f, 1.2f, 1});
    for (uint64_t i = 0; i < SdlRenderer::kExactAfterFrames + 1; ++i) frame();
    EXPECT_EQ(drawer->stats().textsRendered, 2u) << "a size held is made exactly";
    t->gameObject().setLocalScale({2, 2, 1});
    frame();
    EXPECT_EQ(drawer->stats().textsRendered, 3u) << "a jump is made at once";
}

TEST_F(SdlRendererTest, TheSpriteCacheStaysWithinItsLimit) {
    drawer->setExactSizesAlways(true);
    drawer->setSpriteCacheLimit(150 * 150 * 4 * 2);  // room for two rasters at this size
    const char* names[] = {"red_square", "blue_square", "white_square", "halves"};
    for (int i = 0; i < 4; ++i)
        sprite(names[i], {float(i) * 1.2f - 1.8f, 0, 0})->gameObject().setLocalScale({2, 2, 1});
    frame();
    EXPECT_LE(drawer->stats().spriteBytes, size_t(150 * 150 * 4 * 2));
    EXPECT_LE(drawer->stats().spriteEntries, 2u);
    EXPECT_EQ(drawer->stats().spritesRasterized, 4u);
}

TEST_F(SdlRendererTest, ASteadyFrameAllocatesNothing) {
    for (int i = 0; i < 50; ++i) {
        SpriteRenderer* s =
            sprite(i % 2 ? "red_square" : "halves", {float(i % 7) - 3, float(i / 7) - 3, 0}, i % 3);
        s->gameObject().setRotation(float(i * 7));
    }
    GameObject* l = scene.createObject("line");
    auto* line = l->addComponent<LineRenderer>();
    line->points = {{-3, -5, 0}, {0, -4, 0}, {3, -5, 0}};
    Canvas* c = canvas();
    ui<UiText>(c, {0, 800}, {600, 100})->text = "Level 7";
    ui<UiImage>(c, {0, -800}, {600, 100})->sprite = res.sprite("white_square");
    for (uint64_t i = 0; i <= SdlRenderer::kExactAfterFrames; ++i) frame();
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 5; ++i) frame();
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

// Incremental frames on a target that keeps its pixels: each picture must equal a full
// drawing of the same scene, however little was drawn again.
TEST_F(SdlRendererTest, OnlyWhatChangedIsDrawnAndThePictureEqualsAFullOne) {
    drawer->setIncremental(true);
    drawer->setKeepsPixels(true);
    sprite("white_square", {0, 0, 0})->gameObject().setLocalScale({8, 12, 1});  // backdrop
    std::vector<SpriteRenderer*> movers;
    for (int i = 0; i < 12; ++i)
        movers.push_back(
            sprite(i % 2 ? "red_square" : "halves", {float(i % 4) - 1.5f, float(i / 4), 0}, i));
    GameObject* l = scene.createObject("line");
    auto* line = l->addComponent<LineRenderer>();
    line->points = {{-3, -5, 0}, {0, -4, 0}, {3, -5, 0}};
    auto* label = ui<UiText>(canvas(), {0, 800}, {600, 100});
    label->text = "Score 0";

    SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* fullSdl = SDL_CreateSoftwareRenderer(full);
    SdlRenderer fullDrawer(fullSdl);
    fullDrawer.setSoftwareTarget([full] { return full; });
    auto differing = [&] {
        fullDrawer.draw(scene, 540, 960);
        SDL_RenderFlush(fullSdl);
        int n = 0;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x)
                if (!near(pixel(x, y),
                          static_cast<const uint32_t*>(
                              full->pixels)[size_t(y) * (full->pitch / 4) + x] &
                              0xffffff,
                          2))
                    ++n;
        return n;
    };
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawer->stats().unchangedFrames, 2u)
        << "another look at the same scene draws nothing";
    uint32_t seed = 7;
    for (int f = 0; f < 25; ++f) {
        // A few things move, turn, fade, appear, vanish or change text each frame.
        seed = seed * 1664525u + 1013904223u;
        SpriteRenderer* m = movers[(seed >> 8) % movers.size()];
        switch ((seed >> 16) % 5) {
            case 0:
                m->gameObject().setPosition(m->gameObject().position() + Vec3{0.37f, -0.21f, 0});
                break;
            case 1:
                m->gameObject().setRotation(float(f * 23));
                break;
            case 2:
                m->color.a = 0.3f + 0.02f * f;
                break;
            case 3:
                m->gameObject().setActive(!m->gameObject().activeSelf());
                break;
            default:
                label->text = "Score " + std::to_string(f * 10);
                break;
        }
        frame();
        ASSERT_EQ(differing(), 0) << "frame " << f;
    }
    EXPECT_GT(drawer->stats().partialFrames, 15u);
    EXPECT_LT(drawer->stats().redrawnShare, 0.5);
    SDL_DestroyRenderer(fullSdl);
    SDL_FreeSurface(full);
}

// Many small changes spread over the screen redraw about their own area, not the space
// between them.
TEST_F(SdlRendererTest, ScatteredSmallChangesRedrawLittle) {
    drawer->setIncremental(true);
    drawer->setKeepsPixels(true);
    sprite("white_square", {0, 0, 0})->gameObject().setLocalScale({8, 12, 1});  // backdrop
    std::vector<SpriteRenderer*> dots;
    for (int i = 0; i < 40; ++i) {
        SpriteRenderer* d =
            sprite("red_square", {float(i % 5) * 1.4f - 2.8f, float(i / 5) - 3.5f, 0}, 1);
        d->gameObject().setLocalScale({0.2f, 0.2f, 1});
        dots.push_back(d);
    }
    for (int i = 0; i < 3; ++i) frame();
    for (int f = 0; f < 4; ++f) {
        for (SpriteRenderer* d : dots)
            d->gameObject().setPosition(d->gameObject().position() + Vec3{0.05f, 0, 0});
        frame();
        EXPECT_LT(drawer->stats().redrawnShare, 0.15) << "frame " << f;
    }
    EXPECT_EQ(drawer->stats().partialFrames, 4u);
}

TEST_F(SdlRendererTest, TheBackgroundIsNotPaintedUnderAnOpaquePictureCoveringTheView) {
    // The camera's colour would show through any gap: a covering opaque picture hides it.
    cam->background = Color{0, 1, 0, 1};
    frame();
    EXPECT_EQ(drawer->stats().operations, 1) << "the camera's fill alone";
    sprite("red_square", {0, 0, 0})->gameObject().setLocalScale({20, 20, 1});
    frame();
    EXPECT_TRUE(near(pixel(5, 5), 0xff0000));
    EXPECT_EQ(drawer->stats().operations, 1) << "the covering picture alone";
}

// A popup wholly under a later one's solid panel (a level's start under the lives, both
// under the shop) is neither drawn nor rasterised; a picture reaching past the panel is,
// and the hidden ones come back once the panel goes.
TEST_F(SdlRendererTest, PicturesWhollyUnderALaterSolidPanelAreNotRasterised) {
    Canvas* c = canvas();
    auto image = [&](GameObject* parent, const char* name, Vec2 centre, Vec2 size) {
        GameObject* o = scene.createObject(name, parent);
        o->setLocalPosition({centre.x, centre.y, 0});
        auto* im = o->addComponent<UiImage>();
        im->sprite = res.sprite(name);
        im->size = size;
        im->preserveAspect = false;
        return im;
    };
    GameObject* lower = scene.createObject("Lower", &c->gameObject());
    image(lower, "round_panel", {0, 0}, {600, 800});
    image(lower, "red_square", {0, 100}, {200, 200});
    image(lower, "blue_square", {450, -300}, {200, 200});  // half past the panel over it
    GameObject* upper = scene.createObject("Upper", &c->gameObject());
    image(upper, "round_panel", {0, 0}, {900, 1200});
    scene.frame(1.0f / 60);
    frame();
    frame();
    EXPECT_EQ(drawer->stats().spritesRasterized, 2u) << "the panel on top, the square past it";
    EXPECT_TRUE(near(pixel(270, 430), 0xffffff)) << hex(pixel(270, 430));
    EXPECT_TRUE(near(pixel(520, 630), 0x0000ff)) << hex(pixel(520, 630));
    upper->setActive(false);
    scene.frame(1.0f / 60);
    frame();
    EXPECT_EQ(drawer->stats().spritesRasterized, 4u);
    EXPECT_TRUE(near(pixel(270, 430), 0xff0000)) << hex(pixel(270, 430));
}

// A large interface picture made for a popup takes the place of the one that closed as it
// opened: the two are never held at once, and the screen under both keeps its own.
TEST_F(SdlRendererTest, ANewPopupsPictureTakesThePlaceOfOneNoLongerDrawn) {
    Canvas* c = canvas();
    auto* below = ui<UiImage>(c, {0, 0}, {1080, 1920});
    below->sprite = res.sprite("halves");
    below->preserveAspect = false;
    auto* closing = ui<UiImage>(c, {0, 0}, {1400, 2400});  // 700 x 1200 pixels
    closing->sprite = res.sprite("mist");
    closing->preserveAspect = false;
    GameObject* icon = scene.createObject("Icon", &closing->gameObject());
    auto* small = icon->addComponent<UiImage>();
    small->sprite = res.sprite("red_square");
    small->size = {200, 200};
    scene.frame(1.0f / 60);
    frame();
    frame();
    ASSERT_EQ(drawer->stats().spriteEntries, 3u);
    closing->gameObject().setActive(false);
    auto* opening = ui<UiImage>(c, {0, 0}, {1500, 2600});
    opening->sprite = res.sprite("mist");
    opening->preserveAspect = false;
    scene.frame(1.0f / 60);
    frame();
    EXPECT_EQ(drawer->stats().spriteEntries, 2u) << "the closed popup's pictures kept";
    EXPECT_EQ(drawer->stats().spritesRasterized, 4u) << "the screen below made again";
    EXPECT_TRUE(near(pixel(100, 480), 0xff8080)) << hex(pixel(100, 480));
}

// A large panel with a plain middle is held as its two ends and a few middle columns, and
// shows as its whole raster does (to a level of colour); growing in, its parts meet.
TEST_F(SdlRendererTest, APanelWithAPlainMiddleIsHeldAsThreePartsAndLooksTheSame) {
    Canvas* c = canvas();
    auto* panel = ui<UiImage>(c, {0, 0}, {1000, 1600});  // 500 x 800 pixels: 1.6 MB whole
    panel->preserveAspect = false;
    auto pixels = [&](const char* name) {
        panel->sprite = res.sprite(name);
        scene.frame(1.0f / 60);
        frame();
        std::vector<uint32_t> out;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x) out.push_back(pixel(x, y));
        return out;
    };
    const std::vector<uint32_t> parts = pixels("banded_panel");
    EXPECT_EQ(drawer->stats().spriteEntries, 3u);
    EXPECT_LT(drawer->stats().spriteBytes, size_t(500) * 800 * 4 * 6 / 10);
    const std::vector<uint32_t> whole = pixels("banded_panel_whole");
    int most = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        for (int k = 0; k < 24; k += 8)
            most =
                std::max(most, std::abs(int((whole[i] >> k) & 255) - int((parts[i] >> k) & 255)));
    EXPECT_LE(most, 1);

    panel->sprite = res.sprite("banded_panel");
    panel->gameObject().setActive(false);
    scene.frame(1.0f / 60);
    frame();
    panel->gameObject().addComponent<UiAppear>();
    panel->gameObject().setActive(true);
    int gaps = 0, grown = 0;
    for (int i = 0; i < 40; ++i) {
        scene.frame(1.0f / 60);
        frame();
        float k = panel->gameObject().localScale().x;
        if (k < 0.3f || k > 0.97f) continue;
        ++grown;
        // Along the panel's middle row, from one rim to the other.
        const int half = int(250 * k) - 8;
        for (int x = 270 - half; x <= 270 + half; ++x)
            gaps += near(pixel(x, 480), kBackground) ? 1 : 0;
    }
    EXPECT_GT(grown, 5);
    EXPECT_EQ(gaps, 0);
}

TEST_F(RenderTest, ScreenshotWritesAPngThatReadsBack) {
    sprite("red_square", {0, 0, 0});
    riverpop::support::TempDir dir("riverpop-render");
    fs::path out = dir.file("shot.png");
    std::string err;
    ASSERT_TRUE(renderSceneToPng(scene, 270, 480, out.string(), &err)) << err;
    SDL_Surface* img = IMG_Load(out.string().c_str());
    ASSERT_NE(img, nullptr) << IMG_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(img);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->w, 270);
    EXPECT_EQ(argb->h, 480);
    auto pix = [&](int x, int y) {
        return static_cast<uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
    };
    EXPECT_TRUE(near(pix(135, 240), 0xff0000));
    EXPECT_TRUE(near(pix(5, 5), kBackground));
    SDL_FreeSurface(argb);
}

TEST_F(RenderTest, ScreenshotRefusesBadSizesAndPathsWithAReason) {
    std::vector<uint32_t> pixels;
    for (auto [w, h] : {std::pair{0, 0}, {-5, 100}, {100, 100000}}) {
        std::string err;
        EXPECT_FALSE(renderScenePixels(scene, w, h, pixels, &err)) << w << "x" << h;
        EXPECT_NE(err.find("size"), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos);
    }
    std::string err;
    EXPECT_FALSE(renderSceneToPng(scene, 10, 10, "/nonexistent-dir/x/y.png", &err));
    EXPECT_NE(err.find("/nonexistent-dir/x/y.png"), std::string::npos) << err;
}

TEST_F(RenderTest, WithoutACameraOnlyTheInterfaceIsDrawn) {
    cam->gameObject().removeComponent(cam);
    sprite("red_square", {0, 0, 0});
    auto* img = ui<UiImage>(canvas(), {0, 500}, {200, 200});
    img->sprite = res.sprite("blue_square");
    render(540, 960);
    EXPECT_TRUE(near(at(270, 480), 0x000000)) << hex(at(270, 480));
    EXPECT_TRUE(near(at(270, 480 - 250), 0x0000ff));
}

}  // namespace
}  // namespace eng
