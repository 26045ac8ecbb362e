/*
 * Draws a rectangle of 32-bit pixels onto another row by row, copying, tinting or blending.
 * BlitPixels copies rows whole when the look neither tints nor blends; otherwise blitRow picks the
 * widest kernel the build and processor offer. The kernels chain: eight pixels at a time with
 * AVX2, what is left four at a time with SSE2, the last few one by one. Each tints first and
 * blends second, and all round through the same division by 255, so a pixel's result doesn't
 * depend on the kernel that handled it.
 */
#include "engine/PixelBlit.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#endif

namespace eng {

namespace {

// x / 255 rounded to the nearest, exact for every x up to 255 * 255.
inline uint32_t div255(uint32_t x) {
    // For x = 65025 this gives 65153 + 254 = 65407, and the shift leaves 255; x = 127 gives 0 and
    // 128 gives 1.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t modulated(uint32_t s, const PixelBlitLook& k) {
    uint32_t a = div255((s >> 24) * k.a), r = div255(((s >> 16) & 255) * k.r);
    uint32_t g = div255(((s >> 8) & 255) * k.g), b = div255((s & 255) * k.b);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The two weights add up to 255, so each sum stays within div255's range and no channel spills
// into its neighbour. Colour 200 at alpha 128 over 100 gives 200 * 128 + 100 * 127 = 38300, which
// rounds to 150.
inline uint32_t over(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t inv = 255 - a;
    uint32_t oa = a + div255((d >> 24) * inv);
    uint32_t r = div255(((s >> 16) & 255) * a + ((d >> 16) & 255) * inv);
    uint32_t g = div255(((s >> 8) & 255) * a + ((d >> 8) & 255) * inv);
    uint32_t b = div255((s & 255) * a + (d & 255) * inv);
    return (oa << 24) | (r << 16) | (g << 8) | b;
}

inline void blitRowScalar(const uint32_t* s, uint32_t* d, int n, const PixelBlitLook& k,
                          bool modulate) {
    for (int x = 0; x < n; ++x) {
        uint32_t p = modulate ? modulated(s[x], k) : s[x];
        d[x] = k.blend ? over(p, d[x]) : p;
    }
}

#if defined(__SSE2__)
// Eight 16-bit lanes (two pixels of B, G, R, A) divided by 255, rounded.
inline __m128i div255x8(__m128i x) {
    // The largest product, 65025, grows to 65407 at most, so it still fits an unsigned lane; the
    // shifts must be logical for that reason.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i alphaOf(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)),
                               _MM_SHUFFLE(3, 3, 3, 3));
}

// Two pixels of source over two of target, both widened to 16-bit lanes.
inline __m128i over16(__m128i s, __m128i d) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    __m128i a = alphaOf(s);
    // The alpha lane blends 255 over the target's alpha: srcA + dstA * (1 - srcA).
    __m128i s1 = _mm_or_si128(_mm_andnot_si128(alphaLanes, s), _mm_and_si128(alphaLanes, full));
    // No lane's sum exceeds 65025, as the weights total 255. In the alpha lane 255 * srcA divides
    // back to exactly srcA, which matches the scalar sum.
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(s1, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a)));
    return div255x8(t);
}

