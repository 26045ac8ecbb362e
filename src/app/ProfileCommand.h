#pragma once
// `riverpop profile [--data-dir DIR]`: prints every stored key of the player profile as
// one JSON object on one line.
#include <ostream>
#include <string>
#include <vector>

namespace eng {
class Store;
}

namespace riverpop {

// Every key of the store as one JSON object on one line.
std::string ProfileJson(const eng::Store& store);

// args are the words after "profile". Exit status: 0 printed (also "{}" when DIR holds
// no profile yet, which is then left uncreated), 2 bad usage (one line on err).
int RunProfileCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace riverpop
