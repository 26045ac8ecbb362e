// Screen fitting: the ratio tables, the camera's widening, the board metrics they set, and
// the game scene fitted to tall, 9:16, square and landscape screens with nothing cut off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiElement.h"
#include "extras/CameraUnit.h"
#include "extras/ImageRatioBehavior.h"
#include "extras/RatioToImage.h"
#include "level/GameContext.h"

namespace riverpop {
namespace {

// Fits objects, a camera and finally the whole game scene to various screen sizes and checks the
// resulting scales, positions, pictures and board metrics. The fixture tests go through fitted,
// which sets the screen size and table first and then runs a frame, since the fit happens in that
// frame. The fitted objects write to board metrics held by the scene's game context, so SetUp puts
// these back to scale 1 before each test. The camera and game scene tests build scenes of their
// own.
class FitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        metrics().ResetMetrics(1.0f);
        a = res.sprite("red_square");
        b = res.sprite("blue_square");
    }
    GameContext::GamePlayState& metrics() { return Game(scene).GamePlay; }
    // Each call adds another object to the same scene, and those from earlier calls stay there.
    // The returned pointer is the new one, already fitted once. Pass false for sprites when the
    // table entries carry no picture.
    ImageAspectRatioBehavior* fitted(std::vector<RatioToImage> table, float w, float h,
                                     bool sprites = true) {
        scene.setScreenSize({w, h});
        eng::GameObject* o = scene.createObject("fitted");
        o->addComponent<eng::SpriteRenderer>();
        auto* f = o->addComponent<ImageAspectRatioBehavior>();
        f->updateSprites = sprites;
        f->SetTable(std::move(table));
        scene.frame(1.0f / 60);  // Init is called by name on a later update
        return f;
    }
    static float scaleOf(ImageAspectRatioBehavior* f) { return f->gameObject().localScale().x; }
    static const eng::Sprite* spriteOf(ImageAspectRatioBehavior* f) {
        return f->gameObject().getComponent<eng::SpriteRenderer>()->sprite.get();
    }

    eng::Resources res{RIVERPOP_TEST_FIXTURES};
    // Declared after res because it holds a pointer to it: members are destroyed in reverse order,
    // so the scene goes before the resources it uses.
    eng::Scene scene{eng::SceneServices{nullptr, &res, nullptr}};
    std::shared_ptr<eng::Sprite> a, b;
};

TEST_F(FitTest, TheTableIsInterpolatedBetweenTheBracketingEntriesAndExtrapolatedBeyond) {
    // The entries are given in descending order on purpose; the expected results follow the
    // ratios, not the order in the table. For 1080x1920 the ratio is 0.5625, so t = (0.5625 - 0.5)
    // / 0.1 = 0.625, the scale is 0.9 + 0.1 * 0.625 = 0.9625 and y is 10 * 0.625 = 6.25. For
    // 1200x1920 t is 1.25, which carries the same line past the last entry to 1.025 and 12.5.
    std::vector<RatioToImage> table = {{0.6f, 1.0f, {0, 10, 0}, b}, {0.5f, 0.9f, {0, 0, 0}, a}};
    struct Case {
        float w, h, scale, y;
        bool spriteA;
    } cases[] = {
        {1080, 1920, 0.9625f, 6.25f, false},       // t = 0.625: the 0.6 entry's picture
        {1080, 2340, 0.861538f, -3.84615f, true},  // below the first entry
        {1200, 1920, 1.025f, 12.5f, false},        // above the last one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto* f = fitted(table, c.w, c.h);
        EXPECT_NEAR(scaleOf(f), c.scale, 1e-4);
        EXPECT_NEAR(f->gameObject().localPosition().y, c.y, 1e-3);
        EXPECT_EQ(spriteOf(f), c.spriteA ? a.get() : b.get());
        EXPECT_FLOAT_EQ(f->currRatio, c.w / c.h);
    }
}

TEST_F(FitTest, OneEntryAppliesEverywhereAndEqualRatiosTakeTheFirst) {
    for (float w : {600.0f, 1080.0f, 2400.0f}) {
        auto* f = fitted({{0.7f, 0.8f, {1, 2, 0}, b}}, w, 1920);
        EXPECT_FLOAT_EQ(scaleOf(f), 0.8f);
        EXPECT_EQ(spriteOf(f), b.get());
    }
    // Two entries at the same ratio leave no gap to interpolate across, so the first must be
    // applied as it stands, even though the screen's 0.5625 lies beyond both.
    auto* f = fitted({{0.5f, 0.7f, {0, 0, 0}, a}, {0.5f, 0.9f, {0, 0, 0}, b}}, 1080, 1920);
    EXPECT_FLOAT_EQ(scaleOf(f), 0.7f);
    EXPECT_EQ(spriteOf(f), a.get());
    ASSERT_TRUE(f->c.has_value());
    EXPECT_FLOAT_EQ(f->c->ratio, 0.5f) << "the first of the pair, unchanged";
}

