/*
 * Tests a key-value store kept in an SQLite file, from single values to killed processes, damaged
 * files and full disks. Most cases write through one store, close it, open the directory again and
 * compare the values, the log text and any copies set aside. The log counts as a result: a clean
 * run leaves it empty, and a problem gives one line. A store must be destroyed before its file is
 * opened again, since a second one on an open file stays in memory. Writers that get killed or run
 * into a file size limit live in a child process, and the parent opens the file once the child has
 * ended.
 */
#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Store.h"
#include "support/ChildProcess.h"
#include "support/KillAtWrite.h"
#include "support/TempDir.h"
#include "support/Text.h"

namespace eng {
namespace {

using riverpop::support::ChildProcess;
using riverpop::support::KillAtWrite;
using riverpop::support::Lines;
using riverpop::support::ReadFile;

// A fresh directory under /tmp, removed with everything in it.
struct TempDir : riverpop::support::TempDir {
    TempDir() : riverpop::support::TempDir("riverpop-store") {}
    // The path at which a store opened on this directory keeps its file.
    std::string store() const { return file(Store::kFileName); }
};

// Replaces the file's whole content, byte for byte. The stream closes on return, so a store opened
// next sees all of it.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// True for a file or a directory. Any failure of stat counts as absent.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// File names without the directory. readdir gives them in no set order, so they are sorted to make
// results comparable; a directory that cannot be opened gives an empty list.
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Names of the files a store moved aside, sorted. A write-ahead log moved along with its database
// has the same prefix and is listed too, right after it.
std::vector<std::string> damagedCopies(const std::string& dir) {
    std::vector<std::string> out;
    const std::string prefix = std::string(Store::kFileName) + ".damaged-";
    for (const std::string& name : listDir(dir))
        if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
    return out;
}

// Formats a local time as the store does in the names of its damaged copies, for a test that has
// to occupy such names beforehand. The text takes 15 characters and the closing NUL.
std::string timestampAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Runs SQL directly on a store file, to build files the store itself would not write.
void rawSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocated the message, so SQLite has to free it; a null pointer is allowed.
    sqlite3_free(error);
    sqlite3_close(db);
}

// ---------------------------------------------------------------------------------------
// Values, on every kind of store: in memory, on file, and on file after a reopen.

enum class Backend { Memory, File, Reopened };

// The name also becomes part of the test's name, so it must stay free of spaces and punctuation.
const char* BackendName(Backend b) {
    switch (b) {
        case Backend::Memory:
            return "Memory";
        case Backend::File:
            return "File";
        case Backend::Reopened:
            return "Reopened";
    }
    return "?";
}
// GoogleTest finds this through the parameter's namespace, so it has to stay beside Backend.
void PrintTo(Backend b, std::ostream* os) { *os << BackendName(b); }

// Each test writes through store_ and reads through later(), so one body checks the value in
// memory, on a store still open on its file, and after a reopen.
class StoreValues : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        store_ =
            GetParam() == Backend::Memory ? Store::openInMemory() : Store::open(dir_.path(), log_);
        ASSERT_TRUE(store_->writable());
    }
    // The store as a later run sees it.
    Store& later() {
        // The old store is dropped before the file is opened again; otherwise the new one would
        // find the file in use and stay in memory. References from before the call are dead
        // afterwards in the reopened case, so tests go on with the returned one.
        if (GetParam() == Backend::Reopened) {
            store_.reset();
            store_ = Store::open(dir_.path(), log_);
            EXPECT_TRUE(store_->writable());
        }
        return *store_;
    }
    // No test on this fixture may cause a message, whatever it writes, deletes or reads.
    void TearDown() override { EXPECT_EQ(log_.str(), ""); }

    // The order matters: members are destroyed in reverse, so the store closes before its log goes
    // and before its directory is removed.
    TempDir dir_;
    std::ostringstream log_;
    std::unique_ptr<Store> store_;
};

// Both ends of the range, and values that could be taken for "nothing there" or an error.
const std::vector<std::pair<std::string, int32_t>> kInts = {
    {"int.min", std::numeric_limits<int32_t>::min()},
    {"int.max", std::numeric_limits<int32_t>::max()},
    {"int.zero", 0},
    {"int.minusOne", -1},
};
// Values that a detour through text or a range check would change. NaN needs special care because
// SQLite turns a NaN bound as a number into NULL.
const std::vector<std::pair<std::string, float>> kFloats = {
    {"float.tenth", 0.1f},
    {"float.max", std::numeric_limits<float>::max()},
    {"float.denormal", std::numeric_limits<float>::denorm_min()},
    {"float.inf", std::numeric_limits<float>::infinity()},
    {"float.minusInf", -std::numeric_limits<float>::infinity()},
    {"float.nan", std::numeric_limits<float>::quiet_NaN()},
};
// The explicit lengths keep the embedded NULs: "before", NUL and "after" make 12 bytes, "key", NUL
// and "nul" make 7. Without them each string would end at its NUL. The quoted SQL must come back
// as plain text.
const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"string.empty", ""},
    {"string.plain", "09/03/2024 14:05:09"},
    {"string.utf8", "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93"},
    {"string.nul", std::string("before\0after", 12)},
    {"string.quotes", "'); DROP TABLE store; --"},
    {"string.long", std::string(100000, 'x')},
    {std::string("key\0nul", 7), "a key with a NUL byte"},
    {"", "the empty key"},
};

