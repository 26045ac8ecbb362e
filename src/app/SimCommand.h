#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "app/SimRunner.h"

namespace riverpop {

// Reads the options of `riverpop sim`; throws UsageError on a bad command line.
SimOptions ParseSimOptions(const std::string& argv0, const std::vector<std::string>& args);
// "X,Y" or "@R,C".
SimShot ParseShot(const std::string& text);
int RunSimCommand(const std::string& argv0, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err);

}  // namespace riverpop
