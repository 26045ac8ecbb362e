// The cost of a game frame over a long level: 200,000 frames (about 55 minutes of play)
// of the built-in player on a level that cannot end (its animal sits in the top row and
// the moves are topped up). Each block of 25,000 frames reports its mean cost (the built-in
// player's choices included) and the scene's object count at its end, which shows what
// would pile up. The cost must stay flat: the goal is on the last block against the
// second (at most 1.25 times; the first is dearer, its board still full).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/AutoPlayer.h"
#include "app/SimRunner.h"
#include "engine/Scene.h"
#include "level/GameContext.h"

namespace {

using riverpop::AutoPlayer;
using riverpop::SimOptions;
using riverpop::SimRunner;

const std::string kLongLevel =
    std::string(RIVERPOP_SOURCE_ASSETS) + "/../tests/fixtures/levels/long";

void LongLevelFrameCost(benchmark::State& state) {
    constexpr int kBlocks = 8;
    constexpr int kFramesPerBlock = 25000;
    for (auto _ : state) {
        SimOptions o;
        o.levelsDir = kLongLevel;
        o.autoplay = true;
        o.seed = 3;
        o.maxFrames = int64_t{kBlocks} * kFramesPerBlock;
        SimRunner sim(o);
        sim.player = AutoPlayer::ChooseShot;
        std::string error;
        if (!sim.start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        double second = 0, last = 0;
        for (int block = 0; block < kBlocks; ++block) {
            // A block holds about 200 shots; the level's 999 moves are topped up between.
            riverpop::Game(sim.scene()).LevelData.SetLimitAmount(999);
            auto start = std::chrono::steady_clock::now();
            sim.run(static_cast<int64_t>(block + 1) * kFramesPerBlock);
            double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (sim.levelOver() ||
                sim.frames() != static_cast<int64_t>(block + 1) * kFramesPerBlock) {
                state.SkipWithError("the long level ended; it must not");
                return;
            }
            double us = seconds / kFramesPerBlock * 1e6;
            if (block == 1) second = us;
            last = us;
            char name[48];
            std::snprintf(name, sizeof name, "us_frames_%03dk",
                          (block + 1) * kFramesPerBlock / 1000);
            state.counters[name] = us;
            std::snprintf(name, sizeof name, "objects_%03dk", (block + 1) * kFramesPerBlock / 1000);
            state.counters[name] = static_cast<double>(sim.scene().objectCount());
        }
        state.counters["last_over_25k"] = last / second;
        state.counters["shots"] = static_cast<double>(sim.shotsFired());
    }
}
BENCHMARK(LongLevelFrameCost)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
