#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace riverpop {

struct SimOptions;

// Plays in the window. Every level played writes its journal next to the profile; with
// `replay`, the window shows that recorded play instead (and writes none).
int RunPlayCommand(const std::string& argv0, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err, const SimOptions* replay = nullptr);

}  // namespace riverpop
