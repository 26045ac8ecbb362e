// `riverpop rate`: the sums per level, and the command around them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/RateCommand.h"
#include "app/SimCommand.h"
#include "support/CommandRunner.h"

namespace riverpop {
namespace {

const std::string kInstantWin =
    std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/instant-win";

RateRun MakeRun(int level, const char* state, int score, int stars, int movesLeft,
                const char* error = "") {
    RateRun r;
    r.level = level;
    r.mode = "Vertical";
    r.state = state;
    r.score = score;
    r.stars = stars;
    r.movesLeftAtWin = movesLeft;
    r.error = error;
    return r;
}

TEST(RateCommandTest, SumsUpTheRunsOfOneLevel) {
    std::vector<RateRun> runs = {
        MakeRun(3, "Win", 900, 1, 4),       MakeRun(3, "Win", 1500, 2, 8),
        MakeRun(3, "GameOver", 300, 0, -1), MakeRun(3, "Win", 2000, 3, 10),
        MakeRun(3, "Win", 100, 0, 1),       MakeRun(3, "GameOver", 700, 1, -1),
        MakeRun(4, "Win", 99999, 3, 40),    MakeRun(3, "", 0, 0, -1, "crashed"),
    };
    LevelRating r = RateLevel(3, runs);
    EXPECT_EQ(r.mode, "Vertical");
    EXPECT_EQ(r.runs, 6);  // the failed run is counted apart, the other level not at all
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.wins, 4);
    EXPECT_DOUBLE_EQ(r.winRate(), 4.0 / 6);
    EXPECT_EQ(r.medianScore, 800);  // of all six runs: 100 300 700 | 900 1500 2000
    EXPECT_DOUBLE_EQ(r.medianMovesLeftOnWins, 6);
    // Stars are shares of the wins; a lost level earns none, whatever its score reached.
    EXPECT_DOUBLE_EQ(r.stars[0], 0.25);
    EXPECT_DOUBLE_EQ(r.stars[1], 0.25);
    EXPECT_DOUBLE_EQ(r.stars[2], 0.25);
    EXPECT_DOUBLE_EQ(r.stars[3], 0.25);
    EXPECT_NE(r.json().find("\"win_rate\": 0.667"), std::string::npos) << r.json();
}

using Result = support::CommandOutcome;

const std::string kRoomy = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/roomy";

Result Rate(std::vector<std::string> args, const char* jobs = "2") {
    args.insert(args.end(), {"--assets", RIVERPOP_SOURCE_ASSETS, "--jobs", jobs});
    return support::Capture(
        [&](std::ostream& out, std::ostream& err) { return RunRateCommand("", args, out, err); });
}

TEST(RateCommandTest, PrintsAJsonLinePerLevelAndATable) {
    Result r = Rate({"--levels", kInstantWin, "--seeds", "3", "--runs", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<nlohmann::ordered_json> json = support::JsonLines(r.out);
    ASSERT_EQ(json.size(), 4u) << r.out;  // three runs, then the level
    for (int i = 0; i < 3; ++i) {
        const nlohmann::ordered_json& run = json[static_cast<size_t>(i)];
        EXPECT_EQ(run["seed"], 1000 + i) << run;
        EXPECT_EQ(run["state"], "Win") << run;
        EXPECT_EQ(run["moves_left_at_win"], 12) << run;
    }
    const nlohmann::ordered_json& level = json[3];
    EXPECT_EQ(level["level"], 1) << level;
    EXPECT_EQ(level["mode"], "Vertical");
    EXPECT_EQ(level["runs"], 3);
    EXPECT_EQ(level["wins"], 3);
    EXPECT_EQ(level["win_rate"], 1.0);
    EXPECT_EQ(level["failed"], 0);
    EXPECT_NE(r.out.find("    1  Vertical     3  100.0"), std::string::npos) << r.out;
}

// A rating with a human-like player gives the same runs every time, on any number of
// worker threads; each run line explains its score with the pot points, and is the play
// that `sim --autoplay --skill` shows in full for its seed.
TEST(RateCommandTest, ASkilledRatingRepeats) {
    const std::vector<std::string> args = {"--levels", kRoomy,    "--seeds", "3",
                                           "--runs",   "--skill", "novice",  "2"};
    Result first = Rate(args, "3");
    ASSERT_EQ(first.status, 0) << first.err;
    Result again = Rate(args, "1");
    EXPECT_EQ(again.out, first.out);
    const std::vector<nlohmann::ordered_json> json = support::JsonLines(first.out);
    ASSERT_EQ(json.size(), 4u) << first.out;
    for (int i = 0; i < 3; ++i) {
        const nlohmann::ordered_json& run = json[static_cast<size_t>(i)];
        ASSERT_TRUE(run.contains("pot_points")) << run;
        EXPECT_GE(run["pot_points"].get<int>(), 0);
        EXPECT_LE(run["pot_points"].get<int>(), run["score"].get<int>());

        const std::string seed = std::to_string(run["seed"].get<uint64_t>());
        Result sim = support::Capture([&](std::ostream& out, std::ostream& err) {
            return RunSimCommand("",
                                 {"--levels", kRoomy, "--assets", RIVERPOP_SOURCE_ASSETS, "--level",
                                  "2", "--seed", seed, "--autoplay", "--skill", "novice"},
                                 out, err);
        });
        ASSERT_EQ(sim.status, 0) << sim.err;
        const nlohmann::ordered_json played = nlohmann::ordered_json::parse(sim.out);
        for (const char* key : {"state", "score", "pot_points", "stars", "shots"})
            EXPECT_EQ(played[key], run[key]) << "seed " << seed << ": " << key;
    }
}

TEST(RateCommandTest, ALevelThatCannotBeReadIsReportedNotRated) {
    Result r = Rate({"--levels", kInstantWin, "--seeds", "1", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("riverpop: rate: level 5, seed 1000: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"runs\": 0, \"wins\": 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"failed\": 1"), std::string::npos) << r.out;
}

// The levels in order on one profile: every level won, the books balance, and replaying a
// won level earns nothing; the same for a thrifty novice, who buys gems only when the
// out-of-moves offer asks for them.
TEST(RateCommandTest, EconomyPlaysTheLevelsInOrderOnOneProfile) {
    for (std::vector<std::string> player :
         std::vector<std::vector<std::string>>{{}, {"--thrifty", "--skill", "novice"}}) {
        SCOPED_TRACE(player.empty() ? "built-in" : "thrifty novice");
        std::vector<std::string> args{"--economy", "--levels",
                                      std::string(RIVERPOP_TEST_FIXTURES) + "/levels/flows"};
        args.insert(args.end(), player.begin(), player.end());
        for (const char* level : {"1", "2", "3", "4"}) args.push_back(level);
        Result r = Rate(args);
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        const std::vector<nlohmann::ordered_json> json = support::JsonLines(r.out);
        ASSERT_EQ(json.size(), 5u) << r.out;  // the four levels, then the summary
        for (int i = 0; i < 4; ++i) EXPECT_EQ(json[static_cast<size_t>(i)]["level"], i + 1);
        const nlohmann::ordered_json& sum = json[4];
        EXPECT_EQ(sum["levels_won"], 4) << sum;
        EXPECT_EQ(sum["stuck"], "");
        EXPECT_EQ(sum["replay_gems"], 0);
        EXPECT_EQ(sum["replay_rewards"], 0);
        // Held at the end = earned - spent; never more than four rewards a level.
        int earned = sum["rewards_earned"], spent = sum["rewards_spent"];
        EXPECT_EQ(json[3]["rewards"], earned - spent);
        EXPECT_EQ(json[3]["gems"], sum["gems_earned"].get<int>() - sum["gems_spent"].get<int>());
        EXPECT_LE(earned + sum["rewards_over_cap"].get<int>(), 4 * 4);
        EXPECT_NE(r.out.find("levels won 4 of 4"), std::string::npos) << r.out;
    }
}

TEST(RateCommandTest, BadCommandLinesAreUsageErrors) {
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--seeds", "0"},
                                               {"--seeds"},
                                               {"--jobs", "x"},
                                               {"--frobnicate"},
                                               {"0"},
                                               {"--skill"},
                                               {"--skill", "pro"}}) {
        std::ostringstream out, err;
        EXPECT_THROW(RunRateCommand("", args, out, err), UsageError) << args[0];
    }
}

}  // namespace
}  // namespace riverpop
