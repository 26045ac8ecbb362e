#include "bubbles/FlightPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Collider2D.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

bool contains(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

bool passedThrough(const eng::GameObject& o) {
    return o.name() == "GameOverBorder" || o.name() == "borderForRoundedLevels";
}

// World centre, half extents and turn of an object's box collider.
template <class T>
bool boxOf(const eng::GameObject& o, T& out) {
    auto* box = o.getComponent<eng::BoxCollider2D>();
    if (!box) return false;
    eng::Vec3 s = o.lossyScale();
    float a = o.rotation() * eng::kDegToRad;
    // Most boxes are not turned, and the cosine and sine of a zero (of either sign) are
    // exact: the calls are spared.
    out.cosA = a == 0 ? 1.0f : std::cos(a);
    out.sinA = a == 0 ? a : std::sin(a);
    eng::Vec2 off{box->offset().x * s.x, box->offset().y * s.y};
    out.centre = o.position().xy() + eng::Vec2{off.x * out.cosA - off.y * out.sinA,
                                               off.x * out.sinA + off.y * out.cosA};
    out.half = {std::fabs(box->size().x * s.x) * 0.5f, std::fabs(box->size().y * s.y) * 0.5f};
    return true;
}

bool listed(const std::vector<eng::ObjRef>& list, const eng::GameObject* o) {
    for (const auto& r : list)
        if (r.get() == o) return true;
    return false;
}

// Into a box's own frame and back.
eng::Vec2 toLocal(eng::Vec2 v, float c, float s) { return {v.x * c + v.y * s, -v.x * s + v.y * c}; }
eng::Vec2 toWorld(eng::Vec2 v, float c, float s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

// First t in [0, length] at which a circle of radius r moving from p along the unit d
// touches the box of half extents h centred at the origin; the outward normal there.
// A circle that already overlaps the box touches at 0 when it moves into it.
bool sweepBox(eng::Vec2 p, eng::Vec2 d, float length, eng::Vec2 h, float r, float& tHit,
              eng::Vec2& normal) {
    // Distance from p to the box now.
    eng::Vec2 q{std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y)};
    eng::Vec2 gap = p - q;
    float g2 = gap.x * gap.x + gap.y * gap.y;
    if (g2 < r * r) {
        eng::Vec2 n;
        if (g2 > 1e-12f) {
            n = gap / std::sqrt(g2);
        } else {
            // The centre inside the box: out through the nearer face.
            float ex = h.x - std::fabs(p.x), ey = h.y - std::fabs(p.y);
            n = ex < ey ? eng::Vec2{p.x < 0 ? -1.0f : 1.0f, 0}
                        : eng::Vec2{0, p.y < 0 ? -1.0f : 1.0f};
        }
        if (d.x * n.x + d.y * n.y >= 0) return false;  // moving out of it
        tHit = 0;
        normal = n;
        return true;
    }
    // The box grown by r, as slabs.
    float ex = h.x + r, ey = h.y + r;
    float t0 = -kInf, t1 = kInf;
    int axis = -1;
    for (int k = 0; k < 2; ++k) {
        float pk = k == 0 ? p.x : p.y, dk = k == 0 ? d.x : d.y, e = k == 0 ? ex : ey;
        if (std::fabs(dk) < 1e-12f) {
            if (pk < -e || pk > e) return false;
            continue;
        }
        float a = (-e - pk) / dk, b = (e - pk) / dk;
        if (a > b) std::swap(a, b);
        if (a > t0) {
            t0 = a;
            axis = k;
        }
        t1 = std::min(t1, b);
    }
    if (t0 > t1 || t1 < 0 || t0 > length || axis < 0) return false;
    eng::Vec2 at = p + d * t0;
    bool inX = std::fabs(at.x) <= h.x, inY = std::fabs(at.y) <= h.y;
    if (inX || inY) {
        if (t0 < 0) return false;
        tHit = t0;
        normal =
            axis == 0 ? eng::Vec2{d.x > 0 ? -1.0f : 1.0f, 0} : eng::Vec2{0, d.y > 0 ? -1.0f : 1.0f};
        return true;
    }
    // Entered the grown box at a corner: the rounded corner decides.
    eng::Vec2 corner{at.x < 0 ? -h.x : h.x, at.y < 0 ? -h.y : h.y};
    eng::Vec2 m = p - corner;
    float b = m.x * d.x + m.y * d.y;
    float c = m.x * m.x + m.y * m.y - r * r;
    float disc = b * b - c;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0 || t > length) return false;
    tHit = t;
    normal = (p + d * t - corner) / r;
    return true;
}

}  // namespace

