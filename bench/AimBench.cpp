// Cost of the aiming line over a full board (770 bubbles, 781 cells): the per-frame cast
// and the laying of the dots while the pointer sweeps, against the pointer at rest and a
// whole frame of the scene.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/DrawLine.h"
#include "extras/LinePoint.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/mainscript.h"

namespace {

using namespace eng;
using riverpop::DrawLine;
using riverpop::Game;
using riverpop::mainscript;
namespace Layers = riverpop::Layers;

constexpr float kDt = 1.0f / 60.0f;
constexpr Vec2 kStart{0, -4.8f};

// The reference layout: 11 columns across the 7.2-unit view, the lowest row at 1.2.
constexpr int kRows = 71, kCols = 11;
constexpr float kPitchX = 0.62f, kPitchY = 0.536f, kBubble = 0.468f;

class AimBoard {
  public:
    AimBoard() {
        GameObject* cam = scene_.createObject("Main Camera");
        cam->setTag("MainCamera");
        camera_ = cam->addComponent<Camera>();
        box("wallLeft", {-3.7f, 0}, {0.2f, 60}, Layers::Border, false);
        box("wallRight", {3.7f, 0}, {0.2f, 60}, Layers::Border, false);
        box("GameOverBorder", {0, -2}, {7.2f, 0.1f}, Layers::Border, true);
        box("TopBorder", {0, 1.2f + kRows * kPitchY}, {7.2f, 0.2f}, Layers::Top, false);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                Vec2 at{-3.1f + kPitchX * static_cast<float>(c) + (r % 2 ? kPitchX / 2 : 0),
                        1.2f + kPitchY * static_cast<float>(kRows - 1 - r)};
                // Cells keep their colliders off except while a thrown bubble looks for one.
                box("mesh", at, {kBubble, kBubble}, Layers::Mesh, true)
                    ->getComponent<BoxCollider2D>()
                    ->setEnabled(false);
                // Every row but the top one is full: 770 bubbles.
                if (r * kCols + c > 10) box("ball", at, {kBubble, kBubble}, Layers::Ball, false);
            }
        }
        // Playing, with a bubble ready in the catapult: the line shows only what a release
        // would throw.
        scene_.createObject("GamePlay")->addComponent<riverpop::GamePlay>();
        scene_.frame(kDt);
        Game(scene_).GamePlay.SetGameStatus(riverpop::GameState::Playing);
        GameObject* controller = scene_.createObject("controller");
        controller->setActive(false);
        Game(scene_).mainscript.Instance = controller->addComponent<mainscript>();
        GameObject* cell = scene_.createObject("boxCatapult");
        cell->setPosition({kStart, 0});
        GameObject* bubble = scene_.createObject("ball");
        bubble->setPosition({kStart, 0});
        bubble->addComponent<SpriteRenderer>()->sprite = scene_.resources().sprite("ball_green");
        bubble->addComponent<riverpop::ball>()->newBall = true;
        cell->addComponent<riverpop::Grid>()->busy = bubble;
        Game(scene_).mainscript.Instance->boxCatapult = cell;

        scene_.registerTemplate("Prefabs/AimDot", [](Scene& s) {
            GameObject* dot = s.createObject("AimDot");
            dot->addComponent<SpriteRenderer>()->sprite = s.resources().sprite("aim_dot");
            dot->addComponent<riverpop::LinePoint>();
            return dot;
        });
        GameObject* aim = scene_.createObject("aimLine");
        aim->setPosition({kStart, 0});
        line_ = aim->addComponent<DrawLine>();
        scene_.frame(kDt);
        // A sweep from far left to far right: some aims bounce, most end on the board.
        // Held above the launch gate.
        for (int i = 0; i < 32; ++i) {
            float a = (-60.0f + 120.0f * static_cast<float>(i) / 31.0f) * kDegToRad;
            sweep_.push_back(
                camera_->worldToScreen({kStart + Vec2{std::sin(a), std::cos(a)} * 8.0f, 0}));
        }
        scene_.input().pointerPress(sweep_[0]);
        scene_.frame(kDt);
    }

    Scene& scene() { return scene_; }
    DrawLine& line() { return *line_; }
    Vec2 nextPointer() {
        next_ = (next_ + 1) % sweep_.size();
        return sweep_[next_];
    }

  private:
    GameObject* box(const char* name, Vec2 at, Vec2 size, int layer, bool trigger) {
        GameObject* o = scene_.createObject(name);
        o->setPosition({at, 0});
        o->setLayer(layer);
        auto* c = o->addComponent<BoxCollider2D>();
        c->setSize(size);
        c->setTrigger(trigger);
        return o;
    }

    Scene scene_;
    Camera* camera_ = nullptr;
    DrawLine* line_ = nullptr;
    std::vector<Vec2> sweep_;
    size_t next_ = 0;
};

// One update of the line with the pointer moving: the path traced and its dots laid again.
void AimUpdatePointerMoving(benchmark::State& state) {
    AimBoard board;
    for (auto _ : state) {
        board.scene().input().pointerMove(board.nextPointer());
        board.line().update();
    }
    benchmark::DoNotOptimize(Game(board.scene()).DrawLine.waypoints);
}
BENCHMARK(AimUpdatePointerMoving)->Unit(benchmark::kMicrosecond);

// The pointer at rest: the path is still traced every frame, the dots are left to flow.
void AimUpdatePointerResting(benchmark::State& state) {
    AimBoard board;
    board.line().update();
    for (auto _ : state) board.line().update();
    benchmark::DoNotOptimize(Game(board.scene()).DrawLine.waypoints);
}
BENCHMARK(AimUpdatePointerResting)->Unit(benchmark::kMicrosecond);

// A whole frame of the board scene while aiming, for the line's share of it.
void AimFramePointerMoving(benchmark::State& state) {
    AimBoard board;
    for (auto _ : state) {
        board.scene().input().pointerMove(board.nextPointer());
        board.scene().frame(kDt);
    }
}
BENCHMARK(AimFramePointerMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
