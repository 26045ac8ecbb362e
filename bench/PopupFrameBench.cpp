// The longest frames of the software window's drawing (and the game's frame with it) at the
// moments that make pictures: popups growing in over the level map (a level's start, the
// lives it sends to without lives, the shop their refill sends to without gems), the shop
// closing over them, and the map dragged a screen up and back. Thread CPU time per frame, so
// a frame's cost shows apart from the machine's load. Counters: the longest frame of each
// moment, in ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "SoftwareTarget.h"
#include "ThreadClock.h"
#include "app/SimRunner.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"

namespace {

using riverpop::SimOptions;
using riverpop::SimRunner;

eng::UiButton* button(eng::Scene& s, const char* popup, const char* name) {
    eng::GameObject* root = riverpop::GamePopups::CanvasChild(s, popup);
    eng::GameObject* panel = root ? root->findChild("Image") : nullptr;
    eng::GameObject* b = panel ? panel->findChild(name) : nullptr;
    return b ? b->getComponent<eng::UiButton>() : nullptr;
}

void PopupFrames(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SoftwareTarget target(w, h);
    SDL_Surface* surface = target.surface();
    SDL_Renderer* sdl = target.renderer();
    if (!sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    double worst[6] = {0, 0, 0, 0, 0, 0};
    for (auto _ : state) {
        SimRunner sim(SimOptions{});
        std::string error;
        if (!sim.start(&error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        eng::Scene& scene = sim.scene();
        scene.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
        scene.loadScene("map");
        eng::SdlRenderer drawer(sdl);
        drawer.setIncremental(true);
        drawer.setKeepsPixels(true);
        drawer.setSoftwareTarget([surface] { return surface; });
        auto frames = [&](int n, double* most) {
            for (int i = 0; i < n; ++i) {
                double t0 = threadSeconds();
                scene.frame(1.0f / 60);
                drawer.draw(scene, w, h);
                SDL_RenderFlush(sdl);
                if (most) *most = std::max(*most, threadSeconds() - t0);
            }
        };
        frames(120, nullptr);
        // A screen's drag up and back, three times.
        for (int k = 0; k < 3; ++k)
            for (float dir : {1.0f, -1.0f}) {
                eng::Vec2 at{0.5f * w, 0.5f * h - dir * 0.3f * h};
                scene.input().pointerMove(at);
                scene.input().pointerPress(at);
                for (int i = 0; i < 40; ++i) {
                    at.y += dir * 0.6f * h / 40;
                    scene.input().pointerMove(at);
                    frames(1, &worst[0]);
                }
                scene.input().pointerRelease(at);
                frames(60, &worst[0]);
            }
        riverpop::GameContext& game = riverpop::Game(scene);
        game.InitScript.Lifes = 0;
        game.InitScript.Gems = 0;
        if (game.InitScript.Instance) game.InitScript.Instance->OnLevelClicked(1);
        frames(90, &worst[1]);
        const char* steps[][2] = {{"MenuPlay", "Play"}, {"LiveShop", "Refill"}, {"Shop", "Close"}};
        for (int i = 0; i < 3; ++i) {
            eng::UiButton* b = button(scene, steps[i][0], steps[i][1]);
            if (!b) {
                state.SkipWithError((std::string("no button ") + steps[i][1]).c_str());
                break;
            }
            b->click();
            frames(90, &worst[2 + i]);
        }
    }
    state.counters["map_drag_ms"] = worst[0] * 1000;
    state.counters["start_ms"] = worst[1] * 1000;
    state.counters["lives_ms"] = worst[2] * 1000;
    state.counters["shop_ms"] = worst[3] * 1000;
    state.counters["shop_closed_ms"] = worst[4] * 1000;
}

}  // namespace

BENCHMARK(PopupFrames)
    ->Args({1080, 1920})
    ->Args({546, 972})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
