#include <csignal>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with a message (screenshots, the
    // profile) instead of the signal ending the game without one.
    std::signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
    // Pictures are large and come and go with popups and window sizes: kept in their own
    // mappings, they go back to the system when freed. (glibc would otherwise raise this
    // threshold after the first large free and keep later ones in its heap.)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return riverpop::App::Run(argc > 0 ? argv[0] : "riverpop", args, std::cout, std::cerr);
}
