#include "app/ShotPredictor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Box2D keeps a skin of 0.01 round every polygon and ends a continuous step a little
// inside the touching distance: measured over some 800 throws, a thrown bubble comes to
// rest about 0.007 inside the touch, and turns at a wall about 0.01 inside.
constexpr float kPolygonSkin = 0.01f;
constexpr float kRestDepth = 0.007f;
constexpr float kWallDepth = 0.01f;
// A thrown bubble flies at the lower speed bound once the speed control has run.
constexpr float kFlightSpeed = 15.0f;

struct Faces {
    float left, right, bottom, top;
};

bool boxFaces(const eng::GameObject* o, Faces& f) {
    if (!o) return false;
    auto* box = o->getComponent<eng::BoxCollider2D>();
    if (!box) return false;
    eng::Vec3 s = o->lossyScale();
    eng::Vec2 c = o->position().xy() + eng::Vec2{box->offset().x * s.x, box->offset().y * s.y};
    float hx = std::fabs(box->size().x * s.x) * 0.5f, hy = std::fabs(box->size().y * s.y) * 0.5f;
    f = {c.x - hx, c.x + hx, c.y - hy, c.y + hy};
    return true;
}

}  // namespace

ShotPredictor::ShotPredictor(eng::Scene& scene) : scene_(scene) {
    mainscript* ms = Game(scene_).mainscript.Instance.get();
    creatorBall* cb = Game(scene_).creatorBall.Instance.get();
    if (!ms || !cb || !ms->boxCatapult) return;
    Grid* cat = ms->boxCatapult->getComponent<Grid>();
    eng::GameObject* bubble = cat ? cat->Busy() : nullptr;
    if (!bubble) return;
    rounded_ = Game(scene_).LevelData.mode == ModeGame::Rounded;
    origin_ = bubble->position().xy();
    if (auto* circle = bubble->getComponent<eng::CircleCollider2D>()) {
        eng::Vec3 s = bubble->lossyScale();
        radius_ = circle->radius() * std::max(std::fabs(s.x), std::fabs(s.y));
    }
    float rest = radius_ + kPolygonSkin - kWallDepth;
    Faces f;
    if (boxFaces(scene.find("wallLeft"), f)) leftX_ = f.right + rest;
    if (boxFaces(scene.find("wallRight"), f)) rightX_ = f.left - rest;
    if (boxFaces(ms->TopBorder.get(), f)) topY_ = f.bottom - rest;
    lostBelow_ = ball::kLostBelow;
    longestPath_ = ball::kLongestFlight * kFlightSpeed;
    searchStep_ = Game(scene_).GamePlay.bei * 0.2f;

    cells_.resize(cb->squares.size());
    eng::Vec2 lo{kInf, kInf}, hi{-kInf, -kInf};
    for (size_t i = 0; i < cb->squares.size(); ++i) {
        Cell& c = cells_[i];
        c.busy = true;  // a missing cell never takes a bubble
        eng::GameObject* o = cb->squares[i].get();
        if (!o) continue;
        Grid* g = o->getComponent<Grid>();
        auto* box = o->getComponent<eng::BoxCollider2D>();
        if (!g || !box) continue;
        eng::Vec3 s = o->lossyScale();
        float a = o->rotation() * eng::kDegToRad;
        c.cosA = std::cos(a);
        c.sinA = std::sin(a);
        eng::Vec2 off{box->offset().x * s.x, box->offset().y * s.y};
        c.centre = o->position().xy() +
                   eng::Vec2{off.x * c.cosA - off.y * c.sinA, off.x * c.sinA + off.y * c.cosA};
        c.half = {std::fabs(box->size().x * s.x) * 0.5f, std::fabs(box->size().y * s.y) * 0.5f};
        // The landing search treats a cell as taken while anything is linked to it.
        c.busy = g->Busy() != nullptr;
        lo = {std::min(lo.x, c.centre.x), std::min(lo.y, c.centre.y)};
        hi = {std::max(hi.x, c.centre.x), std::max(hi.y, c.centre.y)};
    }
    if (lo.x > hi.x) return;
    bucketMin_ = lo;
    bucketsX_ = static_cast<int>((hi.x - lo.x) / bucketSize_) + 1;
    bucketsY_ = static_cast<int>((hi.y - lo.y) / bucketSize_) + 1;
    buckets_.assign(static_cast<size_t>(bucketsX_ * bucketsY_), {});
    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell& c = cells_[i];
        if (c.busy) continue;
        int bx = static_cast<int>((c.centre.x - lo.x) / bucketSize_);
        int by = static_cast<int>((c.centre.y - lo.y) / bucketSize_);
        buckets_[static_cast<size_t>(by * bucketsX_ + bx)].push_back(static_cast<int>(i));
    }
    ready_ = true;
}

bool ShotPredictor::touchesBubble(eng::Vec2 centre) const {
    // The query adds the polygon skin itself, so the radius is the resting distance less it.
    return scene_.physics().overlapCircle(centre, radius_ - kRestDepth,
                                          Layers::bit(Layers::Ball)) != nullptr;
}

