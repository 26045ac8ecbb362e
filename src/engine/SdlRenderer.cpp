#include "engine/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/PixelBlit.h"
#include "engine/Renderable.h"
#include "engine/RotatedPicture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextFit.h"
#include "engine/TextRenderer.h"
#include "engine/UiElement.h"

namespace eng {

namespace {

constexpr int kMaxRasterSide = 4096;
constexpr int kMaxTextPx = 400;
constexpr int kMaxTextWidth = 8192;
constexpr int kMaxTextHeight = 8192;
constexpr size_t kMaxSpriteEntries = 4096;
constexpr size_t kMaxMissesTracked = 1024;
constexpr size_t kKeptScratchTexels = 256 * 256;
constexpr int kOpenPx = 32;
constexpr size_t kMinRungBytes = 2u << 20;
constexpr size_t kLargeRungBytes = 1u << 20;
// Resampled copies: turned ones of pictures up to this many texels, resized ones (sparks,
// particles at the rungs of the ladder) up to the second, this many bytes of them in all.
// An idle sway passes the same few dozen angles over and over.
constexpr int kMaxTurnedTexels = 512 * 512;
constexpr int kMaxResizedTexels = 128 * 128;
// New copies a frame: a turning wheel's bubbles, all at a new angle every frame, keep SDL's
// turn instead of filling the table with angles seen once.
constexpr int kMaxNewResamplesPerFrame = 8;
constexpr size_t kResampledCapBytes = 3u << 20;
constexpr size_t kTrimBytes = 1u << 20;
// A growth takes a fraction of a second: one that goes on longer is trimmed no more.
constexpr int kTrimSettlingFrames = 60;
// Pictures growing in over less than this share of the view (a badge popping in during
// play) leave holes too small to give back each frame.
constexpr long long kTrimGrowthShare = 4;

const char* const kRegularFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                     "/usr/share/fonts/TTF/DejaVuSans.ttf",
                                     "/usr/share/fonts/dejavu/DejaVuSans.ttf"};
const char* const kBoldFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                  "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
                                  "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"};

Uint8 to8(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return static_cast<Uint8>(v * 255.0f + 0.5f);
}

uint32_t rgb8(Color c) { return (uint32_t(to8(c.r)) << 16) | (uint32_t(to8(c.g)) << 8) | to8(c.b); }
uint32_t rgba8(Color c) { return (rgb8(c) << 8) | to8(c.a); }

// Rungs about 19% apart (2^(k/4)), rounded up so a rung never undershoots.
int ladderRung(int n) {
    if (n <= 1) return 1;
    float k = std::ceil(4.0f * std::log2(static_cast<float>(n)) - 1e-3f);
    return std::max(n, static_cast<int>(std::ceil(std::exp2(k / 4.0f) - 1e-3f)));
}

}  // namespace

void SdlRenderer::mirror(uint32_t* px, int w, int h, int flip) {
    if (flip & SDL_FLIP_HORIZONTAL)
        for (int y = 0; y < h; ++y)
            std::reverse(px + static_cast<size_t>(y) * w, px + static_cast<size_t>(y + 1) * w);
    if (flip & SDL_FLIP_VERTICAL)
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(px + static_cast<size_t>(y) * w, px + static_cast<size_t>(y + 1) * w,
                             px + static_cast<size_t>(h - 1 - y) * w);
}

// SDL's standard blending wants straight alpha. Transparent texels take the colour of an
// opaque neighbour, so filtering at an edge does not pull in black.
void SdlRenderer::toStraightAlpha(const uint32_t* src, uint32_t* dst, int w, int h) {
    size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i) {
        uint32_t p = src[i], a = p >> 24;
        if (a == 255 || a == 0) {
            dst[i] = a ? p : 0;
            continue;
        }
        uint32_t r = std::min(255u, (((p >> 16) & 255) * 255 + a / 2) / a);
        uint32_t g = std::min(255u, (((p >> 8) & 255) * 255 + a / 2) / a);
        uint32_t b = std::min(255u, ((p & 255) * 255 + a / 2) / a);
        dst[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            if (src[i] >> 24) continue;
            const int nx[4] = {x + 1, x - 1, x, x};
            const int ny[4] = {y, y, y + 1, y - 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                size_t j = static_cast<size_t>(ny[k]) * w + nx[k];
                if (src[j] >> 24) {
                    dst[i] = dst[j] & 0x00ffffffu;
                    break;
                }
            }
        }
}

namespace {

uint64_t fnv1a(const std::string& s, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}
uint64_t mix(uint64_t h, uint64_t v) {
    return (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)));
}

int ttfAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Center:
            break;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

