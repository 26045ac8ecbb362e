// The contract of `riverpop sim`: the JSON it prints, where scripted shots land, that a
// seed replays byte for byte at any display rate, and the exit status of bad command
// lines, both through App::Run and through the built binary.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/AppCommand.h"

namespace riverpop {
namespace {

const std::string kBoards = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/board/";

using Json = nlohmann::ordered_json;
using Outcome = support::CommandOutcome;
using support::Joined;
using support::Lines;
using support::RunApp;
using support::RunBinary;

Json Parse(const std::string& text) { return support::ParseJson(text); }

std::vector<std::string> Sim(std::vector<std::string> extra, const char* folder = "hole") {
    std::vector<std::string> args{"sim", "--level", "1", "--levels", kBoards + folder};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

bool IsColour(const std::string& tag) {
    for (const char* c : {"blue", "green", "red", "violet", "yellow"})
        if (tag == c) return true;
    return false;
}

TEST(SimCommand, PrintsOneJsonObjectWithEveryKey) {
    Outcome run = RunApp(Sim({"--seed", "5", "--shot", "@4,2"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(Lines(run.out).size(), 1u);
    EXPECT_EQ(run.out.back(), '\n');
    Json j = Parse(run.out);
    ASSERT_TRUE(j.is_object());

    const std::map<std::string, std::string> keys = {
        {"level", "number"},          {"mode", "string"},          {"state", "string"},
        {"score", "number"},          {"moves_left", "number"},    {"stars", "number"},
        {"target_counter", "number"}, {"total_targets", "number"}, {"shots", "number"},
        {"frames", "number"},         {"launcher", "array"},       {"board", "array"},
        {"pot_points", "number"},
    };
    for (const auto& [key, kind] : keys) {
        ASSERT_TRUE(j.contains(key)) << key;
        EXPECT_EQ(j[key].type_name(), kind) << key;
    }
    EXPECT_EQ(j["level"], 1);
    EXPECT_EQ(j["mode"], "Vertical");
    EXPECT_EQ(j["state"], "Playing");
    EXPECT_EQ(j["shots"], 1);
    EXPECT_EQ(j["moves_left"], 29);
    EXPECT_EQ(j["score"], 0) << "the fixture's colours never make a group of three here";
    EXPECT_GT(j["frames"], 0);

    const Json& launcher = j["launcher"];
    ASSERT_EQ(launcher.size(), 2u);
    for (const Json& tag : launcher)
        EXPECT_TRUE(tag.is_string() && IsColour(tag.get<std::string>())) << tag;

    // Every settled bubble, in row then column order: the 43 of the map and the shot.
    const Json& board = j["board"];
    ASSERT_EQ(board.size(), 44u);
    int lastIndex = -1;
    for (const Json& b : board) {
        ASSERT_TRUE(b.is_object());
        for (const char* key : {"row", "col", "x", "y"}) {
            ASSERT_TRUE(b.contains(key)) << key;
            EXPECT_TRUE(b[key].is_number()) << key;
        }
        ASSERT_TRUE(b.contains("tag"));
        EXPECT_TRUE(b["tag"].is_string() && IsColour(b["tag"].get<std::string>())) << b["tag"];
        int index = b["row"].get<int>() * 11 + b["col"].get<int>();
        EXPECT_GT(index, lastIndex);
        lastIndex = index;
    }
    // Row 0, column 0 is the top-left cell of the unscrolled board.
    EXPECT_EQ(board[0]["row"], 0);
    EXPECT_EQ(board[0]["col"], 0);
    EXPECT_NEAR(board[0]["x"].get<double>(), -3.25, 1e-3);
    EXPECT_NEAR(board[0]["y"].get<double>(), 4.3, 1e-3);
}

const Json* BubbleAt(const Json& result, int row, int col) {
    for (const Json& b : result["board"])
        if (b["row"] == row && b["col"] == col) return &b;
    return nullptr;
}

TEST(SimCommand, ShotAtTheCentreOfAReachableFreeCellLandsInIt) {
    for (auto [row, col] : {std::pair{4, 0}, {4, 3}, {4, 6}, {4, 10}}) {
        std::string cell = "@" + std::to_string(row) + "," + std::to_string(col);
        Outcome run = RunApp(Sim({"--shot", cell}));
        ASSERT_EQ(run.status, 0) << cell << ": " << run.err;
        Json j = Parse(run.out);
        EXPECT_NE(BubbleAt(j, row, col), nullptr) << cell;
        EXPECT_EQ(j["board"].size(), 44u) << cell;
        // Nothing else in the row below the map.
        for (int c = 0; c < 11; ++c) {
            if (c == col) continue;
            EXPECT_EQ(BubbleAt(j, row, c), nullptr) << cell << " and " << c;
        }
    }
}

// On the "drop" board a red shot next to the two reds pops them, and the blue hanging
// under them falls. The script: one throw off the left wall, three at cells and points.
const std::vector<std::string> kScript = {"--shot", "-3.5,-1.9", "--shot", "@3,3",
                                          "--shot", "0.2,3",     "--shot", "@2,5"};

// Frame counts follow the display rate; nothing else may.
std::string WithoutFrames(const std::string& json) {
    Json j = Parse(json);
    j.erase("frames");
    return j.dump();
}

TEST(SimCommand, SameSeedAndShotsGiveTheSameResultAtAnyFrameRate) {
    std::vector<std::string> args = kScript;
    args.insert(args.end(), {"--seed", "7"});
    Outcome first = RunApp(Sim(args, "drop"));
    Outcome again = RunApp(Sim(args, "drop"));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, again.out) << "byte for byte";
    Json j = Parse(first.out);
    EXPECT_EQ(j["shots"], 4);
    EXPECT_EQ(j["moves_left"], 26);
    // With seed 7 the script pops three and drops one: 24 + 4 - 3 - 1 left. The pop scores
    // 60; the dropped bubble lands in a pot, which the pot points tell apart.
    EXPECT_GE(j["pot_points"], 50);
    EXPECT_EQ(j["score"].get<int>() - j["pot_points"].get<int>(), 60);
    EXPECT_EQ(j["board"].size(), 24u);

    for (const char* fps : {"30", "60", "144"}) {
        std::vector<std::string> at = args;
        at.insert(at.end(), {"--fps", fps});
        Outcome run = RunApp(Sim(at, "drop"));
        ASSERT_EQ(run.status, 0) << fps << ": " << run.err;
        EXPECT_EQ(WithoutFrames(run.out), WithoutFrames(first.out)) << fps << " frames per second";
    }

    // A round board turns when hit and eases into its new angle; the result must not
    // depend on the frame the run ends in either.
    std::string roundAt60;
    for (const char* fps : {"60", "30", "144"}) {
        std::vector<std::string> at = args;
        at.insert(at.end(), {"--fps", fps});
        Outcome run = RunApp(Sim(at, "rounded-small"));
        ASSERT_EQ(run.status, 0) << fps << ": " << run.err;
        if (roundAt60.empty()) {
            roundAt60 = WithoutFrames(run.out);
            EXPECT_EQ(Parse(run.out)["mode"], "Rounded");
        }
        EXPECT_EQ(WithoutFrames(run.out), roundAt60)
            << "round board at " << fps << " frames per second";
    }

    // The seed is what makes them equal: another seed plays other colours.
    std::vector<std::string> other = kScript;
    other.insert(other.end(), {"--seed", "8"});
    EXPECT_NE(RunApp(Sim(other, "drop")).out, first.out);
}

// Each boost through the simulator, as the built-in player and the tests use them: the
// press is made with one boost put in stock, so the stock ends where it started.
TEST(SimCommand, BoostsArmTheNextShotOrAddTheMoves) {
    struct Case {
        std::vector<std::string> args;
        const char* armed;
        int moves, shots, minScore, maxScore;
    };
    const Case cases[] = {
        // Five moves at once, no throw needed.
        {{"--boost", "moves"}, "", 35, 0, 0, 0},
        // Armed and left in the catapult: shown as a boost bubble.
        {{"--boost", "fire"}, "fire", 30, 0, 0, 0},
        // A bomb under the board pops itself and what is around it: at least three.
        {{"--boost", "bomb", "--shot", "@2,5"}, "", 29, 1, 60, 550},
        // A fire ball straight up burns through both rows and stops at the top.
        {{"--boost", "fire", "--shot", "0,4"}, "", 29, 1, 30, 200},
        // Only the shot after the press is armed.
        {{"--shot", "@2,0", "--boost", "bomb"}, "bomb", 29, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Outcome run = RunApp(Sim(c.args, "shallow"));
        ASSERT_EQ(run.status, 0) << run.err;
        Json j = Parse(run.out);
        std::string what = Joined(c.args);
        EXPECT_EQ(j["armed"], c.armed) << what;
        EXPECT_EQ(j["moves_left"], c.moves) << what;
        EXPECT_EQ(j["shots"], c.shots) << what;
        EXPECT_GE(j["score"].get<int>(), c.minScore) << what;
        EXPECT_LE(j["score"].get<int>(), c.maxScore) << what;
        for (const char* key : {"FiveBallsBoost", "ColorBallBoost", "FireBallBoost"})
            EXPECT_EQ(j["boosts"][key], 0) << what << ": " << key;
        for (const Json& b : j["board"]) EXPECT_NE(b["tag"], "Ball") << what;
    }
}

const std::vector<std::vector<std::string>> kBadCommandLines = {
    Sim({"--shot", "1"}),
    Sim({"--shot", "a,b"}),
    Sim({"--shot", "@99,0"}),
    Sim({"--shot", "@3"}),
    Sim({"--shot"}),
    {"sim", "--level", "abc"},
    {"sim", "--level", "0"},
    {"sim"},
    Sim({"--fps", "0"}),
    Sim({"--bogus"}),
    Sim({}, "missing"),
    Sim({"--now", "yesterday"}),
    Sim({"--now", "2026-13-01T00:00:00Z"}),
    Sim({"--now", "12/24/2026 6:00:00 PM"}),
    Sim({"--now"}),
    Sim({"--boost", "rainbow"}),
    Sim({"--boost"}),
    Sim({"--buy", "coinx1000"}),
    Sim({"--buy"}),
    Sim({"--rewards", "6"}),
    Sim({"--autoplay", "--skill", "pro"}),
    Sim({"--autoplay", "--skill"}),
    Sim({"--skill", "casual"}),
};

TEST(SimCommand, BuyPrintsTheShopsMessageOnStderrBeforeTheLevel) {
    Outcome run = RunApp(Sim({"--gems", "19", "--rewards", "1", "--buy", "g_fireballx5", "--buy",
                              "coinx10", "--buy", "coinx10", "--buy", "g_fireballx5"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.err),
              (std::vector<std::string>{"Get item Bullet x5", "Get 10 coins.",
                                        "No reward to use: win a new level or a new star to earn "
                                        "one.",
                                        "Not enough coins."}));
    Json j = Parse(run.out);
    EXPECT_EQ(j["gems"], 14);
    EXPECT_EQ(j["rewards"], 0);
    EXPECT_EQ(j["boosts"]["FireBallBoost"], 5);
    EXPECT_EQ(j["state"], "Playing") << "the level is played after the shop";
}

TEST(SimCommand, BadCommandLinesGetOneLineAndStatus2) {
    for (const auto& args : kBadCommandLines) {
        Outcome run = RunApp(args);
        EXPECT_EQ(run.status, 2) << Joined(args);
        EXPECT_EQ(run.out, "") << Joined(args);
        std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << Joined(args) << ":\n" << run.err;
        EXPECT_EQ(lines[0].rfind("riverpop: ", 0), 0u) << lines[0];
    }
    Outcome missing = RunApp(Sim({}, "missing"));
    EXPECT_NE(missing.err.find("missing/1.txt is missing"), std::string::npos) << missing.err;
}

TEST(SimCommand, BinaryExitsWith2AndOneLineOnBadCommandLines) {
    for (const auto& args : kBadCommandLines) {
        Outcome run = RunBinary(args);
        EXPECT_EQ(run.status, 2) << Joined(args);
        EXPECT_EQ(run.out, "") << Joined(args);
        EXPECT_EQ(Lines(run.err).size(), 1u) << Joined(args) << ":\n" << run.err;
    }
}

TEST(SimCommand, HelpAndVersionExit0) {
    for (bool binary : {false, true}) {
        Outcome help = binary ? RunBinary({"--help"}) : RunApp({"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("riverpop sim --level N"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("--shot @R,C"), std::string::npos);
        Outcome version = binary ? RunBinary({"--version"}) : RunApp({"--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string("riverpop ") + RIVERPOP_VERSION + "\n");
        EXPECT_EQ(help.err + version.err, "");
    }
    // And a good sim run through the binary exits 0 with its JSON on the output.
    Outcome ok = RunBinary(Sim({"--shot", "@4,2"}));
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out.rfind("{\"level\": 1", 0), 0u) << ok.out.substr(0, 80);
}

}  // namespace
}  // namespace riverpop
