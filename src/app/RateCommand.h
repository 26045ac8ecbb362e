#pragma once
// `riverpop rate`: the built-in player plays levels many times and the results are
// summed up per level.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace riverpop {

// One level played by the built-in player with one seed.
struct RateRun {
    int level = 0;
    uint64_t seed = 0;
    std::string mode;
    std::string state;  // the final game state's name; empty when the run failed
    std::string error;  // why it failed
    int score = 0, potPoints = 0, stars = 0, shots = 0;
    int movesLeftAtWin = -1;
    bool win() const { return state == "Win"; }
};

struct LevelRating {
    int level = 0;
    std::string mode;
    int runs = 0, wins = 0, failed = 0;
    int medianScore = 0;
    // Shares of the wins that earned no, one, two and three stars.
    double stars[4] = {0, 0, 0, 0};
    double medianMovesLeftOnWins = 0;
    double winRate() const { return runs ? static_cast<double>(wins) / runs : 0; }
    std::string json() const;
};

LevelRating RateLevel(int level, const std::vector<RateRun>& runs);

int RunRateCommand(const std::string& argv0, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err);

}  // namespace riverpop