size_t SdlRenderer::SpriteKeyHash::operator()(const SpriteKey& k) const {
    uint64_t h = std::hash<const void*>()(k.sprite);
    h = mix(h, static_cast<uint32_t>(k.w));
    h = mix(h, static_cast<uint32_t>(k.h) * 4 + static_cast<uint32_t>(k.flip));
    return static_cast<size_t>(mix(h, static_cast<uint32_t>(k.part)));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : r_(renderer) {
    ttfInit_ = TTF_Init() == 0;
    if (!ttfInit_) std::fprintf(stderr, "text: cannot start the font engine: %s\n", TTF_GetError());
    SDL_RendererInfo info;
    if (r_ && SDL_GetRendererInfo(r_, &info) == 0) {
        int most = std::min(info.max_texture_width > 0 ? info.max_texture_width : kMaxRasterSide,
                            info.max_texture_height > 0 ? info.max_texture_height : kMaxRasterSide);
        maxRaster_ = std::min(kMaxRasterSide, most);
        directRaster_ = info.name && SDL_strcasecmp(info.name, "software") == 0;
    }
}

void SdlRenderer::clearCaches() {
    for (auto& [key, t] : resampled_) SDL_DestroyTexture(t.texture);
    resampled_.clear();
    resampledBytes_ = 0;
    for (auto& e : spriteLru_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& e : textLru_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    if (disc_) SDL_DestroyTexture(disc_);
    disc_ = nullptr;
    spriteLru_.clear();
    spriteIndex_.clear();
    rasterCounts_.clear();
    rungBytes_ = 0;
    textLru_.clear();
    textIndex_.clear();
    textRuns_.clear();
    misses_.clear();
    spriteBytes_ = textBytes_ = 0;
    forceFull_ = true;
}

SdlRenderer::~SdlRenderer() {
    clearCaches();
    for (TTF_Font*& f : fonts_)
        if (f) {
            // Both slots may hold the same font when only one file was found.
            if (&f == &fonts_[1] && f == fonts_[0]) continue;
            TTF_CloseFont(f);
        }
    if (ttfInit_) TTF_Quit();
}

// ---- frame ---------------------------------------------------------------------------

bool SdlRenderer::draw(const Scene& scene, int w, int h) {
    ++stats_.frames;
    stats_.drawn = 0;
    resamplesThisFrame_ = 0;
    stats_.operations = 0;
    // Sizes asked for in the last frame are still held; the others have moved on.
    misses_.erase(std::remove_if(misses_.begin(), misses_.end(),
                                 [&](const Miss& m) { return m.last + 1 < stats_.frames; }),
                  misses_.end());
    std::swap(ops_, prevOps_);
    ops_.clear();
    opVerts_.clear();
    opIdx_.clear();

    if (scene.scenesLoaded() != scenesSeen_) {
        scenesSeen_ = scene.scenesLoaded();
        sceneFirstFrame_ = stats_.frames;
    }
    box_ = Letterbox::fit(scene.screenSize(), {static_cast<float>(w), static_cast<float>(h)});
    int x0 = static_cast<int>(std::lround(box_.x)), y0 = static_cast<int>(std::lround(box_.y));
    int x1 = static_cast<int>(std::lround(box_.x + box_.w));
    int y1 = static_cast<int>(std::lround(box_.y + box_.h));
    bool haveView = x1 > x0 && y1 > y0 && w > 0 && h > 0;
    viewRect_ = haveView ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{0, 0, 0, 0};

    // Bars only where the view leaves the target uncovered: a fill of the whole target
    // under a view that covers it would be painted over at once.
    SDL_Color bar{(kBarColor >> 16) & 255, (kBarColor >> 8) & 255, kBarColor & 255, 255};
    auto fr = [](int x, int y, int rw, int rh) {
        return SDL_FRect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(rw),
                         static_cast<float>(rh)};
    };
    if (!haveView) {
        emitFill(fr(0, 0, w, h), bar, SDL_BLENDMODE_NONE, false);
    } else {
        if (y0 > 0) emitFill(fr(0, 0, w, y0), bar, SDL_BLENDMODE_NONE, false);
        if (y1 < h) emitFill(fr(0, y1, w, h - y1), bar, SDL_BLENDMODE_NONE, false);
        if (x0 > 0) emitFill(fr(0, y0, x0, y1 - y0), bar, SDL_BLENDMODE_NONE, false);
        if (x1 < w) emitFill(fr(x1, y0, w - x1, y1 - y0), bar, SDL_BLENDMODE_NONE, false);

        Camera* cam = scene.mainCamera();
        Color bg = cam ? cam->background : Color::black();
        size_t firstWorld = ops_.size();
        emitFill(fr(x0, y0, x1 - x0, y1 - y0), {to8(bg.r), to8(bg.g), to8(bg.b), 255},
                 SDL_BLENDMODE_NONE);
        if (cam) drawWorld(scene, *cam);
        dropHiddenUnderOpaque(firstWorld);
        if (!scene.uiElements().empty()) {
            const std::vector<UiElement*>& order = scene.uiDrawOrder();
            findCovers(order);
            uiOrder_ = &order;
            for (size_t i = 0; i < order.size(); ++i) drawUi(*order[i], i);
            uiOrder_ = nullptr;
        }
    }

    bool sameSize = w == lastW_ && h == lastH_;
    if (incremental_ && !forceFull_ && sameSize && sameAsLastFrame()) {
        ++stats_.unchangedFrames;
        stats_.redrawnShare = 0;
        trimSprites();
        trimTexts();
        releaseFreedMemory();
        return false;
    }

    bool full = !incremental_ || !keepsPixels_ || forceFull_ || !sameSize;
    if (incremental_) {
        std::swap(keysNow_, keysPrev_);
        keysNow_.clear();
        for (size_t i = 0; i < ops_.size(); ++i)
            keysNow_.push_back({ops_[i].key, static_cast<uint32_t>(i)});
        std::sort(keysNow_.begin(), keysNow_.end());
        if (!full) collectDirty();
        long long area = 0;
        for (const SDL_Rect& r : dirty_) area += static_cast<long long>(r.w) * r.h;
        // Nothing found to differ means only the order changed; past half the target one
        // pass over everything is cheaper than many clipped ones.
        if (!full && (dirty_.empty() || area * 2 > static_cast<long long>(w) * h)) full = true;
        stats_.redrawnShare = full ? 1.0 : static_cast<double>(area) / (double(w) * h);
    } else {
        stats_.redrawnShare = 1.0;
    }
    stats_.redrawnShares += stats_.redrawnShare;
    target_ = nullptr;
    if (directRaster_ && softwareTarget_) {
        SDL_Surface* t = softwareTarget_();
        if (t && t->w == w && t->h == h && t->format && t->format->BytesPerPixel == 4 &&
            (t->format->format == SDL_PIXELFORMAT_ARGB8888 ||
             t->format->format == SDL_PIXELFORMAT_RGB888) &&
            !SDL_MUSTLOCK(t))
            target_ = t;
    }
    sdlQueued_ = true;
    redrawn_.clear();
    if (full) {
        executeAll({0, 0, w, h});
    } else {
        ++stats_.partialFrames;
        for (const SDL_Rect& r : dirty_) executeAll(r);
        redrawn_ = dirty_;
    }
    SDL_RenderSetClipRect(r_, nullptr);
    clipNow_ = nullptr;
    lastW_ = w;
    lastH_ = h;
    forceFull_ = false;

    trimSprites();
    trimTexts();
    releaseFreedMemory();
    stats_.spriteEntries = spriteLru_.size();
    stats_.spriteBytes = spriteBytes_;
    stats_.textEntries = textLru_.size();
    stats_.textBytes = textBytes_;
    return true;
}

// ---- display list ----------------------------------------------------------------------

namespace {

uint64_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
uint64_t bitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void add(uint64_t v) {
        h = (h ^ v) * 1099511628211ull;
        h ^= h >> 31;
    }
};
uint64_t packColor(SDL_Color c) {
    return (uint64_t(c.r) << 24) | (uint64_t(c.g) << 16) | (uint64_t(c.b) << 8) | c.a;
}
int floorI(float v) { return static_cast<int>(std::floor(std::clamp(v, -1e6f, 1e6f))); }
int ceilI(float v) { return static_cast<int>(std::ceil(std::clamp(v, -1e6f, 1e6f))); }

bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

void SdlRenderer::emitFill(const SDL_FRect& r, SDL_Color c, SDL_BlendMode blend, bool clipToView) {
    Op& op = ops_.emplace_back();
    op.kind = Op::Kind::Fill;
    op.clipToView = clipToView;
    op.blend = blend;
    op.color = c;
    op.dst = r;
    finishOp(op);
}

void SdlRenderer::emitCopy(SDL_Texture* t, SDL_BlendMode blend, SDL_Color mod, const SDL_Rect* src,
                           const SDL_FRect& dst, double angle, SDL_FPoint centre, int flip) {
    Op& op = ops_.emplace_back();
    op.kind = angle == 0 && flip == 0 ? Op::Kind::Copy : Op::Kind::CopyEx;
    op.texture = t;
    op.blend = blend;
    op.color = mod;
    op.hasSrc = src != nullptr;
    if (src) op.src = *src;
    op.dst = dst;
    op.angle = angle;
    op.centre = centre;
    op.flip = flip;
    finishOp(op);
}

void SdlRenderer::emitGeometry(SDL_Texture* t, SDL_BlendMode blend, const SDL_Vertex* v, int nv,
                               const int* idx, int ni) {
    Op& op = ops_.emplace_back();
    op.kind = Op::Kind::Geometry;
    op.texture = t;
    op.blend = blend;
    if (nv > 0) op.color = v[0].color;
    op.firstVertex = static_cast<uint32_t>(opVerts_.size());
    op.vertices = static_cast<uint32_t>(nv);
    op.firstIndex = static_cast<uint32_t>(opIdx_.size());
    op.indices = static_cast<uint32_t>(ni);
    opVerts_.insert(opVerts_.end(), v, v + nv);
    opIdx_.insert(opIdx_.end(), idx, idx + ni);
    finishOp(op);
}

// The rectangle an operation may touch (a pixel more on each side for filtering) and the
// key of everything that decides its pixels.
void SdlRenderer::finishOp(Op& op) {
    Hasher k;
    k.add(static_cast<uint64_t>(op.kind) | (uint64_t(op.clipToView) << 8) |
          (uint64_t(op.hasSrc) << 9) | (uint64_t(op.blend) << 16) | (uint64_t(op.flip) << 40));
    k.add(packColor(op.color));
    k.add(reinterpret_cast<uintptr_t>(op.texture));
    float bx0, by0, bx1, by1;
    if (op.kind == Op::Kind::Geometry) {
        bx0 = by0 = 1e9f;
        bx1 = by1 = -1e9f;
        for (uint32_t i = 0; i < op.vertices; ++i) {
            const SDL_Vertex& v = opVerts_[op.firstVertex + i];
            bx0 = std::min(bx0, v.position.x);
            by0 = std::min(by0, v.position.y);
            bx1 = std::max(bx1, v.position.x);
            by1 = std::max(by1, v.position.y);
            k.add(bitsOf(v.position.x) | (bitsOf(v.position.y) << 32));
            k.add(bitsOf(v.tex_coord.x) | (bitsOf(v.tex_coord.y) << 32));
            k.add(packColor(v.color));
        }
        for (uint32_t i = 0; i < op.indices; ++i)
            k.add(static_cast<uint32_t>(opIdx_[op.firstIndex + i]));
    } else {
        if (op.hasSrc)
            k.add((uint64_t(uint16_t(op.src.x)) << 48) | (uint64_t(uint16_t(op.src.y)) << 32) |
                  (uint64_t(uint16_t(op.src.w)) << 16) | uint16_t(op.src.h));
        k.add(bitsOf(op.dst.x) | (bitsOf(op.dst.y) << 32));
        k.add(bitsOf(op.dst.w) | (bitsOf(op.dst.h) << 32));
        bx0 = op.dst.x;
        by0 = op.dst.y;
        bx1 = op.dst.x + op.dst.w;
        by1 = op.dst.y + op.dst.h;
        if (op.kind == Op::Kind::CopyEx) {
            k.add(bitsOf(op.angle));
            k.add(bitsOf(op.centre.x) | (bitsOf(op.centre.y) << 32));
            if (op.angle != 0) {
                float px = op.dst.x + op.centre.x, py = op.dst.y + op.centre.y;
                float rad = static_cast<float>(op.angle) * kDegToRad;
                float cs = std::cos(rad), sn = std::sin(rad);
                const float xs[2] = {op.dst.x - px, op.dst.x + op.dst.w - px};
                const float ys[2] = {op.dst.y - py, op.dst.y + op.dst.h - py};
                bx0 = by0 = 1e9f;
                bx1 = by1 = -1e9f;
                for (float x : xs)
                    for (float y : ys) {
                        float rx = px + x * cs - y * sn, ry = py + x * sn + y * cs;
                        bx0 = std::min(bx0, rx);
                        by0 = std::min(by0, ry);
                        bx1 = std::max(bx1, rx);
                        by1 = std::max(by1, ry);
                    }
            }
        }
    }
    int ix0 = floorI(bx0) - 2, iy0 = floorI(by0) - 2, ix1 = ceilI(bx1) + 2, iy1 = ceilI(by1) + 2;
    op.bounds = {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
    op.key = k.h;
}

// Everything drawn before an opaque picture that covers the whole view (the background) is
// painted over by it: the camera's fill under the background costs a full-view fill.
void SdlRenderer::dropHiddenUnderOpaque(size_t first) {
    size_t cover = first;
    for (size_t i = first; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        if (op.blend != SDL_BLENDMODE_NONE || !op.texture) continue;
        if (op.kind == Op::Kind::Copy) {
            if (op.dst.x <= viewRect_.x && op.dst.y <= viewRect_.y &&
                op.dst.x + op.dst.w >= viewRect_.x + viewRect_.w &&
                op.dst.y + op.dst.h >= viewRect_.y + viewRect_.h)
                cover = i;
        } else if (op.kind == Op::Kind::Geometry && op.vertices == 4) {
            // A picture far larger than the view, sent as the quad of its visible part.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (uint32_t k = 0; k < 4; ++k) {
                const SDL_FPoint& p = opVerts_[op.firstVertex + k].position;
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            if (x0 <= viewRect_.x && y0 <= viewRect_.y && x1 >= viewRect_.x + viewRect_.w &&
                y1 >= viewRect_.y + viewRect_.h)
                cover = i;
        }
    }
    if (cover > first)
        ops_.erase(ops_.begin() + static_cast<long>(first),
                   ops_.begin() + static_cast<long>(cover));
}

bool SdlRenderer::sameAsLastFrame() const {
    if (ops_.size() != prevOps_.size()) return false;
    for (size_t i = 0; i < ops_.size(); ++i)
        if (ops_[i].key != prevOps_[i].key) return false;
    return true;
}

// What differs between the last frame and this one, as sorted keys: operations only in
// this frame and only in the last, each marking the tiles it touches.
void SdlRenderer::collectDirty() {
    tilesX_ = (lastW_ + kTile - 1) / kTile;
    tilesY_ = (lastH_ + kTile - 1) / kTile;
    dirtyTiles_.assign(static_cast<size_t>(tilesX_) * tilesY_, 0);
    size_t i = 0, j = 0;
    while (i < keysNow_.size() || j < keysPrev_.size()) {
        if (j == keysPrev_.size() || (i < keysNow_.size() && keysNow_[i].key < keysPrev_[j].key)) {
            markDirty(ops_[keysNow_[i++].op].bounds);
        } else if (i == keysNow_.size() || keysPrev_[j].key < keysNow_[i].key) {
            markDirty(prevOps_[keysPrev_[j++].op].bounds);
        } else {
            ++i;
            ++j;
        }
    }
    dirtyTilesToRects();
}

void SdlRenderer::markDirty(const SDL_Rect& r0) {
    SDL_Rect r;
    if (!intersect(r0, {0, 0, lastW_, lastH_}, r)) return;
    int tx0 = r.x / kTile, tx1 = (r.x + r.w - 1) / kTile;
    int ty0 = r.y / kTile, ty1 = (r.y + r.h - 1) / kTile;
    for (int ty = ty0; ty <= ty1; ++ty)
        std::fill_n(dirtyTiles_.begin() + static_cast<long>(ty) * tilesX_ + tx0, tx1 - tx0 + 1, 1);
}

// Runs of dirty tiles along each row; a run with the same ends as one in the row above
// lengthens that rectangle downwards.
void SdlRenderer::dirtyTilesToRects() {
    dirty_.clear();
    growing_.clear();
    for (int ty = 0; ty < tilesY_; ++ty) {
        grown_.clear();
        const uint8_t* row = dirtyTiles_.data() + static_cast<size_t>(ty) * tilesX_;
        size_t k = 0;  // runs come left to right, as do the rectangles growing from above
        for (int tx = 0; tx < tilesX_;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < tilesX_ && row[end]) ++end;
            SDL_Rect run{tx * kTile, ty * kTile, std::min(end * kTile, lastW_) - tx * kTile,
                         std::min((ty + 1) * kTile, lastH_) - ty * kTile};
            while (k < growing_.size() && growing_[k].x < run.x) dirty_.push_back(growing_[k++]);
            if (k < growing_.size() && growing_[k].x == run.x && growing_[k].w == run.w) {
                SDL_Rect& d = growing_[k++];
                d.h += run.h;
                grown_.push_back(d);
            } else {
                grown_.push_back(run);
            }
            tx = end;
        }
        while (k < growing_.size()) dirty_.push_back(growing_[k++]);
        std::swap(growing_, grown_);
    }
    dirty_.insert(dirty_.end(), growing_.begin(), growing_.end());
}

void SdlRenderer::executeAll(const SDL_Rect& area) {
    for (const Op& op : ops_) {
        SDL_Rect clip, hit;
        if (op.clipToView ? !intersect(area, viewRect_, clip) : !intersect(area, area, clip))
            continue;
        if (!intersect(op.bounds, clip, hit)) continue;
        ++stats_.operations;
        ++stats_.operationsRun;
        if (target_ && blitDirectly(op, clip)) continue;
        sdlQueued_ = true;
        if (!clipNow_ || clip.x != clipRect_.x || clip.y != clipRect_.y || clip.w != clipRect_.w ||
            clip.h != clipRect_.h) {
            clipRect_ = clip;
            clipNow_ = &clipRect_;
            SDL_RenderSetClipRect(r_, &clipRect_);
        }
        execute(op);
    }
}

// An unscaled, unturned copy at whole pixels, straight into the target's pixels, after
// whatever SDL still holds has been carried out.
bool SdlRenderer::blitDirectly(const Op& op, const SDL_Rect& clip) {
    if (op.kind != Op::Kind::Copy || !op.texture ||
        (op.blend != SDL_BLENDMODE_BLEND && op.blend != SDL_BLENDMODE_NONE))
        return false;
    const SDL_FRect& d = op.dst;
    if (d.x != std::floor(d.x) || d.y != std::floor(d.y) || d.w != std::floor(d.w) ||
        d.h != std::floor(d.h) || std::fabs(d.x) > 1e6f || std::fabs(d.y) > 1e6f)
        return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(op.texture, &format, &access, &tw, &th) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING)
        return false;
    SDL_Rect src = op.hasSrc ? op.src : SDL_Rect{0, 0, tw, th};
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > tw ||
        src.y + src.h > th)
        return false;
    if (static_cast<int>(d.w) != src.w || static_cast<int>(d.h) != src.h) return false;
    SDL_Rect dst{static_cast<int>(d.x), static_cast<int>(d.y), src.w, src.h}, hit;
    if (!intersect(dst, clip, hit) || !intersect(hit, {0, 0, target_->w, target_->h}, hit))
        return true;
    if (sdlQueued_) {
        SDL_RenderFlush(r_);
        sdlQueued_ = false;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(op.texture, nullptr, &pixels, &pitch) != 0) return false;
    const auto* from = static_cast<const uint32_t*>(pixels) +
                       static_cast<long>(src.y + hit.y - dst.y) * (pitch / 4) +
                       (src.x + hit.x - dst.x);
    auto* to = static_cast<uint32_t*>(target_->pixels) +
               static_cast<long>(hit.y) * (target_->pitch / 4) + hit.x;
    PixelBlitLook look;
    look.blend = op.blend == SDL_BLENDMODE_BLEND;
    look.r = op.color.r;
    look.g = op.color.g;
    look.b = op.color.b;
    look.a = op.color.a;
    BlitPixels(from, pitch / 4, to, target_->pitch / 4, hit.w, hit.h, look);
    SDL_UnlockTexture(op.texture);
    return true;
}

