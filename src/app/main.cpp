#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return riverpop::App::Run(argc > 0 ? argv[0] : "riverpop", args, std::cout, std::cerr);
}
