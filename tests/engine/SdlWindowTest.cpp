#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/SdlWindow.h"
#include "engine/SpriteRenderer.h"

namespace eng {
namespace {

// Notes what the scene saw of the input in each frame.
class InputProbe : public Component {
  public:
    struct Seen {
        bool pressed, released, held;
        Vec2 pointer;
        bool escape, back, left, space;
    };
    std::vector<Seen> frames;
    void update() override {
        Input& in = input();
        frames.push_back({in.pointerPressedThisFrame(), in.pointerReleasedThisFrame(),
                          in.pointerHeld(), in.pointerPosition(), in.keyPressed(Key::Escape),
                          in.keyPressed(Key::Back), in.key(Key::Left), in.keyPressed(Key::Space)});
    }
};

class SdlWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tests run without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        probe = scene.createObject("probe")->addComponent<InputProbe>();
        WindowOptions o;
        o.width = 500;
        o.height = 1000;
        std::string err;
        ASSERT_TRUE(window.open(o, &err)) << err;
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Display frames until the next game frame has run (the game keeps its own fixed
    // rate, so a display frame may run none); what that game frame saw.
    InputProbe::Seen nextGameFrame() {
        size_t before = probe->frames.size();
        for (int i = 0; i < 20 && probe->frames.size() == before; ++i)
            EXPECT_TRUE(window.runFrame());
        EXPECT_GT(probe->frames.size(), before) << "no game frame ran";
        return probe->frames.size() > before ? probe->frames[before] : InputProbe::Seen{};
    }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(window.sdlWindow());
        push(e);
    }
    void key(Uint32 type, SDL_Keycode sym, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.windowID = SDL_GetWindowID(window.sdlWindow());
        push(e);
    }

    Scene scene;
    InputProbe* probe = nullptr;
    SdlWindow window{scene};
};

TEST_F(SdlWindowTest, MousePressesReachTheSceneInTheWindowsOwnPixels) {
    // The scene fits itself to the window: its screen is the window's drawable, no bars.
    mouse(SDL_MOUSEBUTTONDOWN, 250, 500);
    InputProbe::Seen down = nextGameFrame();
    EXPECT_EQ(scene.screenSize(), (Vec2{500, 1000}));
    EXPECT_TRUE(down.pressed);
    EXPECT_NEAR(down.pointer.x, 250, 0.5);
    EXPECT_NEAR(down.pointer.y, 500, 0.5);

    mouse(SDL_MOUSEBUTTONUP, 125, 20);
    InputProbe::Seen up = nextGameFrame();
    EXPECT_TRUE(up.released);
    EXPECT_FALSE(up.held);
    EXPECT_NEAR(up.pointer.x, 125, 0.5);
    EXPECT_NEAR(up.pointer.y, 20, 0.5);

    Vec2 q = window.windowToLogical({600, -5});
    EXPECT_NEAR(q.x, 500, 0.5) << "clamped to the view";
    EXPECT_NEAR(q.y, 0, 0.5);
}

TEST_F(SdlWindowTest, TouchesUseNormalisedWindowCoordinates) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    push(e);
    InputProbe::Seen down = nextGameFrame();
    EXPECT_TRUE(down.pressed);
    EXPECT_NEAR(down.pointer.x, 125, 0.5);
    EXPECT_NEAR(down.pointer.y, 500, 0.5);
    e.type = SDL_FINGERUP;
    push(e);
    EXPECT_TRUE(nextGameFrame().released);
}

TEST_F(SdlWindowTest, KeysMapToTheEnginesKeys) {
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_LEFT);
    InputProbe::Seen first = nextGameFrame();
    key(SDL_KEYDOWN, SDLK_AC_BACK);
    key(SDL_KEYDOWN, SDLK_SPACE);
    InputProbe::Seen second = nextGameFrame();
    key(SDL_KEYUP, SDLK_LEFT);
    InputProbe::Seen third = nextGameFrame();
    EXPECT_TRUE(first.escape);
    EXPECT_TRUE(first.left);
    EXPECT_FALSE(first.back);
    EXPECT_TRUE(second.back);
    EXPECT_TRUE(second.space);
    EXPECT_FALSE(second.escape) << "pressed for one frame only";
    EXPECT_TRUE(second.left) << "still held";
    EXPECT_FALSE(third.left);
}

// Moves its object every game frame, so that every picture differs.
class Mover : public Component {
  public:
    void update() override {
        gameObject().setPosition(gameObject().position() + Vec3{0.01f, 0, 0});
    }
};