float FlightPath::FlightRadius(const eng::GameObject& bubble) {
    if (auto* circle = bubble.getComponent<eng::CircleCollider2D>()) {
        eng::Vec3 s = bubble.lossyScale();
        return circle->radius() * std::max(std::fabs(s.x), std::fabs(s.y));
    }
    return kDefaultRadius;
}

eng::Vec2 FlightPath::Bounded(eng::Vec2 v) {
    float m = v.length();
    if (m > 20)
        v = v / (m / 20.0f);
    else if (m < 15 && m != 0)
        v = v / (m / 15.0f);
    if (v.y > 0 && v.y < 1.5f) v = {v.x, 1.7f};
    return v;
}

FlightPath::FlightPath(eng::Scene& scene, float radius, bool fireBall, int fireBallLimit,
                       Parts parts)
    : scene_(scene), radius_(radius), fireBall_(fireBall), fireBallLimit_(fireBallLimit) {
    GameContext& game = Game(scene_);
    rounded_ = game.LevelData.mode == ModeGame::Rounded;
    playing_ = game.GamePlay.GameStatus() == GameState::Playing;
    bei_ = game.GamePlay.bei;
    mainscript* ms = game.mainscript.Instance.get();
    eng::GameObject* top = ms && ms->TopBorder ? ms->TopBorder.get() : nullptr;
    // Built on every physics step of a flight: only the four layers a flight meets are
    // visited, in the same creation order as a walk over every object.
    uint32_t obstacles =
        Layers::bit(Layers::Ball) | Layers::bit(Layers::Border) | Layers::bit(Layers::Top);
    uint32_t layers = parts == Parts::Obstacles ? obstacles
                      : parts == Parts::Cells   ? Layers::bit(Layers::Mesh)
                                                : obstacles | Layers::bit(Layers::Mesh);
    scene_.forEachOnLayers(layers, [&](eng::GameObject& o) {
        if (o.destroyRequested() || !o.activeInHierarchy()) return;
        int layer = o.layer();
        if (layer == Layers::Ball) {
            auto* box = o.getComponent<eng::BoxCollider2D>();
            if (!box || !box->enabled() || !contains(o.name(), "ball")) return;
            eng::Vec3 rest = o.position();
            if (auto* b = o.getComponent<ball>()) {
                // A bubble in flight or in the launcher is no obstacle; one on its way out
                // is gone before a shot could reach it.
                if (b->enabled() || b->Destroyed() || b->popQueued || b->falling) return;
                if (b->animStarted && b->hasRest && o.parent())
                    rest = o.parent()->transformPoint(b->restLocal);
            }
            Obstacle ob;
            boxOf(o, ob);
            ob.centre = ob.centre + (rest - o.position()).xy();
            ob.kind = Kind::Bubble;
            ob.object = &o;
            obstacles_.push_back(ob);
        } else if (layer == Layers::Border) {
            auto* box = o.getComponent<eng::BoxCollider2D>();
            if (!box || !box->enabled() || box->isTrigger() || passedThrough(o)) return;
            Obstacle ob;
            boxOf(o, ob);
            ob.kind = Kind::Border;
            ob.object = &o;
            obstacles_.push_back(ob);
        } else if (layer == Layers::Top) {
            auto* box = o.getComponent<eng::BoxCollider2D>();
            if (!box || !box->enabled() || box->isTrigger()) return;
            if (top && &o != top && o.name() != "TopBorder") return;
            Obstacle ob;
            boxOf(o, ob);
            // A fire ball flies without its round collider: nothing but the top border of
            // a hanging board meets it there.
            if (fireBall_ && rounded_) return;
            ob.kind = Kind::Top;
            ob.object = &o;
            obstacles_.push_back(ob);
        } else if (layer == Layers::Mesh) {
            Grid* g = o.getComponent<Grid>();
            Cell c;
            if (!g || !boxOf(o, c)) return;
            c.object = &o;
            c.height = o.position().y;
            // A cell whose bubble is on its way out (popped, queued to pop, falling) counts
            // as free already: it is, before a shot in flight could reach it.
            eng::GameObject* occupant = g->Busy();
            ball* ob = occupant ? occupant->getComponent<ball>() : nullptr;
            c.busy = occupant && !occupant->destroyRequested() &&
                     !(ob && (ob->Destroyed() || ob->popQueued || ob->falling));
            cells_.push_back(c);
        }
    });
}

