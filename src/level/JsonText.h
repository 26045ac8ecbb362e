#pragma once
// How the commands write JSON: the library's writer, laid out on one line the way they
// have always printed it ({"key": value, "list": [1, 2]}), and the number forms they use.
#include <nlohmann/json.hpp>
#include <string>

namespace riverpop {

class JsonText {
  public:
    // One line, with ", " and ": " between the items. Bytes that are not UTF-8 (a file
    // name or a stored value from elsewhere) become U+FFFD, so the line always parses.
    static std::string Line(const nlohmann::ordered_json& value);

    // A float to its nine significant digits: whole values print as integers, NaN and
    // infinity (which JSON lacks) as null.
    static nlohmann::ordered_json Float(float value);

    // A value rounded to `decimals` places as "%.*f" rounds it, and never -0: positions
    // that differ only in their last bits print the same.
    static nlohmann::ordered_json Fixed(double value, int decimals);
};

}  // namespace riverpop
