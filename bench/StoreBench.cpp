// Cost of the persistent store: a change is one committed, synced transaction; a read
// never leaves memory.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Store.h"

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// A store in a fresh directory under /tmp holding a profile of typical size: stars and
// best score for 300 levels and the handful of profile keys.
class BenchStore {
  public:
    BenchStore() {
        char pattern[] = "/tmp/riverpop-storebench-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) dir_ = made;
        store_ = eng::Store::open(dir_, log_);
        for (int level = 1; level <= 300; ++level) {
            char key[32];
            std::snprintf(key, sizeof key, "Level.%03d.StarsCount", level);
            store_->setInt(key, level % 4);
            store_->setInt("Score" + std::to_string(level), level * 1000);
        }
        store_->setInt("Gems", 40);
        store_->setString("DateOfExit", "12/23/2026 05:18:21");
    }
    ~BenchStore() {
        store_.reset();
        if (!dir_.empty()) ::nftw(dir_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    eng::Store& store() { return *store_; }
    // Empty when the store writes to its file.
    std::string problem() const { return store_->writable() ? "" : log_.str(); }

  private:
    std::string dir_;
    std::ostringstream log_;
    std::unique_ptr<eng::Store> store_;
};

void StoreSetIntCommit(benchmark::State& state) {
    BenchStore bench;
    if (!bench.problem().empty()) {
        state.SkipWithError(bench.problem().c_str());
        return;
    }
    int32_t gems = 0;
    // A new value each time: an unchanged one is not written at all.
    for (auto _ : state) bench.store().setInt("Gems", ++gems);
}
BENCHMARK(StoreSetIntCommit)->Unit(benchmark::kMicrosecond);

void StoreSetIntUnchanged(benchmark::State& state) {
    BenchStore bench;
    for (auto _ : state) bench.store().setInt("Gems", 40);
}
BENCHMARK(StoreSetIntUnchanged);

void StoreGetInt(benchmark::State& state) {
    BenchStore bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.store().getInt("Level.150.StarsCount"));
}
BENCHMARK(StoreGetInt);

}  // namespace
