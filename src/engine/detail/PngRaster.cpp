// Sprites in a build without an SVG library (the browser): the native build rasterised
// every SVG to a PNG of RIVERPOP_SPRITE_SCALE times its size (tools/sprites.cpp). The
// sprite's size is the PNG's over that scale, and a picture of any size is resampled from
// the PNG: averaged over the pixels it covers when smaller, interpolated when larger.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/detail/SvgRaster.h"

#ifndef RIVERPOP_SPRITE_SCALE
#define RIVERPOP_SPRITE_SCALE 1
#endif

namespace eng::detail {

const char* const kSpriteFileExtension = ".png";

namespace {

constexpr float kScale = static_cast<float>(RIVERPOP_SPRITE_SCALE);

uint32_t bigEndian(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The width and height from the header; false when the bytes are no PNG.
bool pngSize(const std::string& b, uint32_t& w, uint32_t& h) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (b.size() < 24 || b.compare(0, 8, kSignature, 8) != 0 || b.compare(12, 4, "IHDR") != 0)
        return false;
    w = bigEndian(b, 16);
    h = bigEndian(b, 20);
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

struct Tap {
    int index;
    float weight;
};

// For each of `to` output pixels along one axis, the source pixels it reads and how much.
std::vector<std::vector<Tap>> taps(int from, int to) {
    std::vector<std::vector<Tap>> out(static_cast<size_t>(to));
    const float step = static_cast<float>(from) / static_cast<float>(to);
    for (int i = 0; i < to; ++i) {
        auto& list = out[static_cast<size_t>(i)];
        if (step > 1.0f) {
            // Smaller: the average over the source interval the pixel covers.
            float a = i * step, b = a + step;
            for (int s = static_cast<int>(a); s < from && s < b; ++s) {
                float cover = std::min(b, s + 1.0f) - std::max(a, static_cast<float>(s));
                if (cover > 0) list.push_back({s, cover / step});
            }
        } else {
            // Larger (or the same): linear between the two nearest source pixels.
            float c = (i + 0.5f) * step - 0.5f;
            int s0 = static_cast<int>(std::floor(c));
            float f = c - s0;
            int lo = std::clamp(s0, 0, from - 1), hi = std::clamp(s0 + 1, 0, from - 1);
            list.push_back({lo, 1.0f - f});
            list.push_back({hi, f});
        }
    }
    return out;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

bool svgMeasure(const std::string& bytes, const std::string&, Vec2& size, std::string* why) {
    uint32_t w = 0, h = 0;
    if (!pngSize(bytes, w, h)) {
        if (why) *why = "not a PNG file";
        return false;
    }
    size = {static_cast<float>(w) / kScale, static_cast<float>(h) / kScale};
    return true;
}

bool svgRasterize(const std::string& bytes, const std::string&, Vec2, int w, int h, uint32_t* out) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> loaded(IMG_Load_RW(rw, 1));
    if (!loaded) return false;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> argb(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return false;
    const int sw = argb->w, sh = argb->h;
    // Premultiplied floats, a, r, g, b per pixel, one source row at a time.
    auto texel = [&](int x, int y, float* c) {
        const auto* row = reinterpret_cast<const uint8_t*>(argb->pixels) + y * argb->pitch;
        uint32_t p;
        std::memcpy(&p, row + x * 4, 4);
        float a = static_cast<float>(p >> 24);
        c[0] = a;
        c[1] = static_cast<float>((p >> 16) & 0xff) * a / 255.0f;
        c[2] = static_cast<float>((p >> 8) & 0xff) * a / 255.0f;
        c[3] = static_cast<float>(p & 0xff) * a / 255.0f;
    };
    const auto across = taps(sw, w), down = taps(sh, h);
    std::vector<float> column(static_cast<size_t>(sw) * 4);
    float c[4];
    for (int y = 0; y < h; ++y) {
        std::fill(column.begin(), column.end(), 0.0f);
        for (const Tap& t : down[static_cast<size_t>(y)])
            for (int x = 0; x < sw; ++x) {
                texel(x, t.index, c);
                for (int k = 0; k < 4; ++k)
                    column[static_cast<size_t>(x) * 4 + k] += t.weight * c[k];
            }
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap& t : across[static_cast<size_t>(x)])
                for (int k = 0; k < 4; ++k)
                    acc[k] += t.weight * column[static_cast<size_t>(t.index) * 4 + k];
            auto byte = [](float v) {
                return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            // Cairo's layout: premultiplied ARGB in native-endian words.
            out[static_cast<size_t>(y) * w + x] =
                byte(acc[0]) << 24 | byte(acc[1]) << 16 | byte(acc[2]) << 8 | byte(acc[3]);
        }
    }
    return true;
}

// Resampled whole, then cut: the browser's pictures are small enough.
bool svgRasterizeColumns(const std::string& bytes, const std::string& path, Vec2 size, int w, int h,
                         const ColumnSpan* spans, int count) {
    std::vector<uint32_t> whole(static_cast<size_t>(w) * h, 0u);
    if (!svgRasterize(bytes, path, size, w, h, whole.data())) return false;
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < h; ++y)
            std::copy_n(whole.data() + static_cast<size_t>(y) * w + spans[i].first,
                        spans[i].columns, spans[i].out + static_cast<size_t>(y) * spans[i].columns);
    return true;
}

}  // namespace eng::detail
