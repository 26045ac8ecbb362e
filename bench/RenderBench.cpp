// Cost of drawing one frame with the SDL backend into a 1080 x 1920 software target, with
// the raster and text caches warm: 770 bubble sprites in the board's layout (most rows
// above the view, as in a deep level), 770 sprites all on screen, and the empty frame
// (clear, background, bars) to compare against.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiElement.h"

namespace {

using namespace eng;

constexpr int kW = 1080, kH = 1920;
const char* const kBalls[] = {"ball_red", "ball_blue", "ball_green", "ball_yellow", "ball_violet"};

// Board and AllVisible hold the same 770 sprites and score text, so they differ only in where the
// sprites lie and how large they are.
enum class Layout { Empty, Board, AllVisible };

// Owns the scene and the software target it is drawn to. A failed surface or renderer leaves
// drawer_ null, so ok() must be true before frame() or stats(), which use drawer_ unchecked.
class RenderFixture {
  public:
    explicit RenderFixture(Layout layout) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (renderer_) drawer_ = std::make_unique<SdlRenderer>(renderer_);

        GameObject* cam = scene_.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        // Only the camera exists at this point, so the empty case has no sprites, canvas or text.
        if (layout == Layout::Empty) return;
        Resources& res = scene_.resources();
        auto* bg = scene_.createObject("Background")->addComponent<SpriteRenderer>();
        bg->sprite = res.sprite("background");
        bg->size = {7.2f, 12.8f};
        bg->sortingLayer = 0;
        for (int i = 0; i < 770; ++i) {
            int row = i / 11, col = i % 11;
            GameObject* o = scene_.createObject("ball");
            if (layout == Layout::Board) {
                // 11 columns across the view, rows upwards from the lowest at 1.2.
                o->setPosition(
                    {-3.6f + 0.33f + col * 0.655f + (row % 2) * 0.327f, 1.2f + row * 0.57f, 0});
            } else {
                // 22 columns by 35 rows at half scale: x runs from -3.4 to 3.32 and y from 5.8
                // down to -5.42, inside the 7.2 by 12.8 background.
                o->setPosition({-3.4f + (i % 22) * 0.32f, 5.8f - (i / 22) * 0.33f, 0});
                o->setLocalScale({0.5f, 0.5f, 1});
            }
            auto* s = o->addComponent<SpriteRenderer>();
            // Neighbours in a row get different pictures: i = 12 is row 1, column 1, so (3 + 1) %
            // 5 picks ball_violet, and i = 13 wraps to ball_red.
            s->sprite = res.sprite(kBalls[(row * 3 + col) % 5]);
            s->sortingLayer = 2;
        }
        GameObject* canvas = scene_.createObject("Canvas");
        canvas->addComponent<Canvas>();
        GameObject* score = scene_.createObject("Score", canvas);
        score->setLocalPosition({-300, 880, 0});
        auto* text = score->addComponent<UiText>();
        text->text = "Score 12340";
        text->size = {400, 100};
        text->outline = {0, 0, 0, 1};
    }
    ~RenderFixture() {
        // Teardown runs against the order of construction: the drawer uses the renderer, which
        // draws into the surface. Left to the member destructors, the drawer would outlive its
        // renderer.
        drawer_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return drawer_ != nullptr; }
    void frame() {
        drawer_->draw(scene_, kW, kH);
        // SDL may queue draw commands; the flush carries them out here, so their cost falls inside
        // the timed frame.
        SDL_RenderFlush(renderer_);
    }
    const SdlRenderer::Stats& stats() const { return drawer_->stats(); }

  private:
    Scene scene_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
};

void runFrames(benchmark::State& state, Layout layout) {
    RenderFixture f(layout);
    if (!f.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    // Warm: the ladder rung, then the exact raster of every size.
    for (int i = 0; i < 3; ++i) f.frame();
    // Count after the warm-up, subtracted below so that the counter shows only rasters made in the
    // timed loop; 0 means the caches served every frame.
    uint64_t rasters = f.stats().spritesRasterized;
    for (auto _ : state) f.frame();
    state.counters["drawn"] = f.stats().drawn;
    state.counters["rasters_in_loop"] = double(f.stats().spritesRasterized - rasters);
}

void BM_RenderEmptyFrame(benchmark::State& state) { runFrames(state, Layout::Empty); }
void BM_RenderBoard770(benchmark::State& state) { runFrames(state, Layout::Board); }
void BM_RenderAllVisible770(benchmark::State& state) { runFrames(state, Layout::AllVisible); }

}  // namespace

// No fixed iteration count: the library picks one and may call the function several times, each
// building and warming a new fixture before its timed loop.
BENCHMARK(BM_RenderEmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBoard770)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAllVisible770)->Unit(benchmark::kMillisecond);
