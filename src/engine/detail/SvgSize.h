#pragma once
// Reads an SVG document's own size from its root element without a full parse, so
// loading a sprite costs no SVG library work until it is first drawn.
#include <string_view>

#include "engine/Math.h"

namespace eng::detail {

// True with the size when the bytes are an SVG whose root element gives its width and
// height in pixels (or a view box) and whose text ends with the closing tag; false when
// the document needs the full parser to tell (other units, odd shape, damage).
bool svgRootSize(std::string_view svg, Vec2& size);

}  // namespace eng::detail
