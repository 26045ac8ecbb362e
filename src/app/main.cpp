#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with a message (screenshots, the
    // profile) instead of the signal ending the game without one.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    riverpop::App::SetProcessEndsAfterRun();
    return riverpop::App::Run(argc > 0 ? argv[0] : "riverpop", args, std::cout, std::cerr);
}