void SdlRenderer::execute(const Op& op) {
    const SDL_Color& c = op.color;
    switch (op.kind) {
        case Op::Kind::Fill:
            SDL_SetRenderDrawBlendMode(r_, op.blend);
            SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(r_, &op.dst);
            break;
        case Op::Kind::Copy:
        case Op::Kind::CopyEx:
            SDL_SetTextureColorMod(op.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(op.texture, c.a);
            SDL_SetTextureBlendMode(op.texture, op.blend);
            if (op.kind == Op::Kind::Copy)
                SDL_RenderCopyF(r_, op.texture, op.hasSrc ? &op.src : nullptr, &op.dst);
            else
                SDL_RenderCopyExF(r_, op.texture, op.hasSrc ? &op.src : nullptr, &op.dst, op.angle,
                                  &op.centre, static_cast<SDL_RendererFlip>(op.flip));
            break;
        case Op::Kind::Geometry:
            if (op.texture) {
                SDL_SetTextureColorMod(op.texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(op.texture, c.a);
                SDL_SetTextureBlendMode(op.texture, op.blend);
            } else {
                SDL_SetRenderDrawBlendMode(r_, op.blend);
            }
            SDL_RenderGeometry(r_, op.texture, opVerts_.data() + op.firstVertex,
                               static_cast<int>(op.vertices), opIdx_.data() + op.firstIndex,
                               static_cast<int>(op.indices));
            break;
    }
}

void SdlRenderer::drawWorld(const Scene& scene, const Camera& cam) {
    Vec2 screen = scene.screenSize();
    camPos_ = cam.gameObject().position();
    ppuLogical_ = cam.pixelsPerUnit();
    halfScreen_ = screen * 0.5f;
    ppu_ = ppuLogical_ * box_.scale;
    if (!(ppu_ > 0) || !std::isfinite(ppu_)) return;

    items_.clear();
    for (const Renderable* r : scene.renderables())
        if (r->isActiveAndEnabled())
            items_.push_back({r->sortingLayer, r->sortingOrder, r->serial(), r});
    // Serials are unique, so the order is total and an unstable sort is deterministic.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.serial < b.serial;
    });
    for (const Item& it : items_) {
        switch (it.r->kind()) {
            case RenderKind::Sprite:
                drawSprite(static_cast<const SpriteRenderer&>(*it.r));
                break;
            case RenderKind::Line:
                drawLine(static_cast<const LineRenderer&>(*it.r));
                break;
            case RenderKind::Text:
                drawWorldText(static_cast<const TextRenderer&>(*it.r));
                break;
            case RenderKind::Particles:
                drawParticles(static_cast<const ParticleSystem&>(*it.r));
                break;
        }
    }
}

Vec2 SdlRenderer::worldToTarget(Vec3 p) const {
    // Same mapping as Camera::worldToScreen, then through the letterbox.
    Vec2 logical{halfScreen_.x + (p.x - camPos_.x) * ppuLogical_,
                 halfScreen_.y - (p.y - camPos_.y) * ppuLogical_};
    return box_.toTarget(logical);
}

bool SdlRenderer::onScreen(float cx, float cy, float w, float h) const {
    float r = 0.5f * std::sqrt(w * w + h * h);
    return cx + r >= box_.x && cx - r <= box_.x + box_.w && cy + r >= box_.y &&
           cy - r <= box_.y + box_.h;
}

void SdlRenderer::drawSprite(const SpriteRenderer& sr) {
    if (!sr.sprite) return;
    const GameObject& o = sr.gameObject();
    Vec3 sc = o.lossyScale();
    Vec2 size = sr.drawSize();
    Vec2 c = worldToTarget(o.position());
    bool fx = sr.flipX != (sc.x < 0), fy = sr.flipY != (sc.y < 0);
    drawSpriteAt(sr.sprite, c.x, c.y, size.x * std::fabs(sc.x) * ppu_,
                 size.y * std::fabs(sc.y) * ppu_, -o.rotation(), fx, fy, sr.color, false, 1.0f,
                 sr.tiled);
}

