/*
 * Turns argument words into checked values. value() takes the word after an option and moves the
 * cursor past it, and the static parsers convert a whole text or throw UsageError naming the
 * option. They don't touch the cursor, so a caller fetches the word first and parses it
 * afterwards.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace riverpop {

std::string CommandLine::value(const std::string& option) {
    if (done()) throw UsageError{option + " needs a value"};
    std::string v = next();
    // Only a longer word starting with two dashes counts as the next option, so "-5" and a bare
    // "--" pass as values.
    if (v.size() > 2 && v[0] == '-' && v[1] == '-')
        throw UsageError{option + " needs a value, not " + v};
    return v;
}

int CommandLine::parseInt(const std::string& option, const std::string& text, int min, int max) {
    if (text.empty()) throw UsageError{option + ": expected a number"};
    // strtol reports overflow through errno but never clears it, so an old error would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0')
        throw UsageError{option + ": '" + text + "' is not a whole number"};
    // Compared as long, before the cast to int could cut the value down.
    if (v < min || v > max)
        throw UsageError{option + ": " + text + " is out of range (" + std::to_string(min) +
                         " to " + std::to_string(max) + ")"};
    return static_cast<int>(v);
}

uint64_t CommandLine::parseSeed(const std::string& option, const std::string& text) {
    // strtoull accepts a minus and wraps, turning "-1" into the largest value, so a leading one is
    // refused first.
    if (text.empty() || text[0] == '-') throw UsageError{option + ": '" + text + "' is not a seed"};
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0')
        throw UsageError{option + ": '" + text + "' is not a seed"};
    return static_cast<uint64_t>(v);
}

float CommandLine::parseFloat(const std::string& option, const std::string& text, float min,
                              float max) {
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // strtof accepts "nan" and "inf"; NaN would also slip through the range test, where both
    // comparisons are false.
    if (text.empty() || errno != 0 || !end || *end != '\0' || !std::isfinite(v))
        throw UsageError{option + ": '" + text + "' is not a number"};
    if (v < min || v > max) throw UsageError{option + ": " + text + " is out of range"};
    return v;
}

void CommandLine::parseSize(const std::string& option, const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) throw UsageError{option + ": expected WxH, got '" + text + "'"};
    // "640x480" gives 640 and 480; in "640x480x2" the second part is "480x2", which parseInt
    // refuses. w is already set when h fails.
    w = parseInt(option, text.substr(0, x), 16, 16384);
    h = parseInt(option, text.substr(x + 1), 16, 16384);
}

}  // namespace riverpop
