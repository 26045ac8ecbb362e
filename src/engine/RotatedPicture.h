#pragma once
// A picture turned (and scaled, and mirrored) into a texture of its own, sampled with
// bilinear filtering: software renderers turn a picture far more slowly per draw than they
// copy one, and a picture drawn at the same angle frame after frame is turned only once.
#include <cstdint>
#include <vector>

namespace eng {

struct RotatedPicture {
    int w = 0, h = 0;              // the box around the turned picture, in target pixels
    std::vector<uint32_t> pixels;  // ARGB, straight alpha, w * h
};

// The size of the box around a picture drawn `dw` x `dh` large and turned `degrees`.
void RotatedSize(float dw, float dh, double degrees, int& w, int& h);

// `src` is `sw` x `sh` ARGB (straight alpha), drawn `dw` x `dh` target pixels large, turned
// `degrees` clockwise on screen about its centre, mirrored first if asked (as SDL does).
// The picture's centre is the box's centre.
RotatedPicture RotatePicture(const uint32_t* src, int sw, int sh, float dw, float dh,
                             double degrees, bool flipX, bool flipY);

}  // namespace eng
