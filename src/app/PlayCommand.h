#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace riverpop {

int RunPlayCommand(const std::string& argv0, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err);

}  // namespace riverpop