void SdlRenderer::drawSpriteAt(const std::shared_ptr<Sprite>& sprite, float cx, float cy, float w,
                               float h, float angle, bool flipX, bool flipY, Color tint,
                               bool ladderOnly, float fillAmount, bool tiled) {
    if (!(w >= 0.5f && h >= 0.5f) || !(tint.a > 0.002f) || !(fillAmount > 0)) return;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(angle)) return;
    if (!std::isfinite(w) || !std::isfinite(h) || !onScreen(cx, cy, w, h)) return;
    // A tiled picture covers the pixels its own edges round to, so that copies laid edge
    // to edge (the background beside a wide view) meet without a gap at any scale; others
    // keep their size wherever they stand. Either is drawn at a whole number of pixels, from
    // a raster of that size: software scaling costs ten times a plain copy.
    const bool upright = angle == 0;
    Uint8 alpha = to8(tint.a);
    const bool edges = tiled && upright && fillAmount >= 1;
    float left = std::round(cx - w * 0.5f), top = std::round(cy - h * 0.5f);
    float dw = edges ? std::round(cx + w * 0.5f) - left : std::round(w);
    float dh = edges ? std::round(cy + h * 0.5f) - top : std::round(h);
    dw = std::max(1.0f, dw);
    dh = std::max(1.0f, dh);
    // An upright picture that only meets the view at its edge shows no pixel and gets no
    // raster: the mirrored copies beside a background that fits the view exactly would
    // otherwise hold a screenful each.
    if (upright) {
        float x = edges ? left : std::round(cx - dw * 0.5f);
        float y = edges ? top : std::round(cy - dh * 0.5f);
        if (x >= box_.x + box_.w || x + dw <= box_.x || y >= box_.y + box_.h || y + dh <= box_.y)
            return;
    }
    auto rasterSide = [this](float side) {
        return std::min(static_cast<int>(std::min(side, 1e6f)), maxRaster_);
    };
    // Upright pictures are mirrored in their raster: a mirrored copy in software costs a
    // hundred times a plain one (a full-screen picture, some 27 ms).
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // (Not a partly filled one: it shows the unmirrored picture's left part, mirrored.)
    const bool baked = upright && fillAmount >= 1;
    if (baked && !flip && !tiled && !ladderOnly && drawColumns(sprite, cx, cy, dw, dh, tint)) {
        ++stats_.drawn;
        return;
    }
    // A picture growing in with its popup is made once, at the size it settles at.
    const SpriteEntry* entry = nullptr;
    if (settledScale_ != 1.0f)
        entry = settledTexture(sprite, rasterSide(std::max(1.0f, std::round(w * settledScale_))),
                               rasterSide(std::max(1.0f, std::round(h * settledScale_))),
                               baked ? flip : 0);
    if (!entry)
        entry = spriteTexture(sprite, rasterSide(dw), rasterSide(dh), ladderOnly, baked ? flip : 0);
    if (!entry || !entry->texture) return;
    if (baked) flip = 0, flipX = flipY = false;
    SDL_Texture* tex = entry->texture;
    int tw = entry->w, th = entry->h;
    SDL_Color mod{to8(tint.r), to8(tint.g), to8(tint.b), alpha};
    // Solid pictures (the background) skip blending: a large saving in software.
    SDL_BlendMode blend = entry->opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_FRect dst{cx - dw * 0.5f, cy - dh * 0.5f, dw, dh};
    if (edges) {
        dst.x = left;
        dst.y = top;
    } else if (upright) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    SDL_FPoint centre{dw * 0.5f, dh * 0.5f};
    SDL_Rect src{0, 0, tw, th};
    if (fillAmount < 1) {
        src.w = static_cast<int>(std::lround(tw * fillAmount));
        if (src.w <= 0) return;
        dst.w = dw * src.w / tw;
    }
    if (angle == 0 && (dst.w > 2 * box_.w || dst.h > 2 * box_.h)) {
        // Far larger than the view: only the visible part is sent, with float texture
        // coordinates, as a rectangle of millions of pixels overflows SDL's integers.
        float x0 = std::max(dst.x, box_.x), x1 = std::min(dst.x + dst.w, box_.x + box_.w);
        float y0 = std::max(dst.y, box_.y), y1 = std::min(dst.y + dst.h, box_.y + box_.h);
        if (x1 <= x0 || y1 <= y0) return;
        float maxU = static_cast<float>(src.w) / tw;
        auto u = [&](float x) {
            float f = (x - dst.x) / dst.w * maxU;
            return flipX ? maxU - f : f;
        };
        auto v = [&](float y) {
            float f = (y - dst.y) / dst.h;
            return flipY ? 1 - f : f;
        };
        float ua = u(x0), ub = u(x1), va = v(y0), vb = v(y1);
        // Keep at least one texel across, or the span collapses to nothing.
        auto widen = [](float& a, float& b, float texel) {
            if (std::fabs(b - a) >= texel) return;
            float mid = (a + b) * 0.5f, half = (b >= a ? 0.5f : -0.5f) * texel;
            a = mid - half;
            b = mid + half;
        };
        widen(ua, ub, 1.0f / tw);
        widen(va, vb, 1.0f / th);
        SDL_Color col{to8(tint.r), to8(tint.g), to8(tint.b), alpha};
        SDL_Vertex q[4] = {{{x0, y0}, col, {ua, va}},
                           {{x1, y0}, col, {ub, va}},
                           {{x1, y1}, col, {ub, vb}},
                           {{x0, y1}, col, {ua, vb}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        emitGeometry(tex, blend, q, 4, idx, 6);
        ops_.back().color = mod;
    } else if (directRaster_ && fillAmount >= 1 && !edges &&
               // (Particles turn and shrink anew every frame: nothing to keep.)
               (angle != 0 ? !ladderOnly && static_cast<long long>(tw) * th <= kMaxTurnedTexels
                           : (tw != static_cast<int>(dw) || th != static_cast<int>(dh)) &&
                                 tw * th <= kMaxResizedTexels)) {
        // Software turns and resizes a picture far more slowly than it copies one (a small
        // one mostly in setting up): done once per angle and size, and not again for each
        // changed part of the screen it covers.
        const ResampledEntry* t =
            resampledTexture(*entry, angle, static_cast<int>(dw), static_cast<int>(dh), flip);
        if (t) {
            SDL_FRect box{std::round(cx - t->boxW * 0.5f), std::round(cy - t->boxH * 0.5f),
                          static_cast<float>(t->boxW), static_cast<float>(t->boxH)};
            emitCopy(t->texture, SDL_BLENDMODE_BLEND, mod, nullptr, box);
        } else {
            emitCopy(tex, blend, mod, &src, dst, angle, centre, flip);
        }
    } else {
        if (upright && flip == 0 && entry->bytes >= kLargeRungBytes &&
            (src.w != static_cast<int>(dst.w) || src.h != static_cast<int>(dst.h)))
            clipScaledToView(src, dst);
        emitCopy(tex, blend, mod, &src, dst, angle, centre, flip);
    }
    ++stats_.drawn;
}

bool SdlRenderer::columnLayout(const Sprite& sprite, int w, int h, ColumnLayout& out) {
    Sprite::Band band = sprite.alikeColumns();
    // Small pictures gain nothing from it.
    if (band.empty() || static_cast<size_t>(w) * h * 4 < kLargeRungBytes) return false;
    // The ends take every column that is not wholly inside the band.
    out.left = static_cast<int>(std::ceil(band.from * static_cast<float>(w)));
    out.right = w - static_cast<int>(std::floor(band.to * static_cast<float>(w)));
    const int middle = w - out.left - out.right;
    out.tile = std::min(middle, kMiddleColumns);
    return out.left > 0 && out.right > 0 && middle >= 2;
}

// The three parts at that size, made together (a strip of the picture at a time); the
// parts of the sizes it has left go first. False when they cannot be made.
bool SdlRenderer::makeColumnParts(const std::shared_ptr<Sprite>& sprite, int w, int h,
                                  const ColumnLayout& layout) {
    // (And what is left of these: the cache may have let one go.)
    for (auto e = spriteLru_.begin(); e != spriteLru_.end();) {
        bool gone = e->part && e->sprite == sprite &&
                    (e->lastFrame + 1 < stats_.frames || (e->w == w && e->h == h));
        e = gone ? dropSprite(e) : std::next(e);
    }
    const int firsts[3] = {0, layout.left, w - layout.right};
    const int widths[3] = {layout.left, layout.tile, layout.right};
    size_t bytes = 0;
    for (int width : widths) bytes += static_cast<size_t>(width) * h * 4;
    makeRoomInNewScene(bytes);
    if (uiOrder_ && bytes >= kLargeRungBytes) makeRoomInInterface(bytes);
    SDL_Texture* t[3] = {nullptr, nullptr, nullptr};
    Sprite::Columns spans[3];
    std::vector<uint32_t> staged[3];  // where the textures' own pixels cannot be written
    bool ok = Sprite::validSize(w, h);
    for (int i = 0; i < 3 && ok; ++i) {
        t[i] = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, staticAccess(), widths[i], h);
        void* pixels = nullptr;
        int pitch = 0;
        if (!t[i]) {
            ok = false;
        } else if (directRaster_ && SDL_LockTexture(t[i], nullptr, &pixels, &pitch) == 0 &&
                   pitch == widths[i] * 4) {
            spans[i] = {firsts[i], widths[i], static_cast<uint32_t*>(pixels)};
            std::memset(pixels, 0, static_cast<size_t>(widths[i]) * h * 4);
        } else {
            if (pixels) SDL_UnlockTexture(t[i]);
            staged[i].assign(static_cast<size_t>(widths[i]) * h, 0u);
            spans[i] = {firsts[i], widths[i], staged[i].data()};
        }
    }
    ok = ok && sprite->rasterizeColumns(w, h, spans, 3);
    bool opaque[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        if (!t[i]) continue;
        if (ok) opaque[i] = finishRaster(spans[i].out, widths[i], h, 0);
        if (staged[i].empty())
            SDL_UnlockTexture(t[i]);
        else if (ok)
            SDL_UpdateTexture(t[i], nullptr, staged[i].data(), widths[i] * 4);
    }
    if (!ok) {
        for (SDL_Texture* x : t)
            if (x) SDL_DestroyTexture(x);
        return false;
    }
    stats_.spritesRasterized += 3;
    freedBytes_ += bytes;
    for (int i = 0; i < 3; ++i) {
        SDL_SetTextureBlendMode(t[i], SDL_BLENDMODE_BLEND);
        // Unfiltered when scaled (as its popup grows in), as its whole raster would be.
        SDL_SetTextureScaleMode(t[i], SDL_ScaleModeNearest);
        const size_t b = static_cast<size_t>(widths[i]) * h * 4;
        spriteLru_.push_front({sprite, w, h, 0, t[i], b, opaque[i], false, stats_.frames, i + 1});
        spriteIndex_[SpriteKey{sprite.get(), w, h, 0, i + 1}] = spriteLru_.begin();
        spriteBytes_ += b;
        ++rasterCounts_[sprite.get()];
    }
    return true;
}

bool SdlRenderer::drawColumns(const std::shared_ptr<Sprite>& sprite, float cx, float cy, float dw,
                              float dh, Color tint) {
    // Made at the size it settles at while it grows in with its popup.
    auto side = [this](float v) {
        return std::min(static_cast<int>(std::min(std::max(1.0f, std::round(v)), 1e6f)),
                        maxRaster_);
    };
    const int w = side(dw * settledScale_), h = side(dh * settledScale_);
    ColumnLayout layout;
    if (!columnLayout(*sprite, w, h, layout)) return false;
    const SpriteEntry* parts[3];
    auto cached = [&] {
        for (int p : {kLeftEnd, kMiddle, kRightEnd})
            if (!(parts[p - 1] = cachedSprite({sprite.get(), w, h, 0, p}))) return false;
        return true;
    };
    // Parts that cannot be made: the whole picture, as ever.
    if (!cached() && (!makeColumnParts(sprite, w, h, layout) || !cached())) return false;
    if (settledScale_ != 1.0f) settlingArea_ += static_cast<long long>(w) * h;
    const Uint8 alpha = to8(tint.a);
    const SDL_Color mod{to8(tint.r), to8(tint.g), to8(tint.b), alpha};
    auto blend = [alpha](const SpriteEntry* e) {
        return e->opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    };
    // Where the whole picture would stand.
    const float x = std::round(cx - dw * 0.5f), y = std::round(cy - dh * 0.5f);
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (dw == fw && dh == fh) {
        emitCopy(parts[0]->texture, blend(parts[0]), mod, nullptr,
                 {x, y, static_cast<float>(layout.left), fh});
        for (int at = layout.left; at < w - layout.right; at += layout.tile) {
            const int n = std::min(layout.tile, w - layout.right - at);
            const SDL_Rect src{0, 0, n, h};
            emitCopy(parts[1]->texture, blend(parts[1]), mod, &src,
                     {x + static_cast<float>(at), y, static_cast<float>(n), fh});
        }
        emitCopy(
            parts[2]->texture, blend(parts[2]), mod, nullptr,
            {x + fw - static_cast<float>(layout.right), y, static_cast<float>(layout.right), fh});
        return true;
    }
    // Scaled as it grows in: the ends to whole pixels, the middle stretched between them
    // (its columns are all alike).
    const float left = std::round(static_cast<float>(layout.left) * dw / fw);
    const float right = std::round(static_cast<float>(layout.right) * dw / fw);
    const struct {
        const SpriteEntry* e;
        SDL_Rect src;
        SDL_FRect dst;
    } scaled[3] = {{parts[0], {0, 0, layout.left, h}, {x, y, left, dh}},
                   {parts[1], {0, 0, layout.tile, h}, {x + left, y, dw - left - right, dh}},
                   {parts[2], {0, 0, layout.right, h}, {x + dw - right, y, right, dh}}};
    for (auto [e, src, dst] : scaled) {
        if (!(dst.w > 0)) continue;
        clipScaledToView(src, dst);
        emitCopy(e->texture, blend(e), mod, &src, dst);
    }
    return true;
}

// SDL scales a copy that reaches past the target through a scratch surface of its whole
// drawn size: a popup overshooting as it grows in took 8 MB more for each such frame. Only
// the part of a large scaled picture inside the view is sent (to the nearest texel).
void SdlRenderer::clipScaledToView(SDL_Rect& src, SDL_FRect& dst) const {
    const float vx0 = std::floor(box_.x), vy0 = std::floor(box_.y);
    const float vx1 = std::ceil(box_.x + box_.w), vy1 = std::ceil(box_.y + box_.h);
    if (dst.x >= vx0 && dst.y >= vy0 && dst.x + dst.w <= vx1 && dst.y + dst.h <= vy1) return;
    const float x0 = std::max(dst.x, vx0), y0 = std::max(dst.y, vy0);
    const float x1 = std::min(dst.x + dst.w, vx1), y1 = std::min(dst.y + dst.h, vy1);
    if (x1 <= x0 || y1 <= y0 || dst.w <= 0 || dst.h <= 0) return;
    const float sx = src.w / dst.w, sy = src.h / dst.h;
    auto texel = [](float t, int lo, int hi) { return std::clamp(static_cast<int>(t), lo, hi); };
    int u0 = texel(std::floor((x0 - dst.x) * sx), 0, src.w - 1);
    int u1 = texel(std::ceil((x1 - dst.x) * sx), u0 + 1, src.w);
    int v0 = texel(std::floor((y0 - dst.y) * sy), 0, src.h - 1);
    int v1 = texel(std::ceil((y1 - dst.y) * sy), v0 + 1, src.h);
    src = {src.x + u0, src.y + v0, u1 - u0, v1 - v0};
    dst = {x0, y0, x1 - x0, y1 - y0};
}

