/*
 * Carries out RunWindowCommand by turning this process into the window program that sits in the
 * same directory as the running executable. On success execv does not return, so a return, with 1,
 * means the window program could not be started.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "app/WindowCommands.h"

namespace riverpop {

namespace fs = std::filesystem;

int RunWindowCommand(const std::string& argv0, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) self = fs::absolute(argv0, ec);
    fs::path window = self.parent_path() / kWindowProgram;
    if (::access(window.c_str(), X_OK) != 0) {
        err << "riverpop: cannot open a window: " << window.string()
            << " is missing; reinstall riverpop\n";
        return 1;
    }
    std::vector<std::string> words{argv0};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into words, which must not change from here on; execv needs the closing
    // null.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Text still buffered would be lost when execv replaces the process.
    out.flush();
    err.flush();
    ::execv(window.c_str(), argv.data());
    err << "riverpop: cannot start " << window.string() << ": " << std::strerror(errno) << "\n";
    return 1;
}

}  // namespace riverpop
