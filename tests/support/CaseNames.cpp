/*
 * Builds a gtest case name from free text in one pass, capitalising the first character after each
 * dropped one.
 */
#include "support/CaseNames.h"

#include <cctype>

namespace riverpop::support {

std::string CaseName(std::string_view text) {
    std::string name;
    bool wordStart = true;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    // gtest refuses empty names, so text like "--" needs this fallback.
    return name.empty() ? "Unnamed" : name;
}

}  // namespace riverpop::support