TEST_F(FitTest, TheFitSetsTheBoardMetricsWithoutCompounding) {
    auto* f = fitted({{0.5f, 0.9f, {0, 0, 0}, nullptr}}, 1080, 1920, false);
    EXPECT_FLOAT_EQ(metrics().bei, 1.152f);
    EXPECT_FLOAT_EQ(metrics().x_size, 0.65f * 0.9f);
    EXPECT_FLOAT_EQ(metrics().y_size, 0.65f * 0.9f);
    // Compounding would multiply by 0.9 a second time and give 1.28 * 0.9 * 0.9 = 1.0368 instead
    // of 1.152.
    f->Init();  // another level, another fitted object: the same metrics
    EXPECT_FLOAT_EQ(metrics().bei, 1.152f);
    auto* bg = fitted({{0.5f, 2.0f, {0, 0, 0}, nullptr}}, 1080, 1920, false);
    bg->scalesBoardMetrics = false;
    // fitted has already run a frame with the flag at its default, so the metrics are set again
    // here, to 1.28 * 0.9 = 1.152. Only the Init that follows runs with the flag off, and a scale
    // of 2 leaking through would show.
    metrics().ResetMetrics(0.9f);
    bg->Init();
    EXPECT_FLOAT_EQ(metrics().bei, 1.152f) << "a fitted background leaves the board alone";
}

TEST_F(FitTest, ATableEditOrAResizeFitsAgain) {
    auto* f = fitted({{0.5f, 0.9f, {0, 0, 0}, nullptr}, {0.6f, 1.0f, {0, 0, 0}, nullptr}}, 1080,
                     1920, false);
    EXPECT_NEAR(scaleOf(f), 0.9625f, 1e-5);
    scene.setScreenSize({1200, 1920});
    scene.frame(1.0f / 60);
    EXPECT_NEAR(scaleOf(f), 1.025f, 1e-5);
    // The screen size has not changed since the last fit, so Init is called directly after the
    // edit. At ratio 0.625 t is 1.25: a quarter of the 0.2 step between the entries is added
    // beyond 1.1, giving 1.15.
    f->ratios[1].lScale = 1.1f;
    f->Init();
    EXPECT_NEAR(scaleOf(f), 1.1f + 0.2f * 0.25f, 1e-5) << "the edited table, same screen";
}

TEST(RatioToImageTest, EqualityAndText) {
    eng::Resources res{RIVERPOP_TEST_FIXTURES};
    auto s = res.sprite("red_square");
    RatioToImage x(0.5625f, 0.9f, {1, 2.25f, 0}, nullptr);
    RatioToImage y = x;
    EXPECT_TRUE(x.IsEqual(&y));
    y.lPosition.x += 1e-6f;
    EXPECT_TRUE(x.IsEqual(&y)) << "positions within the vector tolerance";
    // Unlike the position, the scale is compared without tolerance: a difference of about 1e-7 is
    // enough to make the entries unequal.
    y.lScale = 0.9000001f;
    EXPECT_FALSE(x.IsEqual(&y));
    EXPECT_FALSE(x.IsEqual(nullptr));
    EXPECT_EQ(x.ToString(),
              "ratio: 0.5625 ;sprite: none sprite ;scale: 0.9 ;position(1.0, 2.3, 0.0)");
    RatioToImage z(0.5f, s);
    EXPECT_EQ(z.ToString(), "ratio: 0.5 ;sprite: red_square");
    EXPECT_FLOAT_EQ(z.lScale, 1.0f);
    EXPECT_EQ(z.lPosition.y, 1.0f);
}

