// One whole shot on a full board (770 bubbles in 70 rows): from the release that throws
// the catapult bubble to its snap into a cell and the start of the clean-up after it. The
// level is built and scrolled outside the timing; the frames of the shot are a counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/SimRunner.h"
#include "engine/Math.h"
#include "level/GameContext.h"
#include "level/mainscript.h"

namespace {

using riverpop::Game;
using riverpop::mainscript;
using riverpop::SimOptions;
using riverpop::SimRunner;

// The benchmarks share the tests' full-board level file.
const std::string kFullBoard =
    std::string(RIVERPOP_SOURCE_ASSETS) + "/../tests/fixtures/levels/board/full";

// Arg: the throw's angle in degrees (90 straight up; 35 off the right wall).
void WholeShotOnFullBoard(benchmark::State& state) {
    const float angle = static_cast<float>(state.range(0)) * eng::kPi / 180.0f;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SimOptions options;
        options.levelsDir = kFullBoard;
        auto sim = std::make_unique<SimRunner>(options);
        std::string error;
        if (!sim->start(&error) || !sim->runUntil([&] { return sim->gateOpen(); }, 3000)) {
            state.SkipWithError(error.empty() ? "the launch gate never opened" : error.c_str());
            break;
        }
        const eng::Vec3 aim =
            eng::Vec3{0, -4.3f, 0} + eng::Vec3{std::cos(angle), std::sin(angle), 0} * 12.0f;
        int64_t before = sim->frames();
        state.ResumeTiming();

        sim->fire(aim);
        bool done = sim->runUntil(
            [&] {
                return !Game(sim->scene()).mainscript.Instance->newBall2 &&
                       !Game(sim->scene()).mainscript.Instance->checkBall;
            },
            600);

        state.PauseTiming();
        frames += sim->frames() - before;
        if (!done) state.SkipWithError("the shot never came to rest");
        sim.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(WholeShotOnFullBoard)
    ->Arg(90)
    ->Arg(35)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
