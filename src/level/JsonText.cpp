#include "level/JsonText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace riverpop {

std::string JsonText::Line(const nlohmann::ordered_json& value) {
    // With an indent the writer puts ": " after keys and a newline after every item;
    // a string never holds a raw newline (it is written as \n), so every newline here
    // is layout and can become the space of ", ".
    std::string text = value.dump(0, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        if (c != '\n') {
            line += c;
        } else if (!line.empty() && line.back() == ',') {
            line += ' ';
        }
    }
    return line;
}

nlohmann::ordered_json JsonText::Float(float value) {
    if (!std::isfinite(value)) return nullptr;
    // Through the decimal text, so that the shortest form the writer prints is these
    // nine digits and not the seventeen of the double the float widens to.
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    bool whole = true;
    for (const char* p = text; *p; ++p) whole = whole && (*p == '-' || (*p >= '0' && *p <= '9'));
    if (whole) return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
    return std::strtod(text, nullptr);
}

nlohmann::ordered_json JsonText::Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return nullptr;
    // "%.*f" rounds the exact binary value; scaling by a power of ten first would not.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    double rounded = std::strtod(text, nullptr);
    return rounded == 0 ? 0.0 : rounded;
}

}  // namespace riverpop