bool FlightPath::firstHit(eng::Vec2 from, eng::Vec2 dir, float length,
                          const std::vector<eng::ObjRef>& ignore, Hit& out) const {
    float best = kInf;
    // A quick reject: the segment's box grown by the reach of a bubble's box.
    eng::Vec2 to = from + dir * length;
    float lox = std::min(from.x, to.x), hix = std::max(from.x, to.x);
    float loy = std::min(from.y, to.y), hiy = std::max(from.y, to.y);
    for (const Obstacle& ob : obstacles_) {
        float reach = radius_ + std::max(ob.half.x, ob.half.y) * 1.415f;
        if (ob.centre.x + reach < lox || ob.centre.x - reach > hix || ob.centre.y + reach < loy ||
            ob.centre.y - reach > hiy)
            continue;
        if (!ignore.empty() && listed(ignore, ob.object.get())) continue;
        eng::Vec2 p = toLocal(from - ob.centre, ob.cosA, ob.sinA);
        eng::Vec2 d = toLocal(dir, ob.cosA, ob.sinA);
        float t;
        eng::Vec2 n;
        if (!sweepBox(p, d, std::min(length, best), ob.half, radius_, t, n)) continue;
        if (t < best) {
            best = t;
            out.t = t;
            out.normal = toWorld(n, ob.cosA, ob.sinA);
            out.what = &ob;
        }
    }
    return best <= length;
}

FlightPath::Step FlightPath::Advance(eng::Vec2 from, eng::Vec2 velocity, float length,
                                     const std::vector<eng::ObjRef>& ignore) const {
    Step out;
    out.position = from;
    out.velocity = velocity;
    float speed = velocity.length();
    if (speed <= 0 || !(length > 0)) return out;
    eng::Vec2 dir = velocity / speed;
    std::vector<eng::ObjRef> passed = ignore;
    int burnsLeft = fireBallLimit_;
    float left = length;
    // Each turn or burn ends a piece; a corner between two borders cannot loop for ever.
    for (int piece = 0; piece < 64 && left > 0; ++piece) {
        Hit hit;
        if (!firstHit(out.position, dir, left, passed, hit)) {
            out.position = out.position + dir * left;
            break;
        }
        out.position = out.position + dir * hit.t;
        left -= hit.t;
        const Obstacle& ob = *hit.what;
        eng::GameObject* o = ob.object.get();
        bool turn = ob.kind == Kind::Border || (ob.kind == Kind::Top && rounded_);
        if (turn) {
            if (fireBall_ && ob.kind == Kind::Border) {
                // Mirrored across the vertical, as the side walls mirror any throw.
                dir = {-dir.x, dir.y};
            } else {
                float dn = dir.x * hit.normal.x + dir.y * hit.normal.y;
                dir = dir - hit.normal * (2 * dn);
            }
            out.velocity = dir * speed;
            ++out.bounces;
            out.turns.push_back(out.position);
            continue;
        }
        if (ob.kind == Kind::Top) {
            out.stopped = true;
            out.touched = o;
            break;
        }
        // A settled bubble.
        if (o && o->tag() == "black_hole" && playing_) {
            out.stopped = out.swallowed = true;
            out.touched = o;
            break;
        }
        if (!fireBall_) {
            out.stopped = true;
            out.touched = o;
            break;
        }
        passed.push_back(o);
        const std::string& t = o ? o->tag() : std::string();
        if (contains(t, "animal") || contains(t, "empty") || contains(t, "chicken")) continue;
        --burnsLeft;
        if (burnsLeft >= 1) {
            out.burnt.push_back(o);
            continue;
        }
        out.stopped = true;
        out.touched = o;
        break;
    }
    return out;
}