TEST_P(StoreValues, EveryTypeKeepsItsExactValue) {
    for (const auto& [key, value] : kInts) store_->setInt(key, value);
    for (const auto& [key, value] : kFloats) store_->setFloat(key, value);
    for (const auto& [key, value] : kStrings) store_->setString(key, value);
    Store& s = later();
    for (const auto& [key, value] : kInts) {
        EXPECT_EQ(s.typeOf(key), Store::Type::Int) << key;
        // The default is a value that kInts does not hold, so a key that was lost cannot pass as
        // found.
        EXPECT_EQ(s.getInt(key, 12345), value) << key;
    }
    for (const auto& [key, value] : kFloats) {
        EXPECT_EQ(s.typeOf(key), Store::Type::Float) << key;
        // NaN is not equal to itself, so a plain comparison would fail even on a correct value.
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(s.getFloat(key, 1.5f))) << key;
        else
            EXPECT_EQ(s.getFloat(key, 1.5f), value) << key;
    }
    for (const auto& [key, value] : kStrings) {
        EXPECT_EQ(s.typeOf(key), Store::Type::String) << key;
        EXPECT_EQ(s.getString(key, "default"), value) << key;
    }
    // 4 ints, 6 floats and 8 strings make 18 entries: no key merged with another, such as one cut
    // at its NUL, and none was added.
    EXPECT_EQ(s.entries().size(), kInts.size() + kFloats.size() + kStrings.size());
}

TEST_P(StoreValues, AbsentKeyOrOtherTypeReadsAsTheDefault) {
    store_->setInt("Gems", 40);
    store_->setFloat("RestLifeTimer", 12.5f);
    store_->setString("DateOfExit", "yesterday");
    store_->setInt("Music", 1);
    store_->setString("Music", "on");  // a later write of another type replaces the value
    Store& s = later();

    EXPECT_FALSE(s.hasKey("Lifes"));
    EXPECT_EQ(s.getInt("Lifes", 5), 5);
    EXPECT_EQ(s.getFloat("Lifes", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("Lifes", "none"), "none");

    // Nothing is converted between types: the int 40 read as a float or a string gives the default
    // passed in.
    EXPECT_EQ(s.getFloat("Gems", -1.0f), -1.0f);
    EXPECT_EQ(s.getString("Gems", "d"), "d");
    EXPECT_EQ(s.getInt("RestLifeTimer", 7), 7);
    EXPECT_EQ(s.getString("RestLifeTimer", "d"), "d");
    EXPECT_EQ(s.getInt("DateOfExit", 7), 7);
    EXPECT_EQ(s.getFloat("DateOfExit", 3.0f), 3.0f);
    EXPECT_EQ(s.getInt("Music", 9), 9);
    EXPECT_EQ(s.getString("Music"), "on");
    EXPECT_EQ(s.typeOf("Music"), Store::Type::String);
    // The reads with other types above have not changed the stored value.
    EXPECT_EQ(s.getInt("Gems"), 40);
}

TEST_P(StoreValues, DeletesAreKept) {
    store_->setInt("a", 1);
    store_->setInt("b", 2);
    store_->setString("c", "three");
    store_->deleteKey("b");
    // Deleting a key that is not there changes nothing and, by the check in TearDown, logs
    // nothing.
    store_->deleteKey("never.there");
    Store& s = later();
    EXPECT_FALSE(s.hasKey("b"));
    EXPECT_EQ(s.getInt("a"), 1);
    EXPECT_EQ(s.getString("c"), "three");

    s.deleteAll();
    s.setInt("after", 4);
    // In the reopened case this closes the store that s refers to, so only t is used from here.
    Store& t = later();
    ASSERT_EQ(t.entries().size(), 1u);
    EXPECT_EQ(t.getInt("after"), 4);
}

TEST_P(StoreValues, EntriesComeSortedByKey) {
    // The order expected is that of the bytes: the empty key first, "A" before "a", "Score10"
    // before "Score7" since '1' is below '7', "b" before "b", NUL, "z", and the UTF-8 letter last.
    const std::vector<std::string> keys = {
        "Score7",   "Level.010.StarsCount", "Level.9.x", "a",      "A", "",
        "\xc3\xa9", std::string("b\0z", 3), "b",         "Score10"};
    for (size_t i = 0; i < keys.size(); ++i) {
        // The index picks the type: 0 is an int, 1 a float, 2 a string, 3 an int again. Quarters
        // are exact in a float, so the values can be compared with ==.
        if (i % 3 == 0) store_->setInt(keys[i], static_cast<int32_t>(i));
        if (i % 3 == 1) store_->setFloat(keys[i], static_cast<float>(i) / 4);
        if (i % 3 == 2) store_->setString(keys[i], std::to_string(i));
    }
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());

    std::vector<Store::Entry> entries = later().entries();
    ASSERT_EQ(entries.size(), keys.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Store::Entry& e = entries[i];
        EXPECT_EQ(e.key, sorted[i]);
        // Goes back from the sorted key to its place in keys, which tells its type and value:
        // "Score10" stands at 9, so it must be the int 9.
        size_t original =
            static_cast<size_t>(std::find(keys.begin(), keys.end(), e.key) - keys.begin());
        if (original % 3 == 0) {
            EXPECT_EQ(e.type, Store::Type::Int);
            EXPECT_EQ(e.intValue, static_cast<int32_t>(original));
        } else if (original % 3 == 1) {
            EXPECT_EQ(e.type, Store::Type::Float);
            EXPECT_EQ(e.floatValue, static_cast<float>(original) / 4);
        } else {
            EXPECT_EQ(e.type, Store::Type::String);
            EXPECT_EQ(e.stringValue, std::to_string(original));
        }
    }
}

// The generator names the tests after the backend, as in DeletesAreKept/Reopened.
INSTANTIATE_TEST_SUITE_P(, StoreValues,
                         ::testing::Values(Backend::Memory, Backend::File, Backend::Reopened),
                         [](const ::testing::TestParamInfo<Backend>& param) {
                             return std::string(BackendName(param.param));
                         });

TEST(StoreFile, CreatesTheDirectoryAndItsParents) {
    TempDir tmp;
    const std::string dir = tmp.file("a/b/c");
    std::ostringstream log;
    // The store is a temporary that dies at the end of the statement, so the file is closed before
    // the next open.
    Store::open(dir, log)->setInt("OpenLevel", 7);
    EXPECT_TRUE(exists(dir + "/" + Store::kFileName));
    auto store = Store::open(dir, log);
    EXPECT_EQ(store->path(), dir + "/" + Store::kFileName);
    EXPECT_EQ(store->getInt("OpenLevel"), 7);
    EXPECT_EQ(log.str(), "");
}

