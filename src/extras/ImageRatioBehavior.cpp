/*
 * Fits its object to the screen in two stages: CheckRatio decides whether the flag, the table or
 * the screen size has changed, and SetByRatio turns the table and currRatio into a position, a
 * uniform scale and, if asked, a sprite. Init runs them in that order, queued by onEnable and
 * called again from update when the screen size differs. The board metrics are read from the
 * resulting local scale, so they come last.
 */
#include "extras/ImageRatioBehavior.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"

namespace riverpop {

void ImageAspectRatioBehavior::SetTable(std::vector<RatioToImage> table) {
    ratios = std::move(table);
    ratiosOld = ratios;
    updateSpritesOld = updateSprites;
}

void ImageAspectRatioBehavior::awake() {
    // A window resized under a pause menu is fitted at once, not when play goes on.
    updateWhilePaused();
    // An empty table leaves the object as set here, because SetByRatio then returns before placing
    // it.
    gameObject().setLocalPosition({0, 0, 0});
    gameObject().setLocalScale({1, 1, 1});
}

void ImageAspectRatioBehavior::onEnable() { invoke("Init", 0); }

bool ImageAspectRatioBehavior::receiveMessage(std::string_view name) {
    if (name != "Init") return false;
    Init();
    return true;
}

void ImageAspectRatioBehavior::update() {
    eng::Vec2 s = scene().screenSize();
    // Zero means no screen has been measured yet, so the first fit is left to the Init that
    // onEnable queued.
    if (width && height && (static_cast<int>(s.x) != width || static_cast<int>(s.y) != height))
        Init();
}

void ImageAspectRatioBehavior::Init() {
    CheckRatio();
    if (dirty) SetByRatio();
    if (!scalesBoardMetrics) return;
    // From the base values at every fit: a second fit (another level, a resized window)
    // must not shrink the board again.
    eng::Vec3 k = gameObject().localScale();
    auto& metrics = Game(*this).GamePlay;
    metrics.x_size = metrics.kBaseSize * k.x;
    metrics.y_size = metrics.kBaseSize * k.y;
    metrics.bei = metrics.kBaseBei * k.x;
}

// Stops at the first cause it finds: the flag, then an edited row, then the screen size. The first
// two leave currRatio as last measured. A 1080 x 1920 screen gives 0.5625.
void ImageAspectRatioBehavior::CheckRatio() {
    dirty = false;
    if (updateSprites != updateSpritesOld) {
        updateSpritesOld = updateSprites;
        dirty = true;
        return;
    }
    if (ratiosOld.size() != ratios.size())
        ratiosOld.resize(ratios.size(), RatioToImage(-1, nullptr));
    bool changed = false;
    for (size_t i = 0; i < ratios.size(); ++i)
        if (!ratios[i].IsEqual(&ratiosOld[i])) {
            dirty = true;
            changed = true;
            ratiosOld[i] = ratios[i];
        }
    if (changed) return;
    eng::Vec2 s = scene().screenSize();
    int w = static_cast<int>(s.x), h = static_cast<int>(s.y);
    if (width == w && height == h) return;
    width = w;
    height = h;
    currRatio = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 0;
    dirty = true;
}

void ImageAspectRatioBehavior::SetByRatio() {
    if (ratios.empty()) return;
    std::vector<RatioToImage> sorted = ratios;
    // Only the copy is sorted: ratios must keep its order to be compared with ratiosOld index by
    // index.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const RatioToImage& a, const RatioToImage& b) { return a.ratio < b.ratio; });
    eng::Vec3 position{0, 0, 0};
    float scale = 1;
    std::shared_ptr<eng::Sprite> chosen;
    if (sorted.size() == 1) {
        chosen = sorted[0].sprite;
        position = sorted[0].lPosition;
        scale = sorted[0].lScale;
    } else {
        float r = currRatio;
        c.reset();
        if (r <= sorted.front().ratio) {
            p = sorted[0];
            n = sorted[1];
            c = RLerp(r, p, n);
        } else if (r >= sorted.back().ratio) {
            p = sorted[sorted.size() - 2];
            n = sorted.back();
            c = RLerp(r, p, n);
        } else {
            // The half-open test gives a ratio to one pair and passes over a pair of equal ratios.
            // The loop runs on after a match, so p and n end at the last pair and c alone holds
            // the result.
            for (size_t i = 0; i + 1 < sorted.size(); ++i) {
                p = sorted[i];
                n = sorted[i + 1];
                if (p->ratio <= r && r < n->ratio) c = RLerp(r, p, n);
            }
        }
        if (c) {
            chosen = c->sprite;
            position = c->lPosition;
            scale = c->lScale;
        }
    }
    if (updateSprites) SetSprite(chosen);
    gameObject().setLocalPosition(position);
    gameObject().setLocalScale({scale, scale, scale});
    dirty = false;
}

std::optional<RatioToImage> ImageAspectRatioBehavior::RLerp(float ratio,
                                                            const std::optional<RatioToImage>& r1,
                                                            const std::optional<RatioToImage>& r2) {
    if (!r1) return r2;
    if (!r2) return r1;
    // Equal ratios would make the division below one by zero.
    if (r1->ratio == r2->ratio) return r1;
    const RatioToImage& lo = r1->ratio < r2->ratio ? *r1 : *r2;
    const RatioToImage& hi = r1->ratio < r2->ratio ? *r2 : *r1;
    // With rows 0.5 at scale 0.8 and 0.6 at scale 1.0, a ratio of 0.45 gives t = -0.5 and scale
    // 0.7, with the lower row's sprite.
    float t = (ratio - lo.ratio) / (hi.ratio - lo.ratio);  // not clamped: extrapolates
    return RatioToImage(ratio, lo.lScale + (hi.lScale - lo.lScale) * t,
                        lo.lPosition + (hi.lPosition - lo.lPosition) * t,
                        t >= 0.5f ? hi.sprite : lo.sprite);
}

// A UiImage takes precedence and is also resized to the sprite; the SpriteRenderer is looked up
// only when there is none.
void ImageAspectRatioBehavior::SetSprite(const std::shared_ptr<eng::Sprite>& sprite) {
    if (!image) image = gameObject().getComponent<eng::UiImage>();
    if (image) {
        image->sprite = sprite;
        image->setNativeSize();
        return;
    }
    if (!spriteRenderer) spriteRenderer = gameObject().getComponent<eng::SpriteRenderer>();
    if (spriteRenderer) spriteRenderer->sprite = sprite;
}

}  // namespace riverpop
