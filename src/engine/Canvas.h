#pragma once
// Root of an interface tree. A screen canvas is laid out for the 1080 x 1920 reference
// screen (origin at the centre, y up, one unit per reference pixel) and scaled to the
// view; a world canvas places its elements in world units.
#include "engine/Component.h"

namespace eng {

class Canvas : public Component {
  public:
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;
    bool worldSpace = false;
    int sortingOrder = 0;  // canvases with a higher order draw above
};

}  // namespace eng