void SdlRenderer::drawLine(const LineRenderer& lr) {
    if (lr.points.size() < 2 || !(lr.color.a > 0.002f)) return;
    const GameObject& o = lr.gameObject();
    linePts_.clear();
    for (const Vec3& p : lr.points) {
        Vec2 t = worldToTarget(lr.useWorldSpace ? p : o.transformPoint(p));
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) return;
        if (linePts_.empty() || (t - linePts_.back()).sqrLength() > 1e-4f) linePts_.push_back(t);
    }
    size_t n = linePts_.size();
    if (n < 2) return;
    float hw = std::max(0.5f, lr.width * ppu_ * 0.5f);
    SDL_Color col{to8(lr.color.r), to8(lr.color.g), to8(lr.color.b), to8(lr.color.a)};
    verts_.clear();
    indices_.clear();
    auto normal = [&](size_t a, size_t b) {
        Vec2 d = (linePts_[b] - linePts_[a]).normalized();
        return Vec2{-d.y, d.x};
    };
    for (size_t i = 0; i < n; ++i) {
        Vec2 m;
        float len = hw;
        if (i == 0) {
            m = normal(0, 1);
        } else if (i == n - 1) {
            m = normal(n - 2, n - 1);
        } else {
            // Mitred join, limited so a sharp turn does not shoot a spike.
            Vec2 a = normal(i - 1, i), b = normal(i, i + 1);
            Vec2 s = a + b;
            if (s.sqrLength() < 1e-6f) {
                m = a;
            } else {
                m = s.normalized();
                len = hw / std::max(dot(m, a), 0.25f);
            }
        }
        Vec2 p = linePts_[i];
        Vec2 l = p + m * len, r = p - m * len;
        verts_.push_back({{l.x, l.y}, col, {0, 0}});
        verts_.push_back({{r.x, r.y}, col, {0, 0}});
        if (i + 1 < n) {
            int k = static_cast<int>(2 * i);
            indices_.insert(indices_.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
        }
    }
    emitGeometry(nullptr, SDL_BLENDMODE_BLEND, verts_.data(), static_cast<int>(verts_.size()),
                 indices_.data(), static_cast<int>(indices_.size()));
    ++stats_.drawn;
}

void SdlRenderer::drawWorldText(const TextRenderer& tr) {
    const GameObject& o = tr.gameObject();
    Vec2 a = worldToTarget(o.position());
    float px = tr.height * std::fabs(o.lossyScale().y) * ppu_;
    drawText(tr.text, {px, tr.color, tr.outline, tr.align, tr.bold}, a.x, a.y, -o.rotation(),
             tr.color.a);
}

void SdlRenderer::drawParticles(const ParticleSystem& ps) {
    float aspect = 1;
    if (ps.sprite) {
        Vec2 s = ps.sprite->pixelSize();
        if (s.x > 0 && s.y > 0) aspect = s.y / s.x;
    }
    SDL_Texture* disc = ps.sprite ? nullptr : discTexture();
    for (const ParticleSystem::Particle& p : ps.particles()) {
        Vec2 c = worldToTarget({p.position.x, p.position.y, 0});
        float s = p.size * ppu_;
        if (ps.sprite) {
            // Sizes change every frame: always a rung of the ladder, never an exact raster.
            drawSpriteAt(ps.sprite, c.x, c.y, s, s * aspect, -p.rotation, false, false, p.color,
                         true);
        } else if (disc && s >= 0.5f && p.color.a > 0.002f && onScreen(c.x, c.y, s, s)) {
            SDL_FRect dst{c.x - s * 0.5f, c.y - s * 0.5f, s, s};
            emitCopy(disc, SDL_BLENDMODE_BLEND,
                     {to8(p.color.r), to8(p.color.g), to8(p.color.b), to8(p.color.a)}, nullptr,
                     dst);
            ++stats_.drawn;
        }
    }
}

// ---- interface -----------------------------------------------------------------------

namespace {

// Where drawSpriteAt puts an upright picture of this size: whole pixels.
SDL_FRect uprightPlace(float cx, float cy, float w, float h) {
    float dw = std::max(1.0f, std::round(w)), dh = std::max(1.0f, std::round(h));
    return {std::round(cx - dw * 0.5f), std::round(cy - dh * 0.5f), dw, dh};
}

// The size an interface picture is drawn at in a w x h box: the whole box, or the largest
// that keeps its shape.
Vec2 pictureSize(const UiImage& im, float w, float h) {
    Vec2 ps = im.sprite ? im.sprite->pixelSize() : Vec2{0, 0};
    if (!im.preserveAspect || !(ps.x > 0 && ps.y > 0 && w > 0 && h > 0)) return {w, h};
    float k = std::min(w / ps.x, h / ps.y);
    return {ps.x * k, ps.y * k};
}

// A button held down is drawn this much smaller, so the press is felt.
constexpr float kPressedScale = 0.94f;

}  // namespace

void SdlRenderer::findCovers(const std::vector<UiElement*>& order) {
    covers_.clear();
    // Only pictures of a good part of the view are looked at: finding the solid part of
    // a picture costs a small raster of it, once.
    const float least = 0.1f * static_cast<float>(viewRect_.w) * static_cast<float>(viewRect_.h);
    for (size_t i = 0; i < order.size(); ++i) {
        const UiElement& e = *order[i];
        if (e.uiKind() != UiKind::Image || to8(e.color.a) != 255) continue;
        const auto& im = static_cast<const UiImage&>(e);
        if (!im.sprite || im.fillAmount < 1 || e.gameObject().rotation() != 0) continue;
        ScreenRect sr = e.screenRect();
        Vec2 size = pictureSize(im, sr.w * box_.scale, sr.h * box_.scale);
        float w = size.x, h = size.y;
        if (!(w * h >= least) || !std::isfinite(w * h)) continue;
        Sprite::Share solid = im.sprite->solidInterior();
        if (solid.empty()) continue;
        Vec2 tl = box_.toTarget({sr.x, sr.y});
        SDL_FRect at =
            uprightPlace(tl.x + sr.w * box_.scale * 0.5f, tl.y + sr.h * box_.scale * 0.5f, w, h);
        // Two pixels in, for the rounding of a picture scaled as it grows in.
        float x0 = at.x + solid.x0 * at.w + 2, x1 = at.x + solid.x1 * at.w - 2;
        float y0 = at.y + solid.y0 * at.h + 2, y1 = at.y + solid.y1 * at.h - 2;
        if (x1 > x0 && y1 > y0) covers_.push_back({i, {x0, y0, x1 - x0, y1 - y0}});
    }
}

