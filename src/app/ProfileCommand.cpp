/*
 * Prints a player profile as one line of JSON: the options settle on a data folder, the store in
 * it is opened, and its entries become the members of a single object. The folder is examined
 * before the store is opened, because a profile that isn't there has to be answered with {} and
 * must not come into being by being looked at. Messages go to err, which leaves out with nothing
 * but the JSON or the usage text.
 */
#include "app/ProfileCommand.h"

#include <filesystem>
#include <memory>
#include <string_view>

#include "app/AppConfig.h"
#include "engine/Store.h"
#include "level/JsonText.h"

namespace riverpop {

namespace {

constexpr const char* kUsage = "usage: riverpop profile [--data-dir DIR]";

// Returns the exit status for bad usage, so that a caller can report and leave in one statement.
int UsageError(std::ostream& err, const std::string& message) {
    err << "profile: " << message << " (" << kUsage << ")\n";
    return 2;
}

nlohmann::ordered_json Value(const eng::Store::Entry& e) {
    switch (e.type) {
        case eng::Store::Type::Int:
            return e.intValue;
        case eng::Store::Type::Float:
            return JsonText::Float(e.floatValue);
        case eng::Store::Type::String:
            return e.stringValue;
    }
    // An entry of none of the three types is printed as null, so its key still shows.
    return nullptr;
}

}  // namespace

std::string ProfileJson(const eng::Store& store) {
    // In the store's order; a damaged value still gives a line that parses.
    nlohmann::ordered_json profile = nlohmann::ordered_json::object();
    for (const eng::Store::Entry& e : store.entries()) profile[e.key] = Value(e);
    return JsonText::Line(profile);
}

int RunProfileCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string dir;
    bool dirGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage << "\n";
            return 0;
        }
        if (a == "--data-dir") {
            if (i + 1 >= args.size()) return UsageError(err, "--data-dir needs a directory");
            dir = args[++i];
        } else if (a.rfind("--data-dir=", 0) == 0) {
            // The length of the prefix is cut off: "--data-dir=saves" gives "saves", and a bare
            // "--data-dir=" gives the empty text caught below.
            dir = a.substr(std::string_view("--data-dir=").size());
        } else if (!a.empty() && a[0] == '-') {
            return UsageError(err, "unknown option " + a);
        } else {
            return UsageError(err, "unexpected argument " + a);
        }
        if (dir.empty()) return UsageError(err, "--data-dir needs a directory");
        dirGiven = true;
    }
    if (!dirGiven) dir = eng::Store::defaultDataDir(AppConfig().dataFolder);

    // Looking must not create: a mistyped directory would otherwise gain an empty profile.
    std::error_code ec;
    std::filesystem::path file = std::filesystem::path(dir) / eng::Store::kFileName;
    // With ec passed, a path that cannot be examined counts as absent instead of throwing.
    if (!std::filesystem::exists(file, ec)) {
        if (dirGiven && !std::filesystem::exists(dir, ec))
            err << "profile: " << dir << " does not exist; no profile there\n";
        else if (dirGiven && !std::filesystem::is_directory(dir, ec))
            err << "profile: " << dir << " is not a directory; no profile there\n";
        out << "{}\n";
        return 0;
    }

    std::unique_ptr<eng::Store> store = eng::Store::open(dir, err);
    out << ProfileJson(*store) << "\n";
    return 0;
}

}  // namespace riverpop