TEST(StoreFile, AnEmptyFileIsAFreshStore) {
    TempDir dir;
    // SQLite takes a file of zero bytes for an empty database, so it is not treated as damage,
    // unlike a file of one byte.
    writeFile(dir.store(), "");
    std::ostringstream log;
    Store::open(dir.path(), log)->setInt("Lauched", 1);
    EXPECT_EQ(Store::open(dir.path(), log)->getInt("Lauched"), 1);
    EXPECT_EQ(log.str(), "");
    EXPECT_TRUE(damagedCopies(dir.path()).empty());
}

// A browser copies the data folder to lasting storage when this count moves: it must move
// with every commit that reached the file, once per transaction, and not for a setter
// that wrote nothing or for reads.
TEST(StoreFile, FileChangesCountTheCommitsThatReachedTheFile) {
    TempDir dir;
    std::ostringstream log;
    auto store = Store::open(dir.path(), log);
    // Opening may take more than one commit, so the checks below count from here.
    const uint64_t opened = store->fileChanges();
    EXPECT_GE(opened, 1u) << "opening made the file";
    store->setInt("Lifes", 5);
    EXPECT_EQ(store->fileChanges(), opened + 1);
    store->setInt("Lifes", 5);
    (void)store->getInt("Lifes");
    EXPECT_EQ(store->fileChanges(), opened + 1) << "an unchanged value writes nothing";
    {
        // Commits when the block ends; until then its three changes are not in the count.
        Store::Transaction t(*store);
        store->setInt("Gems", 3);
        store->setString("Name", "otter");
        store->deleteKey("Lifes");
        EXPECT_EQ(store->fileChanges(), opened + 1) << "nothing is committed before the end";
    }
    EXPECT_EQ(store->fileChanges(), opened + 2) << "one commit for the transaction";
    store->deleteAll();
    EXPECT_EQ(store->fileChanges(), opened + 3);
    EXPECT_EQ(log.str(), "");
}

// A second store on a file that is already open would write from its own copy in memory
// and undo the first one's changes; it must stay in memory instead.
TEST(StoreFile, ASecondStoreOnTheSameFileStaysInMemory) {
    TempDir dir;
    std::ostringstream firstLog, secondLog;
    auto first = Store::open(dir.path(), firstLog);
    first->setInt("Gems", 10);

    // Opened while the first store still holds the file.
    auto second = Store::open(dir.path(), secondLog);
    EXPECT_FALSE(second->writable());
    ASSERT_EQ(Lines(secondLog.str()).size(), 1u) << secondLog.str();
    EXPECT_NE(secondLog.str().find(dir.store()), std::string::npos);
    // Goes only into the second store's memory; after the reopen below the file must still say 10.
    second->setInt("Gems", 99);
    EXPECT_EQ(second->getInt("Gems"), 99);

    first->setInt("Lifes", 3);
    // Both have to be closed, or the reopened store would itself be a second one on the file.
    second.reset();
    first.reset();
    auto reopened = Store::open(dir.path(), firstLog);
    EXPECT_EQ(reopened->getInt("Gems"), 10);
    EXPECT_EQ(reopened->getInt("Lifes"), 3);
    EXPECT_EQ(firstLog.str(), "");
    EXPECT_TRUE(damagedCopies(dir.path()).empty());
}

TEST(StoreFile, RowsNoStoreWroteAreIgnoredAndTheRestIsKept) {
    TempDir dir;
    std::ostringstream log;
    {
        auto store = Store::open(dir.path(), log);
        store->setInt("Gems", 12);
        store->setString("DateOfExit", "now");
    }
    // Three rows that no setter writes: an unknown type, an integer of 2 to the power 40 that an
    // int32_t cannot hold, and a row without a value. The first store is closed by now, so the
    // next one reads them when it opens.
    rawSql(dir.store(),
           "INSERT INTO store VALUES('future', 7, 1, NULL, NULL);"
           "INSERT INTO store VALUES('wide', 0, 1099511627776, NULL, NULL);"
           "INSERT INTO store VALUES('noValue', 2, NULL, NULL, NULL);");
    auto store = Store::open(dir.path(), log);
    ASSERT_EQ(Lines(log.str()).size(), 1u) << log.str();
    EXPECT_NE(log.str().find("ignored 3"), std::string::npos) << log.str();
    EXPECT_TRUE(store->writable());
    EXPECT_EQ(store->entries().size(), 2u);
    EXPECT_EQ(store->getInt("Gems"), 12);
    EXPECT_EQ(store->getString("DateOfExit"), "now");
    EXPECT_FALSE(store->hasKey("wide"));
    // An ignored row reads like an absent key, not as a cut-down number.
    EXPECT_EQ(store->getInt("wide", -5), -5);
    EXPECT_TRUE(damagedCopies(dir.path()).empty());

    // Setting the key must replace the bad row still in the file, so that the value is there after
    // a reopen.
    store->setInt("wide", 3);
    store.reset();
    EXPECT_EQ(Store::open(dir.path(), log)->getInt("wide"), 3);
}

// ---------------------------------------------------------------------------------------
// Durability: a process killed in the middle of a write loop.

int32_t intFor(int round, int i) { return i * 7919 - round; }
// Quarters and small whole numbers are exact in a float, so holdsStep() can compare with ==.
float floatFor(int round, int i) {
    return static_cast<float>(i) * 0.25f + static_cast<float>(round);
}
// Up to 299 extra characters, so the writes differ in size.
std::string stringFor(int round, int i) {
    return "v" + std::to_string(round) + "." + std::to_string(i) + std::string(i % 300, 'x');
}
// The round is part of the key, so a later round leaves the keys of earlier ones alone and they
// can be checked again.
std::string keyFor(int round, int i) {
    return "k." + std::to_string(round) + "." + std::to_string(i);
}
std::string latestKey(int round) { return "latest." + std::to_string(round); }

