// Two games in one process at the same time, one per thread: each is a scene with a game
// of its own, so each prints exactly what it prints when it plays alone.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SimCommand.h"

namespace riverpop {
namespace {

struct Play {
    int level;
    const char* seed;
};

// What `riverpop sim --autoplay` prints for the play, or its errors.
std::string Sim(const Play& p) {
    std::ostringstream out, err;
    int status = RunSimCommand("",
                               {"--assets", RIVERPOP_SOURCE_ASSETS, "--level",
                                std::to_string(p.level), "--seed", p.seed, "--autoplay"},
                               out, err);
    return status == 0 ? out.str() : "status " + std::to_string(status) + ": " + err.str();
}

TEST(TwoGames, TwoLevelsOnTwoThreadsPrintWhatEachPrintsAlone) {
    // Different modes, so the two games differ in everything the rules keep per game.
    const Play plays[] = {{9, "3"}, {11, "5"}};
    std::vector<std::string> alone;
    for (const Play& p : plays) alone.push_back(Sim(p));
    ASSERT_NE(alone[0], alone[1]);
    for (const std::string& json : alone) ASSERT_EQ(json.rfind("{\"level\": ", 0), 0u) << json;

    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> together(2);
        std::atomic<int> ready{0};
        auto play = [&](size_t i) {
            // Both start together, so that the two games overlap for most of their frames.
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            together[i] = Sim(plays[i]);
        };
        std::thread first(play, 0), second(play, 1);
        first.join();
        second.join();
        EXPECT_EQ(together[0], alone[0]) << "round " << round;
        EXPECT_EQ(together[1], alone[1]) << "round " << round;
    }
}

}  // namespace
}  // namespace riverpop