TEST_F(SdlWindowTest, FramesAreDrawnAndPacedWhenVsyncDoesNotHold) {
    // The dummy driver presents at once, whatever it promised: after a few quick frames
    // the loop must keep time itself rather than spin.
    GameObject* moving = scene.createObject("moving");
    moving->addComponent<SpriteRenderer>()->sprite = scene.resources().sprite("white_square");
    moving->addComponent<Mover>();
    scene.createObject("Main Camera")->addComponent<Camera>();
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(window.runFrame());
    EXPECT_FALSE(window.vsyncHonoured());
    uint64_t gameFrames = scene.frameCount();
    Uint64 start = SDL_GetPerformanceCounter();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(window.runFrame());
    gameFrames = scene.frameCount() - gameFrames;
    double secs =
        double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
    EXPECT_GT(secs, 8 * SdlWindow::kPacedPeriod)
        << "ten frames take about ten sixtieths of a second";
    EXPECT_LT(secs, 40 * SdlWindow::kPacedPeriod);
    ASSERT_NE(window.renderer(), nullptr);
    EXPECT_EQ(window.renderer()->stats().frames, 22u) << "one picture per display frame";
    // Paced near 60 Hz, the game's 60 frames a second keep in step with the display.
    EXPECT_GE(gameFrames, 7u);
    EXPECT_LE(gameFrames, 20u);
}

TEST_F(SdlWindowTest, AStillPictureIsNotPresentedAndTheLoopSleepsUntilInput) {
    scene.createObject("Main Camera")->addComponent<Camera>();
    for (int i = 0; i < SdlWindow::kSettleFrames + 2; ++i) ASSERT_TRUE(window.runFrame());
    EXPECT_EQ(window.framesPresented(), 1u) << "one picture, then nothing new to show";
    EXPECT_GE(window.stillFrames(), SdlWindow::kSettleFrames);

    // Settled: a frame sleeps up to the idle wake, running the game frames it owes.
    uint64_t gameFrames = scene.frameCount();
    Uint64 start = SDL_GetPerformanceCounter();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.runFrame());
    double secs =
        double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
    EXPECT_GT(secs, 2 * SdlWindow::kIdleWake * 0.8);
    EXPECT_GE(scene.frameCount() - gameFrames, 10u) << "the game keeps its time meanwhile";

    // Input ends the sleep at once and reaches the game.
    mouse(SDL_MOUSEBUTTONDOWN, 250, 500);
    start = SDL_GetPerformanceCounter();
    InputProbe::Seen seen = nextGameFrame();
    secs = double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
    EXPECT_TRUE(seen.pressed);
    EXPECT_LT(secs, SdlWindow::kIdleWake * 2);
}

TEST_F(SdlWindowTest, AHiddenWindowDrawsNothing) {
    ASSERT_TRUE(window.runFrame());
    uint64_t drawn = window.renderer()->stats().frames;
    uint64_t gameFrames = scene.frameCount();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    e.window.windowID = SDL_GetWindowID(window.sdlWindow());
    push(e);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.runFrame());
    EXPECT_TRUE(window.hidden());
    EXPECT_EQ(window.renderer()->stats().frames, drawn);
    EXPECT_EQ(scene.frameCount(), gameFrames);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    push(e);
    ASSERT_TRUE(window.runFrame());
    EXPECT_FALSE(window.hidden());
    EXPECT_EQ(window.renderer()->stats().frames, drawn + 1);
    EXPECT_EQ(window.framesPresented(), 2u) << "a window shown again is drawn again";
}

TEST_F(SdlWindowTest, ClosingOrQuittingEndsTheLoop) {
    ASSERT_TRUE(window.runFrame());
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(window.runFrame());
}

TEST_F(SdlWindowTest, RequestedQuitEndsTheLoop) {
    ASSERT_TRUE(window.runFrame());
    window.requestQuit();
    EXPECT_FALSE(window.runFrame());
}

TEST(SdlWindowSizeTest, DefaultWindowIsPortraitAndFitsTheDisplay) {
    struct Case {
        int usableW, usableH;
    };
    for (Case c :
         {Case{1920, 1050}, Case{1366, 740}, Case{3840, 2100}, Case{800, 1280}, Case{400, 2000}}) {
        int w = 0, h = 0;
        SdlWindow::defaultSize(c.usableW, c.usableH, w, h);
        EXPECT_LE(w, c.usableW) << c.usableW << "x" << c.usableH;
        EXPECT_LE(h, c.usableH) << c.usableW << "x" << c.usableH;
        EXPECT_NEAR(double(w) / h, 9.0 / 16.0, 0.01) << w << "x" << h;
        int roomy = std::min({1900, c.usableH * 85 / 100, c.usableW * 16 * 90 / (9 * 100)});
        EXPECT_GE(h, roomy) << "uses most of the screen: " << w << "x" << h;
    }
    int w = 0, h = 0;
    SdlWindow::defaultSize(0, 0, w, h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
}

// The window is named by the app's config unless the options name it.
TEST(SdlWindowTitleTest, ComesFromTheConfigUnlessGiven) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    EngineConfig config;
    config.windowTitle = "Some Game";
    Scene scene(SceneServices{nullptr, nullptr, nullptr, &config});
    for (std::string given : {"", "Another"}) {
        SdlWindow window(scene);
        WindowOptions o;
        o.width = 90;
        o.height = 160;
        o.title = given;
        std::string err;
        ASSERT_TRUE(window.open(o, &err)) << err;
        EXPECT_STREQ(SDL_GetWindowTitle(window.sdlWindow()),
                     given.empty() ? "Some Game" : given.c_str());
    }
}

}  // namespace
}  // namespace eng
