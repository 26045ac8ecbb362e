// Game-logic cost of the after-shot clean-up on a full board of 770 bubbles (all 70 rows):
// the landed shot's group search (checkNearestColor, with the first step of its pop) and
// the connection test of every cluster (the walk of destroyAloneBall: neighbour lists,
// snapshot, a search from every start, the drop of what is cut off), without the waits the
// rules prescribe between them. In two colours the groups are huge; in five, small. Each
// repetition plays one shot on a freshly built board; the median is the figure. Counters:
// search_ms (the group search), walk_ms = neighbours_ms + searches_ms (the snapshot and the
// starts) + drops_ms, starts (searches, one frame each in play), steps (recursive steps), group,
// fell, lists_made (the neighbour lists the landing and the pops made again, of 770).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/SimRunner.h"
#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "bubbles/bouncer.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace {

using namespace riverpop;
using Clock = std::chrono::steady_clock;

// A Vertical level whose 70 rows are all full, coloured from a fixed sequence.
std::string FullLevel(int colours, uint32_t seed) {
    std::string t = "MODE 0\nSIZE 11/70\nLIMIT 0/50\nCOLOR LIMIT " + std::to_string(colours) +
                    "\nSTARS 100000/200000/300000\n";
    uint32_t x = seed;
    for (int r = 0; r < 70; ++r) {
        for (int c = 0; c < 11; ++c) {
            x = x * 1664525u + 1013904223u;
            t += (c ? " " : "") + std::to_string(1 + (x >> 16) % static_cast<uint32_t>(colours));
        }
        t += "\n";
    }
    return t;
}

