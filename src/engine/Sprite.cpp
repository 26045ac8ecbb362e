#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/Resources.h"
#include "engine/detail/SvgRaster.h"
#include "engine/detail/SvgSize.h"

namespace eng {

namespace {

// Larger requests are refused: they would be a scale gone wrong, not a picture.
constexpr int kMaxSide = 8192;
constexpr int kPlaceholderSide = 64;

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return !f.bad();
}

// data-alike-columns="FROM TO" on the root element, in the picture's pixels.
Sprite::Band alikeBand(const std::string& svg, float width) {
    size_t root = svg.find("<svg");
    size_t close = root == std::string::npos ? root : svg.find('>', root);
    const std::string name = "data-alike-columns=\"";
    size_t at = close == std::string::npos ? close : svg.find(name, root);
    if (at == std::string::npos || at > close || !(width > 0)) return {};
    float from = 0, to = 0;
    if (std::sscanf(svg.c_str() + at + name.size(), "%f %f", &from, &to) != 2) return {};
    if (!(from >= 0 && to > from && to <= width)) return {};
    return {from / width, to / width};
}

void fillPlaceholder(int w, int h, uint32_t* out) {
    // Magenta and dark purple squares: impossible to mistake for real art.
    int cell = std::max(1, std::min(w, h) / 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y) * w + x] =
                ((x / cell + y / cell) & 1) ? 0xff5a0a5au : 0xffff00ffu;
}

}  // namespace

Sprite::Sprite(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)) {
    pixelSize_ = {kPlaceholderSide, kPlaceholderSide};
    std::string why;
    if (!readFile(path_, svg_)) {
        why = "cannot read the file";
    } else if (detail::svgRootSize(svg_, pixelSize_) ||
               detail::svgMeasure(svg_, path_, pixelSize_, &why)) {
        // Our own files give their size on the root element: the full parse waits until
        // the sprite is drawn, so a headless run never pays for it.
        loaded_ = true;
        alike_ = alikeBand(svg_, pixelSize_.x);
    }
    if (!loaded_) {
        svg_.clear();
        std::fprintf(stderr, "sprite '%s': %s: %s; drawing a placeholder\n", name_.c_str(),
                     path_.c_str(), why.c_str());
    }
}

bool Sprite::validSize(int w, int h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }

bool Sprite::rasterize(int w, int h, std::vector<uint32_t>& out) const {
    if (!validSize(w, h)) {
        out.clear();
        return false;
    }
    out.assign(static_cast<size_t>(w) * h, 0u);
    return rasterize(w, h, out.data());
}

bool Sprite::rasterize(int w, int h, uint32_t* out) const {
    if (!validSize(w, h)) return false;
    const size_t n = static_cast<size_t>(w) * h;
    if (!loaded_) {
        fillPlaceholder(w, h, out);
        return true;
    }
    if (detail::svgRasterize(svg_, path_, pixelSize_, w, h, out)) return true;
    // Damage past a sound root element shows only when the whole file is parsed.
    std::call_once(damageOnce_, [this] {
        std::fprintf(stderr, "sprite '%s': %s: not an SVG file; drawing a placeholder\n",
                     name_.c_str(), path_.c_str());
    });
    std::fill(out, out + n, 0u);
    fillPlaceholder(w, h, out);
    return true;
}

bool Sprite::rasterizeColumns(int w, int h, const Columns* spans, int n) const {
    if (!validSize(w, h) || !loaded_ || n <= 0 || n > 8) return false;
    detail::ColumnSpan parts[8];
    for (int i = 0; i < n; ++i) {
        const Columns& c = spans[i];
        if (c.first < 0 || c.count <= 0 || c.first + c.count > w || !c.out) return false;
        parts[i] = {c.first, c.count, c.out};
    }
    return detail::svgRasterizeColumns(svg_, path_, pixelSize_, w, h, parts, n);
}