float ShotPredictor::firstContact(eng::Vec2 from, eng::Vec2 dir, float length) const {
    if (touchesBubble(from)) return 0;
    // Three casts across the bubble's reach: a bubble's box (0.468 wide) cannot come
    // within reach of the flying bubble without crossing one of them, and where a cast
    // crosses a box, the flying bubble touches it.
    eng::Vec2 perp{-dir.y, dir.x};
    float side = radius_ + kPolygonSkin - kRestDepth - 0.001f;
    float start = 0;
    while (start <= length) {
        float best = kInf;
        for (float q : {-side, 0.0f, side}) {
            eng::Vec2 a = from + perp * q + dir * start;
            auto hits = scene_.physics().linecastAll(a, a + dir * (length - start + radius_),
                                                     Layers::bit(Layers::Ball));
            if (!hits.empty()) best = std::min(best, start + hits.front().distance);
        }
        if (best == kInf) return kInf;
        // The first touch lies at most a radius and a box's diagonal before that crossing.
        constexpr float kStep = 0.1f;
        float t = std::max(start, best - radius_ - 0.7f);
        float prev = t;
        float until = best + 0.02f;
        while (t < until && !touchesBubble(from + dir * t)) {
            prev = t;
            t = std::min(until, t + kStep);
        }
        if (t == prev && touchesBubble(from + dir * t)) return t;
        if (t < until || touchesBubble(from + dir * t)) {
            float lo = prev, hi = t;
            for (int i = 0; i < 8; ++i) {
                float mid = (lo + hi) * 0.5f;
                if (touchesBubble(from + dir * mid))
                    hi = mid;
                else
                    lo = mid;
            }
            return hi;
        }
        // Crossed only a round collider's edge without touching it: look further on.
        start = best + 0.01f;
    }
    return kInf;
}

ShotPath ShotPredictor::predict(eng::Vec2 direction) const {
    ShotPath out;
    if (!ready_) return out;
    // The speed bounds of the flight: a rising bubble never travels flatter than 1.7 up.
    eng::Vec2 v = direction.normalized() * kFlightSpeed;
    if (v.y > 0 && v.y < 1.5f) v.y = 1.7f;
    eng::Vec2 dir = v.normalized();
    if (dir.x == 0 && dir.y == 0) return out;
    eng::Vec2 pos = origin_;
    float travelled = 0;
    for (int bounce = 0; bounce <= kMaxBounces; ++bounce) {
        float tWall = dir.x > 1e-6f    ? (rightX_ - pos.x) / dir.x
                      : dir.x < -1e-6f ? (leftX_ - pos.x) / dir.x
                                       : kInf;
        float tTop = dir.y > 1e-6f ? (topY_ - pos.y) / dir.y : kInf;
        float tLost = dir.y < -1e-6f ? (lostBelow_ - pos.y) / dir.y : kInf;
        if (!rounded_ && dir.y > 1e-6f) tLost = std::min(tLost, (lostAbove_ - pos.y) / dir.y);
        float tEnd = std::max(0.0f, std::min({tWall, tTop, tLost, longestPath_ - travelled}));
        float t = firstContact(pos, dir, tEnd);
        if (t <= tEnd) {
            out.stop = pos + dir * t;
            out.heading = dir;
            out.cell = landingCell(out.stop, &out.tiedCell);
            out.lost = out.cell < 0;
            return out;
        }
        pos = pos + dir * tEnd;
        travelled += tEnd;
        if (tEnd == tTop) {
            if (!rounded_) {
                out.stop = pos;
                out.heading = dir;
                out.cell = landingCell(pos, &out.tiedCell);
                out.lost = out.cell < 0;
                return out;
            }
            dir.y = -dir.y;
        } else if (tEnd == tWall) {
            dir.x = -dir.x;
        } else {
            return out;
        }
        out.bounces = bounce + 1;
    }
    return out;
}

bool ShotPredictor::overlaps(const Cell& c, eng::Vec2 p, float r) const {
    eng::Vec2 d = p - c.centre;
    float lx = d.x * c.cosA + d.y * c.sinA;
    float ly = -d.x * c.sinA + d.y * c.cosA;
    float ex = std::max(0.0f, std::fabs(lx) - c.half.x);
    float ey = std::max(0.0f, std::fabs(ly) - c.half.y);
    float reach = r + kPolygonSkin;
    return ex * ex + ey * ey < reach * reach;
}

int ShotPredictor::landingCell(eng::Vec2 stop, int* tied) const {
    if (tied) *tied = -1;
    if (!ready_) return -1;
    // The highest free cell the search circle meets; at equal height the game takes the
    // later one in the query's order, which is not the cells' order: keep both.
    auto search = [&](float r) {
        int best = -1, other = -1;
        float bestY = -kInf;
        float reach = r + 1.0f;
        int x0 = std::max(
            0, static_cast<int>(std::floor((stop.x - reach - bucketMin_.x) / bucketSize_)));
        int x1 =
            std::min(bucketsX_ - 1,
                     static_cast<int>(std::floor((stop.x + reach - bucketMin_.x) / bucketSize_)));
        int y0 = std::max(
            0, static_cast<int>(std::floor((stop.y - reach - bucketMin_.y) / bucketSize_)));
        int y1 =
            std::min(bucketsY_ - 1,
                     static_cast<int>(std::floor((stop.y + reach - bucketMin_.y) / bucketSize_)));
        for (int by = y0; by <= y1; ++by)
            for (int bx = x0; bx <= x1; ++bx)
                for (int i : buckets_[static_cast<size_t>(by * bucketsX_ + bx)]) {
                    const Cell& c = cells_[static_cast<size_t>(i)];
                    if (!overlaps(c, stop, r)) continue;
                    if (best >= 0 && std::fabs(c.centre.y - bestY) < 1e-3f) {
                        other = std::max(i, best);
                        best = std::min(i, best);
                    } else if (c.centre.y > bestY) {
                        bestY = c.centre.y;
                        best = i;
                        other = -1;
                    }
                }
        if (tied) *tied = other;
        return best;
    };
    int cell = search(Game(scene_).GamePlay.bei * 0.1f);
    // The search circle grows without limit in the game; a bubble this far from any free
    // cell is as good as lost to the player.
    for (int k = 1; cell < 0 && k <= 40; ++k) cell = search(searchStep_ * static_cast<float>(k));
    return cell;
}

}  // namespace riverpop
