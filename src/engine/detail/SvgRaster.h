#pragma once
// SVG decoding for Sprite. The core holds no SVG library: this is implemented by the
// build's platform library (librsvg on the desktop; in the browser, PNG files the native
// build rasterised from the SVGs), so a port swaps one file.
#include <cstdint>
#include <string>

#include "engine/Math.h"

namespace eng::detail {

// The extension of the sprite files this implementation reads (".svg" on the desktop).
extern const char* const kSpriteFileExtension;

// The size the document asks for (its width and height, else its view box); false with a
// one-line reason in *why when the bytes are no SVG. A document without a usable size is
// still a picture: true with size left as it was.
bool svgMeasure(const std::string& svg, const std::string& path, Vec2& size, std::string* why);

// Draws the document (its own size `size`) stretched to exactly w x h pixels into `out`,
// premultiplied ARGB32 in cairo's layout with a row stride of w * 4; out holds w * h
// zeroed words.
bool svgRasterize(const std::string& svg, const std::string& path, Vec2 size, int w, int h,
                  uint32_t* out);

// Columns of that picture: `count` spans, each of `columns` columns from `first` on into its
// own zeroed columns * h words (a row stride of columns). The same picture as the whole,
// to a level of colour (a gradient's rounding), without holding all of it.
struct ColumnSpan {
    int first, columns;
    uint32_t* out;
};
bool svgRasterizeColumns(const std::string& svg, const std::string& path, Vec2 size, int w, int h,
                         const ColumnSpan* spans, int count);

}  // namespace eng::detail
