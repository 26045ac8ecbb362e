#include "progress/FloatingLabel.h"

#include "engine/GameObject.h"
#include "engine/UiElement.h"

namespace riverpop {

void FloatingLabel::start() { born_ = time(); }

void FloatingLabel::update() {
    float age = time() - born_;
    gameObject().translate({0, rise * deltaTime(), 0});
    float alpha = eng::clamp01(1.0f - (age - lifetime * 0.6f) / (lifetime * 0.4f));
    // The whole text fades, outline and all; an outline of its own fading colour would be
    // a new text to make every frame.
    if (auto* t = gameObject().getComponentInChildren<eng::UiText>()) t->color.a = alpha;
}

}  // namespace riverpop