// Even steps add a new key (int, float and string in turn), odd steps overwrite one key.
void writeStep(Store& store, int round, int i) {
    // The single overwritten key tells how far the writer came; its value is the step number.
    if (i % 2 == 1) {
        store.setInt(latestKey(round), i);
        return;
    }
    // Only even steps get here, so i / 2 counts them: step 0 writes an int, 2 a float, 4 a string,
    // 6 an int again.
    switch ((i / 2) % 3) {
        case 0:
            store.setInt(keyFor(round, i), intFor(round, i));
            break;
        case 1:
            store.setFloat(keyFor(round, i), floatFor(round, i));
            break;
        default:
            store.setString(keyFor(round, i), stringFor(round, i));
            break;
    }
}

// The mirror of writeStep() for even steps; the two must change together. The type is checked as
// well, because an absent key reads as a default that might equal the value.
bool holdsStep(const Store& store, int round, int i) {
    const std::string key = keyFor(round, i);
    switch ((i / 2) % 3) {
        case 0:
            return store.typeOf(key) == Store::Type::Int && store.getInt(key) == intFor(round, i);
        case 1:
            return store.typeOf(key) == Store::Type::Float &&
                   store.getFloat(key) == floatFor(round, i);
        default:
            return store.typeOf(key) == Store::Type::String &&
                   store.getString(key) == stringFor(round, i);
    }
}

TEST(StoreDurability, EveryReturnedSetterSurvivesSigkill) {
    TempDir dir;
    constexpr int kRounds = 3;
    constexpr int kStepsBeforeKill = 400;
    // The last step each round reported, kept so that later rounds can check earlier data again.
    std::vector<int> lastStep(kRounds, -1);

    // Each round starts from the file the previous kill left behind.
    for (int round = 0; round < kRounds; ++round) {
        // The child is meant to end by the signal alone. The codes it can return mark a store that
        // did not open cleanly (3), a report that could not be sent (4) and a loop that ran out
        // (5).
        ChildProcess writer([&](ChildProcess::Reporter& report) {
            std::ostringstream log;
            auto store = Store::open(dir.path(), log);
            if (!store->writable() || !log.str().empty()) return 3;
            for (int32_t i = 0; i < 10000000; ++i) {
                writeStep(*store, round, i);
                // Sent only after the setter returned, so a step the parent has read is one the
                // store has promised to keep.
                if (!report.send(i)) return 4;
            }
            return 5;
        });
        ASSERT_TRUE(writer.started());
        int32_t step = -1, next = -1;
        int reports = 0;
        while (reports < kStepsBeforeKill && writer.read(next)) step = next, ++reports;
        writer.kill();
        // Waiting first means the child writes no more; reports still in the pipe are read after
        // it.
        const ChildProcess::Ending end = writer.wait();
        // Steps reported after our count and before the kill landed count too.
        while (writer.read(next)) step = next, ++reports;
        ASSERT_TRUE(end.killedBy(SIGKILL)) << "the writer stopped by itself: " << end.text();
        ASSERT_GE(reports, kStepsBeforeKill);
        // Steps count from 0, so after n reports the last must be n - 1; anything else means a
        // report was lost.
        ASSERT_EQ(step, reports - 1);
        lastStep[static_cast<size_t>(round)] = step;

        // This store is closed at the end of the loop body, before the next round's child opens
        // the same file.
        std::ostringstream log;
        auto store = Store::open(dir.path(), log);
        EXPECT_EQ(log.str(), "") << "round " << round;
        EXPECT_TRUE(store->writable());
        EXPECT_TRUE(damagedCopies(dir.path()).empty());
        // Earlier rounds are checked again, because a later kill must not harm what was already
        // there.
        for (int r = 0; r <= round; ++r) {
            const int last = lastStep[static_cast<size_t>(r)];
            int missing = 0;
            for (int i = 0; i <= last; i += 2)
                if (!holdsStep(*store, r, i)) ++missing;
            EXPECT_EQ(missing, 0) << "round " << r << ", last reported step " << last;
            // The step in flight at the kill may or may not have landed, nothing later.
            const int latest = store->getInt(latestKey(r), -1);
            // The last reported step that wrote the latest key. With last at 400 this is 399, and
            // the key may hold 399 or, if step 401 landed unreported, 401; with last at 401 it
            // must hold 401.
            const int lastOdd = last % 2 == 1 ? last : last - 1;
            EXPECT_GE(latest, lastOdd) << "round " << r;
            EXPECT_LE(latest, last + 1) << "round " << r;
            // Only an even step adds a key. If the unreported one is there, it must be there with
            // its full value.
            if ((last + 1) % 2 == 0 && store->hasKey(keyFor(r, last + 1))) {
                EXPECT_TRUE(holdsStep(*store, r, last + 1));
            }
            // One of these two steps is even and would have left a key of its own; the odd one
            // never does, so checking both covers either case.
            EXPECT_FALSE(store->hasKey(keyFor(r, last + 2)));
            EXPECT_FALSE(store->hasKey(keyFor(r, last + 3)));
        }
    }
}

