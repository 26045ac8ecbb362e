#pragma once

#include <SDL.h>

// A surface in the format of a 24-bit X window with SDL's software renderer on it: what
// the software window draws onto, without a window or an X server.
class SoftwareTarget {
  public:
    SoftwareTarget(int w, int h)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
    ~SoftwareTarget() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    SDL_Surface* surface() const { return surface_; }
    SDL_Renderer* renderer() const { return renderer_; }  // none when SDL could not make one

  private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};