class FullBoard {
  public:
    FullBoard(int colours, uint32_t seed) {
        char templ[] = "/tmp/riverpop-bench-XXXXXX";
        if (!mkdtemp(templ)) return;
        dir_ = templ;
        std::ofstream(dir_ + "/1.txt") << FullLevel(colours, seed);
        SimOptions o;
        o.level = 1;
        o.levelsDir = dir_;
        sim_ = std::make_unique<SimRunner>(o);
        std::string error;
        if (!sim_->start(&error)) return;
        ok_ = sim_->runUntil([&] { return sim_->idle(); }, 5000);
    }
    ~FullBoard() {
        sim_.reset();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    SimRunner& sim() { return *sim_; }

    // A settled bubble in the free bottom row that pops: under two bubbles of one colour
    // (the place nearest the middle), of their colour.
    eng::GameObject* landShot() {
        creatorBall& cb = *Game(sim_->scene()).creatorBall.Instance.get();
        auto tagAt = [&](int c) {
            eng::GameObject* b = cb.GetSquare(69, c)->getComponent<Grid>()->Busy();
            return b ? b->tag() : std::string();
        };
        int col = 5;
        for (int c : {5, 6, 4, 7, 3, 8, 2, 9, 1, 10})
            if (tagAt(c - 1) == tagAt(c)) {
                col = c;
                break;
            }
        eng::GameObject* cell = cb.GetSquare(70, col);
        auto colour = BallColorFromName(tagAt(col));
        eng::GameObject* shot =
            cb.createBall(cell->position(), colour ? *colour : BallColor::red, false, 70);
        Grid* g = cell->getComponent<Grid>();
        g->SetBusy(shot);
        shot->getComponent<bouncer>()->offset = g->offset;
        return shot;
    }

  private:
    std::string dir_;
    std::unique_ptr<SimRunner> sim_;
    bool ok_ = false;
};

// The walk of destroyAloneBall between its prescribed waits (the first wait and one end of
// frame before each start), done in one go, with the time of its three parts.
struct Walk {
    int dropped = 0, starts = 0, steps = 0, lists = 0;
    double neighboursS = 0, searchesS = 0, dropsS = 0;
};
Walk CleanupWalk(mainscript& ms, eng::Scene& s) {
    Walk w;
    auto t0 = Clock::now();
    ms.connectNearBallsGlobal();
    auto t1 = Clock::now();
    w.neighboursS = std::chrono::duration<double>(t1 - t0).count();
    w.lists = ms.nearListsRebuilt;
    ms.controlArray.clear();
    int steps0 = ms.arraycounter;
    ObjectList cluster;
    // No clock around each start (there are 160 of them): the searches are the loop's time
    // less the drops, which are few.
    for (eng::ObjectId id : s.snapshotWithGone()) {
        ball* b = ms.connectionStart(id);
        if (!b) continue;
        ++w.starts;
        cluster.clear();
        b->checkNearestBall(cluster);
        if (!cluster.empty()) {
            auto z = Clock::now();
            w.dropped += static_cast<int>(cluster.size());
            ms.destroy(cluster.items());
            w.dropsS += std::chrono::duration<double>(Clock::now() - z).count();
        }
    }
    w.searchesS = std::chrono::duration<double>(Clock::now() - t1).count() - w.dropsS;
    w.steps = ms.arraycounter - steps0;
    return w;
}

void CleanupFullBoard(benchmark::State& state) {
    const int colours = static_cast<int>(state.range(0));
    double searchMs = 0, walkMs = 0, group = 0, dropped = 0, neighboursMs = 0, searchesMs = 0,
           dropsMs = 0, starts = 0, steps = 0, lists = 0;
    int runs = 0;
    for (auto _ : state) {
        FullBoard board(colours, 12345u + static_cast<uint32_t>(colours));
        if (!board.ok()) {
            state.SkipWithError("the full board did not build");
            return;
        }
        mainscript& ms = *Game(board.sim().scene()).mainscript.Instance.get();
        eng::GameObject* shot = board.landShot();

        auto t0 = Clock::now();
        shot->getComponent<ball>()->checkNearestColor();
        auto t1 = Clock::now();
        // The pops that follow take their frames; they are not part of the figure.
        int n = ms.countOfPreparedToDestroy;
        board.sim().runUntil([] { return false; }, n + 5);
        auto t2 = Clock::now();
        Walk w = CleanupWalk(ms, board.sim().scene());
        auto t3 = Clock::now();

        double search = std::chrono::duration<double>(t1 - t0).count();
        double walk = std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(search + walk);
        searchMs += search * 1e3;
        walkMs += walk * 1e3;
        group += n;
        dropped += w.dropped;
        neighboursMs += w.neighboursS * 1e3;
        searchesMs += w.searchesS * 1e3;
        dropsMs += w.dropsS * 1e3;
        starts += w.starts;
        steps += w.steps;
        lists += w.lists;
        ++runs;
    }
    state.counters["search_ms"] = searchMs / runs;
    state.counters["walk_ms"] = walkMs / runs;
    state.counters["group"] = group / runs;
    state.counters["fell"] = dropped / runs;
    state.counters["starts"] = starts / runs;
    state.counters["steps"] = steps / runs;
    state.counters["neighbours_ms"] = neighboursMs / runs;
    state.counters["searches_ms"] = searchesMs / runs;
    state.counters["drops_ms"] = dropsMs / runs;
    state.counters["bubbles"] = 770;
    state.counters["lists_made"] = lists / runs;
}
BENCHMARK(CleanupFullBoard)
    ->ArgName("colours")
    ->Arg(2)
    ->Arg(5)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The connection test of every cluster on a full, still board (nothing is cut off), run
// again and again: the steady cost of the walk alone.
void CleanupWalkFullBoard(benchmark::State& state) {
    FullBoard board(static_cast<int>(state.range(0)), 777u);
    if (!board.ok()) {
        state.SkipWithError("the full board did not build");
        return;
    }
    mainscript& ms = *Game(board.sim().scene()).mainscript.Instance.get();
    for (auto _ : state) benchmark::DoNotOptimize(CleanupWalk(ms, board.sim().scene()).starts);
}
BENCHMARK(CleanupWalkFullBoard)->ArgName("colours")->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);
