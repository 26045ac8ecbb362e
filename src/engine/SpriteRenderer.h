#pragma once
#include <memory>

#include "engine/Renderable.h"
#include "engine/Sprite.h"

namespace eng {

class SpriteRenderer : public Renderable {
  public:
    RenderKind kind() const override { return RenderKind::Sprite; }
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;
    // Laid edge to edge with copies of itself: drawn over the pixels its edges round to, so
    // that neighbours meet without a gap whatever the scale.
    bool tiled = false;
    // World size to draw at; zero means the sprite's own size. Scaled by the object.
    Vec2 size;
    Vec2 drawSize() const {
        return (size.x > 0 || size.y > 0) ? size : (sprite ? sprite->worldSize() : Vec2{});
    }
};

}  // namespace eng
