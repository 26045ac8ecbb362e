/*
 * Answers circle queries from a frozen picture of the physics tree. build() walks the broad phase
 * once, records each matching fixture with its box, and sorts the records into a uniform grid by
 * their centres. The query templates in the header pick buckets through bucketsFor(), compare
 * boxes, and leave the exact shape test to reaches(). An entry's number is its place in the walk,
 * so sorting hits by number gives back the tree's order. Const queries still write the shape
 * copies, and some of them found_, so queries on one index must not overlap in time.
 */
#include "engine/OverlapIndex.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/Physics2D.h"
#include "engine/detail/CircleOverlap.h"

namespace eng {

namespace {

// Every fixture of the tree on the layers, in the order of its walk: a query walks the same
// tree the same way, leaving out only the branches its box misses.
template <class Entry>
struct TreeWalk {
    const b2BroadPhase* broadPhase;
    uint32_t mask;
    std::vector<Entry>* out;
    // Returning true keeps the walk going. A fixture that is passed over gets no entry number at
    // all.
    bool QueryCallback(int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* f = proxy->fixture;
        // As the world's query: the layer travels in the group index, the collider in the
        // user data.
        if (!(mask & layerBit(f->GetFilterData().groupIndex)) || !f->GetUserData().pointer)
            return true;
        // The fat box is what the tree itself compares in a query, wider than the shape. A tighter
        // one would drop candidates that the world's query still tests.
        const b2AABB& box = broadPhase->GetFatAABB(proxyId);
        out->push_back({0.5f * (box.lowerBound.x + box.upperBound.x),
                        0.5f * (box.lowerBound.y + box.upperBound.y), box.lowerBound.x,
                        box.lowerBound.y, box.upperBound.x, box.upperBound.y, f,
                        reinterpret_cast<Collider2D*>(f->GetUserData().pointer)});
        return true;
    }
};

}  // namespace

void OverlapIndex::build(Physics2D& physics, uint32_t layerMask, float radius) {
    build(physics, layerMask, radius, {-FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX});
}

void OverlapIndex::build(Physics2D& physics, uint32_t layerMask, float radius, Vec2 lower,
                         Vec2 upper) {
    // Without this, static bodies whose objects have moved would be recorded at their old place.
    physics.syncMoved();
    const b2BroadPhase& bp = physics.world().GetContactManager().m_broadPhase;
    entries_.clear();
    TreeWalk<Entry> walk{&bp, layerMask, &entries_};
    b2AABB region;
    region.lowerBound.Set(lower.x, lower.y);
    region.upperBound.Set(upper.x, upper.y);
    bp.Query(&walk, region);
    // With no entries the queries return before they read the buckets, so whatever the last build
    // left there does no harm.
    columns_ = rows_ = 0;
    // Marking each entry NotYet is what retires the old shape copies: boxes_ keeps its former
    // contents until reaches() refills a slot.
    copied_.assign(entries_.size(), ShapeCopy::NotYet);
    boxes_.resize(entries_.size());
    if (entries_.empty()) return;

    float hx = 0, hy = 0, x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (const Entry& e : entries_) {
        // Both sides are measured, since the rounded centre need not lie exactly midway.
        hx = std::max(hx, std::max(e.centreX - e.lowerX, e.upperX - e.centreX));
        hy = std::max(hy, std::max(e.centreY - e.lowerY, e.upperY - e.centreY));
        x0 = std::min(x0, e.centreX);
        y0 = std::min(y0, e.centreY);
        x1 = std::max(x1, e.centreX);
        y1 = std::max(y1, e.centreY);
    }
    // The subtractions that compare a centre with a query's box round too: a little more.
    float slack =
        1e-3f + 1e-6f * std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    reachX_ = hx + slack;
    reachY_ = hy + slack;
    originX_ = x0;
    originY_ = y0;
    // A query then spans two or three buckets each way.
    cell_ = std::max(radius + std::max(reachX_, reachY_), 1e-3f);
    // Centres from 0 to 10 with a cell of 2 give 10 / 2 + 1 = 6 columns. In double, the product
    // for a huge world does not overflow. For 100 entries the limit below is 464 buckets, and
    // doubling the cell brings both spans down towards 1.
    auto span = [&](float lo, float hi) {
        return static_cast<double>(hi - lo) / static_cast<double>(cell_) + 1;
    };
    // A world spread far wider than its colliders gets coarser buckets, not a huge grid.
    while (span(x0, x1) * span(y0, y1) > 4.0 * static_cast<double>(entries_.size()) + 64)
        cell_ *= 2;
    columns_ = static_cast<int>(span(x0, x1));
    rows_ = static_cast<int>(span(y0, y1));

    // One slot more than there are buckets: counts go in at b + 1, so that the running sum turns
    // that slot into the end of bucket b.
    bucketStart_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_) + 1, 0);
    bucketOf_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // The same function places entries and queries, so both round alike and a centre within a
        // query's reach falls inside its bucket range.
        Range r = bucketsFor(e.centreX, e.centreY, e.centreX, e.centreY);
        uint32_t b = static_cast<uint32_t>(r.y0 * columns_ + r.x0);
        bucketOf_[i] = b;
        ++bucketStart_[b + 1];
    }
    // Counts of 2, 0 and 1 become 0, 2, 2, 3 here. The filling below lowers that to 0, 0, 2, 2,
    // and the shift with the final total restores 0, 2, 2, 3 as starts.
    for (size_t i = 1; i < bucketStart_.size(); ++i) bucketStart_[i] += bucketStart_[i - 1];
    bucketItems_.resize(entries_.size());
    // Filled from the back, so that each bucket's entries end up rising.
    for (size_t i = entries_.size(); i-- > 0;)
        bucketItems_[--bucketStart_[bucketOf_[i] + 1]] = static_cast<uint32_t>(i);
    // The loop left the start of bucket b at b + 1: one place down.
    for (size_t i = 0; i + 1 < bucketStart_.size(); ++i) bucketStart_[i] = bucketStart_[i + 1];
    bucketStart_.back() = static_cast<uint32_t>(entries_.size());
}

