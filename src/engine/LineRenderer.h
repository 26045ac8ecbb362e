#pragma once
// A polyline in world units (or in the object's frame when useWorldSpace is off).
#include <vector>

#include "engine/Renderable.h"

namespace eng {

class LineRenderer : public Renderable {
  public:
    RenderKind kind() const override { return RenderKind::Line; }
    std::vector<Vec3> points;
    float width = 0.05f;
    Color color = Color::white();
    bool useWorldSpace = true;
    size_t positionCount() const { return points.size(); }
    void setPositionCount(size_t n) { points.resize(n); }
    void setPosition(size_t i, Vec3 p) {
        if (i >= points.size()) points.resize(i + 1);
        points[i] = p;
    }
    Vec3 getPosition(size_t i) const { return i < points.size() ? points[i] : Vec3{}; }
};

}  // namespace eng
