#pragma once
// The test a circle query makes of each fixture its box reaches, shared by the world's
// queries and the overlap index so that both give the same answer.
#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>

namespace eng::detail {

// A circle against a convex polygon, with the answer of b2TestOverlap (both skins counted,
// the same tolerance) but without its general distance routine: the board's neighbour
// queries make thousands of these per shot.
// The polygon as its corners and edge normals in its body's frame, its skin, and the body's
// transform.
inline bool circleOverlapsPolygon(b2Vec2 centre, float radius, const b2Vec2* vertices,
                                  const b2Vec2* normals, int32 count, float skin,
                                  const b2Transform& xf) {
    b2Vec2 c = b2MulT(xf, centre);
    float reach = radius + skin + 10.0f * b2_epsilon;
    float best = FLT_MAX;
    bool outside = false;
    // Outside, the nearest point lies on an edge that faces the centre.
    for (int32 i = 0; i < count; ++i) {
        b2Vec2 a = vertices[i];
        float separation = b2Dot(normals[i], c - a);
        if (separation <= 0) continue;
        if (separation >= reach) return false;
        outside = true;
        b2Vec2 e = vertices[i + 1 < count ? i + 1 : 0] - a;
        float t = b2Clamp(b2Dot(c - a, e) / std::max(b2Dot(e, e), FLT_MIN), 0.0f, 1.0f);
        best = std::min(best, b2DistanceSquared(c, a + t * e));
    }
    return !outside || best < reach * reach;
}

inline bool circleOverlapsPolygon(b2Vec2 centre, float radius, const b2PolygonShape& poly,
                                  const b2Transform& xf) {
    return circleOverlapsPolygon(centre, radius, poly.m_vertices, poly.m_normals, poly.m_count,
                                 poly.m_radius, xf);
}

// circle: radius r at the origin; circleXf: its centre, no rotation.
inline bool fixtureOverlapsCircle(const b2Fixture& f, const b2CircleShape& circle,
                                  const b2Transform& circleXf) {
    const b2Shape* shape = f.GetShape();
    const b2Transform& xf = f.GetBody()->GetTransform();
    return shape->GetType() == b2Shape::e_polygon
               ? circleOverlapsPolygon(circleXf.p, circle.m_radius,
                                       *static_cast<const b2PolygonShape*>(shape), xf)
               : b2TestOverlap(&circle, 0, shape, 0, circleXf, xf);
}

}  // namespace eng::detail