// Whether a picture centred at (cx, cy), w x h and turned by angle, lies wholly under the
// solid part of a picture drawn after it.
bool SdlRenderer::coveredLater(size_t index, float cx, float cy, float w, float h,
                               float angle) const {
    if (covers_.empty() || covers_.back().index <= index) return false;
    SDL_FRect r;
    if (angle == 0) {
        r = uprightPlace(cx, cy, w, h);
    } else {
        float radius = 0.5f * std::sqrt(w * w + h * h);
        r = {cx - radius, cy - radius, 2 * radius, 2 * radius};
    }
    // A pixel more on each side, as a drawing's bounds have it.
    r = {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
    for (const Cover& c : covers_)
        if (c.index > index && r.x >= c.solid.x && r.y >= c.solid.y &&
            r.x + r.w <= c.solid.x + c.solid.w && r.y + r.h <= c.solid.y + c.solid.h)
            return true;
    return false;
}

void SdlRenderer::drawUi(const UiElement& e, size_t index) {
    ScreenRect sr = e.screenRect();
    float w = sr.w * box_.scale, h = sr.h * box_.scale;
    Vec2 tl = box_.toTarget({sr.x, sr.y});
    float cx = tl.x + w * 0.5f, cy = tl.y + h * 0.5f;
    float angle = -e.gameObject().rotation();
    Color col = e.color;
    float appearing = e.appearingScale();
    settledScale_ =
        appearing > 0.001f && std::fabs(appearing - 1.0f) > 0.001f ? 1.0f / appearing : 1.0f;
    switch (e.uiKind()) {
        case UiKind::Image: {
            auto& im = static_cast<const UiImage&>(e);
            float fill = clamp01(im.fillAmount);
            if (!im.sprite) {
                // A plain panel; the fill keeps its left edge.
                fillQuad(cx - w * 0.5f * (1 - fill), cy, w * fill, h, angle, col);
                break;
            }
            Vec2 size = pictureSize(im, w, h);
            if (coveredLater(index, cx, cy, size.x, size.y, angle)) break;
            drawSpriteAt(im.sprite, cx, cy, size.x, size.y, angle, false, false, col, false, fill);
            break;
        }
        case UiKind::Button: {
            auto& b = static_cast<const UiButton&>(e);
            float k = 1;
            if (!b.interactable) {
                col = {col.r * 0.78f, col.g * 0.78f, col.b * 0.78f, col.a * 0.5f};
            } else if (b.pressed()) {
                // A little darker and smaller while held, so the press is felt.
                col = {col.r * 0.8f, col.g * 0.8f, col.b * 0.8f, col.a};
                k = kPressedScale;
            }
            if (coveredLater(index, cx, cy, w * k, h * k, angle)) break;
            if (b.sprite)
                drawSpriteAt(b.sprite, cx, cy, w * k, h * k, angle, false, false, col, false);
            else
                fillQuad(cx, cy, w * k, h * k, angle, col);
            break;
        }
        case UiKind::Text: {
            auto& t = static_cast<const UiText&>(e);
            float px = t.fontSize * e.screenScale() * std::fabs(e.gameObject().lossyScale().y) *
                       box_.scale;
            float ax = t.align == TextAlign::Left    ? tl.x
                       : t.align == TextAlign::Right ? tl.x + w
                                                     : cx;
            // Fitted and made at the size it settles at, drawn at the size it has now.
            float k = settledScale_;
            TextLook look{px * k, col, t.outline, t.align, t.bold, 0};
            fitUiText(t.text, look, w * k, h * k);
            drawText(t.text, look, ax, cy, angle, col.a, 1.0f / k);
            break;
        }
        case UiKind::Slider: {
            auto& s = static_cast<const UiSlider&>(e);
            float v = clamp01(s.value);
            float th = std::max(2.0f, h * 0.3f);
            fillQuad(cx, cy, w, th, 0, {0, 0, 0, 0.35f * col.a});
            fillQuad(tl.x + w * v * 0.5f, cy, w * v, th, 0, col);
            SDL_Texture* knob = discTexture();
            if (knob && h > 1) {
                SDL_FRect dst{tl.x + w * v - h * 0.5f, cy - h * 0.5f, h, h};
                emitCopy(knob, SDL_BLENDMODE_BLEND, {255, 255, 255, to8(col.a)}, nullptr, dst);
            }
            break;
        }
    }
    settledScale_ = 1.0f;
}

void SdlRenderer::fillQuad(float cx, float cy, float w, float h, float angle, Color c) {
    if (!(w > 0 && h > 0) || !(c.a > 0.002f)) return;
    SDL_Color col{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
    if (angle == 0) {
        emitFill({cx - w * 0.5f, cy - h * 0.5f, w, h}, col, SDL_BLENDMODE_BLEND);
    } else {
        float rad = angle * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
        SDL_Vertex v[4];
        const float hx[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, hy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (int i = 0; i < 4; ++i) {
            float x = hx[i] * w, y = hy[i] * h;
            // Clockwise on screen, as SDL turns textures.
            v[i] = {{cx + x * cs - y * sn, cy + x * sn + y * cs}, col, {0, 0}};
        }
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        emitGeometry(nullptr, SDL_BLENDMODE_BLEND, v, 4, idx, 6);
    }
    ++stats_.drawn;
}

// An interface text wraps, then shrinks, to stay inside its element's box.
void SdlRenderer::fitUiText(const std::string& text, TextLook& look, float boxW, float boxH) {
    if (text.empty() || !(look.px >= 2) || !std::isfinite(look.px) || !(boxW > 4)) return;
    // Measuring sets the font's size, which costs its glyph cache: each answer is kept, in
    // parts of the wanted size, so that a text scaled with its box (a pulse, a popup
    // growing in) is fitted once, not at every size it passes through.
    const float want = look.px;
    uint64_t key = fnv1a(text);
    key = mix(key, static_cast<uint64_t>(std::lround(boxW / want * 256)));
    key = mix(key, static_cast<uint64_t>(std::lround(boxH / want * 256)) * 2 + (look.bold ? 1 : 0));
    auto apply = [&](float sizeShare, float wrapShare) {
        look.px = want * sizeShare;
        if (wrapShare > 0) {
            // The texture is made at the capped size: the wrap width is in its pixels.
            float made = std::min(static_cast<float>(kMaxTextPx), std::round(look.px));
            look.wrap = std::max(1, static_cast<int>(wrapShare * want * made / look.px));
        }
    };
    if (auto it = fitCache_.find(key); it != fitCache_.end()) {
        apply(it->second.first, it->second.second);
        return;
    }
    if (fitCache_.size() > 1024) fitCache_.clear();
    TTF_Font* f = font(look.bold);
    if (!f) return;
    auto measure = [&](float px, std::string_view s) -> float {
        int ipx = std::clamp(static_cast<int>(std::lround(px)), 1, kMaxTextPx);
        sizeFont(f, ipx);
        int tw = 0, th = 0;
        std::string str(s);
        if (TTF_SizeUTF8(f, str.c_str(), &tw, &th) != 0) return 0;
        // Measured at the capped size, scaled as drawText scales it.
        return static_cast<float>(tw) * px / static_cast<float>(ipx);
    };
    float& lineFactor = lineFactor_[look.bold ? 1 : 0];
    if (!(lineFactor > 0)) {
        sizeFont(f, 100);
        lineFactor = static_cast<float>(TTF_FontLineSkip(f)) / 100.0f;
    }
    TextFit fit = FitText(text, want, boxW, boxH, measure, lineFactor);
    ++stats_.textsFitted;
    const std::pair<float, float> shares{fit.px / want,
                                         fit.wrapWidth > 0 ? fit.wrapWidth / want : 0};
    fitCache_[key] = shares;
    apply(shares.first, shares.second);
}

void SdlRenderer::drawText(const std::string& text, const TextLook& look, float ax, float ay,
                           float angle, float alpha, float scale) {
    if (text.empty() || !(alpha > 0.002f) || !(look.px >= 2) || !std::isfinite(look.px)) return;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(angle)) return;
    // Very large text is made at a cap and scaled: past it nobody sees the difference.
    float want = std::min(look.px, 4.0f * kMaxTextPx);
    int px = std::min(static_cast<int>(std::lround(want)), kMaxTextPx);
    int made = textMadeSize(text, px, look);
    const TextEntry* te = textTexture(text, made, look);
    if (!te || !te->texture) return;
    // Below the cap the picture is drawn at the whole size it was made at, a fraction of a
    // pixel off the wanted one: a copy scaled by that fraction costs software ten times a
    // plain one. A size on the move borrows the one made last.
    float k = (want > kMaxTextPx ? want / px : 1.0f) * scale *
              (made == px ? 1.0f : static_cast<float>(px) / static_cast<float>(made));
    float tw = te->w * k, th = te->h * k;
    float left = look.align == TextAlign::Left    ? ax
                 : look.align == TextAlign::Right ? ax - tw
                                                  : ax - tw * 0.5f;
    SDL_FRect dst{left, ay - th * 0.5f, tw, th};
    if (angle == 0 && k == 1) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    if (!onScreen(dst.x + tw * 0.5f, dst.y + th * 0.5f, tw, th)) return;
    SDL_Color mod{255, 255, 255, to8(alpha)};
    if (angle == 0) {
        emitCopy(te->texture, SDL_BLENDMODE_BLEND, mod, nullptr, dst);
    } else {
        SDL_FPoint pivot{ax - dst.x, ay - dst.y};
        emitCopy(te->texture, SDL_BLENDMODE_BLEND, mod, nullptr, dst, angle, pivot);
    }
    ++stats_.drawn;
}

// ---- caches --------------------------------------------------------------------------

const SdlRenderer::SpriteEntry* SdlRenderer::spriteTexture(const std::shared_ptr<Sprite>& sprite,
                                                           int w, int h, bool ladderOnly,
                                                           int flip) {
    SpriteKey key{sprite.get(), w, h, flip};
    if (!ladderOnly) {
        if (const SpriteEntry* e = cachedSprite(key)) return e;
        // A picture seen for the first time (a new screen) most likely stays at this size:
        // a rung now would mean a second raster of it soon after.
        if (exactAlways_ || !rasterCounts_.count(sprite.get())) return exactRaster(sprite, key);
        if (Miss* m = trackMiss(key)) {
            m->last = stats_.frames;
            if (stats_.frames - m->since + 1 >= kExactAfterFrames) {
                misses_.erase(misses_.begin() + (m - misses_.data()));
                return exactRaster(sprite, key);
            }
        }
    }
    key.w = std::min(ladderRung(w), maxRaster_);
    key.h = std::min(ladderRung(h), maxRaster_);
    if (const SpriteEntry* e = cachedSprite(key)) return e;
    const size_t bytes = static_cast<size_t>(key.w) * key.h * 4;
    makeRoomForRung(bytes);
    // A large rung standing in for a passing size (a popup growing into place) is drawn
    // unfiltered: SDL's filtered scaling with blending copies the picture twice per draw,
    // two screenfuls at the end of the growth. Small pictures and particles stay smooth.
    return rasterToTexture(sprite, key.w, key.h, flip, true,
                           !ladderOnly && bytes >= kLargeRungBytes);
}

size_t SdlRenderer::ResampleKeyHash::operator()(const ResampleKey& k) const {
    uint64_t bits = 0;
    std::memcpy(&bits, &k.angle, sizeof bits);
    uint64_t h = mix(bits, reinterpret_cast<uintptr_t>(k.source));
    h = mix(h,
            static_cast<uint64_t>(static_cast<uint32_t>(k.w)) << 32 | static_cast<uint32_t>(k.h));
    return static_cast<size_t>(mix(h, static_cast<uint64_t>(k.flip)));
}

const SdlRenderer::ResampledEntry* SdlRenderer::resampledTexture(const SpriteEntry& e, double angle,
                                                                 int w, int h, int flip) {
    // To the nearest quarter of a degree (a tenth of a pixel at 25 pixels from the centre):
    // a sway or an aim passes through the same few copies instead of a new one each frame.
    angle = std::round(angle * 4.0) / 4.0;
    const ResampleKey key{e.texture, angle, w, h, flip};
    auto it = resampled_.find(key);
    if (it != resampled_.end()) {
        it->second.lastFrame = stats_.frames;
        return &it->second;
    }
    if (resamplesThisFrame_ >= kMaxNewResamplesPerFrame) return nullptr;
    // Never past the cap: what this frame drew cannot go before its operations are carried
    // out, and a frame of new angles (a spinning wheel's bubbles) falls back to SDL's turn.
    int boxW = 0, boxH = 0;
    RotatedSize(static_cast<float>(w), static_cast<float>(h), angle, boxW, boxH);
    const size_t bytes = static_cast<size_t>(boxW) * boxH * 4;
    if (resampledBytes_ + bytes > kResampledCapBytes) dropOldResamples(bytes);
    if (resampledBytes_ + bytes > kResampledCapBytes) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(e.texture, nullptr, &pixels, &pitch) != 0) return nullptr;
    RotatedPicture made;
    if (pitch == e.w * 4)
        made = RotatePicture(static_cast<const uint32_t*>(pixels), e.w, e.h, static_cast<float>(w),
                             static_cast<float>(h), angle, flip & SDL_FLIP_HORIZONTAL,
                             flip & SDL_FLIP_VERTICAL);
    SDL_UnlockTexture(e.texture);
    if (made.w != boxW || made.h != boxH) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       made.w, made.h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, made.pixels.data(), made.w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++stats_.picturesResampled;
    ++resamplesThisFrame_;
    resampledBytes_ += bytes;
    return &(resampled_[key] = {t, made.w, made.h, bytes, stats_.frames});
}

// The least recently drawn go first, down to three quarters of the cap, never one drawn
// this frame (its operation still waits to be carried out).
void SdlRenderer::dropOldResamples(size_t incoming) {
    std::vector<std::pair<uint64_t, ResampleKey>> old;
    for (const auto& [key, t] : resampled_)
        if (t.lastFrame < stats_.frames) old.push_back({t.lastFrame, key});
    std::sort(old.begin(), old.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [last, key] : old) {
        if (resampledBytes_ + incoming <= kResampledCapBytes * 3 / 4) break;
        dropResample(resampled_.find(key));
    }
}

// A sprite texture about to go takes its resampled copies with it: a new texture could
// take its address.
void SdlRenderer::forgetResamplesOf(const SDL_Texture* source) {
    for (auto it = resampled_.begin(); it != resampled_.end();)
        it = it->first.source == source ? dropResample(it) : std::next(it);
}

SdlRenderer::ResampleTable::iterator SdlRenderer::dropResample(ResampleTable::iterator it) {
    // As with a sprite: a new texture may take this one's address.
    if (it->second.lastFrame + 1 >= stats_.frames) forceFull_ = true;
    SDL_DestroyTexture(it->second.texture);
    resampledBytes_ -= it->second.bytes;
    return resampled_.erase(it);
}

// The raster of a picture growing in at the size it settles at, once that size has been
// asked for two frames running (a picture that also pulses of its own asks for a new one
// every frame, and is better served by the ladder at the size it is drawn); else null.
const SdlRenderer::SpriteEntry* SdlRenderer::settledTexture(const std::shared_ptr<Sprite>& sprite,
                                                            int w, int h, int flip) {
    SpriteKey key{sprite.get(), w, h, flip};
    settlingArea_ += static_cast<long long>(w) * h;
    if (const SpriteEntry* e = cachedSprite(key)) return e;
    Miss* m = trackMiss(key);
    if (!m) return nullptr;
    if (m->last + 1 == stats_.frames) {
        misses_.erase(misses_.begin() + (m - misses_.data()));
        return exactRaster(sprite, key);
    }
    m->last = stats_.frames;
    return nullptr;
}

// The cached raster of that key, marked drawn now; else null.
const SdlRenderer::SpriteEntry* SdlRenderer::cachedSprite(const SpriteKey& key) {
    auto it = spriteIndex_.find(key);
    if (it == spriteIndex_.end()) return nullptr;
    it->second->lastFrame = stats_.frames;
    spriteLru_.splice(spriteLru_.begin(), spriteLru_, it->second);
    return &*it->second;
}

// The record of a size asked for without a raster of its own, made now when it is new
// (null when too many are followed already).
SdlRenderer::Miss* SdlRenderer::trackMiss(const SpriteKey& key) {
    auto m =
        std::find_if(misses_.begin(), misses_.end(), [&](const Miss& x) { return x.key == key; });
    if (m != misses_.end()) return &*m;
    if (misses_.size() >= kMaxMissesTracked) return nullptr;
    misses_.push_back({key, stats_.frames, stats_.frames});
    return &misses_.back();
}

// A raster at exactly the asked size: the large rungs that stood in for it go.
const SdlRenderer::SpriteEntry* SdlRenderer::exactRaster(const std::shared_ptr<Sprite>& sprite,
                                                         const SpriteKey& key) {
    dropLargeRungsOf(sprite.get());
    return rasterToTexture(sprite, key.w, key.h, key.flip, false, false);
}

// A large picture that settled at a size of its own (a popup grown into place) has no
// more use for the rungs it grew by. Small ones stay: a ring that pulses between a held
// size and a passing one would be rasterised again at every beat.
void SdlRenderer::dropLargeRungsOf(const Sprite* sprite) {
    if (!rungBytes_) return;
    for (auto e = spriteLru_.begin(); e != spriteLru_.end();) {
        bool large = e->bytes >= kLargeRungBytes;
        e = e->rung && large && e->sprite.get() == sprite && e->lastFrame < stats_.frames
                ? dropSprite(e)
                : std::next(e);
    }
}

// The first pictures of a new scene take the place of what only the last scene drew, so
// that a change of screen never holds both screens' pictures at once.
void SdlRenderer::makeRoomInNewScene(size_t bytes) {
    if (sceneFirstFrame_ == 0) return;
    size_t soft = softSpriteBytes();
    for (auto e = spriteLru_.end(); e != spriteLru_.begin() && spriteBytes_ + bytes > soft;) {
        --e;
        if (e->lastFrame >= sceneFirstFrame_) continue;
        e = dropSprite(e);
    }
}

void SdlRenderer::makeRoomInInterface(size_t bytes) {
    size_t soft = softSpriteBytes();
    if (spriteBytes_ + bytes <= soft) return;
    if (wantedFrame_ != stats_.frames) findWantedRasters();
    auto wanted = [&](const SpriteEntry& e) {
        const SpriteKey key{e.sprite.get(), e.w, e.h, e.flip, e.part};
        if (std::find(wanted_.begin(), wanted_.end(), key) != wanted_.end()) return true;
        // A rung stands in for a size on the move, which no key foresees.
        return e.rung && std::find(wantedSprites_.begin(), wantedSprites_.end(), e.sprite.get()) !=
                             wantedSprites_.end();
    };
    for (auto e = spriteLru_.end(); e != spriteLru_.begin() && spriteBytes_ + bytes > soft;) {
        --e;
        if (e->lastFrame >= stats_.frames || wanted(*e)) continue;
        e = dropSprite(e);
    }
}

// The rasters this frame's interface pictures ask for, as drawUi and drawSpriteAt find
// their sizes. Those hidden under a popup count too: they show again the moment it closes,
// and made again then, a popup's buttons and icons would lengthen that frame past a display
// period (they go once unused for a while, as any picture).
void SdlRenderer::findWantedRasters() {
    wantedFrame_ = stats_.frames;
    wanted_.clear();
    wantedSprites_.clear();
    const std::vector<UiElement*>& order = *uiOrder_;
    auto side = [this](float v) {
        return std::min(static_cast<int>(std::min(std::max(1.0f, std::round(v)), 1e6f)),
                        maxRaster_);
    };
    for (size_t i = 0; i < order.size(); ++i) {
        const UiElement& e = *order[i];
        const std::shared_ptr<Sprite>* sprite = nullptr;
        ScreenRect sr = e.screenRect();
        float w = sr.w * box_.scale, h = sr.h * box_.scale;
        if (e.uiKind() == UiKind::Image) {
            const auto& im = static_cast<const UiImage&>(e);
            sprite = &im.sprite;
            Vec2 size = pictureSize(im, w, h);
            w = size.x;
            h = size.y;
        } else if (e.uiKind() == UiKind::Button) {
            const auto& b = static_cast<const UiButton&>(e);
            sprite = &b.sprite;
            if (b.interactable && b.pressed()) w *= kPressedScale, h *= kPressedScale;
        }
        if (!sprite || !*sprite || !(w >= 0.5f && h >= 0.5f) || !std::isfinite(w * h)) continue;
        const Sprite* s = sprite->get();
        wantedSprites_.push_back(s);
        auto want = [&](int rw, int rh) {
            wanted_.push_back({s, rw, rh, 0});
            if (!s->alikeColumns().empty())
                for (int part : {kLeftEnd, kMiddle, kRightEnd})
                    wanted_.push_back({s, rw, rh, 0, part});
        };
        want(side(w), side(h));
        float appearing = e.appearingScale();
        if (appearing > 0.001f && std::fabs(appearing - 1.0f) > 0.001f)
            want(side(w * (1.0f / appearing)), side(h * (1.0f / appearing)));
    }
}

// About a screenful, plus room for the small pictures.
size_t SdlRenderer::softSpriteBytes() const {
    return static_cast<size_t>(lastW_) * lastH_ * 4 + (4u << 20);
}

// The rungs of a popup growing into place are each shown for a frame or two: kept until
// they went stale they added up to several screenfuls. Past about half a screenful of
// them the oldest go, never one this frame draws.
void SdlRenderer::makeRoomForRung(size_t bytes) {
    size_t budget = std::max(static_cast<size_t>(lastW_) * lastH_ * 2, kMinRungBytes);
    for (auto e = spriteLru_.end(); e != spriteLru_.begin() && rungBytes_ + bytes > budget;) {
        --e;
        if (!e->rung || e->lastFrame >= stats_.frames) continue;
        e = dropSprite(e);
    }
}

std::list<SdlRenderer::SpriteEntry>::iterator SdlRenderer::dropSprite(
    std::list<SpriteEntry>::iterator e) {
    // A new texture may take the old one's address: an operation of the frame before this
    // one (or of this one) would then look unchanged.
    if (e->lastFrame + 1 >= stats_.frames) forceFull_ = true;
    spriteIndex_.erase(SpriteKey{e->sprite.get(), e->w, e->h, e->flip, e->part});
    spriteBytes_ -= e->bytes;
    if (e->rung) rungBytes_ -= e->bytes;
    auto count = rasterCounts_.find(e->sprite.get());
    if (count != rasterCounts_.end() && --count->second == 0) rasterCounts_.erase(count);
    if (e->texture) forgetResamplesOf(e->texture);
    if (e->texture) SDL_DestroyTexture(e->texture);
    freedBytes_ += e->bytes;
    return spriteLru_.erase(e);
}

// glibc keeps what large pictures leave free in its heap (their rasteriser's scratch
// surfaces among them, which the next picture then reuses without faulting pages in):
// after a frame that made or dropped a few of them, the free pages go back to the system,
// so memory follows what is on screen. So they do after each frame of a popup growing in:
// SDL scales its cards and texts through scratch surfaces of their size, and the holes
// they left beside its new pictures held some 2 MB more at the moment it opened. A small
// picture growing in is not worth it: each trim costs the next frames their page faults.
void SdlRenderer::releaseFreedMemory() {
    const long long view = static_cast<long long>(viewRect_.w) * viewRect_.h;
    const bool large = settlingArea_ > 0 && settlingArea_ * kTrimGrowthShare >= view;
    settlingFrames_ = large ? settlingFrames_ + 1 : 0;
    settlingArea_ = 0;
    const bool settling = settlingFrames_ > 0 && settlingFrames_ <= kTrimSettlingFrames;
    if (freedBytes_ < kTrimBytes && !settling) return;
    freedBytes_ = 0;
    ++stats_.heapTrims;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Mirrors and converts a fresh raster in place; true when every texel is solid.
bool SdlRenderer::finishRaster(uint32_t* px, int w, int h, int flip) {
    const size_t n = static_cast<size_t>(w) * h;
    bool opaque = true;
    for (size_t i = 0; i < n; ++i)
        if ((px[i] >> 24) != 255) {
            opaque = false;
            break;
        }
    mirror(px, w, h, flip);
    // In place: the conversion keeps every alpha, and only alphas are read across texels.
    toStraightAlpha(px, px, w, h);
    return opaque;
}

const SdlRenderer::SpriteEntry* SdlRenderer::rasterToTexture(const std::shared_ptr<Sprite>& sprite,
                                                             int w, int h, int flip, bool rung,
                                                             bool unfiltered) {
    makeRoomInNewScene(static_cast<size_t>(w) * h * 4);
    if (uiOrder_ && static_cast<size_t>(w) * h * 4 >= kLargeRungBytes)
        makeRoomInInterface(static_cast<size_t>(w) * h * 4);
    // A failure is kept too (without a texture), so it is not retried every frame.
    SDL_Texture* t = nullptr;
    bool opaque = false;
    if (directRaster_ && Sprite::validSize(w, h)) {
        // A software texture's pixels are plain memory: the picture is drawn straight into
        // them, without a second screenful of scratch beside it.
        t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        void* pixels = nullptr;
        int pitch = 0;
        bool drawn = false;
        if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
            if (pitch == w * 4) {
                auto* px = static_cast<uint32_t*>(pixels);
                std::memset(px, 0, static_cast<size_t>(w) * h * 4);
                drawn = sprite->rasterize(w, h, px);
                if (drawn) opaque = finishRaster(px, w, h, flip);
            }
            SDL_UnlockTexture(t);
        }
        if (!drawn && t) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
        if (drawn) ++stats_.spritesRasterized;
    }
    if (!t && sprite->rasterize(w, h, raster_)) {
        ++stats_.spritesRasterized;
        t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, staticAccess(), w, h);
        if (t) {
            opaque = finishRaster(raster_.data(), w, h, flip);
            SDL_UpdateTexture(t, nullptr, raster_.data(), w * 4);
        }
    }
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // A software renderer reads a texture's scale mode only when it carries out its
        // queued draws, so a mode set for one draw does not hold: a large picture scaled
        // with filtering and blending goes through two scratch copies of itself, and the only
        // time one is drawn scaled is as its popup grows in.
        const bool large = static_cast<size_t>(w) * h * 4 >= kLargeRungBytes;
        SDL_SetTextureScaleMode(
            t, unfiltered || (directRaster_ && large) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    // A full-screen picture's scratch copy would stay with us for good otherwise.
    if (raster_.capacity() > kKeptScratchTexels) std::vector<uint32_t>().swap(raster_);
    size_t bytes = t ? static_cast<size_t>(w) * h * 4 : 0;
    freedBytes_ += bytes;  // about what the rasteriser used and gave back
    spriteLru_.push_front({sprite, w, h, flip, t, bytes, opaque, rung, stats_.frames});
    spriteIndex_[SpriteKey{sprite.get(), w, h, flip}] = spriteLru_.begin();
    spriteBytes_ += bytes;
    if (rung) rungBytes_ += bytes;
    ++rasterCounts_[sprite.get()];
    return &spriteLru_.front();
}

bool SdlRenderer::drawnThisFrame(const SDL_Texture* t) const {
    return t &&
           std::any_of(ops_.begin(), ops_.end(), [t](const Op& op) { return op.texture == t; });
}

void SdlRenderer::trimSprites() {
    // Past about a screenful, what has not been drawn for a while goes: memory stays flat
    // however many popups and sizes come and go.
    size_t soft = softSpriteBytes();
    auto stale = [&] {
        const SpriteEntry& e = spriteLru_.back();
        return spriteBytes_ > soft && e.lastFrame + kUnusedFrames < stats_.frames;
    };
    while ((spriteBytes_ > spriteCap_ || spriteLru_.size() > kMaxSpriteEntries || stale()) &&
           spriteLru_.size() > 1)
        dropSprite(std::prev(spriteLru_.end()));
}

uint64_t SdlRenderer::textKey(const std::string& text, int px, const TextLook& look) {
    uint64_t h = fnv1a(text);
    h = mix(h, static_cast<uint64_t>(px));
    h = mix(h, rgb8(look.fill));
    h = mix(h, look.outline.a > 0.002f ? rgba8(look.outline) : 0);
    h = mix(h, static_cast<uint64_t>(ttfAlign(look.align) * 2 + (look.bold ? 1 : 0)));
    return mix(h, static_cast<uint64_t>(look.wrap));
}

int SdlRenderer::textMadeSize(const std::string& text, int px, const TextLook& look) {
    if (exactAlways_) return px;
    if (textRuns_.size() > 512)
        for (auto it = textRuns_.begin(); it != textRuns_.end();)
            it = it->second.lastFrame + 1 < stats_.frames ? textRuns_.erase(it) : std::next(it);
    TextRun& run = textRuns_[textKey(text, 0, look)];
    const uint64_t now = stats_.frames;
    if (run.lastFrame + 1 < now || run.made <= 0) run = {px, px, now, now};
    if (run.lastFrame == now) return px == run.wanted ? run.made : px;  // twice in a frame
    if (px != run.wanted) {
        run.wanted = px;
        run.wantedSince = now;
    }
    run.lastFrame = now;
    float ratio = static_cast<float>(px) / static_cast<float>(run.made);
    bool moving = now - run.wantedSince < kExactAfterFrames;
    if (run.made == px || !moving || ratio < 0.8f || ratio > 1.25f ||
        !textIndex_.count(textKey(text, run.made, look)))
        run.made = px;
    return run.made;
}

const SdlRenderer::TextEntry* SdlRenderer::textTexture(const std::string& text, int px,
                                                       const TextLook& look) {
    uint32_t fill = rgb8(look.fill);
    uint32_t outline = look.outline.a > 0.002f ? rgba8(look.outline) : 0;
    int align = ttfAlign(look.align);
    uint64_t h = textKey(text, px, look);
    auto it = textIndex_.find(h);
    if (it != textIndex_.end()) {
        auto e = it->second;
        if (e->px == px && e->fill == fill && e->outline == outline && e->align == align &&
            e->bold == look.bold && e->wrap == look.wrap && e->text == text) {
            e->lastFrame = stats_.frames;
            textLru_.splice(textLru_.begin(), textLru_, e);
            return &*e;
        }
        // A hash collision: the newcomer takes the slot.
        dropText(e);
    }

    TTF_Font* f = font(look.bold);
    if (!f) return nullptr;
    sizeFont(f, px);
    TTF_SetFontWrappedAlign(f, align);
    SDL_Color fc{to8(look.fill.r), to8(look.fill.g), to8(look.fill.b), 255};
    // Past this width no renderer takes the texture; such a text is a mistake anyway.
    int lineW = 0, lineH = 0;
    bool fits = TTF_SizeUTF8(f, text.c_str(), &lineW, &lineH) == 0 &&
                (lineW <= kMaxTextWidth || (look.wrap > 0 && look.wrap <= kMaxTextWidth));
    // Nor past this height. SDL_ttf's line breaking costs the square of the length, so a
    // wrap that would end too tall is foreseen, not tried: its lines hold at most the
    // wrap width each (or one glyph, at most two em wide) of the text without its blanks.
    if (fits && look.wrap > 0 && lineW > look.wrap) {
        int blankW = 0, blankH = 0;
        if (TTF_SizeUTF8(f, " ", &blankW, &blankH) != 0) blankW = 0;
        double inked = static_cast<double>(lineW) -
                       static_cast<double>(std::count(text.begin(), text.end(), ' ')) * blankW;
        double lines = std::floor(inked / std::max(look.wrap, 2 * px));
        fits = lines * TTF_FontLineSkip(f) <= kMaxTextHeight;
    }
    uint32_t wrap = static_cast<uint32_t>(std::max(0, look.wrap));
    SDL_Surface* s = fits ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), fc, wrap) : nullptr;
    if (s && outline) {
        int o = std::max(1, static_cast<int>(std::lround(px * 0.07f)));
        SDL_Color oc{to8(look.outline.r), to8(look.outline.g), to8(look.outline.b),
                     to8(look.outline.a)};
        TTF_SetFontOutline(f, o);
        SDL_Surface* back = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), oc, wrap);
        TTF_SetFontOutline(f, 0);
        if (back) {
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_Rect at{o, o, s->w, s->h};
            SDL_BlitSurface(s, nullptr, back, &at);
            SDL_FreeSurface(s);
            s = back;
        }
    }
    // A text that cannot be made (too wide for a texture) is kept as a failure, so it
    // is not retried every frame.
    SDL_Texture* t = s ? textureFromSurface(s) : nullptr;
    int tw = t ? s->w : 0, th = t ? s->h : 0;
    if (s) SDL_FreeSurface(s);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        ++stats_.textsRendered;
    }
    // A text growing with its popup is made at every size on the way: the sizes it has
    // left (not drawn this frame nor the last) go now instead of lingering two seconds.
    for (auto e = textLru_.begin(); e != textLru_.end();) {
        bool passed = e->px != px && e->lastFrame + 1 < stats_.frames && e->text == text &&
                      e->fill == fill && e->outline == outline && e->align == align &&
                      e->bold == look.bold;
        e = passed ? dropText(e) : std::next(e);
    }
    size_t bytes = static_cast<size_t>(tw) * th * 4;
    textLru_.push_front(
        {h, text, px, fill, outline, align, look.bold, look.wrap, t, tw, th, bytes, stats_.frames});
    textIndex_[h] = textLru_.begin();
    textBytes_ += bytes;
    freedBytes_ += bytes;
    return &textLru_.front();
}

