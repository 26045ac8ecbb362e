#include "engine/SdlWindow.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/Letterbox.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace eng {

namespace {

constexpr int kIconSide = 64;

}  // namespace

SdlWindow::SdlWindow(Scene& scene, SdlFrameClock* clock)
    : scene_(scene), clock_(clock ? *clock : systemClock_) {}

SdlWindow::~SdlWindow() {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
    if (probePid_ > 0) {
        kill(static_cast<pid_t>(probePid_), SIGKILL);
        waitpid(static_cast<pid_t>(probePid_), nullptr, 0);
    }
#endif
    for (auto& p : pads_) SDL_GameControllerClose(p.second);
    pads_.clear();
    if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    drawer_.reset();  // its textures belong to the renderer
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last one out lets SDL release what it keeps globally (its D-Bus link).
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
}

void SdlWindow::defaultSize(int usableW, int usableH, int& w, int& h) {
    if (usableW <= 0 || usableH <= 0) {
        w = 540;
        h = 960;
        return;
    }
    h = std::min(1920, usableH * 9 / 10);
    w = h * 9 / 16;
    if (w > usableW * 19 / 20) {
        w = usableW * 19 / 20;
        h = w * 16 / 9;
    }
    w = std::max(w, 180);
    h = std::max(h, 320);
}

namespace {
bool isSoftwareGl(const std::string& renderer) {
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (renderer.find(soft) != std::string::npos) return true;
    return false;
}

// True when the renderer draws through an OpenGL that runs on the processor.
bool openGlIsEmulated(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return false;
    std::string name = info.name;
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const unsigned char* text = getString(0x1F01);  // GL_RENDERER
    return text && isSoftwareGl(reinterpret_cast<const char*>(text));
}
}  // namespace

std::string& SdlWindow::probeProgram() {
    static std::string path;
    return path;
}

int SdlWindow::RunGlProbe() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 2;
    int result = 2;
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w) {
        if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
            result = 0;
            using GetString = const unsigned char* (*)(unsigned int);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* text = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
            if (text && isSoftwareGl(reinterpret_cast<const char*>(text))) result = 1;
            SDL_GL_DeleteContext(c);
        }
        SDL_DestroyWindow(w);
    }
    SDL_Quit();
    return result;
}

bool SdlWindow::startGlProbe() {
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
    return false;
#else
    const std::string& program = probeProgram();
    if (program.empty()) return false;
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kGlProbeVariable) + "=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
    probePid_ = pid;
    probeStarted_ = clock_.now();
    return true;
#endif
}

// -2 while the probe runs; then 0 for a real OpenGL, 1 for none or an emulated one, -1 when
// it could not tell.
int SdlWindow::pollGlProbe() {
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
    return -1;
#else
    if (probePid_ <= 0) return -1;
    int status = 0;
    pid_t r = waitpid(static_cast<pid_t>(probePid_), &status, WNOHANG);
    if (r == 0) {
        // A driver that hangs must not hang anything: after a few seconds, software it is.
        if (clock_.now() - probeStarted_ < 4.0) return -2;
        kill(static_cast<pid_t>(probePid_), SIGKILL);
        waitpid(static_cast<pid_t>(probePid_), &status, 0);
        probePid_ = 0;
        return 1;
    }
    probePid_ = 0;
    if (r < 0 || !WIFEXITED(status)) return -1;
    int code = WEXITSTATUS(status);
    return code == 0 ? 0 : code == 1 || code == 2 ? 1 : -1;
#endif
}

// The renderer's answers decide the pacing and how much is drawn again each frame.
void SdlWindow::useRenderer() {
    SDL_RendererInfo info;
    bool haveInfo = SDL_GetRendererInfo(sdlRenderer_, &info) == 0;
    software_ = haveInfo && info.name && SDL_strcasecmp(info.name, "software") == 0;
    // A software present that blocks (an X server's own pace) is no vsync: taken for one,
    // a 63 Hz server shows some of the game's 60 frames twice.
    vsync_ = haveInfo && (info.flags & SDL_RENDERER_PRESENTVSYNC) && !software_;
    pacer_.reset(vsync_);
    drawer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    // Unchanged pictures are not presented; a software window surface keeps its pixels, so
    // only what changed is drawn again.
    drawer_->setIncremental(true);
    drawer_->setKeepsPixels(software_);
    if (software_) drawer_->setSoftwareTarget([this] { return SDL_GetWindowSurface(window_); });
}

