/*
 * Runs the built binary through the shell with its output sent to files in a temporary folder, and
 * parses JSON from such output. The files are read before the folder's destructor removes them.
 */
#include "support/CommandRunner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/TempDir.h"

namespace riverpop::support {
namespace {

// A word for the shell, in single quotes.
std::string Quoted(const std::string& word) {
    std::string q = "'";
    // A quote cannot be escaped inside single quotes, so it closes them, adds \' and reopens: it's
    // becomes 'it'\''s'.
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

CommandOutcome RunBinary(const std::vector<std::string>& args) {
    TempDir dir("riverpop-command");
    if (dir.path().empty()) return {-1, "", "cannot make a temporary folder"};
    std::string cmd = Quoted(RIVERPOP_BINARY);
    for (const std::string& a : args) cmd += " " + Quoted(a);
    cmd += " >" + Quoted(dir.file("out")) + " 2>" + Quoted(dir.file("err")) + " </dev/null";
    int raw = std::system(cmd.c_str());
    CommandOutcome o;
    // A raw wait status of 768 unpacks to exit status 3; anything but a normal exit gives -1.
    o.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadFile(dir.file("out"));
    o.err = ReadFile(dir.file("err"));
    return o;
}

nlohmann::ordered_json ParseJson(const std::string& text) {
    // The false turns off exceptions, so bad text comes back as a discarded value.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded()) ADD_FAILURE() << "not JSON: " << text.substr(0, 200);
    return j;
}

std::vector<nlohmann::ordered_json> JsonLines(const std::string& text) {
    std::vector<nlohmann::ordered_json> out;
    for (const std::string& line : Lines(text))
        if (!line.empty() && line[0] == '{') out.push_back(ParseJson(line));
    return out;
}

}  // namespace riverpop::support
