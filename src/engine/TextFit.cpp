/*
 * Picks the largest tried size at which a text fits its box. FitText returns at once for a single
 * line that fits; otherwise Words splits the text once and CountLines wraps those words anew at
 * each smaller size. All widths come from the caller's measure function.
 */
#include "engine/TextFit.h"

#include <algorithm>
#include <vector>

namespace eng {

namespace {

// Greedy word wrap at width w: the number of lines, and whether every word fits alone.
int CountLines(const std::vector<std::string_view>& words, float px, float w,
               const std::function<float(float, std::string_view)>& measure, bool& wordsFit) {
    wordsFit = true;
    float space = measure(px, " ");
    int lines = 0;
    float line = -1;  // width of the current line, -1: none started
    for (std::string_view word : words) {
        if (word == "\n") {
            // Closes the current line even when it is empty, so "\n\n" counts two lines, while
            // "a\n" counts one.
            ++lines;
            line = -1;
            continue;
        }
        float ww = measure(px, word);
        if (ww > w) wordsFit = false;
        if (line < 0) {
            line = ww;
        } else if (line + space + ww <= w) {
            line += space + ww;
        } else {
            ++lines;
            line = ww;
        }
    }
    return lines + (line >= 0 ? 1 : 0);
}

// Runs of spaces collapse. The words are views into text, which must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out.push_back("\n");
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

TextFit FitText(std::string_view text, float px, float boxW, float boxH,
                const std::function<float(float, std::string_view)>& measure, float lineFactor,
                float minFactor) {
    TextFit fit;
    fit.px = px;
    // Written as !(x > 0) so that NaN is rejected along with zero and negatives.
    if (text.empty() || !(px > 0) || !(boxW > 0) || !(boxH > 0)) return fit;
    bool multiline = text.find('\n') != std::string_view::npos;
    if (!multiline && measure(px, text) <= boxW) return fit;
    std::vector<std::string_view> words = Words(text);
    float least = px * minFactor;
    // From px 40 and minFactor 0.35 the sizes run 40, 36.8, 33.86 and so on, stopping at 14.
    for (float size = px;; size = std::max(least, size * 0.92f)) {
        bool wordsFit = true;
        int lines = CountLines(words, size, boxW, measure, wordsFit);
        // One line of a smaller size reads better than two that do not fit.
        if (!multiline && measure(size, text) <= boxW) {
            fit = {size, 0, 1};
            return fit;
        }
        fit = {size, boxW, lines};
        if (wordsFit && static_cast<float>(lines) * size * lineFactor <= boxH) return fit;
        // The floor size ends the search whether or not the text fits.
        if (size <= least) return fit;
    }
}

}  // namespace eng
