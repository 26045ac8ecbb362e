// Journals: a play written down (level, seed, and every throw, swap and boost with its
// frame) and played back headless to the same JSON; the options a journal holds, what a
// damaged one says, and the window's folder of the newest few.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/JournalFiles.h"
#include "level/Journal.h"
#include "support/AppCommand.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

const std::string kRoomy = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/roomy";
using Outcome = support::CommandOutcome;
using support::RunApp;

std::string Read(const std::string& path) {
    std::ifstream f(path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct Play {
    const char* what;
    std::vector<std::string> args;
};

class JournalReplay : public ::testing::TestWithParam<Play> {};

// The play, its journal, the journal played back: the same JSON, and the playback's own
// journal is the same journal.
TEST_P(JournalReplay, ReplaysToTheSameJson) {
    support::TempDir dir;
    std::string journal = dir.path() + "/play.txt", again = dir.path() + "/again.txt";
    std::vector<std::string> args{"sim", "--levels", kRoomy, "--journal", journal};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Outcome first = RunApp(args);
    ASSERT_EQ(first.status, 0) << first.err;
    std::string text = Read(journal);
    ASSERT_FALSE(text.empty());

    Outcome replay = RunApp({"replay", journal, "--headless", "--levels", kRoomy});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, first.out);

    // Written by a playback of the journal, the journal comes out the same.
    std::vector<std::string> back;
    ASSERT_TRUE(Journal::Options(text, back, nullptr));
    back.insert(back.begin(), {"sim", "--levels", kRoomy, "--journal", again});
    ASSERT_EQ(RunApp(back).status, 0);
    EXPECT_EQ(Read(again), text);

    auto json = support::ParseJson(first.out);
    EXPECT_EQ(Count(text, "--shot"), json["shots"].get<int>());
    // A pause is written down with its frames, so that the replay stands still as long.
    for (const char* step : {"--pause", "--resume"})
        EXPECT_EQ(Count(text, step),
                  std::count(GetParam().args.begin(), GetParam().args.end(), std::string(step)))
            << step;
    EXPECT_NE(text.find("--seed " + std::to_string(json["seed"].get<uint64_t>()) + "\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Plays, JournalReplay,
    ::testing::Values(
        Play{"scripted",
             {"--level", "2", "--seed", "31", "--shot", "0,3", "--swap", "--shot", "-2.5,1",
              "--boost", "bomb", "--shot", "1.5,2.5", "--shot", "@6,3"}},
        // The built-in player swaps when the next bubble serves it better.
        Play{"built-in player", {"--level", "9", "--seed", "4", "--autoplay"}},
        // Throws made while the board still ripples and clears, as a quick player's are.
        Play{"early throws",
             {"--level", "3",      "--seed", "8",    "--at",   "2",      "--start", "--at",
              "70",      "--shot", "-1,2",   "--at", "100",    "--shot", "1.2,3",   "--at",
              "101",     "--swap", "--at",   "140",  "--shot", "0.3,4"}},
        // The level paused between throws (the menu, a shop): the wait after it, and what
        // the board does meanwhile, come back as they were.
        Play{"paused",
             {"--level", "3",     "--seed",  "8",    "--at",   "70",       "--shot", "-1,2",
              "--at",    "120",   "--pause", "--at", "400",    "--resume", "--at",   "430",
              "--shot",  "1.2,3", "--at",    "600",  "--shot", "0.3,4"}}),
    [](const ::testing::TestParamInfo<Play>& i) {
        std::string n;
        for (const char* c = i.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
        return n;
    });

// The player had the gems for the offer; the replay's fresh profile has none, and still
// takes it, as the player did.
TEST(Journal, AnOfferThePlayerTookIsTakenOnAFreshProfile) {
    support::TempDir dir;
    const std::string levels = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/replay";
    std::string path = dir.path() + "/j.txt";
    std::ofstream(path) << "--level 2\n--seed 3\n--continue\n"
                        << "--shot 3,3\n--shot -3,3\n--shot 0,3\n--shot 1,3\n";
    Outcome run = RunApp({"replay", path, "--headless", "--levels", levels});
    ASSERT_EQ(run.status, 0) << run.err;
    auto json = support::ParseJson(run.out);
    EXPECT_EQ(json["shots"].get<int>(), 4) << "two moves, then two more after the offer";
    EXPECT_NE(json["state"].get<std::string>(), "GameOver");
}

TEST(Journal, DamagedOrMissingJournalsAreRefusedWithOneLine) {
    support::TempDir dir;
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all
        const char* says;
    };
    const Case cases[] = {
        {"missing", "", "cannot read"},
        {"a word that is no option", "--level 3\nthrow 1,2\n", "line 2: expected an option"},
        {"a bad aim", "--level 3\n--shot up\n", "--shot"},
        {"no level", "--seed 4\n", "--level N is required"},
        {"a frame with nothing after it", "--level 3\n--at 40\n", "--at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.path() + "/j.txt";
        std::filesystem::remove(path);
        if (!c.text.empty()) std::ofstream(path) << c.text;
        Outcome run = RunApp({"replay", path, "--headless"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The window keeps the newest few journals next to the profile.
TEST(Journal, TheFolderKeepsTheNewestFive) {
    support::TempDir dir;
    std::vector<std::string> made;
    for (unsigned long long play = 1; play <= 7; ++play) {
        made.push_back(JournalFiles::NewPath(dir.path(), 3, play));
        ASSERT_TRUE(JournalFiles::Write(made.back(), "--level 3\n", nullptr));
        JournalFiles::Prune(dir.path());
    }
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(JournalFiles::Folder(dir.path())))
        left.push_back(e.path().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>(made.end() - 5, made.end()));
}

}  // namespace
}  // namespace riverpop
