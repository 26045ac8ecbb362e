#pragma once
// Runs a command, as a function of this process or as the built `riverpop` binary, and
// catches its exit status and both of its streams; reads the JSON it prints. Running the
// command through App::Run is in AppCommand.h, for the tests that see the app.
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Text.h"

namespace riverpop::support {

struct CommandOutcome {
    int status = -1;
    std::string out, err;
};

// Any command function of the form int(std::ostream& out, std::ostream& err).
template <class Run>
CommandOutcome Capture(Run run) {
    std::ostringstream out, err;
    CommandOutcome o;
    o.status = run(static_cast<std::ostream&>(out), static_cast<std::ostream&>(err));
    o.out = out.str();
    o.err = err.str();
    return o;
}

// The command line without the program name, through the built binary in a process of
// its own.
CommandOutcome RunBinary(const std::vector<std::string>& args);

// The text as one JSON value, its keys in the order printed. Text that is not JSON fails
// the current test and reads as a discarded value (is_discarded()).
nlohmann::ordered_json ParseJson(const std::string& text);
// Each line of a text that holds a JSON object (begins with '{'), parsed; the other lines
// (tables, messages) are left out.
std::vector<nlohmann::ordered_json> JsonLines(const std::string& text);

}  // namespace riverpop::support
