#pragma once
// The commands that open a window or draw pictures: playing and screenshots. The
// full program runs them itself; the headless one hands them to the full program, so a
// simulator run never loads the window's libraries.
#include <iosfwd>
#include <string>
#include <vector>

namespace riverpop {

// The name of the full program, installed beside `riverpop`.
inline constexpr const char* kWindowProgram = "riverpop-window";

// args as given to riverpop: empty or options to play, or "screenshot" and its options.
int RunWindowCommand(const std::string& argv0, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);

}  // namespace riverpop
