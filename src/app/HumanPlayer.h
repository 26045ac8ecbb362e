#pragma once
// The built-in player made human: it chooses as the built-in player does, through the
// habits of its skill, and then throws with an aim error. Every draw comes from a stream
// of the play's seed, so a play repeats exactly; the game's own random draws are not
// touched.
#include <cstdint>
#include <memory>
#include <optional>

#include "app/PlayerSkill.h"
#include "engine/Math.h"

namespace eng {
class Random;
}

namespace riverpop {

class SimRunner;

class HumanPlayer {
  public:
    HumanPlayer(const PlayerSkill& skill, uint64_t seed);
    // The simulator's player: the world point to throw at next, or none.
    std::optional<eng::Vec3> operator()(SimRunner& sim);

  private:
    PlayerSkill skill_;
    // Shared by the copies that std::function makes, so one play has one stream.
    std::shared_ptr<eng::Random> random_;
};

}  // namespace riverpop
