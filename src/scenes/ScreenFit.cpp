#include "scenes/ScreenFit.h"

#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/CameraUnit.h"
#include "extras/ImageRatioBehavior.h"
#include "extras/SideFill.h"

namespace riverpop {

namespace {
// Ratios at which the tables are exact; in between they are interpolated, and since both
// curves bend the same way the interpolation errs on the safe side by a unit or two.
constexpr float kTall[] = {0.3f, 0.35f, 0.4f, 0.43f, 1080.0f / 2340.0f, 0.49f, 0.52f};
constexpr float kWide = 3.0f;

constexpr float kViewWidth = 7.2f, kViewHeight = 12.8f;
// The scenery beside the picture: 1800 px wide at 150 px a unit.
constexpr float kSideWidth = 12.0f;
}  // namespace

void ScreenFit::Camera(eng::GameObject& camera) { camera.addComponent<CameraUnit>(); }

eng::GameObject* ScreenFit::Background(eng::Scene& s) {
    eng::GameObject* bg = s.createObject("Background");
    auto* sr = bg->addComponent<eng::SpriteRenderer>();
    sr->sprite = s.resources().sprite("background");
    sr->size = {kViewWidth, kViewHeight};
    sr->setSortingLayer("Background");
    sr->tiled = true;
    // Wider views see the land go on to both sides: a piece of its own on each side (no
    // second sun), then the other side's piece, whose edges were drawn to meet. Shown only
    // while the view reaches them.
    std::vector<eng::ObjRef> sides;
    const float near = (kViewWidth + kSideWidth) * 0.5f, far = near + kSideWidth;
    const std::pair<const char*, float> pieces[] = {{"background_right", near},
                                                    {"background_left", -near},
                                                    {"background_left", far},
                                                    {"background_right", -far}};
    for (const auto& [name, x] : pieces) {
        eng::GameObject* side = s.createObject("BackgroundSide", bg);
        side->setLocalPosition({x, 0, 0});
        auto* ss = side->addComponent<eng::SpriteRenderer>();
        ss->sprite = s.resources().sprite(name);
        ss->size = {kSideWidth, kViewHeight};
        ss->tiled = true;
        ss->setSortingLayer("Background");
        sides.emplace_back(side);
    }
    auto* fit = bg->addComponent<ImageAspectRatioBehavior>();
    fit->scalesBoardMetrics = false;
    // Taller than 9:16 the view grows in height (CameraUnit): the picture grows to cover it.
    std::vector<RatioToImage> table;
    for (float r : kTall) table.emplace_back(r, kDesignRatio / r, eng::Vec3{0, 0, 0}, nullptr);
    table.emplace_back(kDesignRatio, 1.0f, eng::Vec3{0, 0, 0}, nullptr);
    table.emplace_back(kWide, 1.0f, eng::Vec3{0, 0, 0}, nullptr);
    fit->SetTable(std::move(table));
    // After the fit, so that a resize is measured at the picture's new scale.
    bg->addComponent<SideFill>()->pieces = std::move(sides);
    return bg;
}

ImageAspectRatioBehavior* ScreenFit::TopAnchored(eng::GameObject& o, float y) {
    auto* fit = o.addComponent<ImageAspectRatioBehavior>();
    fit->scalesBoardMetrics = false;
    // A screen canvas fits the 1080-wide layout on tall screens: its half height is then
    // 540 / ratio canvas units instead of 960.
    float fromTop = 960.0f - y;
    std::vector<RatioToImage> table;
    for (float r : kTall)
        table.emplace_back(r, 1.0f, eng::Vec3{0, 540.0f / r - fromTop, 0}, nullptr);
    table.emplace_back(kDesignRatio, 1.0f, eng::Vec3{0, y, 0}, nullptr);
    table.emplace_back(kWide, 1.0f, eng::Vec3{0, y, 0}, nullptr);
    fit->SetTable(std::move(table));
    return fit;
}

ImageAspectRatioBehavior* ScreenFit::BottomAnchored(eng::GameObject& o, float y) {
    auto* fit = o.addComponent<ImageAspectRatioBehavior>();
    fit->scalesBoardMetrics = false;
    float fromBottom = 960.0f + y;
    std::vector<RatioToImage> table;
    for (float r : kTall)
        table.emplace_back(r, 1.0f, eng::Vec3{0, fromBottom - 540.0f / r, 0}, nullptr);
    table.emplace_back(kDesignRatio, 1.0f, eng::Vec3{0, y, 0}, nullptr);
    table.emplace_back(kWide, 1.0f, eng::Vec3{0, y, 0}, nullptr);
    fit->SetTable(std::move(table));
    return fit;
}

eng::GameObject* ScreenFit::PlayField(eng::Scene& s, float scale) {
    eng::GameObject* o = s.createObject("PlayField");
    auto* fit = o->addComponent<ImageAspectRatioBehavior>();
    // The camera keeps 7.2 units of width on every screen (taller ones see more height,
    // wider ones more background): one scale fits them all.
    fit->SetTable({RatioToImage(kDesignRatio, scale, eng::Vec3{0, 0, 0}, nullptr)});
    return o;
}

}  // namespace riverpop
