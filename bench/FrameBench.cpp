// The game scene headless: one game frame on a full board (770 bubbles, every cell built)
// while idle and while a shot flies; the simulator's speed on an ordinary level played by
// the built-in player, as scene seconds per wall second; and the peak resident memory of
// a whole level, played by the `riverpop` binary beside this one in a process of its own.
// Goals: idle frame at most 0.28 ms, simulator at least 200 times real time, at most 80 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/SimRunner.h"
#include "bubbles/ball.h"
#include "engine/GameObject.h"
#include "level/GameContext.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace {

using riverpop::AutoPlayer;
using riverpop::Game;
using riverpop::mainscript;
using riverpop::SimOptions;
using riverpop::SimRunner;

const std::string kFullBoard =
    std::string(RIVERPOP_SOURCE_ASSETS) + "/../tests/fixtures/levels/board/full";

std::unique_ptr<SimRunner> FullBoard(benchmark::State& state) {
    SimOptions o;
    o.levelsDir = kFullBoard;
    auto sim = std::make_unique<SimRunner>(o);
    std::string error;
    if (!sim->start(&error) || !sim->runUntil([&] { return sim->gateOpen(); }, 3000)) {
        state.SkipWithError(error.empty() ? "the full board never opened the launch gate"
                                          : error.c_str());
        return nullptr;
    }
    return sim;
}

void Describe(benchmark::State& state, SimRunner& sim) {
    if (mainscript* ms = Game(sim.scene()).mainscript.Instance.get(); ms && ms->Balls)
        state.counters["bubbles"] = static_cast<double>(ms->Balls->childCount());
    if (riverpop::creatorBall* cb = Game(sim.scene()).creatorBall.Instance.get())
        state.counters["cells"] = static_cast<double>(cb->squares.size());
}

void FullBoardFrameIdle(benchmark::State& state) {
    auto sim = FullBoard(state);
    if (!sim) return;
    Describe(state, *sim);
    for (auto _ : state) sim->frame();
}
BENCHMARK(FullBoardFrameIdle)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

bool ShotInFlight(SimRunner& sim) {
    mainscript* ms = Game(sim.scene()).mainscript.Instance.get();
    eng::GameObject* b = ms ? ms->newBall2.get() : nullptr;
    auto* bc = b ? b->getComponent<riverpop::ball>() : nullptr;
    return bc && bc->setTarget;
}

// Only the frames in which the thrown bubble is in the air are timed; the landing, the
// clean-up and the next bubble's arrival run between them untimed. A fresh board now and
// then keeps it full.
void FullBoardFrameShotInFlight(benchmark::State& state) {
    auto sim = FullBoard(state);
    if (!sim) return;
    Describe(state, *sim);
    const float angles[] = {80, 100, 40, 140};
    int shots = 0;
    for (auto _ : state) {
        if (!ShotInFlight(*sim)) {
            state.PauseTiming();
            if (++shots % 8 == 0) {
                sim.reset();
                sim = FullBoard(state);
            }
            if (!sim || !sim->runUntil([&] { return sim->gateOpen(); }, 3000)) {
                state.SkipWithError("the launch gate did not open again");
                break;
            }
            eng::Vec2 d = AutoPlayer::Direction(angles[shots % 4]);
            sim->fire(eng::Vec3{eng::Vec2{0, -4.3f} + d * 8.0f, 0});
            state.ResumeTiming();
        }
        sim->frame();
    }
    state.counters["shots"] = shots;
}
BENCHMARK(FullBoardFrameShotInFlight)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A whole level, start to end, as `riverpop sim --autoplay` plays it.
void SimulatorSpeed(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        SimOptions o;
        o.level = static_cast<int>(state.range(0));
        o.seed = 1;
        o.autoplay = true;
        SimRunner sim(o);
        sim.player = AutoPlayer::ChooseShot;
        std::string error;
        if (!sim.start(&error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        sim.run();
        frames += sim.frames();
    }
    double sceneSeconds = static_cast<double>(frames) / 60.0;
    state.counters["scene_s"] = sceneSeconds / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = benchmark::Counter(sceneSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(SimulatorSpeed)
    ->ArgName("level")
    ->Arg(12)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

// Peak resident set of a child process that plays one level to its end.
double PeakResidentMegabytes(const std::vector<std::string>& args, std::string* error) {
    std::string binary =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "riverpop").string();
    if (access(binary.c_str(), X_OK) != 0) {
        *error = "no riverpop binary beside the benchmarks: " + binary;
        return 0;
    }
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        *error = "cannot start a process";
        return 0;
    }
    if (pid == 0) {
        // The level's result goes nowhere; only its memory is wanted.
        if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDOUT_FILENO);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "the level's process failed";
        return 0;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void PeakMemoryWholeLevel(benchmark::State& state) {
    std::vector<std::string> args{"sim", "--autoplay", "--seed", "1"};
    if (state.range(0) == 0) {
        args.insert(args.end(), {"--level", "1", "--levels", kFullBoard});
        state.SetLabel("full board");
    } else {
        args.insert(args.end(), {"--level", std::to_string(state.range(0))});
    }
    double peak = 0;
    for (auto _ : state) {
        std::string error;
        peak = PeakResidentMegabytes(args, &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(PeakMemoryWholeLevel)
    ->ArgName("level")
    ->Arg(32)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

}  // namespace
