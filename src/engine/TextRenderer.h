#pragma once
// Text placed in the world; height in world units.
#include <string>

#include "engine/Renderable.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

class TextRenderer : public Renderable {
  public:
    RenderKind kind() const override { return RenderKind::Text; }
    std::string text;
    float height = 0.4f;
    Color color = Color::white();
    Color outline{0, 0, 0, 0};
    TextAlign align = TextAlign::Center;
    bool bold = true;
};

}  // namespace eng