// The probe found a real OpenGL: from now on the accelerated renderer draws.
void SdlWindow::switchToAccelerated() {
    drawer_.reset();
    SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        std::fprintf(stderr, "window: cannot draw any more: %s\n", SDL_GetError());
        quit_ = true;
        return;
    }
    useRenderer();
}

bool SdlWindow::open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return false;
    };
    if (window_) return true;
    // Sharp on HiDPI Windows screens; elsewhere the window flag does the work.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // The mouse must not also arrive as a finger: it would press twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start the video system");
    videoInit_ = true;
    // Without controllers the game still plays; those present now arrive as added events.
    padsInit_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    int w = options.width, h = options.height;
    if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
        defaultSize(usable.w, usable.h, w, h);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const std::string& title = options.title.empty() ? scene_.config().windowTitle : options.title;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               flags);
    if (!window_) return fail("cannot open a window");
    SDL_SetWindowMinimumSize(window_, 180, 320);

    // OpenGL emulated on the processor (Mesa's llvmpipe, e.g. on a headless X server) costs
    // several times what SDL's own software renderer does for our 2D picture. A renderer
    // asked for by name (SDL_RENDER_DRIVER) is taken as it is.
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string video = driver ? driver : "";
    int useSoftware = -1;
    if (forced && *forced)
        useSoftware = SDL_strcasecmp(forced, "software") == 0 ? 1 : 0;
    else if (video == "dummy" || video == "offscreen")
        useSoftware = 1;
    else if (startGlProbe())
        useSoftware = 1;  // until the probe says otherwise: the first frame need not wait
    if (useSoftware == 1) {
        // The window's pixels then go to the display directly: unset, SDL would load an
        // OpenGL driver of its own to decide how to show them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    } else {
        sdlRenderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (useSoftware == -1 && sdlRenderer_ && openGlIsEmulated(sdlRenderer_)) {
        SDL_DestroyRenderer(sdlRenderer_);
        sdlRenderer_ = nullptr;
        // The window's pixels then go to the X server directly, not through that GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_DestroyWindow(window_);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, flags);
        if (!window_) return fail("cannot open a window");
        SDL_SetWindowMinimumSize(window_, 180, 320);
    }
    if (!sdlRenderer_) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer_) return fail("cannot draw into the window");

    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
        mode.refresh_rate >= 30 && mode.refresh_rate <= 360)
        period_ = 1.0 / mode.refresh_rate;
    pacer_.setPeriod(period_);

    useRenderer();
    setIcon(options);
    return true;
}

void SdlWindow::setIcon(const WindowOptions& options) {
    if (options.iconSprite.empty()) return;
    Resources& res = scene_.resources();
    // Quietly without one: Resources would report the missing file.
    if (!std::ifstream(res.resolve("sprites/" + options.iconSprite, ".svg"))) return;
    std::shared_ptr<Sprite> icon = res.sprite(options.iconSprite);
    std::vector<uint32_t> premul, straight(kIconSide * kIconSide);
    if (!icon || !icon->loaded() || !icon->rasterize(kIconSide, kIconSide, premul)) return;
    SdlRenderer::toStraightAlpha(premul.data(), straight.data(), kIconSide, kIconSide);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), kIconSide, kIconSide, 32,
                                                        kIconSide * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

void SdlWindow::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
}

Vec2 SdlWindow::windowToLogical(Vec2 p) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(dw, dh);
    if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return {};
    // Window coordinates are points; the letterbox lives in drawable pixels.
    Vec2 px{p.x * dw / ww, p.y * dh / wh};
    return Letterbox::fit(scene_.screenSize(), {static_cast<float>(dw), static_cast<float>(dh)})
        .toLogical(px);
}

Key SdlWindow::mapPadButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::PadA;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::PadB;
        case SDL_CONTROLLER_BUTTON_X:
            return Key::PadX;
        case SDL_CONTROLLER_BUTTON_Y:
            return Key::PadY;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::PadStart;
        case SDL_CONTROLLER_BUTTON_BACK:
            return Key::PadBack;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::PadRight;
        default:
            return Key::Unknown;
    }
}

