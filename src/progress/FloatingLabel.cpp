#include "progress/FloatingLabel.h"

#include "engine/GameObject.h"
#include "engine/UiElement.h"

namespace riverpop {

void FloatingLabel::start() { born_ = time(); }

void FloatingLabel::update() {
    float age = time() - born_;
    gameObject().translate({0, rise * deltaTime(), 0});
    float alpha = eng::clamp01(1.0f - (age - lifetime * 0.6f) / (lifetime * 0.4f));
    if (auto* t = gameObject().getComponentInChildren<eng::UiText>()) {
        t->color.a = alpha;
        t->outline.a = alpha;
    }
}

}  // namespace riverpop
