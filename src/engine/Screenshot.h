#pragma once
// The frame the window would show, drawn by SDL's software renderer into memory: no
// window and no video subsystem, so it works on machines without a display.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Scene;

// The scene as it stands now, w x h pixels, as ARGB8888 words row by row (alpha in the
// top byte). False, with a one-line reason, when the size is unusable or SDL fails.
bool renderScenePixels(const Scene& scene, int w, int h, std::vector<uint32_t>& pixels,
                       std::string* error);
// The same picture written as a PNG file.
bool renderSceneToPng(const Scene& scene, int w, int h, const std::string& path,
                      std::string* error);

}  // namespace eng
