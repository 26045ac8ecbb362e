// The window loop's pacing in wall time, on SDL's dummy driver (no vsync, so the loop keeps
// time itself): one display frame of a moving picture, which should take one display
// period (about 16.7 ms), and one frame of a still picture, which sleeps until the idle
// wake (100 ms). Tests check the pacing decisions on a clock of their own; this is what
// the real clock and the system's sleeps make of them, load included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SdlWindow.h"
#include "engine/SpriteRenderer.h"

namespace {

using namespace eng;

class Mover : public Component {
  public:
    void update() override {
        gameObject().setPosition(gameObject().position() + Vec3{0.01f, 0, 0});
    }
};

void WindowFrame(benchmark::State& state, bool moving) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Scene scene;
    GameObject* object = scene.createObject("object");
    object->addComponent<SpriteRenderer>()->sprite = scene.resources().sprite("ball_blue");
    if (moving) object->addComponent<Mover>();
    scene.createObject("Main Camera")->addComponent<Camera>();
    SdlWindow window(scene);
    WindowOptions o;
    o.width = 270;
    o.height = 480;
    std::string error;
    if (!window.open(o, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < SdlWindow::kSettleFrames + 5; ++i) window.runFrame();
    for (auto _ : state) window.runFrame();
    state.counters["period_ms"] = window.refreshPeriod() * 1000.0;
}

void WindowFrameMoving(benchmark::State& state) { WindowFrame(state, true); }
void WindowFrameStill(benchmark::State& state) { WindowFrame(state, false); }

}  // namespace

BENCHMARK(WindowFrameMoving)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(WindowFrameStill)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
