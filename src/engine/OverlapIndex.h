#pragma once
// The colliders on some layers as the world's circle queries see them at one moment, for
// many queries in a row while the world stands still: the answers of
// Physics2D::overlapCircleAll, the same colliders in the same order, without a walk down
// the physics tree for each. Made by one walk of the whole tree, which fixes the order,
// into a grid of buckets. Any change to the world (a step; a collider or body made,
// removed, switched, resized or moved; a layer changed) leaves it out of date.
#include <cstdint>
#include <utility>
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
    // The same answer as entry numbers, appended to out; keep(entry, collider). An entry
    // number stands for one collider until the next build, so that a caller can remember
    // what it learnt of each.
    template <class Keep>
    void overlapCircleEntries(Vec2 centre, float radius, std::vector<uint32_t>& out,
                              Keep&& keep) const;
    size_t size() const { return entries_.size(); }
    Collider2D* collider(uint32_t entry) const { return entries_[entry].collider; }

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
    // What the shape test reads of a box's fixture, copied at its first test: the fixture,
    // its shape and its body lie apart in memory, and a group search tests each box from
    // several of its members.
    struct Box {
        float position[2], rotation[2];  // the body's transform (its sine and cosine)
        float vertices[8], normals[8];   // in the body's frame
        float skin;
    };
    enum class ShapeCopy : uint8_t { NotYet, Box, Other };
    Range bucketsFor(float lowerX, float lowerY, float upperX, float upperY) const;
    bool reaches(uint32_t entry, Vec2 centre, float radius) const;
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
    mutable std::vector<Box> boxes_;  // by entry
    mutable std::vector<ShapeCopy> copied_;
};

template <class Keep>
void OverlapIndex::overlapCircleAll(Vec2 c, float r, std::vector<Collider2D*>& out,
                                    Keep&& keep) const {
    out.clear();
    found_.clear();
    overlapCircleEntries(c, r, found_,
                         [&](uint32_t, const Collider2D& collider) { return keep(collider); });
    collect(out);
}

template <class Keep>
void OverlapIndex::overlapCircleEntries(Vec2 c, float r, std::vector<uint32_t>& out,
                                        Keep&& keep) const {
    if (entries_.empty()) return;
    const size_t first = out.size();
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
            if (keep(i, *e.collider) && reaches(i, c, r)) out.push_back(i);
        }
    }
    // Few: in rank order by insertion.
    for (size_t i = first + 1; i < out.size(); ++i)
        for (size_t j = i; j > first && out[j - 1] > out[j]; --j) std::swap(out[j - 1], out[j]);
}

}  // namespace eng