// On the software renderer textures are made streaming: their pixels can then be read for
// the direct copies.
SDL_Texture* SdlRenderer::textureFromSurface(SDL_Surface* s) {
    if (!directRaster_ || !s) return SDL_CreateTextureFromSurface(r_, s);
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       argb->w, argb->h);
    if (t && SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    if (t) SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch);
    if (t && SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    if (argb != s) SDL_FreeSurface(argb);
    return t;
}

void SdlRenderer::trimTexts() {
    auto stale = [&] {
        const TextEntry& e = textLru_.back();
        return textBytes_ > (2u << 20) && e.lastFrame + kUnusedFrames < stats_.frames;
    };
    while ((textLru_.size() > kTextCapEntries || textBytes_ > kTextCapBytes || stale()) &&
           textLru_.size() > 1)
        dropText(std::prev(textLru_.end()));
}

std::list<SdlRenderer::TextEntry>::iterator SdlRenderer::dropText(
    std::list<TextEntry>::iterator e) {
    // As with a sprite: a new texture may take this one's address.
    if (e->lastFrame + 1 >= stats_.frames) forceFull_ = true;
    textIndex_.erase(e->hash);
    textBytes_ -= e->bytes;
    freedBytes_ += e->bytes;
    if (e->texture) SDL_DestroyTexture(e->texture);
    return textLru_.erase(e);
}

