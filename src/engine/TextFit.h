#pragma once
// Fitting a text into its box: as it stands when it fits on one line, else wrapped at the
// box's width, else smaller until the wrapped lines fit its height too. A text never
// spills out of its panel, whatever the window size or the words.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

struct TextFit {
    float px = 0;         // the size to draw at
    float wrapWidth = 0;  // 0: one line; else the width to wrap at
    int lines = 1;
};

// measure(px, s) gives the width of s on one line at size px; a line is lineFactor * px
// high. Sizes go down to minFactor * px at the least.
TextFit FitText(std::string_view text, float px, float boxW, float boxH,
                const std::function<float(float, std::string_view)>& measure,
                float lineFactor = 1.2f, float minFactor = 0.35f);

}  // namespace eng
