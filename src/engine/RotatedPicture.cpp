#include "engine/RotatedPicture.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// The range of i (from 0 to n) where a + b * i lies strictly between lo and hi.
void narrow(double a, double b, double lo, double hi, int n, int& from, int& to) {
    if (std::fabs(b) < 1e-12) {
        if (!(a > lo && a < hi)) to = from;
        return;
    }
    double i0 = (lo - a) / b, i1 = (hi - a) / b;
    if (i0 > i1) std::swap(i0, i1);
    // (Clamped first: a step near nought puts the ends far outside any int.)
    from = std::max(from, static_cast<int>(std::floor(std::clamp(i0, -1.0, n + 1.0))));
    to = std::min(to, static_cast<int>(std::ceil(std::clamp(i1, -1.0, n + 1.0))) + 1);
}

}  // namespace

void RotatedSize(float dw, float dh, double degrees, int& w, int& h) {
    const double rad = degrees * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    // One pixel of margin all round for the filtered edge (and none for rounding: a
    // quarter turn's cosine is not quite nought).
    w = static_cast<int>(std::ceil(std::fabs(dw * cs) + std::fabs(dh * sn) - 1e-6)) + 2;
    h = static_cast<int>(std::ceil(std::fabs(dw * sn) + std::fabs(dh * cs) - 1e-6)) + 2;
}

RotatedPicture RotatePicture(const uint32_t* src, int sw, int sh, float dw, float dh,
                             double degrees, bool flipX, bool flipY) {
    RotatedPicture out;
    if (!src || sw <= 0 || sh <= 0 || !(dw > 0) || !(dh > 0) || !std::isfinite(degrees)) return out;
    const double rad = degrees * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    RotatedSize(dw, dh, degrees, out.w, out.h);
    out.pixels.assign(static_cast<size_t>(out.w) * out.h, 0u);
    const double kx = sw / static_cast<double>(dw), ky = sh / static_cast<double>(dh);
    const double mx = flipX ? -1 : 1, my = flipY ? -1 : 1;
    // Back from the screen to the picture: turned the other way, then unmirrored; along a
    // row the texel position moves by a constant step, kept in 16.16 fixed point.
    const double du = cs * mx * kx, dv = -sn * my * ky;
    const int64_t stepU = std::llround(du * 65536), stepV = std::llround(dv * 65536);
    auto at = [&](int x, int y) -> uint32_t {
        return x < 0 || y < 0 || x >= sw || y >= sh ? 0u : src[static_cast<size_t>(y) * sw + x];
    };
    for (int j = 0; j < out.h; ++j) {
        const double y = j + 0.5 - out.h * 0.5, x = 0.5 - out.w * 0.5;
        const double u0 = ((x * cs + y * sn) * mx + dw * 0.5) * kx - 0.5;
        const double v0 = ((-x * sn + y * cs) * my + dh * 0.5) * ky - 0.5;
        int from = 0, to = out.w;
        narrow(u0, du, -1, sw, out.w, from, to);
        narrow(v0, dv, -1, sh, out.w, from, to);
        from = std::max(from, 0);
        int64_t fu = std::llround(u0 * 65536) + stepU * from;
        int64_t fv = std::llround(v0 * 65536) + stepV * from;
        uint32_t* row = out.pixels.data() + static_cast<size_t>(j) * out.w;
        for (int i = from; i < to; ++i, fu += stepU, fv += stepV) {
            const int x0 = static_cast<int>(fu >> 16), y0 = static_cast<int>(fv >> 16);
            if (x0 < -1 || y0 < -1 || x0 >= sw || y0 >= sh) continue;
            const uint32_t fx = static_cast<uint32_t>(fu >> 8) & 255u;
            const uint32_t fy = static_cast<uint32_t>(fv >> 8) & 255u;
            uint32_t p[4];
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < sw && y0 + 1 < sh) {
                const uint32_t* s = src + static_cast<size_t>(y0) * sw + x0;
                p[0] = s[0], p[1] = s[1], p[2] = s[sw], p[3] = s[sw + 1];
            } else {
                p[0] = at(x0, y0), p[1] = at(x0 + 1, y0), p[2] = at(x0, y0 + 1),
                p[3] = at(x0 + 1, y0 + 1);
            }
            if ((p[0] | p[1] | p[2] | p[3]) >> 24 == 0) continue;
            const uint32_t w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy,
                                   fx * fy};
            if ((p[0] & p[1] & p[2] & p[3]) >> 24 == 255) {
                uint32_t r = 0, g = 0, b = 0;
                for (int k = 0; k < 4; ++k) {
                    r += ((p[k] >> 16) & 255) * w[k];
                    g += ((p[k] >> 8) & 255) * w[k];
                    b += (p[k] & 255) * w[k];
                }
                row[i] = 0xff000000u | (r >> 16) << 16 | (g >> 16) << 8 | (b >> 16);
                continue;
            }
            // Weighted by alpha, so that the clear texels' colour does not darken the edge.
            uint32_t sa = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const uint32_t aw = ((p[k] >> 24) * w[k]) >> 8;
                sa += aw;
                r += ((p[k] >> 16) & 255) * aw;
                g += ((p[k] >> 8) & 255) * aw;
                b += (p[k] & 255) * aw;
            }
            const uint32_t a = sa >> 8;
            if (a == 0) continue;
            const uint64_t inv = (uint64_t{1} << 32) / sa;
            auto c = [inv](uint32_t v) {
                return std::min<uint32_t>(255u, static_cast<uint32_t>((v * inv) >> 32));
            };
            row[i] = a << 24 | c(r) << 16 | c(g) << 8 | c(b);
        }
    }
    return out;
}

}  // namespace eng
