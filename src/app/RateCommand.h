#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace riverpop {

struct LevelRating {
    int level = 0;
    int runs = 0, wins = 0;
    int medianScore = 0;
    double oneStar = 0, twoStars = 0, threeStars = 0;  // shares of the runs
    double medianMovesLeftOnWins = 0;
};

int RunRateCommand(const std::string& argv0, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace riverpop