// A transaction's changes reach the file together: a kill at any write inside it, the
// inner transaction's end included, leaves none of them; the next write after it, a
// plain setter that commits on its own, finds all of them there.
TEST(StoreTransaction, KilledAtAnyWriteItIsWholeOrAbsent) {
    const char* keys[] = {"a", "b", "c", "d", "e"};
    // The kill moves one write later each time round, until a run gets to its end without being
    // killed.
    for (int k = 1;; ++k) {
        SCOPED_TRACE("killed at write " + std::to_string(k));
        TempDir dir;
        {
            std::ostringstream log;
            auto store = Store::open(dir.path(), log);
            // All start as the int 0, so both the values and the types tell the old state from the
            // new.
            for (const char* key : keys) store->setInt(key, 0);
        }
        const KillAtWrite::End end = KillAtWrite::run(k, [&](auto& killer) {
            std::ostringstream log;
            auto store = Store::open(dir.path(), log);
            // Armed after the open, so that the writes of opening the file are not among those
            // counted.
            killer.arm(*store);
            {
                auto outer = store->transaction();
                store->setInt("a", 1);
                store->setFloat("b", 1);
                {
                    auto inner = store->transaction();
                    store->setString("c", "1");
                    store->deleteKey("d");
                }
                // The end of the inner transaction must leave the outer one open and commit
                // nothing.
                if (!store->inTransaction()) return false;
                store->setInt("e", 1);
            }
            store->setInt("after", 1);
            return !store->inTransaction() && log.str().empty();
        });
        // Failed would mean that the body returned false or went wrong in some other way than the
        // planned kill.
        ASSERT_NE(end, KillAtWrite::End::Failed);

        std::ostringstream log;
        auto store = Store::open(dir.path(), log);
        EXPECT_EQ(log.str(), "");
        const bool whole = store->getInt("after", 0) == 1;
        // The transaction makes five changes: a, b, c, the deletion of d, and e. A kill at writes
        // 1 to 5 must leave all the old values; from write 6 on, the setter of "after" has landed
        // and the transaction before it must be complete.
        EXPECT_EQ(whole, k > 5 || end == KillAtWrite::End::Finished);
        EXPECT_EQ(store->getInt("a"), whole ? 1 : 0);
        EXPECT_EQ(store->typeOf("b"), whole ? Store::Type::Float : Store::Type::Int);
        EXPECT_EQ(store->typeOf("c"), whole ? Store::Type::String : Store::Type::Int);
        EXPECT_EQ(store->hasKey("d"), !whole);
        EXPECT_EQ(store->getInt("e"), whole ? 1 : 0);
        if (end == KillAtWrite::End::Finished) break;
        // Keeps the loop from running on for ever should the run never finish.
        ASSERT_LT(k, 10) << "more writes than the transaction and the setter make";
    }
}

// Transactions of five keys, killed at random moments: each run leaves the last one that
// was reported done, or the one after it, and never a mix.
TEST(StoreTransaction, SigkillNeverLeavesAHalfTransaction) {
    TempDir dir;
    const std::vector<std::string> keys = {"Gems", "Lifes", "Lauched", "Music", "Sound"};
    // Carried from round to round, so the numbers keep rising over the one file that all rounds
    // share.
    int32_t last = -1;
    for (int round = 0; round < 3; ++round) {
        ChildProcess writer([&](ChildProcess::Reporter& report) {
            std::ostringstream log;
            auto store = Store::open(dir.path(), log);
            for (int32_t i = last + 1; i < 10000000; ++i) {
                {
                    // The commit comes at the end of this block, before the report, so a reported
                    // number is one that is on file for all five keys.
                    auto save = store->transaction();
                    for (const std::string& key : keys) store->setInt(key, i);
                }
                if (!report.send(i)) return 4;
            }
            return 5;
        });
        ASSERT_TRUE(writer.started());
        int32_t next = -1;
        for (int reports = 0; reports < 150 && writer.read(next);) last = next, ++reports;
        writer.kill();
        const ChildProcess::Ending end = writer.wait();
        while (writer.read(next)) last = next;
        ASSERT_TRUE(end.killedBy(SIGKILL)) << end.text();

        std::ostringstream log;
        auto store = Store::open(dir.path(), log);
        EXPECT_EQ(log.str(), "");
        // All five keys are written with the same number, so any one that differs from the first
        // shows a half transaction.
        const int32_t kept = store->getInt(keys[0], -1);
        for (const std::string& key : keys) EXPECT_EQ(store->getInt(key, -1), kept) << key;
        // With 150 as the last report, the file may hold 150, or 151 if the kill came between the
        // commit and its report.
        EXPECT_TRUE(kept == last || kept == last + 1) << "kept " << kept << ", last " << last;
        // The next round goes on from what the file holds, which may be one past the last report.
        last = kept;
    }
}

// ---------------------------------------------------------------------------------------
// Damaged files.

// The bytes of a real store file holding a few hundred entries over several pages.
std::string realStoreBytes() {
    TempDir dir;
    std::ostringstream log;
    {
        auto store = Store::open(dir.path(), log);
        for (int i = 0; i < 300; ++i)
            store->setString("Level." + std::to_string(i), std::string(100, 'a' + i % 26));
    }
    // Read after the store has closed: SQLite then moves the write-ahead log's content into the
    // database, so this one file holds everything.
    return ReadFile(dir.store());
}

