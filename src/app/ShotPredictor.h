#pragma once
// Where a throw from the catapult would come to rest: the game's own flight path (the one
// the flight and the aiming line follow), in the terms of the built-in player (cells by
// their index on the board). It reads the scene as a player sees it and changes nothing.
#include <memory>
#include <unordered_map>
#include <vector>

#include "bubbles/FlightPath.h"
#include "engine/Math.h"

namespace eng {
class Scene;
}

namespace riverpop {

struct ShotPath {
    bool lost = true;   // never stops on the board: flies off, or bounces too long
    eng::Vec2 stop;     // centre of the bubble where it stops
    eng::Vec2 heading;  // its direction of flight there
    int cell = -1;      // index into creatorBall::squares of the cell it settles in
    // Kept for the player's valuation; the landing search never ties now.
    int tiedCell = -1;
    int bounces = 0;
};

class ShotPredictor {
  public:
    // Takes the catapult bubble and the board as they are now.
    explicit ShotPredictor(eng::Scene& scene);

    bool ready() const { return ready_; }
    eng::Vec2 origin() const { return origin_; }
    float radius() const { return radius_; }
    // The rest place of a throw in this direction (any length).
    ShotPath predict(eng::Vec2 direction) const;
    // The free cell the landing search takes for a bubble stopped at this point (and a
    // cell tied with it, or -1).
    int landingCell(eng::Vec2 stop, int* tied = nullptr) const;

    static constexpr int kMaxBounces = 5;

  private:
    int indexOf(const eng::GameObject* cell) const;

    eng::Scene& scene_;
    bool ready_ = false;
    eng::Vec2 origin_;
    float radius_ = FlightPath::kDefaultRadius;
    std::unique_ptr<FlightPath> path_;
    std::unordered_map<const eng::GameObject*, int> index_;
};

}  // namespace riverpop
