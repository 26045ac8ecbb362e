// The aiming line's promise at scale: 10,000 random aims spread over every shipped level,
// each thrown as soon as the launch gate would let a player through or up to 0.75 s later
// (the board still rippling, popping, dropping, scrolling or turning), at 30, 60 and 144
// display frames a second. A throw keeps its promise when it settles in the cell the line
// showed at the release (or, promised to fly off, settles nowhere). Reports the share kept
// as the counter "kept_share" (the goal is 1) and every broken promise on stderr.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/SimRunner.h"
#include "bubbles/FlightPath.h"
#include "bubbles/ball.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/LevelData.h"

namespace {

using riverpop::SimOptions;
using riverpop::SimRunner;
using riverpop::SimThrow;

constexpr int kAims = 10000;

int ShippedLevels() {
    int n = 0;
    while (std::filesystem::exists(std::string(RIVERPOP_SOURCE_ASSETS) + "/Levels/" +
                                   std::to_string(n + 1) + ".txt"))
        ++n;
    return n;
}

void PromiseKept(benchmark::State& state) {
    const float fps = static_cast<float>(state.range(0));
    const int levels = ShippedLevels();
    if (levels == 0) {
        state.SkipWithError("no shipped levels");
        return;
    }
    for (auto _ : state) {
        std::mt19937 rng(static_cast<uint32_t>(fps));
        int aims = 0, kept = 0, lost = 0, banked = 0;
        for (int level = 1; level <= levels; ++level) {
            // Each level its share of the aims, over as many plays as it takes.
            int quota = kAims * level / levels - kAims * (level - 1) / levels;
            for (uint64_t seed = 1; quota > 0 && seed < 50; ++seed) {
                SimOptions o;
                o.level = level;
                o.seed = seed;
                o.fps = fps;
                SimRunner sim(o);
                std::string error;
                if (!sim.start(&error)) {
                    state.SkipWithError(error.c_str());
                    return;
                }
                int stalls = 0;
                while (quota > 0 && !sim.levelOver() && stalls < 3) {
                    eng::Vec3 aim{std::uniform_real_distribution<float>(-3.4f, 3.4f)(rng),
                                  std::uniform_real_distribution<float>(-1.8f, 4.4f)(rng), 0};
                    auto ready = [&] {
                        riverpop::ball* b = riverpop::ball::InCatapult(sim.scene());
                        return b && b->WouldLaunchAt(aim);
                    };
                    if (!sim.runUntil([&] { return ready() || sim.levelOver(); }, 3000) ||
                        sim.levelOver()) {
                        ++stalls;
                        continue;
                    }
                    int wait = std::uniform_int_distribution<int>(0, 45)(rng);
                    for (int f = 0; f < wait && ready(); ++f) sim.frame();
                    if (!ready()) continue;
                    riverpop::ball* thrown = riverpop::ball::InCatapult(sim.scene());
                    bool bank =
                        riverpop::FlightPath::Trace(sim.scene(), thrown->gameObject(), aim.xy())
                            .bounces > 0;
                    sim.fire(aim);
                    if (!sim.runUntil([&] { return sim.throws().back().done; }, 1500)) {
                        ++stalls;
                        continue;
                    }
                    const SimThrow& t = sim.throws().back();
                    ++aims;
                    --quota;
                    if (bank) ++banked;
                    if (t.promisedRow < 0) ++lost;
                    if (t.promisedRow == t.settledRow && t.promisedCol == t.settledCol) {
                        ++kept;
                    } else {
                        std::fprintf(stderr,
                                     "broken promise: level %d seed %llu at %g fps, aim (%.3f, "
                                     "%.3f) after %d frames: promised (%d, %d), settled (%d, %d)\n",
                                     level, static_cast<unsigned long long>(seed),
                                     static_cast<double>(fps), static_cast<double>(aim.x),
                                     static_cast<double>(aim.y), wait, t.promisedRow, t.promisedCol,
                                     t.settledRow, t.settledCol);
                    }
                    // Moves topped up so that the board keeps changing under the aims.
                    if (riverpop::Game(sim.scene()).LevelData.LimitAmount() < 3)
                        riverpop::Game(sim.scene()).LevelData.SetLimitAmount(10);
                }
            }
        }
        state.counters["aims"] = aims;
        state.counters["kept"] = kept;
        state.counters["promised_lost"] = lost;
        state.counters["bank_shots"] = banked;
        state.counters["kept_share"] = aims ? static_cast<double>(kept) / aims : 0.0;
        std::fprintf(stderr,
                     "promise at %g fps: %d of %d aims kept (%.4f); %d off a wall, %d promised no "
                     "cell (off the board or swallowed)\n",
                     static_cast<double>(fps), kept, aims, aims ? 1.0 * kept / aims : 0.0, banked,
                     lost);
    }
}

}  // namespace

BENCHMARK(PromiseKept)
    ->Arg(30)
    ->Arg(60)
    ->Arg(144)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->ArgName("fps");
