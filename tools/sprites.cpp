// riverpop-sprites: rasterises every sprite (assets/sprites/*.svg) to a PNG of its own size
// times a scale, for builds that carry no SVG library (the browser). The PNG's size over
// the scale is the sprite's size there, so the picture is laid out as from the SVG.
//
//   riverpop-sprites ASSETS_DIR OUT_DIR SCALE
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"

namespace fs = std::filesystem;

// Validates the arguments, gathers the SVG files in sorted order, then takes each through size,
// premultiplied pixels, straight alpha and PNG. A sprite that fails is reported and counted while
// the rest go on, so one run names every bad file. The exit code is 2 for bad arguments and 1 for
// any later failure.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: riverpop-sprites ASSETS_DIR OUT_DIR SCALE\n");
        return 2;
    }
    const fs::path in = fs::path(argv[1]) / "sprites";
    const fs::path out = argv[2];
    char* end = nullptr;
    const double scale = std::strtod(argv[3], &end);
    // The negated range test also rejects NaN, which fails both comparisons; *end catches trailing
    // text such as "2x".
    if (!end || *end || !(scale > 0 && scale <= 8)) {
        std::fprintf(stderr, "riverpop-sprites: the scale must be a number in (0, 8]\n");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "riverpop-sprites: cannot make %s: %s\n", out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(in, ec))
        if (e.path().extension() == ".svg") files.push_back(e.path());
    // If the directory can't be opened, the iterator sets ec and the loop above runs zero times.
    if (ec || files.empty()) {
        std::fprintf(stderr, "riverpop-sprites: no sprites in %s\n", in.c_str());
        return 1;
    }
    // Directory iteration order is unspecified, so sorting keeps the order of work and messages
    // stable.
    std::sort(files.begin(), files.end());
    int failures = 0;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        eng::Sprite sprite(name, file.string());
        eng::Vec2 size = sprite.pixelSize();
        // Rounds to the nearest pixel but never below 1: 33 at scale 0.5 gives 17, and 1 at 0.25
        // would round to 0.
        int w = std::max(1, static_cast<int>(std::lround(size.x * scale)));
        int h = std::max(1, static_cast<int>(std::lround(size.y * scale)));
        std::vector<uint32_t> premul, straight(static_cast<size_t>(w) * h);
        if (!sprite.loaded() || !sprite.rasterize(w, h, premul)) {
            std::fprintf(stderr, "riverpop-sprites: cannot rasterise %s\n", file.c_str());
            ++failures;
            continue;
        }
        // PNG stores colour not multiplied by alpha, so the premultiplied pixels are converted
        // first.
        eng::SdlRenderer::toStraightAlpha(premul.data(), straight.data(), w, h);
        // The surface borrows the pixels of straight, which must outlive it; SDL_FreeSurface
        // leaves them to the vector.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        const std::string target = (out / (name + ".png")).string();
        if (!s || IMG_SavePNG(s, target.c_str()) != 0) {
            std::fprintf(stderr, "riverpop-sprites: cannot write %s: %s\n", target.c_str(),
                         SDL_GetError());
            ++failures;
        }
        if (s) SDL_FreeSurface(s);
    }
    return failures ? 1 : 0;
}
