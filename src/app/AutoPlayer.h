#pragma once
// The built-in player: picks each shot from what a player can see.
#include <optional>

#include "engine/Math.h"

namespace riverpop {

class SimRunner;

class AutoPlayer {
public:
    // The world point to throw at next, or none when there is nothing to throw.
    static std::optional<eng::Vec3> ChooseShot(SimRunner& sim);
};

}  // namespace riverpop
