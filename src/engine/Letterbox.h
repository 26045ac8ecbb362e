#pragma once
// Where the logical view (the scene's screen size) sits inside a target of other pixels:
// scaled uniformly, centred, with bars on the sides that do not match.
#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace eng {

struct Letterbox {
    float x = 0, y = 0;  // top-left of the view in target pixels
    float w = 0, h = 0;  // size of the view in target pixels
    float scale = 1;     // target pixels per logical pixel

    static Letterbox fit(Vec2 logical, Vec2 target) {
        Letterbox b;
        if (logical.x <= 0 || logical.y <= 0 || target.x <= 0 || target.y <= 0) return b;
        b.scale = std::min(target.x / logical.x, target.y / logical.y);
        b.w = logical.x * b.scale;
        b.h = logical.y * b.scale;
        b.x = (target.x - b.w) * 0.5f;
        b.y = (target.y - b.h) * 0.5f;
        return b;
    }
    Vec2 toTarget(Vec2 logical) const { return {x + logical.x * scale, y + logical.y * scale}; }
    // Points in the bars land on the nearest edge of the view: devices never report a
    // position outside the screen, and game code never expects one.
    Vec2 toLogical(Vec2 target) const {
        if (scale <= 0) return {};
        float lx = (target.x - x) / scale, ly = (target.y - y) / scale;
        float lw = w / scale, lh = h / scale;
        return {std::clamp(lx, 0.0f, lw), std::clamp(ly, 0.0f, lh)};
    }
};

}  // namespace eng
