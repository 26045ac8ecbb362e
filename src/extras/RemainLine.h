#pragma once
// A horizontal indicator line across the view that shrinks towards its middle; the scene
// binds its two operations.
#include <string_view>

#include "engine/Ref.h"

namespace eng {
class LineRenderer;
}

namespace riverpop {

class RemainLine : public eng::Component {
  public:
    static constexpr float kHalfWidth = 8.0f;

    eng::Ref<eng::LineRenderer> line;

    // Runs from x = -8 + step/2 to 8 - step/2 at the object's height.
    void UpdateLine(float step);
    void ResetLine();

    void awake() override;
    void start() override;
    bool receiveMessage(std::string_view name) override;
};

}  // namespace riverpop