Vec2 SdlWindow::stickValue(int axisX, int axisY) {
    constexpr float kDeadZone = 0.2f;
    Vec2 v{static_cast<float>(axisX) / 32767.0f, -static_cast<float>(axisY) / 32767.0f};
    v.x = std::clamp(v.x, -1.0f, 1.0f);
    v.y = std::clamp(v.y, -1.0f, 1.0f);
    float len = v.length();
    if (len < kDeadZone) return {0, 0};
    // Rescaled past the dead zone, so a gentle push starts from zero.
    float k = std::min(1.0f, (len - kDeadZone) / (1.0f - kDeadZone)) / len;
    return v * k;
}

void SdlWindow::openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    for (auto& p : pads_)
        if (p.first == id) {
            SDL_GameControllerClose(c);
            return;
        }
    pads_.push_back({id, c});
}

void SdlWindow::closePad(int instanceId) {
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].first == instanceId) {
            SDL_GameControllerClose(pads_[i].second);
            pads_.erase(pads_.begin() + static_cast<long>(i));
            break;
        }
    // A pulled controller leaves nothing held.
    axisX_ = axisY_ = 0;
    stickMoved();
    Input& in = scene_.input();
    for (Key k : {Key::PadA, Key::PadB, Key::PadX, Key::PadY, Key::PadStart, Key::PadBack,
                  Key::PadUp, Key::PadDown, Key::PadLeft, Key::PadRight})
        in.keyUp(k);
}

// The stick also moves the focus of menus: pushed well over it presses that D-pad way
// once, and lets go only when it comes back near the middle.
void SdlWindow::stickMoved() {
    Input& in = scene_.input();
    Vec2 v = stickValue(axisX_, axisY_);
    in.padStick(v);
    auto axis = [&](float value, Key neg, Key pos, Key& held) {
        Key want = held;
        if (value > 0.6f)
            want = pos;
        else if (value < -0.6f)
            want = neg;
        else if (std::fabs(value) < 0.3f)
            want = Key::Unknown;
        if (want == held) return;
        if (held != Key::Unknown) in.keyUp(held);
        if (want != Key::Unknown) in.keyDown(want);
        held = want;
    };
    axis(v.x, Key::PadLeft, Key::PadRight, stickKeyX_);
    axis(v.y, Key::PadDown, Key::PadUp, stickKeyY_);
}

bool SdlWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                          SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlWindow::toggleFullscreen() {
    if (!window_) return;
    // Desktop fullscreen stays on the monitor the window is on and keeps its mode.
    if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        std::fprintf(stderr, "window: cannot switch fullscreen: %s\n", SDL_GetError());
}

Key SdlWindow::mapKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_F11:
            return Key::F11;
        case SDLK_w:
            return Key::W;
        case SDLK_l:
            return Key::L;
        case SDLK_d:
            return Key::D;
        case SDLK_m:
            return Key::M;
        case SDLK_s:
            return Key::S;
        case SDLK_p:
            return Key::P;
        default:
            return Key::Unknown;
    }
}

void SdlWindow::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    scene_.broadcastApplicationPause(paused);
}

void SdlWindow::handle(const SDL_Event& e) {
    Input& in = scene_.input();
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != SDL_GetWindowID(window_)) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) setPaused(true);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) setPaused(false);
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN)
                hidden_ = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                hidden_ = false;
                // A hidden window may have looked like missing vsync; look again.
                pacer_.reset(vsync_);
            }
            // What the display shows may be gone: the next picture is drawn whole.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                if (drawer_) drawer_->invalidate();
                still_ = 0;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The textures' contents are gone; rasterise again.
            if (drawer_) drawer_->clearCaches();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(false);
            break;
        case SDL_MOUSEMOTION:
            // Touches also arrive as synthetic mouse events; the finger events carry them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            in.pointerMove(
                windowToLogical({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Vec2 p =
                windowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            if (e.type == SDL_MOUSEBUTTONDOWN)
                in.pointerPress(p);
            else
                in.pointerRelease(p);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float y = static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            in.wheel(y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            Touch t;
            t.id = static_cast<int64_t>(e.tfinger.fingerId);
            t.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                      : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                               : TouchPhase::Moved;
            // Finger positions are normalised to the window.
            t.position = windowToLogical({e.tfinger.x * ww, e.tfinger.y * wh});
            in.touch(t);
            break;
        }
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            SDL_Keycode sym = e.key.keysym.sym;
            bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
            if (enter && (e.key.keysym.mod & KMOD_ALT)) {
                toggleFullscreen();
                break;
            }
            if (sym == SDLK_F11) toggleFullscreen();
            Key k = mapKey(sym);
            if (k != Key::Unknown) in.keyDown(k);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            openPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Key k = mapPadButton(e.cbutton.button);
            if (k == Key::Unknown) break;
            if (e.type == SDL_CONTROLLERBUTTONDOWN)
                in.keyDown(k);
            else
                in.keyUp(k);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) axisX_ = e.caxis.value;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) axisY_ = e.caxis.value;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stickMoved();
            break;
        case SDL_KEYUP: {
            Key k = mapKey(e.key.keysym.sym);
            if (k != Key::Unknown) in.keyUp(k);
            break;
        }
        default:
            break;
    }
}