// A new size costs the font its glyph cache: set only when it differs.
void SdlRenderer::sizeFont(TTF_Font* f, int px) {
    bool same = true;
    for (int i = 0; i < 2; ++i)
        if (fonts_[i] == f && fontPx_[i] != px) same = false;
    if (same) return;
    TTF_SetFontSize(f, px);
    for (int i = 0; i < 2; ++i)
        if (fonts_[i] == f) fontPx_[i] = px;
}

TTF_Font* SdlRenderer::font(bool bold) {
    if (!fontsTried_ && ttfInit_) {
        fontsTried_ = true;
        auto open = [](const char* const* paths, size_t n) -> TTF_Font* {
            for (size_t i = 0; i < n; ++i)
                if (TTF_Font* f = TTF_OpenFont(paths[i], kOpenPx)) return f;
            return nullptr;
        };
        fonts_[0] = open(kRegularFonts, std::size(kRegularFonts));
        fonts_[1] = open(kBoldFonts, std::size(kBoldFonts));
        if (!fonts_[0]) fonts_[0] = fonts_[1];
        if (!fonts_[1]) fonts_[1] = fonts_[0];
        fontPx_[0] = fontPx_[1] = kOpenPx;
        if (!fonts_[0])
            std::fprintf(stderr, "text: no DejaVu Sans font found (%s); texts are not drawn\n",
                         kBoldFonts[0]);
    }
    return fonts_[bold ? 1 : 0];
}

SDL_Texture* SdlRenderer::discTexture() {
    if (disc_) return disc_;
    constexpr int n = 64;
    staging_.resize(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = x + 0.5f - n * 0.5f, dy = y + 0.5f - n * 0.5f;
            float a = clamp01(n * 0.5f - std::sqrt(dx * dx + dy * dy) + 0.5f);
            staging_[y * n + x] = (uint32_t(to8(a)) << 24) | 0xffffffu;
        }
    disc_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, staticAccess(), n, n);
    if (!disc_) return nullptr;
    SDL_UpdateTexture(disc_, nullptr, staging_.data(), n * 4);
    SDL_SetTextureBlendMode(disc_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(disc_, SDL_ScaleModeLinear);
    return disc_;
}

}  // namespace eng
