/*
 * Runs the `levels` command in process and compares its exit status, standard output and standard
 * error with expected text. Levels() does the running and captures all three. `check` prints its
 * findings to standard output and a summary to standard error, while `show` prints the level as
 * JSON and its findings to standard error. Status 0 means no problem, 1 a level or folder with
 * problems, 2 a call that could not be carried out. The inputs are the shipped levels, a fixture
 * folder of faulty files and temporary folders, so a change of wording, order or count in the
 * command has to be made here too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LevelsCommand.h"
#include "support/CommandRunner.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

const std::string kShippedLevels = std::string(RIVERPOP_SOURCE_ASSETS) + "/Levels";
const std::string kCheckFixtures = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/check";

using support::CommandOutcome;
using support::Joined;
using support::Lines;

// Passes the shipped folder as the default: `check` without a folder and `show` with a number read
// from there, and a path among the arguments takes its place.
CommandOutcome Levels(const std::vector<std::string>& args) {
    return support::Capture([&](std::ostream& out, std::ostream& err) {
        return RunLevelsCommand(args, kShippedLevels, out, err);
    });
}

TEST(LevelsCommand, ShippedLevelsAreClean) {
    // Names a missing file outright. Files past 32 are covered only by the count of 64 in the
    // summary below, so adding or removing a level file means changing that number.
    for (int n = 1; n <= 32; ++n) {
        EXPECT_TRUE(
            std::filesystem::is_regular_file(kShippedLevels + "/" + std::to_string(n) + ".txt"))
            << "level file " << n << " is missing";
    }
    CommandOutcome run = Levels({"check"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "levels check: 64 level files in " + kShippedLevels + ", no problems\n");
}

TEST(LevelsCommand, CheckReportsEachProblemWithFileAndLine) {
    // 1.txt is clean; 07.txt and notes.txt are no level files and are not read.
    const std::string d = kCheckFixtures + "/";
    const std::vector<std::string> expected = {
        d + "2.txt:1: unknown mode 5 (0 Vertical, 1 Rounded, 2 Animals)",
        d + "2.txt:2: SIZE declares 10 columns; the board has 11",
        d + "2.txt:6: row has 10 cells; the board has 11 columns",
        d + "3.txt:1: no STARS line",
        d + "3.txt:1: Rounded map has no chicken (7)",
        d + "4.txt:73: a Rounded map starts 4 rows down: this row would be cell row 71, below "
            "the board's last (70)",
        d + "5.txt:1: no LIMIT line",
        d + "5.txt:1: Animals map has no animal (8) to collect",
        d + "6.txt:3: LIMIT moves -5 is negative; read as 0",
        d + "6.txt:3: LIMIT gives no moves",
        d + "6.txt:5: stars 300/300/500 are not ascending",
        d + "6.txt:7: blank line skipped",
        d + "6.txt:8: empty cell (two blanks in a row or a trailing blank) skipped",
        d + "6.txt:8: cell \"x\" starts with neither a digit 0-8 nor a letter R L C H E; left "
            "empty",
        d + "6.txt:8: digit 9 names no bubble; cell left empty",
        d + "6.txt:9: SIZE needs columns/rows; line ignored",
        d + "6.txt:10: MODE \"x\" is not a number; the old value stays",
        d + "7.txt:6: 6 empty top cells count as targets at once; the level is won before the "
            "first shot",
        d + "7.txt:8: 2 bubbles are not connected to the top; they fall at the first shot",
        d + "7.txt:9: 2 bubbles are not connected to the top; they fall at the first shot",
        d + "8.txt:1: the map has no coloured cell and no COLOR LIMIT line; playing with 2 "
            "default colours",
        d + "8.txt:1: no MODE line",
        d + "8.txt:1: no SIZE line; the cells have no column count to be placed by",
        d + "8.txt:1: no LIMIT line",
        d + "8.txt:1: no STARS line",
        d + "8.txt:1: no map rows",
        d + "9.txt:6: an animal in the top row never falls; the level cannot be won",
    };
    CommandOutcome run = Levels({"check", kCheckFixtures});
    EXPECT_EQ(Lines(run.out), expected);
    EXPECT_EQ(run.status, 1);
    // 27 is the length of the list above: 3 + 2 + 1 + 2 + 9 + 3 + 6 + 1 for files 2 to 9. The
    // clean 1.txt counts among the 9 files but not among the 8 with problems.
    EXPECT_EQ(run.err,
              "levels check: 27 problems in 8 of 9 level files in " + kCheckFixtures + "\n");
}

TEST(LevelsCommand, ShowPrintsTheLevelAsJson) {
    CommandOutcome run = Levels({"show", "65"});  // level 65 plays file 1
    EXPECT_EQ(run.status, 0) << run.err;
    // rfind from position 0 is a prefix test. The prefix ends after the 11 columns, which leaves
    // the row count free to change.
    EXPECT_EQ(run.out.rfind("{\"file\": \"" + kShippedLevels +
                                "/1.txt\", \"mode\": \"Vertical\", "
                                "\"size\": [11, ",
                            0),
              0u)
        << run.out;
    EXPECT_EQ(Lines(run.out).size(), 1u);

    // Past the 64 shipped files the numbering starts again at file 1: 9999 = 156 * 64 + 15, so
    // file 15 is played.
    CommandOutcome far = Levels({"show", "9999"});
    EXPECT_EQ(far.status, 0) << far.err;
    EXPECT_NE(far.out.find("/15.txt\""), std::string::npos) << far.out;

    // A level with a problem is still printed. The finding goes to standard error here, which
    // keeps standard output pure JSON, and turns the status to 1.
    CommandOutcome file = Levels({"show", kCheckFixtures + "/9.txt"});
    EXPECT_EQ(file.status, 1);
    EXPECT_NE(file.out.find("\"total_targets\": 2"), std::string::npos) << file.out;
    EXPECT_EQ(file.err, kCheckFixtures +
                            "/9.txt:6: an animal in the top row never falls; the level cannot "
                            "be won\n");
}

TEST(LevelsCommand, BadUsageGivesOneLineAndStatus2) {
    // A path of the wrong kind is refused like one that does not exist: a file given to `check`, a
    // folder given to `show`. Level 0 is refused as well.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"check", "a", "b"},
        {"check", kCheckFixtures + "/no-such-dir"},
        {"check", kCheckFixtures + "/1.txt"},
        {"show"},
        {"show", "1", "2"},
        {"show", "0"},
        {"show", kCheckFixtures + "/no-such-file.txt"},
        {"show", kCheckFixtures},
    };
    for (const auto& args : cases) {
        CommandOutcome run = Levels(args);
        const std::string joined = Joined(args) + " ";
        EXPECT_EQ(run.status, 2) << joined;
        EXPECT_EQ(run.out, "") << joined;
        EXPECT_EQ(Lines(run.err).size(), 1u) << joined << run.err;
    }
    EXPECT_EQ(Levels({"--help"}).status, 0);
}

// Files the game refuses are problems of the check too, each saying what is wrong, and a
// move limit out of range is reported where it stands.
TEST(LevelsCommand, CheckSaysWhyAFileCannotBeReadAndReportsAnOutOfRangeLimit) {
    support::TempDir dir("riverpop-levels-command");
    std::ifstream clean(kShippedLevels + "/1.txt");
    std::string text((std::istreambuf_iterator<char>(clean)), std::istreambuf_iterator<char>());
    const size_t at = text.find("LIMIT 0/");
    // Must stop the test here: replace() throws when its position is npos.
    ASSERT_NE(at, std::string::npos);
    std::string lots = text;
    // Replaces up to the end of the line, so nothing of the old limit is left behind the new one.
    lots.replace(at, text.find('\n', at) - at, "LIMIT 0/16777217");
    // A UTF-8 byte order mark before a clean level is no problem: 1.txt has no line in the
    // expected output.
    std::ofstream(dir.file("1.txt")) << "\xEF\xBB\xBF" << text;
    // Nobody writes to this pipe, so a plain open for reading would block and hang the test. The
    // command has to look at the kind of file first.
    ASSERT_EQ(::mkfifo(dir.file("2.txt").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end. The link is followed, and the report names the
    // device behind it.
    std::filesystem::create_symlink("/dev/zero", dir.file("3.txt"));
    std::ofstream(dir.file("4.txt")) << lots;
    // The newlines alone make 1048576 bytes, so with the level text before them the file is above
    // the limit.
    std::ofstream(dir.file("5.txt")) << text << std::string(1 << 20, '\n');

    CommandOutcome run = Levels({"check", dir.path()});
    const std::string d = dir.path() + "/";
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  d + "2.txt:1: the file is a named pipe, not a text file",
                                  d + "3.txt:1: the file is a device, not a text file",
                                  d + "4.txt:3: LIMIT moves 16777217 is above 999; read as 999",
                                  d + "5.txt:1: the file is larger than the 1 MB limit",
                              }));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "levels check: 4 problems in 4 of 5 level files in " + dir.path() + "\n");

    // The same pipe is a finding with status 1 for `check`, but status 2 for `show`, which has no
    // level to print.
    CommandOutcome show = Levels({"show", dir.file("2.txt")});
    EXPECT_EQ(show.status, 2);
    EXPECT_NE(show.err.find("2.txt is a named pipe"), std::string::npos) << show.err;

    // Leaves the clean 1.txt and the device link 3.txt, which also brings out the singular "1
    // problem" of the summary.
    for (const char* name : {"2.txt", "4.txt", "5.txt"}) std::filesystem::remove(dir.file(name));
    EXPECT_EQ(Levels({"check", dir.path()}).err,
              "levels check: 1 problem in 1 of 2 level files in " + dir.path() + "\n");
}

TEST(LevelsCommand, FolderWithoutLevelFilesIsAProblem) {
    support::TempDir empty("riverpop-levels-empty");
    CommandOutcome run = Levels({"check", empty.path()});
    // An existing folder with nothing to check is status 1, unlike a missing folder, which is
    // status 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err).size(), 1u);
}

}  // namespace
}  // namespace riverpop
