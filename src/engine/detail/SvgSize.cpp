/*
 * Reads a picture's size straight from the text of its root tag, and gives up with false whenever
 * a plain scan cannot settle it. svgRootSize first moves past whatever precedes the root, then
 * checks the tag and the end of the text, and last walks the attributes. Width and height take
 * precedence over the view box. The caller's size is written only on success, which the headless
 * svgMeasure relies on when it falls back to the size it was given.
 */
#include "engine/detail/SvgSize.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace eng::detail {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skipSpace(std::string_view s, size_t& i) {
    while (i < s.size() && isSpace(s[i])) ++i;
}

// Skips the declaration, comments, processing instructions and a doctype before the root.
bool skipProlog(std::string_view s, size_t& i) {
    // The UTF-8 byte order mark is not white space, so left in place it would hide the root tag.
    if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    for (;;) {
        skipSpace(s, i);
        std::string_view rest = s.substr(i);
        size_t end = std::string_view::npos;
        if (rest.substr(0, 4) == "<!--") {
            end = rest.find("-->");
            if (end != std::string_view::npos) end += 3;
        } else if (rest.substr(0, 2) == "<?" || rest.substr(0, 2) == "<!") {
            // A doctype with an internal subset needs the real parser.
            if (rest.substr(0, 2) == "<!" &&
                rest.substr(0, rest.find('>')).find('[') != std::string_view::npos)
                return false;
            end = rest.find('>');
            if (end != std::string_view::npos) end += 1;
        } else {
            return true;
        }
        // A comment or declaration that never closes.
        if (end == std::string_view::npos) return false;
        i += end;
    }
}

// A plain length in pixels: a number, optionally followed by "px".
bool pixelLength(std::string_view v, float& out) {
    // strtof needs a terminated string, which a view into the document is not.
    std::string text(v);
    const char* begin = text.c_str();
    char* end = nullptr;
    float f = std::strtof(begin, &end);
    if (end == begin) return false;
    std::string_view unit(end);
    while (!unit.empty() && isSpace(unit.back())) unit.remove_suffix(1);
    if (!unit.empty() && unit != "px") return false;
    // Written as a negation so that NaN is refused too; the upper bound also stops infinity.
    if (!(f > 0) || f > 1e6f) return false;
    out = f;
    return true;
}

bool viewBoxSize(std::string_view v, Vec2& out) {
    std::string text(v);
    const char* p = text.c_str();
    float n[4];
    for (float& x : n) {
        while (*p == ',' || isSpace(*p)) ++p;
        char* end = nullptr;
        x = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
    }
    // "0 0 64 32" gives 64 x 32: the origin has to parse but is not used.
    if (!(n[2] > 0) || !(n[3] > 0) || n[2] > 1e6f || n[3] > 1e6f) return false;
    out = {n[2], n[3]};
    return true;
}

}  // namespace

bool svgRootSize(std::string_view svg, Vec2& size) {
    size_t i = 0;
    if (!skipProlog(svg, i)) return false;
    if (svg.substr(i, 4) != "<svg" || i + 4 >= svg.size() || !isSpace(svg[i + 4])) return false;
    size_t close = svg.find('>', i);
    if (close == std::string_view::npos) return false;
    // A cut-off file still opens properly; its end tells it apart.
    std::string_view tail = svg;
    while (!tail.empty() && isSpace(tail.back())) tail.remove_suffix(1);
    if (tail.size() < 6 || tail.substr(tail.size() - 6) != "</svg>") return false;

    std::string_view attrs = svg.substr(i + 4, close - i - 4);
    std::string_view width, height, viewBox;
    size_t k = 0;
    while (k < attrs.size()) {
        skipSpace(attrs, k);
        size_t eq = attrs.find('=', k);
        if (eq == std::string_view::npos) break;
        std::string_view name = attrs.substr(k, eq - k);
        while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
        size_t q = eq + 1;
        skipSpace(attrs, q);
        if (q >= attrs.size() || (attrs[q] != '"' && attrs[q] != '\'')) return false;
        size_t endQuote = attrs.find(attrs[q], q + 1);
        // The tag was cut at the first '>', so one inside a quoted value leaves its quote open and
        // ends here.
        if (endQuote == std::string_view::npos) return false;
        std::string_view value = attrs.substr(q + 1, endQuote - q - 1);
        if (name == "width") width = value;
        if (name == "height") height = value;
        if (name == "viewBox") viewBox = value;
        k = endQuote + 1;
    }
    // Once either is given the view box is ignored: width="100%" leaves the unit "%" and fails, as
    // does a missing height.
    if (!width.empty() || !height.empty()) {
        Vec2 s;
        if (!pixelLength(width, s.x) || !pixelLength(height, s.y)) return false;
        size = s;
        return true;
    }
    return !viewBox.empty() && viewBoxSize(viewBox, size);
}

}  // namespace eng::detail
