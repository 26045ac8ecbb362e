/*
 * Draws a scene once into a memory surface and hands the result back as an array of pixels or a
 * PNG file. Both public functions go through render, which checks the size, runs the SDL steps
 * and, on failure, returns null with the reason already stored. The surface frees itself through
 * its smart pointer, on early returns too.
 */
#include "engine/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "engine/SdlRenderer.h"

namespace eng {

namespace {

constexpr int kMaxSide = 16384;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

void fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

SurfacePtr render(const Scene& scene, int w, int h, std::string* error) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        fail(error, "screenshot size " + std::to_string(w) + "x" + std::to_string(h) +
                        " is out of range (1 to " + std::to_string(kMaxSide) + ")");
        return nullptr;
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        fail(error, std::string("cannot make a picture in memory: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface.get());
    if (!renderer) {
        fail(error, std::string("cannot start the software renderer: ") + SDL_GetError());
        return nullptr;
    }
    {
        // This inner block ends the drawer before its renderer is destroyed, because the drawer's
        // destructor still frees textures belonging to that renderer.
        SdlRenderer drawer(renderer);
        // One frame only: no chance for a second look at each size.
        drawer.setExactSizesAlways(true);
        SDL_Surface* target = surface.get();
        drawer.setSoftwareTarget([target] { return target; });
        drawer.draw(scene, w, h);
        // SDL may still hold queued draws; they must reach the surface before it is read.
        SDL_RenderFlush(renderer);
    }
    SDL_DestroyRenderer(renderer);
    return surface;
}

}  // namespace

bool renderScenePixels(const Scene& scene, int w, int h, std::vector<uint32_t>& pixels,
                       std::string* error) {
    SurfacePtr s = render(scene, w, h, error);
    if (!s) return false;
    // Resized only after a successful render, so a failure leaves the caller's vector untouched.
    pixels.resize(static_cast<size_t>(w) * h);
    SDL_LockSurface(s.get());
    // Copied by rows because the surface's pitch may exceed w * 4 bytes, while the result is
    // packed: pixel (x, y) lands at y * w + x.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * w,
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(s.get());
    return true;
}

bool renderSceneToPng(const Scene& scene, int w, int h, const std::string& path,
                      std::string* error) {
    SurfacePtr s = render(scene, w, h, error);
    if (!s) return false;
    if (IMG_SavePNG(s.get(), path.c_str()) != 0) {
        fail(error, "cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace eng
