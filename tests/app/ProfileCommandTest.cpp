/*
 * Writes profiles through eng::Store into temporary folders, runs the `profile` command in process
 * and compares the one-line JSON object, the error text and the status. The store is closed each
 * time before the command opens the same folder. A missing or damaged profile still gives an empty
 * object and status 0, with a note on standard error, while a bad command line gives status 2 and
 * no output. The last test points XDG_DATA_HOME of the whole process elsewhere and puts it back
 * before its checks.
 */
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProfileCommand.h"
#include "engine/Store.h"
#include "support/CommandRunner.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

// Fixes the folder prefix, so that the type can be a fixture member without arguments.
struct TempDir : support::TempDir {
    TempDir() : support::TempDir("riverpop-profilecmd") {}
};

// Any failure of stat reads as "not there", not just a missing file.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

using Outcome = support::CommandOutcome;

Outcome Profile(const std::vector<std::string>& args) {
    return support::Capture(
        [&](std::ostream& out, std::ostream& err) { return RunProfileCommand(args, out, err); });
}

// A profile written the way the game writes it, in a file store of its own.
class ProfileCommandTest : public ::testing::Test {
  protected:
    // Takes a plain function pointer, so a lambda passed here cannot capture test variables. The
    // store is closed on return, which lets Profile() read the folder next.
    void Write(void (*fill)(eng::Store&)) {
        std::ostringstream log;
        auto store = eng::Store::open(dir.path(), log);
        fill(*store);
    }
    // Fresh for each test, since GoogleTest builds a new fixture object every time.
    TempDir dir;
};