eng::GameObject* FlightPath::LandingCell(eng::Vec2 stop, float radius,
                                         const std::vector<eng::ObjRef>& freed) const {
    const Cell* best = nullptr;
    float bestNear = kInf;
    for (const Cell& c : cells_) {
        if (c.busy) {
            eng::GameObject* cell = c.object.get();
            Grid* g = cell ? cell->getComponent<Grid>() : nullptr;
            if (!g || !listed(freed, g->Busy())) continue;
        }
        eng::Vec2 p = toLocal(stop - c.centre, c.cosA, c.sinA);
        float ex = std::max(0.0f, std::fabs(p.x) - c.half.x);
        float ey = std::max(0.0f, std::fabs(p.y) - c.half.y);
        if (ex * ex + ey * ey > radius * radius) continue;
        float near = (stop - c.centre).sqrLength();
        // The highest; at the same height the nearer (the later one when they are as near).
        if (!best || c.height > best->height + 1e-4f ||
            (std::fabs(c.height - best->height) <= 1e-4f && near <= bestNear)) {
            best = &c;
            bestNear = near;
        }
    }
    return best ? best->object.get() : nullptr;
}

eng::GameObject* FlightPath::LandingCellGrowing(eng::Vec2 stop, int passes, int* passUsed,
                                                const std::vector<eng::ObjRef>& freed) const {
    // Pass A of 0.1 bei, then pass B of a radius that starts at 0.2 bei and grows by as
    // much every time both fail.
    if (eng::GameObject* c = LandingCell(stop, bei_ * 0.1f, freed)) {
        if (passUsed) *passUsed = 0;
        return c;
    }
    for (int k = 1; k <= passes; ++k)
        if (eng::GameObject* c = LandingCell(stop, bei_ * 0.2f * static_cast<float>(k), freed)) {
            if (passUsed) *passUsed = k - 1;
            return c;
        }
    return nullptr;
}

FlightPath::Promise FlightPath::Trace(eng::Scene& scene, eng::GameObject& thrown,
                                      eng::Vec2 pointerWorld) {
    auto* b = thrown.getComponent<ball>();
    bool fire = b && b->fireBall;
    FlightPath path(scene, FlightRadius(thrown), fire, b ? b->fireBallLimit : 10);
    return path.TraceFrom(thrown.position().xy(), pointerWorld);
}

FlightPath::Promise FlightPath::TraceFrom(eng::Vec2 from, eng::Vec2 pointerWorld) const {
    Promise out;
    bool fire = fireBall_;
    out.fireBall = fire;
    eng::Vec2 aim = pointerWorld - from;
    if (aim.length() <= 0) return out;
    out.valid = true;
    // The speed bounds turn a flat rise steeper from the first step on.
    eng::Vec2 v = Bounded(aim.normalized() * 15.0f);
    const FlightPath& path = *this;
    out.points.push_back(from);
    // Piece by piece, so that the way off the screen is cut where the flight gives up.
    eng::Vec2 at = from;
    float travelled = 0;
    constexpr float kPiece = 2.0f;
    while (travelled < kLongestPath) {
        Step s = path.Advance(at, v, kPiece, out.burnt);
        for (eng::Vec2 t : s.turns) out.points.push_back(t);
        out.bounces += s.bounces;
        for (auto& r : s.burnt) out.burnt.push_back(r);
        at = s.position;
        v = s.velocity;
        travelled += kPiece;
        if (s.stopped) {
            out.points.push_back(at);
            out.stop = at;
            out.touched = s.touched;
            out.swallowed = s.swallowed;
            if (s.swallowed) return out;
            out.cell = path.LandingCellGrowing(at, kSearchPasses, nullptr, out.burnt);
            out.lost = !out.cell;
            return out;
        }
        bool gone = fire ? (at.y <= kFireGoneBelow || at.y >= kFireGoneAbove)
                         : (at.y <= kLostBelow || at.y >= kLostAbove);
        if (gone) break;
    }
    out.points.push_back(at);
    out.stop = at;
    return out;
}

}  // namespace riverpop
