// The software window's drawing of a level in play, without a window or an X server: level 1
// (seed 1) gets the throws bench/window.sh makes (pressed for 0.25 s, one every 1.2 s) and
// every display frame is drawn incrementally onto a surface that keeps its pixels, in the
// format of a 24-bit X window. Only the drawing is timed (thread CPU time, the game's
// frames excluded), so the figure moves with the renderer alone and repeats from run to run.
// Counters: drawing ms per frame, per frame-megapixel (the window's goal counts everything
// at 1.22), and the game's own ms per frame beside it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "SoftwareTarget.h"
#include "ThreadClock.h"
#include "app/SimRunner.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"

namespace {

using riverpop::SimOptions;
using riverpop::SimRunner;

void PlayDrawn(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SoftwareTarget target(w, h);
    SDL_Surface* surface = target.surface();
    SDL_Renderer* sdl = target.renderer();
    if (!sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    double drawn = 0, game = 0, share = 0, ops = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        SimOptions o;
        o.level = 1;
        o.seed = 1;
        SimRunner sim(o);
        std::string error;
        if (!sim.start(&error) || !sim.runUntil([&] { return sim.gateOpen(); }, 3000)) {
            state.SkipWithError(error.empty() ? "level 1 never opened its launch gate"
                                              : error.c_str());
            break;
        }
        eng::Scene& scene = sim.scene();
        scene.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
        eng::SdlRenderer drawer(sdl);
        drawer.setIncremental(true);
        drawer.setKeepsPixels(true);
        drawer.setSoftwareTarget([surface] { return surface; });  // as the window does
        auto frame = [&](bool timed) {
            double t0 = threadSeconds();
            sim.frame();
            double t1 = threadSeconds();
            drawer.draw(scene, w, h);
            SDL_RenderFlush(sdl);
            double t2 = threadSeconds();
            if (!timed) return;
            game += t1 - t0;
            drawn += t2 - t1;
            share += drawer.stats().redrawnShare;
            ops += drawer.stats().operations;
            ++frames;
        };
        // The thrower's sways and the first pictures settle, as in bench/window.sh.
        for (int i = 0; i < 480; ++i) frame(false);
        double before = drawn;
        for (float x : {0.2f, 0.8f, 0.35f, 0.65f, 0.5f, 0.25f}) {
            eng::Vec2 at{x * w, 0.45f * h};
            scene.input().pointerMove(at);
            scene.input().pointerPress(at);
            for (int i = 0; i < 15; ++i) frame(true);
            scene.input().pointerRelease(at);
            for (int i = 0; i < 57; ++i) frame(true);
        }
        state.SetIterationTime(drawn - before);
    }
    if (frames > 0) {
        double mpx = w * static_cast<double>(h) / 1e6;
        state.counters["draw_ms_per_frame"] = drawn * 1e3 / static_cast<double>(frames);
        state.counters["draw_ms_per_frame_mpx"] = drawn * 1e3 / static_cast<double>(frames) / mpx;
        state.counters["game_ms_per_frame"] = game * 1e3 / static_cast<double>(frames);
        state.counters["redrawn_share"] = share / static_cast<double>(frames);
        state.counters["operations"] = ops / static_cast<double>(frames);
    }
}
BENCHMARK(PlayDrawn)
    ->Args({546, 972})
    ->Args({1080, 1920})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