// The bytes of a real store file with one page of its key index overwritten: reading
// every row still works, so only a full check finds it.
std::string brokenIndexBytes() {
    TempDir dir;
    std::ostringstream log;
    {
        auto store = Store::open(dir.path(), log);
        for (int i = 0; i < 300; ++i)
            store->setString("Level." + std::to_string(i), std::string(100, 'a' + i % 26));
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rootPage = 0, pageSize = 0;
    // Asks SQLite for the first page of the key's index and for the page size, so the damage hits
    // the index and not the rows.
    if (sqlite3_open(dir.store().c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                           "sqlite_schema WHERE type = 'index'",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        rootPage = sqlite3_column_int(stmt, 0);
        pageSize = sqlite3_column_int(stmt, 1);
    }
    // The statement goes before the connection, which cannot close while one is open. Both calls
    // accept null, so the failure paths need no branch.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::string bytes = ReadFile(dir.store());
    // Page 1 holds the file header and cannot be the index. The empty result makes the test stop
    // at its check for empty bytes.
    if (rootPage < 2 || pageSize <= 0) return {};
    // Pages are numbered from 1, so with pages of 4096 bytes page 3 starts at byte 8192.
    const size_t start = static_cast<size_t>(rootPage - 1) * static_cast<size_t>(pageSize);
    bytes.replace(start, static_cast<size_t>(pageSize), static_cast<size_t>(pageSize), '\x55');
    return bytes;
}

// A sound SQLite file with a layout other than the store's, so opening it succeeds and only a look
// at its tables can refuse it.
std::string foreignDatabaseBytes(const char* sql) {
    TempDir dir;
    rawSql(dir.store(), sql);
    return ReadFile(dir.store());
}

struct DamageCase {
    const char* name;
    // A function and not the bytes themselves, so the file is built when its test runs instead of
    // at program start.
    std::function<std::string()> bytes;
};
// Prints the name, so that a failure message does not show the function object.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const DamageCase kDamageCases[] = {
    {"Garbage",
     [] {
         std::string bytes(5000, '\0');
         // A fixed start gives the same garbage in every run. The unsigned arithmetic wraps by
         // definition, and the top byte is taken because the low bits of such a generator repeat
         // quickly.
         uint32_t x = 12345;
         for (char& c : bytes) {
             x = x * 1103515245u + 12345u;
             c = static_cast<char>(x >> 24);
         }
         return bytes;
     }},
    {"TextFile", [] { return std::string("Gems=40\nLifes=5\n"); }},
    {"OneByte", [] { return std::string("x"); }},
    {"StartOfTheHeader", [] { return realStoreBytes().substr(0, 10); }},
    {"TruncatedDatabase",
     [] {
         std::string real = realStoreBytes();
         // The extra 123 bytes make the cut fall inside a page instead of between two.
         return real.substr(0, real.size() / 2 + 123);
     }},
    {"OnlyTheHeaderLeft", [] { return realStoreBytes().substr(0, 60); }},
    {"OverwrittenPage",
     [] {
         std::string real = realStoreBytes();
         // Whole pages, halved: a file of 20 pages loses the one at bytes 40960 to 45055, while
         // its header and its length stay as they were.
         const size_t page = 4096, middle = real.size() / page / 2;
         std::fill(real.begin() + static_cast<long>(middle * page),
                   real.begin() + static_cast<long>((middle + 1) * page), '\xff');
         return real;
     }},
    {"BrokenKeyIndex", brokenIndexBytes},
    {"OtherProgramsDatabase",
     [] { return foreignDatabaseBytes("CREATE TABLE scores(name TEXT, points INTEGER)"); }},
    {"OtherTableLayout",
     [] { return foreignDatabaseBytes("CREATE TABLE store(key TEXT PRIMARY KEY, value BLOB)"); }},
};

class StoreDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StoreDamaged, IsMovedAsideReportedOnceAndReplacedByAnEmptyStore) {
    TempDir dir;
    const std::string damaged = GetParam().bytes();
    // An empty file counts as a fresh store, not as damage, so a case that failed to build its
    // bytes must stop here.
    ASSERT_FALSE(damaged.empty());
    writeFile(dir.store(), damaged);

    std::ostringstream log;
    auto store = Store::open(dir.path(), log);
    std::vector<std::string> copies = damagedCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    // The copy must hold the very bytes that were found, so that nothing is lost by moving it.
    EXPECT_EQ(ReadFile(dir.file(copies[0])), damaged);
    std::vector<std::string> reported = Lines(log.str());
    ASSERT_EQ(reported.size(), 1u) << log.str();
    EXPECT_NE(reported[0].find(dir.file(copies[0])), std::string::npos) << reported[0];

    EXPECT_TRUE(store->writable());
    EXPECT_TRUE(store->entries().empty());
    store->setInt("Lifes", 5);
    // Needed before the assignment below, which opens the new store before it lets go of the old
    // one; the new one would then find the file in use.
    store.reset();

    std::ostringstream later;
    store = Store::open(dir.path(), later);
    // The replacement is an ordinary store: the damage is not reported again, and no second copy
    // appears.
    EXPECT_EQ(later.str(), "");
    EXPECT_EQ(store->getInt("Lifes"), 5);
    EXPECT_EQ(store->entries().size(), 1u);
    EXPECT_EQ(damagedCopies(dir.path()), copies);
}

