#pragma once
// The aiming line: while the pointer is held, a run of dots from the catapult along the
// aim that stops at the first bubble, or bends once off a side wall into a short second
// run. Purely visual: the launch never reads anything computed here.
#include <array>
#include <string>

#include "engine/Ref.h"

namespace eng {
class LineRenderer;
}

namespace riverpop {

class DrawLine : public eng::Component {
  public:
    static constexpr int kFirstRun = 15;
    static constexpr int kSecondRun = 3;
    // Length of the cast and so of the first segment.
    static constexpr float kCastLength = 10.0f;

    eng::Ref<eng::LineRenderer> line;
    bool draw = false;
    eng::Color col = eng::Color::white();
    float addAngle = 90;
    std::string pointer = "Prefabs/AimDot";
    std::array<eng::ObjRef, kFirstRun> pointers;
    std::array<eng::ObjRef, kSecondRun> pointers2;
    eng::Vec3 lastMousePos;
    bool startAnim = false;

    void GeneratePoints();
    void GeneratePositionsPoints();
    void HidePoints();

    void awake() override;
    void start() override;
    void update() override;

  private:
    // Examines the cast's hits; false when it crossed nothing.
    bool castPath(eng::Vec2 p);
    void updateColor();
    // Dots laid since the preview was last hidden: a press with the pointer at rest still
    // shows the line at once.
    bool laid_ = false;
};

}  // namespace riverpop
