/*
 * Names, writes and prunes the journal files of one data directory. NewPath puts a UTC time at the
 * front of the name, and Prune relies on that: sorting the paths as text puts the oldest first.
 * Write goes through a ".part" file, which Prune's name filter passes over.
 */
#include "app/JournalFiles.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace riverpop {

namespace fs = std::filesystem;

std::string JournalFiles::Folder(const std::string& dataDir) {
    return (fs::path(dataDir) / "journals").string();
}

std::string JournalFiles::NewPath(const std::string& dataDir, int level, unsigned long long play) {
    std::error_code ec;
    // A failure here is not reported; it shows when Write cannot open its file.
    fs::create_directories(Folder(dataDir), ec);
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // The time first, so that names sort from the oldest play to the newest.
    char name[96];
    // The play number breaks ties within one second. Modulo 1000 keeps it three digits wide, so
    // play 1002 becomes "002".
    std::snprintf(name, sizeof name, "journal-%s-%03llu-level%d.txt", stamp, play % 1000, level);
    return (fs::path(Folder(dataDir)) / name).string();
}

bool JournalFiles::Write(const std::string& path, const std::string& text, std::string* error) {
    std::string part = path + ".part";
    {
        std::ofstream f(part, std::ios::binary | std::ios::trunc);
        f << text;
        // Flushing brings a failed write to light before the rename, and the block's end closes
        // the file.
        f.flush();
        if (!f) {
            if (error) *error = "cannot write the journal '" + path + "'";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(part, path, ec);
    if (ec) {
        if (error) *error = "cannot write the journal '" + path + "': " + ec.message();
        // The message is built first because this call overwrites ec.
        fs::remove(part, ec);
        return false;
    }
    return true;
}

void JournalFiles::Prune(const std::string& dataDir, int keep) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(Folder(dataDir), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind("journal-", 0) == 0 && it->path().extension() == ".txt")
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    // With 7 found and 5 to keep, i stops at 2 and the two oldest go. Adding keep to i, not
    // subtracting it from the size, avoids unsigned wrap-around when there are fewer files than
    // keep.
    for (size_t i = 0; i + static_cast<size_t>(keep) < found.size(); ++i) fs::remove(found[i], ec);
}

}  // namespace riverpop
