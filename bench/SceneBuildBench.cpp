// Building the game scene of a full board: loading "game" and its first frame, in which
// the board builder reads the level, lays out the 781 cells, places the 770 bubbles and
// links them. Goal: a median of at most 15 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/AudioOut.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "level/creatorBall.h"
#include "scenes/GameScene.h"

namespace {

using riverpop::GameScene;

const std::string kFullBoard =
    std::string(RIVERPOP_SOURCE_ASSETS) + "/../tests/fixtures/levels/board/full";

void BuildGameSceneFullBoard(benchmark::State& state) {
    // One set of resources for all runs, as in the game, where it outlives scene loads.
    eng::Resources resources;
    resources.setFolder("Levels", kFullBoard);
    eng::RecordingAudioOut audio;
    size_t bubbles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<eng::Scene>(eng::SceneServices{nullptr, &resources, &audio});
        GameScene::RegisterAll(*scene);
        scene->store().setInt("OpenLevel", 1);
        state.ResumeTiming();

        scene->loadScene("game");
        scene->frame(1.0f / 60.0f);

        state.PauseTiming();
        if (eng::GameObject* holder = scene->find("-Ball")) bubbles = holder->childCount();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["bubbles"] = static_cast<double>(bubbles);
}
BENCHMARK(BuildGameSceneFullBoard)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