Sprite::Share Sprite::solidInterior() const {
    std::call_once(solidOnce_, [this] {
        // Its solid shapes stretch with the picture: found at a small size, they hold at any.
        constexpr float kProbeSide = 128;
        float k = std::min(1.0f, kProbeSide / std::max({pixelSize_.x, pixelSize_.y, 1.0f}));
        int w = std::clamp(static_cast<int>(std::lround(pixelSize_.x * k)), 1, 256);
        int h = std::clamp(static_cast<int>(std::lround(pixelSize_.y * k)), 1, 256);
        std::vector<uint32_t> px;
        if (!rasterize(w, h, px)) return;
        // The largest rectangle of solid texels: over each row, the run of solid texels
        // above every column, and for each run the widest span it stands under.
        std::vector<int> run(static_cast<size_t>(w) + 1, 0);
        std::vector<int> stack;
        int bestArea = 0, bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                run[x] = (px[static_cast<size_t>(y) * w + x] >> 24) == 255 ? run[x] + 1 : 0;
            stack.clear();
            for (int x = 0; x <= w; ++x) {
                while (!stack.empty() && run[stack.back()] >= run[x]) {
                    int height = run[stack.back()];
                    stack.pop_back();
                    int left = stack.empty() ? 0 : stack.back() + 1;
                    if (height * (x - left) > bestArea) {
                        bestArea = height * (x - left);
                        bx0 = left;
                        bx1 = x;
                        by0 = y + 1 - height;
                        by1 = y + 1;
                    }
                }
                stack.push_back(x);
            }
        }
        // A texel in from each side: an edge texel may be solid at this size only.
        if (bx1 - bx0 <= 2 || by1 - by0 <= 2) return;
        solid_ = {static_cast<float>(bx0 + 1) / w, static_cast<float>(by0 + 1) / h,
                  static_cast<float>(bx1 - 1) / w, static_cast<float>(by1 - 1) / h};
    });
    return solid_;
}

Color Sprite::sampleColor(float u, float v) const {
    std::call_once(sampleOnce_, [this] {
        int w = std::clamp(static_cast<int>(std::lround(pixelSize_.x)), 1, 2048);
        int h = std::clamp(static_cast<int>(std::lround(pixelSize_.y)), 1, 2048);
        if (rasterize(w, h, samplePixels_)) {
            sampleW_ = w;
            sampleH_ = h;
        } else {
            samplePixels_.clear();
        }
    });
    if (sampleW_ == 0 || sampleH_ == 0) return {0, 0, 0, 0};
    if (!std::isfinite(u)) u = 0;
    if (!std::isfinite(v)) v = 0;
    // Texel centres sit at (i + 0.5) / size; v counts from the bottom row.
    float x = std::clamp(u * sampleW_ - 0.5f, 0.0f, static_cast<float>(sampleW_ - 1));
    float y = std::clamp((1.0f - v) * sampleH_ - 0.5f, 0.0f, static_cast<float>(sampleH_ - 1));
    int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    int x1 = std::min(x0 + 1, sampleW_ - 1), y1 = std::min(y0 + 1, sampleH_ - 1);
    float fx = x - x0, fy = y - y0;
    float acc[4] = {0, 0, 0, 0};  // premultiplied a, r, g, b
    auto add = [&](int px, int py, float weight) {
        uint32_t p = samplePixels_[static_cast<size_t>(py) * sampleW_ + px];
        acc[0] += weight * ((p >> 24) & 0xff);
        acc[1] += weight * ((p >> 16) & 0xff);
        acc[2] += weight * ((p >> 8) & 0xff);
        acc[3] += weight * (p & 0xff);
    };
    add(x0, y0, (1 - fx) * (1 - fy));
    add(x1, y0, fx * (1 - fy));
    add(x0, y1, (1 - fx) * fy);
    add(x1, y1, fx * fy);
    float a = acc[0] / 255.0f;
    if (a <= 1e-6f) return {0, 0, 0, 0};
    // Blending premultiplied texels and dividing afterwards keeps transparent neighbours
    // from darkening the edge colour.
    return {std::min(1.0f, acc[1] / 255.0f / a), std::min(1.0f, acc[2] / 255.0f / a),
            std::min(1.0f, acc[3] / 255.0f / a), std::min(1.0f, a)};
}

std::shared_ptr<Sprite> Resources::sprite(std::string_view name) {
    std::string key(name);
    auto it = sprites_.find(key);
    if (it != sprites_.end()) return it->second;
    // Missing files are cached too, so their message appears once.
    auto s = std::make_shared<Sprite>(key, resolve("sprites/" + key, detail::kSpriteFileExtension));
    sprites_.emplace(std::move(key), s);
    return s;
}

}  // namespace eng
