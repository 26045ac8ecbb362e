#pragma once
// Copies a picture onto a 32-bit target pixel for pixel, unscaled: the software window's
// hot path. SDL's own blits convert or modulate one pixel at a time through generic
// loops; these take four at a time and skip what is wholly clear.
#include <cstdint>

namespace eng {

struct PixelBlitLook {
    bool blend = true;  // straight-alpha "over"; false replaces the target's pixels
    uint8_t r = 255, g = 255, b = 255, a = 255;  // multiplied into the source first
};

// `src` and `dst` are ARGB (straight alpha), rows `srcPitch` and `dstPitch` pixels apart;
// `w` x `h` pixels are written. Blending gives dstC = srcC * srcA + dstC * (1 - srcA) and
// dstA = srcA + dstA * (1 - srcA), each rounded to the nearest level.
void BlitPixels(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h,
                const PixelBlitLook& look);

}  // namespace eng
