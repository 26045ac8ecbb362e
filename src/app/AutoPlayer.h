#pragma once
// The built-in player. It sees what a player sees (the board, the bubble in the catapult,
// the next bubble, the swap button) and never the random draws to come: it throws along
// a fan of aims, predicts where each would settle by the game's own path and landing
// rules, values what each would pop and cut off for the level's goal, and takes the best,
// swapping first when the next bubble serves better.
#include <optional>

#include "engine/Math.h"

namespace eng {
class Random;
}

namespace riverpop {

class SimRunner;
class BoardModel;

class AutoPlayer {
  public:
    // How a player judges the shots it sees. The defaults are the built-in player's own:
    // it sees every bank shot, always thinks of the swap and reads a narrow opening by a
    // fixed rule.
    struct Habits {
        // Spread of the player's aim in degrees, as the player itself judges it when it
        // weighs a narrow opening; 0: the fixed rule.
        float judgedAimError = 0;
        int maxBounces = 5;
        float bankCost = 0;  // points a shot loses per wall bounce in the player's eyes
        bool swaps = true;
        bool digs = true;    // a pop that digs towards the goal is worth more
        bool setsUp = true;  // a bubble that pops nothing goes beside its own colour
        // Spread of the player's misjudgement of each option's worth, in points; the
        // draws come from `random`, which must be given when it is not 0.
        float valueNoise = 0;
        eng::Random* random = nullptr;
    };

    // The world point to throw at next, or none when there is nothing to throw. May press
    // the swap button first; the simulator then throws once the glide has ended.
    static std::optional<eng::Vec3> ChooseShot(SimRunner& sim);
    // The aim this player takes (degrees from the right-hand wall) and whether it swaps in
    // the next bubble first; none when there is nothing to throw or the throw is held.
    // Changes nothing in the game.
    struct Choice {
        float angle = 90;
        bool swap = false;
    };
    static std::optional<Choice> Choose(SimRunner& sim, const Habits& habits);
    // Throws along the aim from the catapult as it is now: the world point to throw at,
    // after pressing the swap button when asked.
    static eng::Vec3 Throw(SimRunner& sim, float degrees, bool swap);
    // A draw of the standard normal distribution.
    static double Gaussian(eng::Random& random);

    // The aims tried: degrees from the right-hand wall, in even steps.
    static constexpr float kMinAngle = 10.0f, kMaxAngle = 170.0f, kAngleStep = 0.5f;
    static eng::Vec2 Direction(float degrees);
    // Degrees a round board may still have to turn when the player aims.
    static constexpr float kSettledWheel = 0.3f;
};

}  // namespace riverpop
