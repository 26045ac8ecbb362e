#pragma once
// The `riverpop` command: parses the command line and runs one of its forms.
#include <iosfwd>
#include <string>
#include <vector>

namespace riverpop {

class App {
  public:
    // args without the program name. Returns the exit status.
    static int Run(const std::string& argv0, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err);
    static const char* HelpText();
};

}  // namespace riverpop