TEST_F(ProfileCommandTest, PrintsEveryKeyAsOneJsonObjectOnOneLine) {
    // Written in a different order from the expected output, which is sorted by key: DateOfExit
    // goes in last and comes out first.
    Write([](eng::Store& s) {
        s.setInt("Lifes", 5);
        s.setInt("Gems", 20);
        s.setInt("Score7", 940);
        s.setInt("FiveBallsBoost", -1);
        s.setFloat("RestLifeTimer", 412.5f);
        s.setString("DateOfExit", "2026-12-23T05:30:00+01:00");
    });
    Outcome r = Profile({"--data-dir", dir.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        "{\"DateOfExit\": \"2026-12-23T05:30:00+01:00\", \"FiveBallsBoost\": -1, \"Gems\": 20, "
        "\"Lifes\": 5, \"RestLifeTimer\": 412.5, \"Score7\": 940}\n");
    EXPECT_EQ(Profile({"--data-dir=" + dir.path()}).out, r.out);
}

TEST_F(ProfileCommandTest, ValuesAreValidJsonWhateverTheyHold) {
    struct Case {
        void (*fill)(eng::Store&);
        const char* json;
    };
    // Control characters below 0x20 are escaped, but 0x7f passes as it is. Floats show up to nine
    // significant digits, enough to tell any two apart, so 0.1f gives 0.100000001 and 30.0f just
    // 30. JSON has no form for NaN or infinity; they become null.
    const Case cases[] = {
        {[](eng::Store& s) { s.setString("k", "say \"hi\"\\ \n\t\r\b\f"); },
         "{\"k\": \"say \\\"hi\\\"\\\\ \\n\\t\\r\\b\\f\"}\n"},
        {[](eng::Store& s) { s.setString("k", std::string("a\x01z\x7f", 4)); },
         "{\"k\": \"a\\u0001z\x7f\"}\n"},
        {[](eng::Store& s) { s.setString("k", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9f"); },
         "{\"k\": \"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9f\"}\n"},
        // Not UTF-8: a stray byte, a cut sequence, an overlong form, a surrogate. The cut
        // sequence becomes one U+FFFD, the others one per byte.
        {[](eng::Store& s) { s.setString("k", "\xff|\xe2\x82|\xc0\xaf|\xed\xa0\x80"); },
         "{\"k\": \"\xef\xbf\xbd|\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd|"
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"}\n"},
        {[](eng::Store& s) { s.setString("we\"ird\nkey", ""); }, "{\"we\\\"ird\\nkey\": \"\"}\n"},
        {[](eng::Store& s) { s.setFloat("f", 0.1f); }, "{\"f\": 0.100000001}\n"},
        {[](eng::Store& s) { s.setFloat("f", 30.0f); }, "{\"f\": 30}\n"},
        {[](eng::Store& s) { s.setFloat("f", -3e20f); }, "{\"f\": -3.00000006e+20}\n"},
        {[](eng::Store& s) { s.setFloat("f", std::nanf("")); }, "{\"f\": null}\n"},
        {[](eng::Store& s) { s.setFloat("f", std::numeric_limits<float>::infinity()); },
         "{\"f\": null}\n"},
        {[](eng::Store& s) { s.setInt("i", std::numeric_limits<int32_t>::min()); },
         "{\"i\": -2147483648}\n"},
    };
    for (const Case& c : cases) {
        {
            std::ostringstream log;
            // The cases share one folder, and without this the "k" of an earlier case would still
            // be printed beside the "f" of a later one.
            eng::Store::open(dir.path(), log)->deleteAll();
        }
        Write(c.fill);
        Outcome r = Profile({"--data-dir", dir.path()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.json);
    }
}

TEST_F(ProfileCommandTest, NoProfileYetPrintsAnEmptyObjectAndCreatesNothing) {
    std::string missing = dir.path() + "/nowhere/riverpop";
    Outcome r = Profile({"--data-dir", missing});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{}\n");
    // Reading must leave no trace: neither the missing folder here nor, below, a store file in a
    // folder that exists but is empty.
    EXPECT_FALSE(Exists(missing));
    EXPECT_NE(r.err.find("no profile there"), std::string::npos);

    Outcome empty = Profile({"--data-dir", dir.path()});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "{}\n");
    EXPECT_FALSE(Exists(dir.path() + "/" + eng::Store::kFileName));
}

TEST_F(ProfileCommandTest, DamagedFileIsReportedAndPrintsWhatIsLeft) {
    {
        // Plain text under the store's own file name, so opening the store meets a file that is no
        // database.
        FILE* f = std::fopen((dir.path() + "/" + eng::Store::kFileName).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is not a database, just some bytes that went wrong", f);
        std::fclose(f);
    }
    Outcome r = Profile({"--data-dir", dir.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{}\n");
    // Needed before the one-line check: on an empty string find() gives npos, and size() - 1 wraps
    // round to the same value, so that check would pass.
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);  // one line
}

TEST(ProfileCommandUsage, BadCommandLinesGetOneLineAndStatusTwo) {
    // A missing value and an empty one are both refused, in either spelling of the option.
    const std::vector<std::vector<std::string>> cases = {
        {"--data-dir"}, {"--data-dir", ""}, {"--data-dir="}, {"--dir", "x"}, {"-x"}, {"extra"},
    };
    for (const auto& args : cases) {
        Outcome r = Profile(args);
        std::string shown = args.empty() ? "" : args[0];
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        ASSERT_FALSE(r.err.empty()) << shown;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown;
        EXPECT_EQ(r.err.rfind("profile: ", 0), 0u) << shown;
    }
    Outcome help = Profile({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
}

TEST(ProfileCommandUsage, WithoutADirectoryReadsTheDefaultDataDir) {
    TempDir xdg;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
    {
        std::ostringstream log;
        // The default folder is asked for only after the variable has changed, so this store and
        // the command below both use the temporary folder and not the user's own profile.
        eng::Store::open(eng::Store::defaultDataDir("riverpop"), log)->setInt("Gems", 33);
    }
    Outcome r = Profile({});
    // Restored after the command has run and before the checks. A variable that was not set is
    // removed again, since set but empty is a different state.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"Gems\": 33}\n");
}

}  // namespace
}  // namespace riverpop
