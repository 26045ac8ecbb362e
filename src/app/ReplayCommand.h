#pragma once
// `riverpop replay FILE [--headless]`: a journal played back, in the window or headless
// (printing the simulator's JSON).
#include <iosfwd>
#include <string>
#include <vector>

#include "app/SimRunner.h"

namespace riverpop {

struct ReplayRequest {
    SimOptions options;               // the journal's play, as the simulator reads it
    std::vector<std::string> window;  // the window's own options (size, fullscreen)
    bool headless = false;
};

// Reads the journal named in `args` (the words after "replay"); throws UsageError with a
// one-line message when the command line or the journal is bad.
ReplayRequest ParseReplay(const std::string& argv0, const std::vector<std::string>& args);

// args as given to riverpop, beginning with "replay". Headless, the simulator plays the
// journal; otherwise the window does (through the window program).
int RunReplayCommand(const std::string& argv0, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);

}  // namespace riverpop
