#pragma once
// `riverpop levels ...`: checks level files and shows what the reader makes of one.
#include <ostream>
#include <string>
#include <vector>

namespace riverpop {

// args are the words after "levels":
//   check [DIR]     every numbered level file in DIR (default: the game's own levels);
//                   prints one `file:line: message` line per problem
//   show N|FILE     the file of level N, or FILE, as JSON; its problems go to err
// Exit status: 0 clean, 1 problems found, 2 bad usage (one line on err).
int RunLevelsCommand(const std::vector<std::string>& args, const std::string& defaultLevelsDir,
                     std::ostream& out, std::ostream& err);

}  // namespace riverpop
