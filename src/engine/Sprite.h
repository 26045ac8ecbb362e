#pragma once
// A sprite: one of our SVG files. Its size in reference pixels comes from the file
// (150 px per world unit on the 1080 x 1920 reference screen); the backend rasterises it
// at the real pixel size it is drawn at.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace eng {

class Sprite {
  public:
    static constexpr float kPixelsPerUnit = 150.0f;

    Sprite(std::string name, std::string path);
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool loaded() const { return loaded_; }
    // Size in reference pixels and in world units.
    Vec2 pixelSize() const { return pixelSize_; }
    Vec2 worldSize() const { return pixelSize_ / kPixelsPerUnit; }
    // Colour of the picture at normalised texture coordinates (u right, v up), bilinear.
    Color sampleColor(float u, float v) const;
    // Rasterises at w x h pixels into premultiplied ARGB32 (cairo layout), row stride w*4.
    bool rasterize(int w, int h, std::vector<uint32_t>& out) const;
    // The same into w * h zeroed words the caller holds (a texture's own pixels).
    bool rasterize(int w, int h, uint32_t* out) const;
    // Spans of columns of the picture rasterised at w x h, each into its own zeroed
    // columns * h words: the same picture (to a level of colour) without all of it.
    struct Columns {
        int first, count;
        uint32_t* out;
    };
    bool rasterizeColumns(int w, int h, const Columns* spans, int n) const;
    // A band of the picture, in shares of its width, whose columns are all alike (a panel's
    // plain middle): it can be drawn from a few columns, laid side by side. The file says
    // where on its root, in its own pixels: data-alike-columns="FROM TO". Empty when none.
    struct Band {
        float from = 0, to = 0;
        bool empty() const { return !(to > from); }
    };
    Band alikeColumns() const { return alike_; }
    static bool validSize(int w, int h);

    // A rectangle of the picture, in shares of its size (x right, y down), that is solid
    // wherever the picture is drawn at whatever size: what lies wholly under it is hidden.
    struct Share {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return !(x1 > x0 && y1 > y0); }
    };
    // The largest such rectangle, found once on a small raster (empty when none).
    Share solidInterior() const;

  private:
    std::string name_, path_;
    Vec2 pixelSize_{64, 64};
    bool loaded_ = false;
    std::string svg_;  // the file's bytes: every rasterisation parses its own handle
    Band alike_;
    mutable std::once_flag sampleOnce_;
    mutable std::once_flag damageOnce_;
    mutable std::once_flag solidOnce_;
    mutable Share solid_;
    mutable std::vector<uint32_t> samplePixels_;
    mutable int sampleW_ = 0, sampleH_ = 0;
};

}  // namespace eng