INSTANTIATE_TEST_SUITE_P(, StoreDamaged, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(StoreDamagedFile, NeverReplacesAnEarlierCopy) {
    TempDir dir;
    // Copies that already hold the names of this second and the next ones.
    const std::time_t now = std::time(nullptr);
    std::map<std::string, std::string> earlier;
    // Takes the names for now and the next two seconds, so the clash happens even if the clock
    // ticks over before the store picks a name.
    for (int s = 0; s < 3; ++s) {
        const std::string name = std::string(Store::kFileName) + ".damaged-" + timestampAt(now + s);
        earlier[name] = "earlier copy " + std::to_string(s);
        writeFile(dir.file(name), earlier[name]);
    }
    std::ostringstream log;
    for (const char* bytes : {"first damaged file", "second damaged file"}) {
        // On the second turn this overwrites the new store that the first turn left, which was
        // closed at the end of its statement.
        writeFile(dir.store(), bytes);
        EXPECT_TRUE(Store::open(dir.path(), log)->entries().empty());
    }
    EXPECT_EQ(Lines(log.str()).size(), 2u) << log.str();

    std::vector<std::string> copies = damagedCopies(dir.path());
    // Three earlier copies and two new ones; a reused name would make the count smaller.
    ASSERT_EQ(copies.size(), earlier.size() + 2);
    std::vector<std::string> contents;
    for (const std::string& name : copies) {
        if (earlier.count(name))
            EXPECT_EQ(ReadFile(dir.file(name)), earlier[name]);
        else
            contents.push_back(ReadFile(dir.file(name)));
    }
    // The new names are the store's choice and may not sort by age, so the contents are compared
    // in sorted order.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
}

// The write-ahead log belongs to the file it was written for: left beside the new file,
// SQLite would delete it, so it goes aside with its database.
TEST(StoreDamagedFile, ItsWriteAheadLogGoesAsideWithIt) {
    TempDir source;
    std::string log;
    {
        std::ostringstream ignored;
        {
            // Closing this store at the end of the block empties the log into the database, so the
            // log read below holds only the one later change.
            auto store = Store::open(source.path(), ignored);
            for (int i = 0; i < 20; ++i) store->setInt("Score" + std::to_string(i), i);
        }
        // Changed in place, so the log holds a data page and not the header page.
        auto store = Store::open(source.path(), ignored);
        store->setInt("Score3", 99);
        // Read while the store is still open, because closing it would make SQLite fold the log
        // into the database and delete it.
        log = ReadFile(source.store() + "-wal");
        EXPECT_EQ(ignored.str(), "");
    }
    // Without a log to put beside the damaged file, the rest of the test would show nothing.
    ASSERT_FALSE(log.empty());

    TempDir dir;
    const std::string damaged(8192, 'z');
    writeFile(dir.store(), damaged);
    writeFile(dir.store() + "-wal", log);
    std::ostringstream out;
    auto store = Store::open(dir.path(), out);
    // Two files are moved, but it is one event with one line.
    EXPECT_EQ(Lines(out.str()).size(), 1u) << out.str();
    EXPECT_TRUE(store->entries().empty());

    std::vector<std::string> copies = damagedCopies(dir.path());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(ReadFile(dir.file(copies[0])), damaged);
    // The log keeps its database's new name with "-wal" added, so SQLite can still pair the two.
    // The shorter name sorts first.
    EXPECT_EQ(copies[1], copies[0] + "-wal");
    EXPECT_EQ(ReadFile(dir.file(copies[1])), log);
}

// ---------------------------------------------------------------------------------------
// Stores that cannot be written.

void expectWorksInMemory(Store& store) {
    store.setInt("Gems", 3);
    store.setFloat("RestLifeTimer", 1.5f);
    store.setString("DateOfExit", "today");
    store.setInt("Lifes", 2);
    store.deleteKey("Lifes");
    EXPECT_EQ(store.getInt("Gems"), 3);
    EXPECT_EQ(store.getFloat("RestLifeTimer"), 1.5f);
    EXPECT_EQ(store.getString("DateOfExit"), "today");
    EXPECT_FALSE(store.hasKey("Lifes"));
    // Lifes was deleted, which leaves three. A store that held values before may have held only
    // these keys, or the count would differ.
    EXPECT_EQ(store.entries().size(), 3u);
    EXPECT_FALSE(store.writable());
}

// A path below a file cannot be created even by root, which ignores permission bits.
TEST(StoreUnwritable, DirectoryThatCannotBeCreatedIsReportedOnce) {
    std::ostringstream log;
    // /dev/null is a device and not a directory, so creating anything below it fails for every
    // user.
    auto store = Store::open("/dev/null/riverpop", log);
    EXPECT_FALSE(store->writable());
    EXPECT_EQ(store->path(), "/dev/null/riverpop/profile.sqlite");
    expectWorksInMemory(*store);
    // Fifty more writes that cannot reach a file; none may add a line to the log.
    for (int i = 0; i < 50; ++i) store->setInt("Score" + std::to_string(i), i);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(store->getInt("Score" + std::to_string(i)), i);
    std::vector<std::string> reported = Lines(log.str());
    ASSERT_EQ(reported.size(), 1u) << log.str();
    EXPECT_NE(reported[0].find("/dev/null/riverpop"), std::string::npos);
}

// Root ignores permission bits, so these run only for other users.
TEST(StoreUnwritable, ReadOnlyDirectoryOrFileKeepsItsValuesAndReportsOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores permission bits";
    for (const bool lockDirectory : {true, false}) {
        SCOPED_TRACE(lockDirectory ? "read-only directory" : "read-only file");
        TempDir tmp;
        // One log for all three stores of a turn, so the count of one line below covers the
        // opening, the locked run and the unlocked reopen.
        std::ostringstream log;
        {
            auto store = Store::open(tmp.path(), log);
            store->setInt("Gems", 40);
            store->setString("DateOfExit", "then");
        }
        const std::string locked = lockDirectory ? tmp.path() : tmp.store();
        // 0555 leaves the directory readable but lets no file be created in it, as SQLite needs
        // for its log; 0444 does the same for the file's own content. The mode is put back below,
        // so that the directory can be removed.
        ASSERT_EQ(::chmod(locked.c_str(), lockDirectory ? 0555 : 0444), 0);
        {
            auto store = Store::open(tmp.path(), log);
            // The values on file are still read, though nothing can be written back.
            EXPECT_EQ(store->getInt("Gems"), 40);
            EXPECT_EQ(store->getString("DateOfExit"), "then");
            expectWorksInMemory(*store);
        }
        EXPECT_EQ(Lines(log.str()).size(), 1u) << log.str();
        ::chmod(locked.c_str(), lockDirectory ? 0700 : 0600);
        auto store = Store::open(tmp.path(), log);
        // The run on the locked store set Gems to 3, in memory only, so the file must still hold
        // the 40 from before.
        EXPECT_EQ(store->getInt("Gems"), 40);
        EXPECT_EQ(store->getString("DateOfExit"), "then");
        EXPECT_EQ(Lines(log.str()).size(), 1u) << log.str();
    }
}

// A full disk in the middle of a run, made with a file size limit that binds root too.
// Past the limit the kernel sends SIGXFSZ, which the store ignores: the child must end by
// itself, with the failure reported, instead of dying of the signal.
TEST(StoreUnwritable, FullDiskIsReportedOnceAndKeepsWhatWasCommitted) {
    TempDir dir;
    // 40 values of 16000 bytes make 640000 bytes, far over the 100000 of room left below, so the
    // limit is sure to be hit on the way.
    constexpr int kBig = 40;
    const auto bigValue = [](int i) { return std::string(16000, static_cast<char>('a' + i % 26)); };
    ChildProcess child([&](ChildProcess::Reporter& report) {
        int32_t firstFailed = -1;
        // Each check that fails overwrites the code, so the number reported is that of the last
        // one.
        int code = 0;
        {
            std::ostringstream log;
            auto store = Store::open(dir.path(), log);
            for (int i = 0; i < 10; ++i) store->setInt("before" + std::to_string(i), i);
            struct stat db, wal;
            if (::stat(dir.store().c_str(), &db) != 0) return 3;
            // With no write-ahead log there, its size counts as 0.
            if (::stat((dir.store() + "-wal").c_str(), &wal) != 0) wal.st_size = 0;
            // The limit holds for each file by itself, so it starts from the larger of the
            // database and its log. The extra bytes let some values through before it bites.
            const rlim_t limit = static_cast<rlim_t>(std::max(db.st_size, wal.st_size) + 100000);
            const rlimit lim{limit, limit};
            // Applies to the child only, which is why this runs in a process of its own: a lowered
            // hard limit could not be raised again.
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 4;
            for (int32_t i = 0; i < kBig; ++i) {
                store->setString("big" + std::to_string(i), bigValue(i));
                // The first setter after which the store had given up on the file. The values from
                // here on live in memory.
                if (!store->writable() && firstFailed < 0) firstFailed = i;
            }
            if (Lines(log.str()).size() != 1) code = 5;
            // All 40 must still be readable in the child, whether or not they reached the file.
            for (int i = 0; i < kBig; ++i)
                if (store->getString("big" + std::to_string(i)) != bigValue(i)) code = 6;
            for (int i = 0; i < 10; ++i)
                if (store->getInt("before" + std::to_string(i)) != i) code = 7;
        }
        if (!report.send(firstFailed)) code = 8;
        return code;
    });
    ASSERT_TRUE(child.started());
    int32_t firstFailed = -1;
    const bool reported = child.read(firstFailed);
    const ChildProcess::Ending end = child.wait();
    ASSERT_TRUE(end.exitedWith(0)) << "check that failed in the child: " << end.text();
    ASSERT_TRUE(reported);
    // Above 0, so at least one value was committed before the limit; below kBig, so the limit was
    // really reached.
    ASSERT_GT(firstFailed, 0);
    ASSERT_LT(firstFailed, kBig);

    std::ostringstream log;
    auto store = Store::open(dir.path(), log);
    EXPECT_EQ(log.str(), "");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(store->getInt("before" + std::to_string(i)), i);
    for (int i = 0; i < kBig; ++i) {
        const std::string key = "big" + std::to_string(i);
        // The line between kept and lost is sharp: values before the failed one are on file, while
        // the failed one and the later ones went with the child's memory.
        if (i < firstFailed)
            EXPECT_EQ(store->getString(key), bigValue(i)) << key;
        else
            EXPECT_FALSE(store->hasKey(key)) << key;
    }
}

// A write that fails inside a transaction takes the whole transaction with it.
TEST(StoreUnwritable, FullDiskInsideATransactionLeavesNoneOfIt) {
    TempDir dir;
    ChildProcess child([&](ChildProcess::Reporter&) {
        std::ostringstream log;
        auto store = Store::open(dir.path(), log);
        store->setInt("before", 1);
        // Room for some values of 16000 bytes but not for 40, so the failure comes after the first
        // changes of the transaction and not at its start.
        const rlimit lim{200000, 200000};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 4;
        {
            auto save = store->transaction();
            store->setInt("before", 2);
            store->setInt("small", 1);
            // Stops at the first failure, which shows as a store that is no longer writable.
            for (int i = 0; i < 40 && store->writable(); ++i)
                store->setString("big" + std::to_string(i), std::string(16000, 'b'));
        }
        // In memory the transaction's values stand, so the running program sees 2 while the file
        // keeps the 1 from before.
        const bool ok = !store->writable() && Lines(log.str()).size() == 1 &&
                        store->getInt("before") == 2 && store->getInt("small") == 1;
        return ok ? 0 : 5;
    });
    ASSERT_TRUE(child.started());
    const ChildProcess::Ending end = child.wait();
    ASSERT_TRUE(end.exitedWith(0)) << "check that failed in the child: " << end.text();

    std::ostringstream log;
    auto store = Store::open(dir.path(), log);
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(store->getInt("before"), 1);
    EXPECT_FALSE(store->hasKey("small"));
    // This value fitted under the limit by itself and was accepted; it is gone because a later
    // write of the same transaction failed.
    EXPECT_FALSE(store->hasKey("big0"));
}

// ---------------------------------------------------------------------------------------

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    explicit ScopedEnv(const char* name) : name_(name) {
        // Copied at once, because the text getenv points to may change or vanish when the variable
        // is set again.
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    // An unset variable and an empty one are put back as what they were, which is why the saved
    // value is optional.
    ~ScopedEnv() { set(saved_ ? saved_->c_str() : nullptr); }
    // A copy would put the old value back a second time, perhaps in the middle of a test.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    // Null removes the variable; an empty string sets it to nothing, which is a different case to
    // test.
    void set(const char* value) const {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(StoreDataDir, FollowsXdgDataHomeElseHome) {
    struct Case {
        // Null stands for a variable that is not set.
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // The directory from XDG_DATA_HOME is used only if it is an absolute path; a relative, empty
    // or unset one falls back to .local/share under HOME. A trailing slash must not be doubled, so
    // HOME as "/" gives "/.local/share/somegame".
    const Case cases[] = {
        {"/data", "/home/ann", "/data/somegame"},
        {"/data/", "/home/ann", "/data/somegame"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/somegame"},
        {"", "/home/ann", "/home/ann/.local/share/somegame"},
        {nullptr, "/home/ann", "/home/ann/.local/share/somegame"},
        {nullptr, "/home/ann/", "/home/ann/.local/share/somegame"},
        {nullptr, "/", "/.local/share/somegame"},
    };
    // Both live to the end of the test and then restore the real environment, even if a check
    // fails.
    ScopedEnv xdg("XDG_DATA_HOME"), home("HOME");
    for (const Case& c : cases) {
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(Store::defaultDataDir("somegame"), c.expected)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << c.home;
    }
}

}  // namespace
}  // namespace eng
