/*
 * Runs an SDL window over a scene, display frame by display frame, and checks how input, pacing,
 * idling, hiding and quitting come out. Events go into SDL's own queue, the window hands them to
 * the scene's input, and a probe component records what a game frame saw of them. Time in the
 * fixture's tests comes from a fake clock given to the window, so sleeps and waits cost nothing
 * and can be compared as numbers. The window must be open before a mouse or key event is built,
 * because those carry its window id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SdlFrameClock.h"
#include "engine/SdlRenderer.h"
#include "engine/SdlWindow.h"
#include "engine/SpriteRenderer.h"

namespace eng {
namespace {

// Notes what the scene saw of the input in each frame.
class InputProbe : public Component {
  public:
    // A copy of the input at one update. The pressed and released flags last one frame only, so a
    // test that looks later needs them kept.
    struct Seen {
        bool pressed, released, held;
        Vec2 pointer;
        bool escape, back, left, space;
        bool padB = false;
    };
    // One entry per game frame that ran; nextGameFrame() also uses its size as a frame counter.
    std::vector<Seen> frames;
    void update() override {
        Input& in = input();
        // The values are matched to Seen's fields by position, and nearly all are bools, so a
        // changed order would still compile and mix them up.
        frames.push_back({in.pointerPressedThisFrame(), in.pointerReleasedThisFrame(),
                          in.pointerHeld(), in.pointerPosition(), in.keyPressed(Key::Escape),
                          in.keyPressed(Key::Back), in.key(Key::Left), in.keyPressed(Key::Space),
                          in.keyPressed(Key::PadB)});
    }
};

// Keeps a time of its own: sleeping and waiting move it on at once, by what was asked, and
// notes what was asked. An input set for a moment arrives during the wait that reaches it.
class FakeClock : public SdlFrameClock {
  public:
    // Seconds. The tests measure from its value at some moment, not from its start.
    double t = 100;
    // The durations asked for, not those that passed: a wait ended early by an event is still
    // noted at its full length.
    std::vector<double> sleeps, waits;
    // The clock time at which the event arrives, and the event. It is cleared on delivery, so a
    // test can tell whether the window waited for it.
    std::optional<std::pair<double, SDL_Event>> input;

    double now() override { return t; }
    void sleep(double seconds) override {
        sleeps.push_back(seconds);
        t += seconds;
    }
    // Events already in SDL's queue come first and take no time. With t at 100 and a wait of 0.2,
    // an input set for 100.05 is returned with t at 100.05; one set for 100.3 stays pending, t
    // becomes 100.2 and the result is false.
    bool waitEvent(SDL_Event& e, double seconds) override {
        waits.push_back(seconds);
        if (SDL_PollEvent(&e)) return true;
        if (input && input->first <= t + seconds) {
            // An input whose time has already passed arrives now; the clock does not go back to
            // it.
            t = std::max(t, input->first);
            e = input->second;
            input.reset();
            return true;
        }
        t += seconds;
        return false;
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
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // window that did not open.
        ASSERT_TRUE(window.open(o, &err)) << err;
    }
    // SDL copies the event into its queue, so callers may change theirs and push it again.
    // SDL_PushEvent gives 1 only when the event was queued, 0 when a filter dropped it.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Display frames until the next game frame has run (the game keeps its own fixed
    // rate, so a display frame may run none); what that game frame saw.
    InputProbe::Seen nextGameFrame() {
        // The frame returned is the first one after this count, even if one display frame runs
        // several game frames. The limit of 20 display frames keeps a stalled game from hanging
        // the test.
        size_t before = probe->frames.size();
        for (int i = 0; i < 20 && probe->frames.size() == before; ++i)
            EXPECT_TRUE(window.runFrame());
        EXPECT_GT(probe->frames.size(), before) << "no game frame ran";
        // With no new frame there is nothing to index, so an all-false Seen goes back and the
        // caller's checks fail instead of reading past the end.
        return probe->frames.size() > before ? probe->frames[before] : InputProbe::Seen{};
    }
    SDL_Event mouseEvent(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(window.sdlWindow());
        return e;
    }
    void mouse(Uint32 type, int x, int y) { push(mouseEvent(type, x, y)); }
    void key(Uint32 type, SDL_Keycode sym, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.windowID = SDL_GetWindowID(window.sdlWindow());
        push(e);
    }

    // The clock and the scene are declared before the window because it is built from both;
    // members are destroyed in reverse, so both outlive it.
    FakeClock clock;
    Scene scene;
    InputProbe* probe = nullptr;
    SdlWindow window{scene, &clock};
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

    // The point lies 100 pixels right of the 500 by 1000 window and 5 above it, so each coordinate
    // is pulled to its nearest edge: 500 and 0.
    Vec2 q = window.windowToLogical({600, -5});
    EXPECT_NEAR(q.x, 500, 0.5) << "clamped to the view";
    EXPECT_NEAR(q.y, 0, 0.5);
}

// Finger positions are fractions of the window: 0.25 of 500 is 125 and 0.5 of 1000 is 500. The
// event names no window.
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

// The keys arrive in three batches with a game frame after each, which separates a press, seen in
// one frame, from a held key: Left goes down in the first batch and up in the third, so the second
// frame must see it held without any new event.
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

TEST_F(SdlWindowTest, GameControllerButtonsAndStickReachTheEnginesInput) {
    EXPECT_EQ(SdlWindow::mapPadButton(SDL_CONTROLLER_BUTTON_A), Key::PadA);
    EXPECT_EQ(SdlWindow::mapPadButton(SDL_CONTROLLER_BUTTON_B), Key::PadB);
    EXPECT_EQ(SdlWindow::mapPadButton(SDL_CONTROLLER_BUTTON_X), Key::PadX);
    EXPECT_EQ(SdlWindow::mapPadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Key::PadLeft);
    // A button with no counterpart in the engine maps to Unknown.
    EXPECT_EQ(SdlWindow::mapPadButton(SDL_CONTROLLER_BUTTON_GUIDE), Key::Unknown);
    // The stick: a dead zone in the middle, y up, full at the edge.
    EXPECT_EQ(SdlWindow::stickValue(3000, -3000).length(), 0.0f);
    // SDL's stick axis grows downwards and the engine's upwards, so the most negative y must come
    // out as +1.
    Vec2 up = SdlWindow::stickValue(0, -32767);
    EXPECT_NEAR(up.y, 1.0f, 1e-4);
    EXPECT_NEAR(up.x, 0.0f, 1e-4);

    // A press and release between two game frames still counts as a press.
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    push(e);
    e.type = SDL_CONTROLLERBUTTONUP;
    push(e);
    EXPECT_TRUE(nextGameFrame().padB);
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    axis.caxis.value = -32000;
    push(axis);
    nextGameFrame();
    // -32000 of 32767 is about -0.98, which leaves room below the -0.9 asked for.
    EXPECT_LT(scene.input().stick().x, -0.9f);
    EXPECT_TRUE(scene.input().key(Key::PadLeft)) << "pushed over, the stick moves menus too";
    axis.caxis.value = 0;
    push(axis);
    nextGameFrame();
    EXPECT_FALSE(scene.input().key(Key::PadLeft));
}

// Moves its object every game frame, so that every picture differs, and takes a while.
class Mover : public Component {
  public:
    // Must be set before the first frame runs, since update() uses it unconditionally.
    FakeClock* clock = nullptr;
    // Seconds that each update puts on the clock, standing for the time a game frame costs.
    double work = 0;
    void update() override {
        gameObject().setPosition(gameObject().position() + Vec3{0.05f, 0, 0});
        clock->t += work;
    }
};

TEST_F(SdlWindowTest, FramesAreDrawnAndPacedWhenVsyncDoesNotHold) {
    // The dummy driver's software renderer has no vsync: the loop must keep the display's
    // time itself rather than spin, one picture and one game frame per display frame.
    GameObject* moving = scene.createObject("moving");
    moving->addComponent<SpriteRenderer>()->sprite = scene.resources().sprite("ball_blue");
    Mover* mover = moving->addComponent<Mover>();
    mover->clock = &clock;
    mover->work = 0.004;
    scene.createObject("Main Camera")->addComponent<Camera>();
    // Frames to let the window find out that vsync does not hold. The counts below are taken as
    // differences from here, so these frames do not enter them.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(window.runFrame());
    EXPECT_FALSE(window.vsyncHonoured());
    const double period = window.refreshPeriod();
    EXPECT_NEAR(period, SdlWindow::kPacedPeriod, 0.002);

    uint64_t gameFrames = scene.frameCount();
    uint64_t pictures = window.framesPresented();
    double start = clock.t;
    clock.sleeps.clear();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(window.runFrame());
    ASSERT_EQ(clock.sleeps.size(), 10u) << "one sleep per display frame";
    // The sleep fills only what the work left of the period: for a period of 1/60 s and 0.004 s of
    // work, about 0.0127 s.
    for (double s : clock.sleeps) EXPECT_NEAR(s, period - mover->work, 1e-6);
    EXPECT_NEAR(clock.t - start, 10 * period, 1e-6) << "ten frames take ten periods";
    EXPECT_EQ(scene.frameCount() - gameFrames, 10u) << "the game keeps in step";
    EXPECT_EQ(window.framesPresented() - pictures, 10u) << "one picture per display frame";
    // The waits were not cleared after the first twelve frames, so this covers those as well.
    EXPECT_TRUE(clock.waits.empty()) << "a moving picture never waits for input";
}

TEST_F(SdlWindowTest, AStillPictureIsNotPresentedAndTheLoopSleepsUntilInput) {
    scene.createObject("Main Camera")->addComponent<Camera>();
    // The camera sees nothing that moves, so each picture after the first is the same and the
    // count of still frames can reach the settling limit.
    for (int i = 0; i < SdlWindow::kSettleFrames + 2; ++i) ASSERT_TRUE(window.runFrame());
    EXPECT_EQ(window.framesPresented(), 1u) << "one picture, then nothing new to show";
    EXPECT_GE(window.stillFrames(), SdlWindow::kSettleFrames);

    // Settled: a frame waits for input up to the idle wake, running the game frames it owes.
    uint64_t gameFrames = scene.frameCount();
    clock.waits.clear();
    clock.sleeps.clear();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.runFrame());
    // An exact comparison works because the window is expected to pass the constant itself, not a
    // computed remainder.
    EXPECT_EQ(clock.waits, std::vector<double>(3, SdlWindow::kIdleWake));
    EXPECT_TRUE(clock.sleeps.empty());
    // The frames owed are the waited seconds times 60; the margin of 1.5 allows for a part frame
    // at either end.
    EXPECT_NEAR(double(scene.frameCount() - gameFrames), 3 * SdlWindow::kIdleWake * 60, 1.5)
        << "the game keeps its time meanwhile";

    // Input that arrives during the wait ends it there and reaches the game.
    double pressAt = clock.t + SdlWindow::kIdleWake / 4;
    // Set for a quarter of the way into the wait, so a window that slept through would end at a
    // later clock time.
    clock.input.emplace(pressAt, mouseEvent(SDL_MOUSEBUTTONDOWN, 250, 500));
    ASSERT_TRUE(window.runFrame());
    EXPECT_FALSE(clock.input) << "the window waited for input";
    EXPECT_DOUBLE_EQ(clock.t, pressAt);
    EXPECT_TRUE(nextGameFrame().pressed);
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
    // While minimised, runFrame() still returns true, but neither the renderer nor the game moves
    // on.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.runFrame());
    EXPECT_TRUE(window.hidden());
    EXPECT_EQ(window.renderer()->stats().frames, drawn);
    EXPECT_EQ(scene.frameCount(), gameFrames);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    push(e);
    ASSERT_TRUE(window.runFrame());
    EXPECT_FALSE(window.hidden());
    EXPECT_EQ(window.renderer()->stats().frames, drawn + 1);
    // The picture is the same as before hiding, so the still-picture rule alone would have skipped
    // it; the two are the first frame and this one.
    EXPECT_EQ(window.framesPresented(), 2u) << "a window shown again is drawn again";
}

TEST_F(SdlWindowTest, ClosingOrQuittingEndsTheLoop) {
    // A frame that returns true first shows that the false below comes from the quit event.
    ASSERT_TRUE(window.runFrame());
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(window.runFrame());
}

TEST_F(SdlWindowTest, RequestedQuitEndsTheLoop) {
    ASSERT_TRUE(window.runFrame());
    // The same ending asked for by the program, with no event in the queue.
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
        // The least height accepted is the smallest of a cap of 1900, 85% of the usable height,
        // and the height whose 9:16 width takes 90% of the usable width. For 1920x1050 that is
        // min(1900, 892, 3072) = 892; for the narrow 400x2000 it is min(1900, 1700, 640) = 640.
        int roomy = std::min({1900, c.usableH * 85 / 100, c.usableW * 16 * 90 / (9 * 100)});
        EXPECT_GE(h, roomy) << "uses most of the screen: " << w << "x" << h;
    }
    int w = 0, h = 0;
    // With no usable size known there is nothing to fit to, so a fixed 9:16 size is expected.
    SdlWindow::defaultSize(0, 0, w, h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
}

// The window is named by the app's config unless the options name it.
TEST(SdlWindowTitleTest, ComesFromTheConfigUnlessGiven) {
    // The last argument 0 keeps a video driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Declared before the scene, which is given its address, so that it outlives the scene.
    EngineConfig config;
    config.windowTitle = "Some Game";
    Scene scene(SceneServices{nullptr, nullptr, nullptr, &config});
    // An empty title counts as none given. Each turn opens a new window on the same scene, after
    // the last one was destroyed.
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
