#include "extras/RoundViewFit.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "extras/CameraUnit.h"
#include "level/GameContext.h"

namespace riverpop {

eng::Vec2 RoundViewFit::Fit(float fitted, float baseY, float reach, float barPixels,
                            float screenH) {
    // With the bottom edge at b the view's top is b + 2s, the bar's lower edge
    // b + 2s (1 - f) for the bar's share f of the screen's height.
    float bottom = baseY - fitted;
    float f = screenH > 0 ? barPixels / screenH : 0;
    float s = fitted;
    if (f < 0.5f) s = std::max(fitted, (reach - bottom) / (2 * (1 - f)));
    return {s, bottom + s};
}

float RoundViewFit::Reach() const {
    const eng::Scene& s = scene();
    eng::GameObject* meshes = s.find("-Meshes");
    eng::GameObject* balls = meshes ? meshes->findChild("-Ball") : nullptr;
    if (!balls || balls->childCount() == 0) return 0;
    eng::Vec3 centre = meshes->position();
    float far = 0;
    for (eng::GameObject* b : balls->children())
        far = std::max(far, std::sqrt((b->position() - centre).sqrLength()));
    return centre.y + far + ballRadius + gap;
}

void RoundViewFit::start() {
    unit_ = gameObject().getComponent<CameraUnit>();
    baseY_ = gameObject().position().y;
}

void RoundViewFit::update() {
    if (Game(*this).LevelData.mode != ModeGame::Rounded) return;
    eng::Camera* cam = gameObject().getComponent<eng::Camera>();
    if (!cam || !unit_ || !(unit_->FittedSize() > 0)) return;
    // Measured once, as the level laid the wheel out: its turns keep the distances.
    if (!(reach_ > 0)) reach_ = Reach();
    if (!(reach_ > 0)) return;
    eng::Vec2 screen = scene().screenSize();
    float k =
        std::min(screen.x / eng::Canvas::kReferenceWidth, screen.y / eng::Canvas::kReferenceHeight);
    eng::Vec2 v = Fit(unit_->FittedSize(), baseY_, reach_, barHeight * k, screen.y);
    if (std::abs(cam->orthographicSize - v.x) > 1e-6f) cam->orthographicSize = v.x;
    eng::Vec3 p = gameObject().position();
    if (std::abs(p.y - v.y) > 1e-6f) gameObject().setPosition({p.x, v.y, p.z});
    if (v.x > unit_->FittedSize()) cam->background = skyColour;
}

}  // namespace riverpop
