/*
 * Carries out the levels subcommands: check tests the numbered files of a directory, show prints
 * one level as JSON. RunLevelsCommand picks RunCheck or RunShow by the first word, and both get
 * their problems from LevelCheck. The result is an exit status: 0 without problems, 1 when there
 * are problems or no level files, 2 for wrong usage or a target that cannot be read. check lists
 * problems on out and its summary on err, while show keeps out for the JSON and lists problems on
 * err.
 */
#include "app/LevelsCommand.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/Resources.h"
#include "level/LevelCheck.h"
#include "level/LevelReader.h"

namespace riverpop {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "usage: riverpop levels check [DIR] | riverpop levels show N|FILE";

// An empty dir gives the bare name, and a dir already ending in a slash gets no second one.
std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Returns the status as well, so that callers can report and leave in one statement.
int UsageError(std::ostream& err, const std::string& message) {
    err << "levels: " << message << " (" << kUsage << ")\n";
    return 2;
}

void PrintProblems(std::ostream& out, const std::string& file,
                   const std::vector<LevelProblem>& problems) {
    for (const LevelProblem& p : problems)
        out << file << ":" << p.line << ": " << p.message << "\n";
}

// The game's level files in DIR, by number; nullopt when DIR cannot be listed.
std::optional<std::vector<int>> LevelNumbers(const std::string& dir) {
    // The error_code forms report a bad directory through ec where the plain ones would throw.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    std::vector<int> numbers;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        // Names that give no level number are passed over, so other files may sit in the
        // directory.
        std::optional<int> number = LevelCheck::LevelFileNumber(it->path().filename().string());
        if (number) numbers.push_back(*number);
    }
    // Directory order is unspecified. Sorting the numbers, not the names, puts 2 before 10 and
    // keeps the report's order stable.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

int RunCheck(const std::string& dir, std::ostream& out, std::ostream& err) {
    std::optional<std::vector<int>> numbers = LevelNumbers(dir);
    if (!numbers) return UsageError(err, "check: " + dir + " is not a readable directory");
    if (numbers->empty()) {
        err << "levels check: no level files (1.txt, 2.txt, ...) in " << dir << "\n";
        return 1;
    }
    // Read through the game's own resource path, so the check sees what the game sees.
    eng::Resources resources(dir);
    resources.setFolder("Levels", dir);
    size_t problemCount = 0, badFiles = 0;
    for (int number : *numbers) {
        std::string file = JoinPath(dir, std::to_string(number) + ".txt");
        eng::Resources::TextRead read =
            resources.readText("Levels/" + std::to_string(number), LevelReader::kMaxFileBytes);
        std::vector<LevelProblem> problems;
        if (!read.ok()) {
            problems.push_back({1, "the file " + read.reason});
        } else {
            problems = LevelCheck::CheckText(read.text);
        }
        PrintProblems(out, file, problems);
        problemCount += problems.size();
        // Counts files, not problems: a file with three problems adds 3 to problemCount but 1
        // here.
        badFiles += problems.empty() ? 0 : 1;
    }
    const char* files = numbers->size() == 1 ? " level file in " : " level files in ";
    if (problemCount == 0) {
        err << "levels check: " << numbers->size() << files << dir << ", no problems\n";
        return 0;
    }
    err << "levels check: " << problemCount
        << (problemCount == 1 ? " problem in " : " problems in ") << badFiles << " of "
        << numbers->size() << files << dir << "\n";
    return 1;
}

std::optional<int> LevelNumberArgument(const std::string& word) {
    // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow. A
    // longer word is no level number.
    if (word.empty() || word.size() > 9) return std::nullopt;
    int number = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "12" the number goes from 0 to 1, then 1 * 10 + 2 = 12.
        number = number * 10 + (c - '0');
    }
    return number;
}

int RunShow(const std::string& what, const std::string& levelsDir, std::ostream& out,
            std::ostream& err) {
    std::string file = what;
    // A word of digits alone is a level number; another word, such as "7.txt", is used as a path
    // as it stands. "0" counts as a number and is refused.
    if (std::optional<int> level = LevelNumberArgument(what)) {
        if (*level < 1) return UsageError(err, "show: level numbers start at 1");
        // The file the game reads for that level, wrapping after the last shipped file.
        file =
            JoinPath(levelsDir, std::to_string(LevelReader::FileNumberForLevel(*level)) + ".txt");
    }
    eng::Resources::TextRead read = eng::Resources::readTextFile(file, LevelReader::kMaxFileBytes);
    if (!read.ok()) return UsageError(err, "show: " + read.error);
    // The JSON is printed before the check and whatever it finds, so a level with problems can
    // still be inspected; the status then tells the two cases apart.
    out << LevelCheck::LevelJson(file, read.text) << "\n";
    std::vector<LevelProblem> problems = LevelCheck::CheckText(read.text);
    PrintProblems(err, file, problems);
    return problems.empty() ? 0 : 1;
}

}  // namespace

int RunLevelsCommand(const std::vector<std::string>& args, const std::string& defaultLevelsDir,
                     std::ostream& out, std::ostream& err) {
    if (args.empty()) return UsageError(err, "missing subcommand");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage << "\n";
        return 0;
    }
    if (command == "check") {
        if (args.size() > 2) return UsageError(err, "check takes at most one directory");
        // Without a directory argument the default levels directory is checked.
        return RunCheck(args.size() == 2 ? args[1] : defaultLevelsDir, out, err);
    }
    if (command == "show") {
        if (args.size() != 2) return UsageError(err, "show takes one level number or file");
        return RunShow(args[1], defaultLevelsDir, out, err);
    }
    return UsageError(err, "unknown subcommand \"" + command + "\"");
}

}  // namespace riverpop
