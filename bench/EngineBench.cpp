// The engine alone under a board's load: 1,600 objects (770 sprites with box colliders in
// a tight grid, 781 cells with sensors, 50 dynamic circles falling through them), its
// headless frame against an empty scene's, and one overlap-circle query and one line
// cast over that grid. Goal: the loaded frame at most 0.25 ms median.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"

namespace {

using namespace eng;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCols = 11, kRows = 70, kCellRows = 71, kFalling = 50;
constexpr float kPitchX = 0.6192f, kPitchY = 0.5364f, kSize = 0.468f;
constexpr int kBubbleLayer = 9, kCellLayer = 10, kFallingLayer = 13;

Vec2 cellAt(int r, int c) {
    return {-3.25f + (r % 2 ? kPitchX * 0.5f : 0) + kPitchX * static_cast<float>(c),
            4.3f - kPitchY * static_cast<float>(r)};
}

class LoadedScene {
  public:
    explicit LoadedScene(bool loaded) {
        if (!loaded) return;
        Physics2D& ph = scene_.physics();
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b) ph.setLayerCollision(a, b, false);
        // As in the game, falling bubbles pass the board's bubbles by; they do touch the
        // cells' sensors on their way down, so triggers begin and stay every step.
        ph.setLayerCollision(kFallingLayer, kCellLayer, true);
        for (int r = 0; r < kCellRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                GameObject* cell = scene_.createObject("cell");
                cell->setPosition({cellAt(r, c), 0});
                cell->setLayer(kCellLayer);
                auto* sensor = cell->addComponent<BoxCollider2D>();
                sensor->setSize({kPitchX * 0.5f, kPitchY * 0.5f});
                sensor->setTrigger(true);
            }
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                GameObject* bubble = scene_.createObject("ball");
                bubble->setPosition({cellAt(r, c), 0});
                bubble->setLayer(kBubbleLayer);
                auto* sr = bubble->addComponent<SpriteRenderer>();
                sr->size = {0.64f, 0.64f};
                bubble->addComponent<BoxCollider2D>()->setSize({kSize, kSize});
            }
        for (int i = 0; i < kFalling; ++i) dropCircle(i);
        // Long enough for every circle to be at its own point of a fall, as in play.
        for (int i = 0; i < 120; ++i) frame();
    }

    // As in the game, where a falling bubble is removed 16 units down, a circle that has
    // fallen that far starts again from where it began, so the load never ends.
    void frame() {
        scene_.frame(kFrame);
        for (size_t i = 0; i < falling_.size(); ++i)
            if (falling_[i]->position().y < spawn_[i].y - kFallDepth) {
                falling_[i]->setPosition({spawn_[i], 0});
                falling_[i]->getComponent<Rigidbody2D>()->setVelocity({0, 0});
            }
    }
    Scene& scene() { return scene_; }
    size_t objects() const { return scene_.objectCount(); }

  private:
    // Spread over the grid's columns and down its height, each at its own stage of a fall.
    void dropCircle(int i) {
        GameObject* o = scene_.createObject("falling");
        o->setLayer(kFallingLayer);
        Vec2 at{cellAt(0, i % kCols).x + 0.1f, 4.0f - 1.9f * static_cast<float>(i % 10)};
        o->setPosition({at, 0});
        o->addComponent<CircleCollider2D>()->setRadius(0.3f);
        o->addComponent<Rigidbody2D>();
        falling_.push_back(o);
        spawn_.push_back(at);
    }

    static constexpr float kFallDepth = 16.0f;
    Scene scene_;
    std::vector<GameObject*> falling_;
    std::vector<Vec2> spawn_;
};

void EngineFrameLoaded(benchmark::State& state) {
    LoadedScene s(true);
    for (auto _ : state) s.frame();
    state.counters["objects"] = static_cast<double>(s.objects());
}
BENCHMARK(EngineFrameLoaded)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void EngineFrameEmpty(benchmark::State& state) {
    LoadedScene s(false);
    for (auto _ : state) s.frame();
}
BENCHMARK(EngineFrameEmpty)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// One query of the landing search's size in the middle of the grid, bubbles only.
void EngineOverlapCircle(benchmark::State& state) {
    LoadedScene s(true);
    Physics2D& ph = s.scene().physics();
    size_t found = 0;
    int i = 0;
    for (auto _ : state) {
        Vec2 at = cellAt(20 + i % 20, i % kCols);
        found += ph.overlapCircleAll(at, 0.46f, layerBit(kBubbleLayer)).size();
        ++i;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(EngineOverlapCircle)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// One cast from below the board up through all of it, every hit reported.
void EngineLineCast(benchmark::State& state) {
    LoadedScene s(true);
    Physics2D& ph = s.scene().physics();
    size_t hits = 0;
    int i = 0;
    for (auto _ : state) {
        float x = -3.0f + 0.37f * static_cast<float>(i % 17);
        hits += ph.linecastAll({x, -34}, {x * 0.5f, 5}, layerBit(kBubbleLayer)).size();
        ++i;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(EngineLineCast)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
