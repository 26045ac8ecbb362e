#pragma once
// The built-in player. It sees what a player sees (the board, the bubble in the catapult,
// the next bubble, the swap button) and never the random draws to come: it throws along
// a fan of aims, predicts where each would settle by the game's own path and landing
// rules, values what each would pop and cut off for the level's goal, and takes the best,
// swapping first when the next bubble serves better.
#include <optional>

#include "engine/Math.h"

namespace riverpop {

class SimRunner;
class BoardModel;

class AutoPlayer {
  public:
    // The world point to throw at next, or none when there is nothing to throw. May press
    // the swap button first; the simulator then throws once the glide has ended.
    static std::optional<eng::Vec3> ChooseShot(SimRunner& sim);

    // The aims tried: degrees from the right-hand wall, in even steps.
    static constexpr float kMinAngle = 10.0f, kMaxAngle = 170.0f, kAngleStep = 0.5f;
    static eng::Vec2 Direction(float degrees);
    // Degrees a round board may still have to turn when the player aims.
    static constexpr float kSettledWheel = 0.3f;
};

}  // namespace riverpop
