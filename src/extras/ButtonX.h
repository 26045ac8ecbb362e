#pragma once
// The touch target over the next bubble: named "Change", a click swaps the two waiting
// bubbles, but only while the level is being played.
#include "engine/Component.h"

namespace riverpop {

class ButtonX : public eng::Component {
  public:
    // The pointer went down over the object (its button's click).
    void OnClick();
    void OnPress(bool press);
};

}  // namespace riverpop
