#pragma once
// The game's window: a resizable, HiDPI-aware SDL window with an accelerated renderer
// (software when there is none), input fed into the scene, and one call that runs one
// frame, so a desktop loop and a browser's frame callback drive it alike.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/FramePacer.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/SdlFrameClock.h"

namespace eng {

class Scene;
class SdlRenderer;

struct WindowOptions {
    int width = 0, height = 0;  // zero: the largest portrait window that fits the display
    bool fullscreen = false;
    std::string title;       // empty: the scene's config names the window
    std::string iconSprite;  // a sprite name; none, or a missing file: no icon
};

class SdlWindow {
  public:
    // The scene (and a clock given) must outlive the window. Without a clock the window
    // keeps real time.
    explicit SdlWindow(Scene& scene, SdlFrameClock* clock = nullptr);
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    // False, with a one-line reason, when SDL cannot give a window.
    bool open(const WindowOptions& options, std::string* error);
    // Events, the game frames the elapsed time owes (Scene::advance), one picture,
    // presenting and pacing. False once the window was closed or quit was requested.
    bool runFrame();
    void requestQuit() { quit_ = true; }

    void toggleFullscreen();
    bool fullscreen() const;
    // The presented picture in drawable pixels (larger than the window on HiDPI).
    void drawableSize(int& w, int& h) const;
    // A point in window coordinates (as mouse events give them) on the logical view.
    Vec2 windowToLogical(Vec2 windowPoint) const;
    // True when the renderer promised vsync and presenting appears to honour it.
    bool vsyncHonoured() const { return vsync_ && !pacer_.selfPaced(); }
    // Hidden or minimised: nothing is drawn and the game waits.
    bool hidden() const { return hidden_; }
    // Frames in a row whose picture did not change (nothing presented).
    int stillFrames() const { return still_; }
    uint64_t framesRun() const { return framesRun_; }
    uint64_t framesPresented() const { return presented_; }
    // SDL_GetPerformanceCounter() just after the first present (0 before it).
    uint64_t firstPresentCounter() const { return firstPresent_; }
    // After this many unchanged pictures the loop sleeps until input or the scene's next
    // timed event, waking at least every kIdleWake seconds to look again.
    static constexpr int kSettleFrames = 10;
    static constexpr double kIdleWake = 0.25;
    // The most game time one display frame runs: a stall (a debugger, a suspended machine)
    // is not raced through, but a frame after an idle wait runs all the time it waited.
    static constexpr double kMostFrameTime = kIdleWake + 0.05;

    // The check for an OpenGL emulated on the processor runs in a child process, so that
    // the driver (dozens of threads, tens of megabytes) never loads into the game: the
    // program sets its own path here and answers RunGlProbe() when started with
    // kGlProbeVariable set. Meanwhile SDL's software renderer draws; a real OpenGL takes
    // over when the answer comes. Without a path the check runs in this process.
    static void setGlProbeProgram(std::string path) { probeProgram() = std::move(path); }
    static constexpr const char* kGlProbeVariable = "RIVERPOP_GL_PROBE";
    // Exit status: 0 a real OpenGL, 1 an emulated one, 2 none.
    static int RunGlProbe();
    float refreshPeriod() const { return static_cast<float>(period_); }
    // Without working vsync the loop keeps the display's rate (this when it reports none).
    static constexpr double kPacedPeriod = 1.0 / 60.0;
    SdlRenderer* renderer() const { return drawer_.get(); }
    SDL_Window* sdlWindow() const { return window_; }

    // The default window size (in window coordinates) for a display's usable area: the
    // largest 9:16 window that leaves room for panels and the title bar.
    static void defaultSize(int usableW, int usableH, int& w, int& h);
    static Key mapKey(SDL_Keycode key);
    // A game controller's button as the engine's key; Key::Unknown for the rest.
    static Key mapPadButton(int button);
    // The left stick (SDL's axis values) as the engine's stick: x right, y up, with a dead
    // zone; and as D-pad presses once it is pushed well over to one side.
    static Vec2 stickValue(int axisX, int axisY);

  private:
    void handle(const SDL_Event& e);
    void setPaused(bool paused);
    void setIcon(const WindowOptions& options);
    void pace(bool presented);
    void followDrawableSize();
    void idleWait();
    static std::string& probeProgram();
    bool startGlProbe();
    int pollGlProbe();
    void useRenderer();
    void switchToAccelerated();
    void openPad(int deviceIndex);
    void closePad(int instanceId);
    void stickMoved();
    long probePid_ = 0;
    double probeStarted_ = 0;

    Scene& scene_;
    SdlFrameClock systemClock_;
    SdlFrameClock& clock_;
    bool videoInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
    bool quit_ = false;
    bool paused_ = false;
    bool hidden_ = false;
    bool software_ = false;
    int still_ = 0;
    uint64_t framesRun_ = 0, presented_ = 0, firstPresent_ = 0;
    uint64_t drawnFrame_ = ~uint64_t{0};  // the game frame last drawn
    // Controllers come and go while the game runs (hot plug).
    bool padsInit_ = false;
    std::vector<std::pair<int, SDL_GameController*>> pads_;
    int axisX_ = 0, axisY_ = 0;
    Key stickKeyX_ = Key::Unknown, stickKeyY_ = Key::Unknown;

    bool vsync_ = false;
    double period_ = 1.0 / 60.0;
    FramePacer pacer_;
    bool haveLastFrame_ = false;
    double lastFrame_ = 0;  // clock time at the start of the previous frame
};

}  // namespace eng
