#pragma once
// The colliders on some layers as the world's circle queries see them at one moment, for
// many queries in a row while the world stands still: the answers of
// Physics2D::overlapCircleAll, the same colliders in the same order, without a walk down
// the physics tree for each. Made by one walk of the whole tree, which fixes the order,
// into a grid of buckets. Any change to the world (a step; a collider or body made,
// removed, switched, resized or moved; a layer changed) leaves it out of date.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

class b2Fixture;

namespace eng {

class Collider2D;
class Physics2D;

class OverlapIndex {
  public:
    // Takes in the colliders on the layers as they are now (moved static bodies follow
    // first, as for any query), for queries of about this radius. Keeps its room.
    void build(Physics2D& physics, uint32_t layerMask, float radius);
    // Only those whose boxes meet the region: it then answers for circles whose boxes lie
    // inside it, for the price of a walk through that part of the tree.
    void build(Physics2D& physics, uint32_t layerMask, float radius, Vec2 lower, Vec2 upper);
    // What physics.overlapCircleAll(centre, radius, layerMask) returns, into out.
    void overlapCircleAll(Vec2 centre, float radius, std::vector<Collider2D*>& out) const {
        overlapCircleAll(centre, radius, out, [](const Collider2D&) { return true; });
    }
    // The same, less the colliders that keep() refuses: asked before the shape test, it
    // spares that test where the caller would pass the collider over anyway.
    template <class Keep>
    void overlapCircleAll(Vec2 centre, float radius, std::vector<Collider2D*>& out,
                          Keep&& keep) const;

  private:
    struct Entry {
        float centreX, centreY;
        float lowerX, lowerY, upperX, upperY;  // the box the tree holds for the fixture
        b2Fixture* fixture;
        Collider2D* collider;
    };
    struct Range {
        int x0, x1, y0, y1;
    };
    Range bucketsFor(float lowerX, float lowerY, float upperX, float upperY) const;
    static bool reaches(const Entry& e, Vec2 centre, float radius);
    void collect(std::vector<Collider2D*>& out) const;

    std::vector<Entry> entries_;         // in the order the queries report them
    std::vector<uint32_t> bucketStart_;  // entries of bucket i: items [start[i], start[i+1])
    std::vector<uint32_t> bucketItems_;  // entry numbers, rising within a bucket
    std::vector<uint32_t> bucketOf_;     // each entry's bucket, while building
    float originX_ = 0, originY_ = 0, cell_ = 1;
    int columns_ = 0, rows_ = 0;
    // How far a box reaches from its centre, at most: a query looks that much beyond its
    // own box for centres.
    float reachX_ = 0, reachY_ = 0;
    mutable std::vector<uint32_t> found_;
};

template <class Keep>
void OverlapIndex::overlapCircleAll(Vec2 c, float r, std::vector<Collider2D*>& out,
                                    Keep&& keep) const {
    out.clear();
    found_.clear();
    if (entries_.empty()) return;
    // The query's own box, made as the world's query makes it.
    float lx = c.x - r, ly = c.y - r, ux = c.x + r, uy = c.y + r;
    Range range = bucketsFor(lx - reachX_, ly - reachY_, ux + reachX_, uy + reachY_);
    for (int y = range.y0; y <= range.y1; ++y) {
        size_t row = static_cast<size_t>(y) * static_cast<size_t>(columns_);
        for (size_t k = bucketStart_[row + static_cast<size_t>(range.x0)],
                    end = bucketStart_[row + static_cast<size_t>(range.x1) + 1];
             k < end; ++k) {
            uint32_t i = bucketItems_[k];
            const Entry& e = entries_[i];
            // The tree's test of a leaf's box (b2TestOverlap), then the caller's, then the
            // query's test of the shape.
            if (lx - e.upperX > 0 || ly - e.upperY > 0 || e.lowerX - ux > 0 || e.lowerY - uy > 0)
                continue;
            if (keep(*e.collider) && reaches(e, c, r)) found_.push_back(i);
        }
    }
    collect(out);
}

}  // namespace eng