OverlapIndex::Range OverlapIndex::bucketsFor(float lowerX, float lowerY, float upperX,
                                             float upperY) const {
    // The negated test sends NaN to 0 along with negatives, and the upper bound is checked before
    // the cast, so no float outside int's range is converted. With n = 6, -3 gives 0, 2.7 gives 2
    // and 9.5 gives 5.
    auto at = [](float v, int n) {
        if (!(v > 0)) return 0;
        return v >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(v);
    };
    return {at((lowerX - originX_) / cell_, columns_), at((upperX - originX_) / cell_, columns_),
            at((lowerY - originY_) / cell_, rows_), at((upperY - originY_) / cell_, rows_)};
}

bool OverlapIndex::reaches(uint32_t i, Vec2 c, float r) const {
    const Entry& e = entries_[i];
    if (copied_[i] == ShapeCopy::NotYet) {
        const b2Shape* shape = e.fixture->GetShape();
        const auto* poly = shape->GetType() == b2Shape::e_polygon
                               ? static_cast<const b2PolygonShape*>(shape)
                               : nullptr;
        // Any polygon with four corners qualifies, whatever its angles; the arrays in Box have
        // room for exactly four. Circles and other polygons are tested through the fixture each
        // time.
        if (poly && poly->m_count == 4) {
            Box& box = boxes_[i];
            const b2Transform& xf = e.fixture->GetBody()->GetTransform();
            box = {{xf.p.x, xf.p.y}, {xf.q.s, xf.q.c}, {}, {}, poly->m_radius};
            for (int32 k = 0; k < poly->m_count; ++k) {
                box.vertices[2 * k] = poly->m_vertices[k].x;
                box.vertices[2 * k + 1] = poly->m_vertices[k].y;
                box.normals[2 * k] = poly->m_normals[k].x;
                box.normals[2 * k + 1] = poly->m_normals[k].y;
            }
            copied_[i] = ShapeCopy::Box;
        } else {
            copied_[i] = ShapeCopy::Other;
        }
    }
    if (copied_[i] == ShapeCopy::Box) {
        const Box& box = boxes_[i];
        b2Transform xf;
        xf.p.Set(box.position[0], box.position[1]);
        xf.q.s = box.rotation[0];
        xf.q.c = box.rotation[1];
        b2Vec2 vertices[4], normals[4];
        for (int k = 0; k < 4; ++k) {
            vertices[k].Set(box.vertices[2 * k], box.vertices[2 * k + 1]);
            normals[k].Set(box.normals[2 * k], box.normals[2 * k + 1]);
        }
        return detail::circleOverlapsPolygon(b2Vec2(c.x, c.y), r, vertices, normals, 4, box.skin,
                                             xf);
    }
    // The transform carries the centre and the circle itself sits at the origin, as in the world's
    // own overlap query, so both do the same arithmetic.
    b2CircleShape circle;
    circle.m_radius = r;
    circle.m_p.Set(0, 0);
    b2Transform xf;
    xf.Set(b2Vec2(c.x, c.y), 0);
    return detail::fixtureOverlapsCircle(*e.fixture, circle, xf);
}

// Appends in the order of found_; overlapCircleAll() has emptied out beforehand.
void OverlapIndex::collect(std::vector<Collider2D*>& out) const {
    out.reserve(found_.size());
    for (uint32_t i : found_) out.push_back(entries_[i].collider);
}

}  // namespace eng
