/*
 * Foretells where a throw lands by tracing the game's FlightPath from the catapult bubble. The
 * constructor captures the bubble's position, radius and fire state and numbers the cells, so a
 * predictor describes the moment it was built and a new one is needed once the board or the bubble
 * changes.
 */
#include "app/ShotPredictor.h"

#include "bubbles/ball.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/creatorBall.h"

namespace riverpop {

ShotPredictor::ShotPredictor(eng::Scene& scene) : scene_(scene) {
    creatorBall* cb = Game(scene_).creatorBall.Instance.get();
    ball* thrown = ball::InCatapult(scene_);
    // ready_ stays false, and both queries then answer with a lost path or -1.
    if (!cb || !thrown) return;
    eng::GameObject& bubble = thrown->gameObject();
    origin_ = bubble.position().xy();
    radius_ = FlightPath::FlightRadius(bubble);
    path_ = std::make_unique<FlightPath>(scene_, radius_, thrown->fireBall, thrown->fireBallLimit);
    for (size_t i = 0; i < cb->squares.size(); ++i)
        if (eng::GameObject* o = cb->squares[i].get()) index_[o] = static_cast<int>(i);
    ready_ = true;
}

int ShotPredictor::indexOf(const eng::GameObject* cell) const {
    auto it = cell ? index_.find(cell) : index_.end();
    return it == index_.end() ? -1 : it->second;
}

ShotPath ShotPredictor::predict(eng::Vec2 direction) const {
    ShotPath out;
    if (!ready_ || direction.length() <= 0) return out;
    // Only the direction matters, so the aim point is set 10 units out along it.
    FlightPath::Promise p = path_->TraceFrom(origin_, origin_ + direction.normalized() * 10.0f);
    out.stop = p.stop;
    if (p.points.size() >= 2)
        out.heading = (p.points.back() - p.points[p.points.size() - 2]).normalized();
    out.bounces = p.bounces;
    out.cell = indexOf(p.cell.get());
    // Five bounces still count as a landing; a sixth makes the throw lost.
    out.lost = p.lost || out.cell < 0 || p.bounces > kMaxBounces;
    return out;
}

int ShotPredictor::landingCell(eng::Vec2 stop, int* tied) const {
    if (tied) *tied = -1;
    if (!ready_) return -1;
    return indexOf(path_->LandingCellGrowing(stop, FlightPath::kSearchPasses));
}

}  // namespace riverpop