// The logical screen is the window's own drawable: the scene fits itself to its ratio (no
// bars), and its pixels are the window's. Done before input is mapped, and after a resize.
void SdlWindow::followDrawableSize() {
    int dw = 0, dh = 0;
    drawableSize(dw, dh);
    if (dw <= 0 || dh <= 0) return;
    Vec2 size{static_cast<float>(dw), static_cast<float>(dh)};
    if (!(scene_.screenSize() == size)) scene_.setScreenSize(size);
}

bool SdlWindow::runFrame() {
    if (!window_) return false;
    followDrawableSize();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (quit_) return false;
    if (probePid_ > 0) {
        int probe = pollGlProbe();
        if (probe == 0) switchToAccelerated();
        if (quit_) return false;
    }
    if (hidden_) {
        // Nothing to show and nobody to play: wait for the window to come back. (A page
        // must not block; the browser stops calling while its tab is hidden.)
#ifndef __EMSCRIPTEN__
        if (clock_.waitEvent(e, 0.25)) handle(e);
#endif
        haveLastFrame_ = false;
        return !quit_;
    }

    followDrawableSize();
    int dw = 0, dh = 0;
    drawableSize(dw, dh);

    double now = clock_.now();
    double dt = haveLastFrame_ ? now - lastFrame_ : period_;
    haveLastFrame_ = true;
    lastFrame_ = now;
    // The game runs at its own fixed rate; a faster display shows some frames twice.
    // In pieces the scene takes whole: after an idle wait the frame owes more game
    // frames than one call runs.
    constexpr double piece = (Scene::kMaxLogicFramesPerAdvance - 1) * Scene::kLogicStep;
    for (double owed = std::clamp(dt, 0.0, kMostFrameTime); owed > 0; owed -= piece)
        scene_.advance(std::min(owed, piece));
    // Drawn once per display frame, after however many game frames ran: only the last
    // one's picture is ever presented, and only when it differs from the one on show. A
    // display frame that ran no game frame shows the same scene: nothing to look at.
    bool fresh = scene_.frameCount() != drawnFrame_ || drawer_->mustDraw(dw, dh);
    bool changed = dw > 0 && dh > 0 && fresh && drawer_->draw(scene_, dw, dh);
    if (fresh) drawnFrame_ = scene_.frameCount();
    ++framesRun_;
    if (changed) {
        // A software window sends the display only what was drawn again.
        const std::vector<SDL_Rect>& rects = drawer_->redrawnRects();
        bool sent = false;
        if (software_ && !rects.empty()) {
            SDL_RenderFlush(sdlRenderer_);
            sent = SDL_UpdateWindowSurfaceRects(window_, rects.data(),
                                                static_cast<int>(rects.size())) == 0;
        }
        if (!sent) SDL_RenderPresent(sdlRenderer_);
        if (!presented_++) firstPresent_ = SDL_GetPerformanceCounter();
        still_ = 0;
    } else if (still_ < 1000000) {
        ++still_;
    }
    pace(changed);
    return !quit_;
}

// A still picture: sleep until input arrives or the scene's next timed event is due, and
// look again at least every kIdleWake seconds (an update may start moving something).
void SdlWindow::idleWait() {
    double wait = std::min(kIdleWake, scene_.secondsToNextTimedEvent());
    SDL_Event e;
    if (wait >= 0.001 && clock_.waitEvent(e, wait)) handle(e);
}

void SdlWindow::pace(bool presented) {
#ifndef __EMSCRIPTEN__
    if (!presented && still_ >= kSettleFrames) {
        idleWait();
        pacer_.restart(clock_.now());
        return;
    }
    double rest = pacer_.afterFrame(clock_.now(), presented);
    if (rest > 0) clock_.sleep(rest);
#else
    (void)presented;
#endif
}

}  // namespace eng
