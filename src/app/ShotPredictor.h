#pragma once
// Where a throw from the catapult would come to rest, by the game's own rules: a straight
// path bounced by the side walls (and, on a round board, by the ceiling), stopped by the
// first board bubble it touches or by the top border, then the landing search's choice
// of a free cell. It reads the scene as a player sees it and changes nothing in it.
#include <vector>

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
    // Another cell at the same height that the landing search met as well: which of the
    // two it takes depends on the order of the physics world's query, which a player
    // cannot see.
    int tiedCell = -1;
    int bounces = 0;
};

class ShotPredictor {
  public:
    // Takes the catapult bubble, the walls, the top and the cells as they are now.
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
    struct Cell {
        eng::Vec2 centre;
        eng::Vec2 half;  // half extents of its collider, in its own frame
        float cosA = 1, sinA = 0;
        bool busy = false;
    };
    // First distance along the segment at which the flying bubble touches a board bubble.
    float firstContact(eng::Vec2 from, eng::Vec2 dir, float length) const;
    bool touchesBubble(eng::Vec2 centre) const;
    bool overlaps(const Cell& c, eng::Vec2 p, float r) const;

    eng::Scene& scene_;
    bool ready_ = false;
    bool rounded_ = false;
    eng::Vec2 origin_;
    float radius_ = 0.26f;
    float leftX_ = -3.34f, rightX_ = 3.34f;  // where the centre turns at the walls
    float topY_ = 4.19f;                     // where the centre meets the top border
    float lostAbove_ = 20, lostBelow_ = -10, longestPath_ = 120;
    float searchStep_ = 0.1f;  // the landing search's radius step
    std::vector<Cell> cells_;
    // Cells bucketed by position, so a search looks at a few dozen of them.
    float bucketSize_ = 1.0f;
    eng::Vec2 bucketMin_;
    int bucketsX_ = 0, bucketsY_ = 0;
    std::vector<std::vector<int>> buckets_;
};

}  // namespace riverpop
