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
    // main says so: the process ends when Run returns, so a command may leave what it built
    // to the exit instead of taking it apart. Off for commands run in-process (the tests).
    static void SetProcessEndsAfterRun() { processEndsAfterRun_ = true; }
    static bool ProcessEndsAfterRun() { return processEndsAfterRun_; }

  private:
    static inline bool processEndsAfterRun_ = false;
};

}  // namespace riverpop
