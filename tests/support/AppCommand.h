#pragma once
// The `riverpop` command run in this process, through App::Run. A header only: the support
// library itself sees no layer of the game, the tests that include this one do.
#include <string>
#include <vector>

#include "app/App.h"
#include "support/CommandRunner.h"

namespace riverpop::support {

// The command line without the program name.
inline CommandOutcome RunApp(const std::vector<std::string>& args) {
    return Capture(
        [&](std::ostream& out, std::ostream& err) { return App::Run("riverpop", args, out, err); });
}

}  // namespace riverpop::support
