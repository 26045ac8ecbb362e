// Folder, file and key names are the user's: whatever bytes they hold, every command's
// JSON parses back to them (bytes that are not UTF-8 read back as U+FFFD).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/LevelsCommand.h"
#include "app/ProfileCommand.h"
#include "engine/Store.h"
#include "support/AppCommand.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct OddName {
    // Labels the case in failure messages, where the name itself could garble the output.
    const char* what;
    std::string name;  // as made on disk or stored
    std::string read;  // as the JSON reads back
};

// Only the last name reads back changed: its two stray bytes become one U+FFFD each. A name added
// here must hold no slash and no zero byte, since it has to serve as a single file name.
const OddName kNames[] = {
    {"quotes", "say \"hi\"", "say \"hi\""},
    {"backslashes", "back\\slash\\", "back\\slash\\"},
    {"control characters", "tab\tnew\nline\x01\x1f", "tab\tnew\nline\x01\x1f"},
    {"non-ASCII", "caf\xc3\xa9 \xe9\xad\x9a \xf0\x9f\x90\x9f",
     "caf\xc3\xa9 \xe9\xad\x9a \xf0\x9f\x90\x9f"},
    {"not UTF-8",
     "bad\xff\xfe"
     "name",
     "bad\xef\xbf\xbd\xef\xbf\xbd"
     "name"},
};

const std::string kLevels = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/";

Json Parse(const std::string& line, const char* what) {
    // Covers failures reported inside ParseJson only; the trace ends when this function returns,
    // so callers add the label to their own checks.
    SCOPED_TRACE(what);
    return support::ParseJson(line);
}

// DIR/NAME/NAME.txt holding the given fixture level; returns the folder.
std::string OddFolder(const support::TempDir& dir, const std::string& name,
                      const std::string& fixture, const std::string& fileName) {
    // A name can be used once per temporary folder, since copy_file throws when the target already
    // exists.
    std::string folder = dir.file(name);
    fs::create_directory(folder);
    fs::copy_file(kLevels + fixture, folder + "/" + fileName);
    return folder;
}

TEST(OddNames, LevelsShowNamesTheFileAsItIs) {
    support::TempDir dir("riverpop-oddnames");
    for (const OddName& n : kNames) {
        std::string folder = OddFolder(dir, n.name, "check/1.txt", n.name + ".txt");
        std::ostringstream out, err;
        EXPECT_EQ(RunLevelsCommand({"show", folder + "/" + n.name + ".txt"}, "", out, err), 0)
            << n.what << ": " << err.str();
        Json j = Parse(out.str(), n.what);
        // The odd bytes stand in the path twice, as folder and as file name, and both must come
        // back in their read form.
        EXPECT_EQ(j.value("file", ""), dir.path() + "/" + n.read + "/" + n.read + ".txt") << n.what;
        EXPECT_EQ(j.value("mode", ""), "Vertical") << n.what;
    }
}

TEST(OddNames, ProfileKeysAndValuesReadBack) {
    support::TempDir dir("riverpop-oddnames");
    for (const OddName& n : kNames) {
        // One odd name serves three times in this test: as the data folder, as a key and as the
        // value under it.
        std::string data = dir.file(n.name);
        {
            // The block closes the store before the command reads the same folder. The log is
            // declared first so that it outlives the store that was opened with it.
            std::ostringstream log;
            std::unique_ptr<eng::Store> store = eng::Store::open(data, log);
            store->setString(n.name, n.name);
            store->setInt("Gems", 7);
        }
        std::ostringstream out, err;
        EXPECT_EQ(RunProfileCommand({"--data-dir", data}, out, err), 0) << n.what;
        Json j = Parse(out.str(), n.what);
        // Exactly two members, so the odd key was neither split nor dropped, and nothing was added
        // beside it.
        EXPECT_EQ(j.size(), 2u) << n.what << ": " << out.str();
        EXPECT_EQ(j.value(n.read, ""), n.read) << n.what << ": " << out.str();
        EXPECT_EQ(j.value("Gems", 0), 7) << n.what;
    }
}

TEST(OddNames, SimAndRatePlayFromSuchFolders) {
    support::TempDir dir("riverpop-oddnames");
    for (const OddName& n : kNames) {
        std::string levels = OddFolder(dir, n.name, "autoplay/instant-win/1.txt", "1.txt");
        // The profile folder lies inside the odd folder, so the odd bytes pass through both path
        // options.
        support::CommandOutcome sim = support::RunApp(
            {"sim", "--level", "1", "--levels", levels, "--data-dir", levels + "/profile"});
        EXPECT_EQ(sim.status, 0) << n.what << ": " << sim.err;
        EXPECT_EQ(Parse(sim.out, n.what).value("level", 0), 1) << n.what;

        support::CommandOutcome rate = support::RunApp(
            {"rate", "--levels", levels, "--seeds", "2", "--jobs", "2", "--runs", "1"});
        EXPECT_EQ(rate.status, 0) << n.what << ": " << rate.err;
        SCOPED_TRACE(n.what);
        std::vector<Json> json = support::JsonLines(rate.out);
        // Two seeds give two run lines, and the summary of the level follows as the third.
        ASSERT_EQ(json.size(), 3u) << n.what << ": " << rate.out;
        EXPECT_EQ(json[2].value("runs", 0), 2) << n.what;
        // The fallback is -1 because with 0 a summary without this key would pass.
        EXPECT_EQ(json[2].value("failed", -1), 0) << n.what;
    }
}

}  // namespace
}  // namespace riverpop
