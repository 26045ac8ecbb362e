#pragma once
// The fixed layout of the game scene on the 1080 x 1920 reference screen: an orthographic
// view 12.8 units high, the board fitted so that 11 columns fill the 7.2 units of width.
#include "engine/Math.h"

namespace riverpop::layout {

constexpr float kViewHalfHeight = 6.4f;
constexpr float kViewHalfWidth = 3.6f;
// The play field's fit: the board is authored with a pitch of 0.86 x 0.745.
constexpr float kFitScale = 0.72f;
constexpr float kPitchX = 0.86f * kFitScale;
constexpr float kPitchY = 0.745f * kFitScale;
constexpr float kOddRowShift = 0.43f * kFitScale;
// Top-left cell (row 0, column 0) and the top border just above it.
constexpr float kBoardLeft = -3.25f;
constexpr float kRow0Y = 4.3f;
constexpr float kTopBorderY = 4.6f;
constexpr float kTopBorderHeight = 0.3f;
// Bubbles.
constexpr float kBubbleDrawSize = 0.64f;
constexpr float kFlightRadius = 0.26f;
// Walls just outside the view.
constexpr float kWallX = 3.6f;
constexpr float kWallThickness = 0.3f;
// Launcher.
constexpr eng::Vec3 kCatapult{0.0f, -4.3f, 0};
constexpr eng::Vec3 kNextBubble{1.2f, -5.0f, 0};
constexpr eng::Vec3 kFirstBox{2.2f, -5.35f, 0};
constexpr eng::Vec3 kThrower{-1.7f, -4.85f, 0};
constexpr float kLaunchGateY = -2.0f;
// The pots' row: five pots side by side across the width, their openings at this height.
constexpr int kPotCount = 5;
constexpr float kPotPitch = 1.44f;
constexpr float kPotRimY = -5.5f;
constexpr float kPotArtScale = 1.02f;  // of the 200 x 150 px sprite at 150 px a unit
// The boost buttons: a row right of the catapult, above the next bubble.
constexpr eng::Vec3 kBoostRow{1.6f, -4.05f, 0};
constexpr float kBoostStep = 0.7f;
// Where goal markers fly: the goal display in the top bar.
constexpr eng::Vec3 kGoalDisplay{2.45f, 5.75f, 0};

}  // namespace riverpop::layout
