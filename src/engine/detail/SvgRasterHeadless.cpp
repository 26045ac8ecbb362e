// SVG decoding for programs that never draw (the simulator, the level tools): sizes come
// from the root element, and nothing is rasterised, so librsvg is never loaded.
#include <cstdio>

#include "engine/detail/SvgRaster.h"
#include "engine/detail/SvgSize.h"

namespace eng::detail {

const char* const kSpriteFileExtension = ".svg";

bool svgMeasure(const std::string& svg, const std::string& path, Vec2& size, std::string* why) {
    if (svgRootSize(svg, size)) return true;
    if (svg.find("<svg") == std::string::npos) {
        if (why) *why = "not an SVG file";
        return false;
    }
    // Left at the placeholder's size: only a drawing program could tell more.
    std::fprintf(stderr, "sprite %s: its size needs the full SVG reader; using %g x %g\n",
                 path.c_str(), size.x, size.y);
    return true;
}

// Nothing is shown, so every picture reads as transparent (out arrives zeroed).
bool svgRasterize(const std::string&, const std::string&, Vec2, int, int, uint32_t*) {
    return true;
}
bool svgRasterizeColumns(const std::string&, const std::string&, Vec2, int, int, const ColumnSpan*,
                         int) {
    return true;
}

}  // namespace eng::detail