void blitRowSse2(const uint32_t* s, uint32_t* d, int n, const PixelBlitLook& k) {
    const bool modulate = k.r != 255 || k.g != 255 || k.b != 255 || k.a != 255;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i mod = _mm_set_epi16(k.a, k.r, k.g, k.b, k.a, k.r, k.g, k.b);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        __m128i alpha = _mm_and_si128(p, alphaBytes);
        // Multiplying can't make a zero alpha visible, so the test holds before the tint; without
        // blending, clear pixels must still overwrite the target.
        if (k.blend && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;
        // Opaque pixels can be stored as they are only when untinted, since a look with a below
        // 255 would make them translucent.
        if (!modulate &&
            (!k.blend || _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBytes)) == 0xffff)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), p);
            continue;
        }
        __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
        if (modulate) {
            lo = div255x8(_mm_mullo_epi16(lo, mod));
            hi = div255x8(_mm_mullo_epi16(hi, mod));
        }
        if (k.blend) {
            __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            lo = over16(lo, _mm_unpacklo_epi8(q, zero));
            hi = over16(hi, _mm_unpackhi_epi8(q, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
    blitRowScalar(s + x, d + x, n - x, k, modulate);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The target attribute compiles only the marked functions for AVX2, so the rest still runs on
// processors without it; call them only after the check in blitRow.
#define RIVERPOP_BLIT_AVX2 1
// The same eight pixels at a time, on processors that have it.
__attribute__((target("avx2"))) __m256i div255x16(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) __m256i over16x(__m256i s, __m256i d) {
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i full = _mm256_set1_epi16(255);
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                       _MM_SHUFFLE(3, 3, 3, 3));
    __m256i s1 =
        _mm256_or_si256(_mm256_andnot_si256(alphaLanes, s), _mm256_and_si256(alphaLanes, full));
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(s1, a),
                                 _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a)));
    return div255x16(t);
}

__attribute__((target("avx2"))) void blitRowAvx2(const uint32_t* s, uint32_t* d, int n,
                                                 const PixelBlitLook& k) {
    const bool modulate = k.r != 255 || k.g != 255 || k.b != 255 || k.a != 255;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i mod = _mm256_set_epi16(k.a, k.r, k.g, k.b, k.a, k.r, k.g, k.b, k.a, k.r, k.g, k.b,
                                         k.a, k.r, k.g, k.b);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        __m256i alpha = _mm256_and_si256(p, alphaBytes);
        if (k.blend && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
        if (!modulate &&
            (!k.blend || _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaBytes)) == -1)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), p);
            continue;
        }
        // Unpacking works within each 128-bit half: lo holds pixels 0, 1, 4, 5 and hi 2, 3, 6, 7.
        // The pack at the end works by halves too, which puts them back in order.
        __m256i lo = _mm256_unpacklo_epi8(p, zero), hi = _mm256_unpackhi_epi8(p, zero);
        if (modulate) {
            lo = div255x16(_mm256_mullo_epi16(lo, mod));
            hi = div255x16(_mm256_mullo_epi16(hi, mod));
        }
        if (k.blend) {
            __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
            lo = over16x(lo, _mm256_unpacklo_epi8(q, zero));
            hi = over16x(hi, _mm256_unpackhi_epi8(q, zero));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
    }
    // At most seven pixels remain: for n = 15, eight are done here, four by SSE2 and three by the
    // scalar loop.
    blitRowSse2(s + x, d + x, n - x, k);
}
#endif

void blitRow(const uint32_t* s, uint32_t* d, int n, const PixelBlitLook& k) {
#if defined(RIVERPOP_BLIT_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return blitRowAvx2(s, d, n, k);
#endif
    blitRowSse2(s, d, n, k);
}
#else
void blitRow(const uint32_t* s, uint32_t* d, int n, const PixelBlitLook& k) {
    blitRowScalar(s, d, n, k, k.r != 255 || k.g != 255 || k.b != 255 || k.a != 255);
}
#endif

}  // namespace

void BlitPixels(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h,
                const PixelBlitLook& look) {
    if (!src || !dst || w <= 0 || h <= 0) return;
    const bool plainCopy =
        !look.blend && look.r == 255 && look.g == 255 && look.b == 255 && look.a == 255;
    for (int y = 0; y < h; ++y) {
        // Pitches count pixels, not bytes, and may exceed w when the rectangle is part of a wider
        // picture.
        const uint32_t* s = src + static_cast<long>(y) * srcPitch;
        uint32_t* d = dst + static_cast<long>(y) * dstPitch;
        // memcpy requires that the source and target rows don't overlap.
        if (plainCopy)
            std::memcpy(d, s, static_cast<size_t>(w) * sizeof(uint32_t));
        else
            blitRow(s, d, w, look);
    }
}

}  // namespace eng
