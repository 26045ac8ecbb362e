#pragma once
// The aiming line: while the pointer is held, dots along the path the catapult's bubble
// would really take (the shot path the flight itself follows, with the bubble's own
// radius): a first run up to the first wall, a second run from there to where it stops,
// and a faint ghost of the bubble in the cell it would settle in. Nothing is shown where
// a release would throw nothing. The launch never reads anything computed here.
#include <array>
#include <string>

#include "bubbles/FlightPath.h"
#include "engine/Ref.h"

namespace eng {
class LineRenderer;
}

namespace riverpop {

class DrawLine : public eng::Component {
  public:
    static constexpr int kFirstRun = 15;
    // Enough for a bank shot from the far wall to the top.
    static constexpr int kSecondRun = 24;
    // The ghost's opacity: clearly a preview, not a bubble.
    static constexpr float kGhostAlpha = 0.35f;
    static constexpr float kRingAlpha = 0.95f;

    eng::Ref<eng::LineRenderer> line;
    bool draw = false;
    eng::Color col = eng::Color::white();
    std::string pointer = "Prefabs/AimDot";
    std::string ghostTemplate = "Prefabs/AimGhost";
    std::array<eng::ObjRef, kFirstRun> pointers;
    std::array<eng::ObjRef, kSecondRun> pointers2;
    eng::Vec3 lastMousePos;
    bool startAnim = false;
    // The bubble shown in the promised cell.
    eng::ObjRef ghost;
    // The throw the line shows now (invalid while hidden).
    FlightPath::Promise promise;

    void GeneratePoints();
    void GeneratePositionsPoints();
    void HidePoints();

    void awake() override;
    void start() override;
    void update() override;

  private:
    void hideAll();
    void showGhost();
    void updateColor();
    // Dots laid since the preview was last hidden: a press with the pointer at rest still
    // shows the line at once.
    bool laid_ = false;
    // Everything hidden by hideAll and nothing shown since.
    bool hidden_ = false;
};

}  // namespace riverpop