TEST(CameraUnitTest, TallScreensWidenTheViewAndResizesRefit) {
    // The height is what the screen would have at a width of 1080, rounded to a whole number and
    // never below 1920. So 1000x1779 gives 1921.32, hence 1921, while 1920x1080 would give 607.5
    // and is raised to 1920.
    EXPECT_FLOAT_EQ(CameraUnit::ViewHeight(1080, 2340), 2340);
    EXPECT_FLOAT_EQ(CameraUnit::ViewHeight(1080, 1920), 1920);
    EXPECT_FLOAT_EQ(CameraUnit::ViewHeight(1920, 1080), 1920);
    EXPECT_FLOAT_EQ(CameraUnit::ViewHeight(1000, 1777), 1920) << "just under 16:9 tall";
    EXPECT_FLOAT_EQ(CameraUnit::ViewHeight(1000, 1779), 1921);
    EXPECT_FLOAT_EQ(CameraUnit::ViewHeight(16, 37), 2498) << "2497.5: halves to even";
    EXPECT_FLOAT_EQ(CameraUnit::ViewHeight(16, 39), 2632) << "2632.5: halves to even";
    eng::Scene scene;
    scene.setScreenSize({1080, 2340});
    eng::GameObject* o = scene.createObject("Main Camera");
    auto* cam = o->addComponent<eng::Camera>();
    cam->orthographicSize = 6.4f;
    o->addComponent<CameraUnit>();
    scene.frame(1.0f / 60);
    // The factor is 2340 / 1920 = 1.21875. The orthographic size becomes 7.8, so the view is 15.6
    // high and 15.6 * 1080 / 2340 = 7.2 wide.
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f * 1.21875f);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 6.4f * 1.21875f);
    EXPECT_NEAR(cam->viewSizeWorld().x, 7.2f, 1e-4) << "the layout's width is kept";
    scene.setScreenSize({1920, 1080});
    scene.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 6.4f) << "not compounded, and 16:9 wide is as laid out";
}

// The game scene on the screens players have: the board's 7.2 units are always in view,
// the top bar sits at the top edge, the picture covers the whole view (no camera colour,
// no bars), and the board metrics are those of 9:16.
TEST(FittedGameScene, EveryScreenShowsTheWholeBoardAndNoBars) {
    struct Screen {
        int w, h;
    } screens[] = {{1080, 2340}, {720, 1280}, {1080, 1080}, {1920, 1080}, {768, 1024}};
    for (const Screen& sc : screens) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        SimOptions o;
        o.level = 1;
        SimRunner sim(o);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        eng::Scene& s = sim.scene();
        // The size changes after the scene has started, so the fits have to follow a resize here
        // too; the frames after it let them run.
        s.setScreenSize({float(sc.w), float(sc.h)});
        for (int i = 0; i < 5; ++i) sim.frame();
        eng::Camera* cam = s.mainCamera();
        ASSERT_NE(cam, nullptr);
        eng::Vec2 view = cam->viewSizeWorld();
        EXPECT_GE(view.x, 7.2f - 1e-3f);
        EXPECT_GE(view.y, 12.8f - 1e-3f);
        EXPECT_NEAR(Game(s).GamePlay.bei, 1.28f * 0.72f, 1e-5);
        // The top bar's upper edge at the screen's.
        eng::GameObject* bar = s.find("hudBar");
        ASSERT_NE(bar, nullptr);
        auto* img = bar->getComponent<eng::UiImage>();
        eng::ScreenRect r = img->screenRect();
        EXPECT_NEAR(r.y, 0.0f, sc.h * 0.004f);
        EXPECT_NEAR(r.x + r.w * 0.5f, sc.w * 0.5f, 1.0f);
        // The background covers every corner and edge of the view.
        eng::GameObject* bg = s.find("Background");
        ASSERT_NE(bg, nullptr);
        float k = bg->localScale().x;
        EXPECT_GE(12.8f * k, view.y - 1e-3f);
        std::vector<uint32_t> px;
        ASSERT_TRUE(eng::renderScenePixels(s, sc.w / 4, sc.h / 4, px, &error)) << error;
        // Packed as alpha, red, green, blue with each channel rounded to the nearest byte, to
        // match the rendered pixels. The comparison below forces or masks out alpha, so only the
        // colour counts.
        uint32_t camColour = 0xff000000u | (uint32_t(cam->background.r * 255 + 0.5f) << 16) |
                             (uint32_t(cam->background.g * 255 + 0.5f) << 8) |
                             uint32_t(cam->background.b * 255 + 0.5f);
        // On the quarter-size picture every third row is sampled at the two outermost columns on
        // each side and in the middle, enough to catch a strip along an edge without visiting
        // every pixel.
        int W = sc.w / 4, H = sc.h / 4, plain = 0;
        for (int y = 0; y < H; y += 3)
            for (int x : {0, 1, W / 2, W - 2, W - 1})
                if ((px[size_t(y) * W + x] | 0xff000000u) == camColour ||
                    (px[size_t(y) * W + x] & 0xffffff) == 0x0b0e13)
                    ++plain;
        EXPECT_EQ(plain, 0) << "camera colour or bars showing";
    }
}

}  // namespace
}  // namespace riverpop
