#pragma once
// The one account of a throw's path. A thrown bubble is a circle of its own radius that
// travels straight, turns off the solid borders, and stops at the first settled bubble it
// touches (or at the top border of a hanging board); the landing search then takes the
// highest free cell near where it stopped. The flight moves by `Advance` every physics
// step, the landing search chooses by `LandingCell`, and the aiming line shows `Trace`:
// three users, one piece of geometry, so the line cannot promise what the flight will not
// do.
//
// Settled bubbles count at their rest places (the hit ripple only nudges them for show),
// and bubbles already on their way out (popping, queued to pop, falling) do not count.
#include <vector>

#include "engine/Ref.h"

namespace eng {
class Scene;
}

namespace riverpop {

class FlightPath {
  public:
    enum class Kind { Bubble, Border, Top };
    struct Obstacle {
        Kind kind = Kind::Bubble;
        eng::ObjRef object;
        eng::Vec2 centre;
        eng::Vec2 half;  // half extents of its box, in its own frame
        float cosA = 1, sinA = 0;
    };
    struct Cell {
        eng::ObjRef object;
        eng::Vec2 centre;  // of its box
        eng::Vec2 half;
        float cosA = 1, sinA = 0;
        float height = 0;  // of the cell object itself: the landing search compares these
        bool busy = false;
    };

    // What a moving bubble meets over one stretch of its path.
    struct Step {
        eng::Vec2 position;
        eng::Vec2 velocity;      // turned by the borders it met
        bool stopped = false;    // touched a bubble or the top, or was swallowed
        bool swallowed = false;  // by a black hole
        eng::ObjRef touched;     // the bubble (or top border) it stopped at
        // A fire ball's way: the bubbles it burns, in order.
        std::vector<eng::ObjRef> burnt;
        int bounces = 0;
        // Where it turned, in order (for drawing the path).
        std::vector<eng::Vec2> turns;
    };

    // The whole throw as promised: the path to where it comes to rest and the cell it
    // settles in.
    struct Promise {
        bool valid = false;             // false: nothing to throw
        std::vector<eng::Vec2> points;  // from the start through every turn to the rest place
        eng::Vec2 stop;
        bool lost = true;  // never comes to rest on the board (flies off, or is swallowed)
        bool swallowed = false;
        bool fireBall = false;
        eng::ObjRef cell;     // the cell it settles in; none when lost
        eng::ObjRef touched;  // the bubble (or top border) it stops at
        int bounces = 0;
        std::vector<eng::ObjRef> burnt;
    };

    // What of the board a user reads: a flight step meets the obstacles only, a landing
    // looks at the cells only (a board keeps some 780 of each, built again at every step).
    enum class Parts { All, Obstacles, Cells };

    // The board as it stands now, for a bubble of this radius; a fire ball burns its way.
    FlightPath(eng::Scene& scene, float radius, bool fireBall = false, int fireBallLimit = 10,
               Parts parts = Parts::All);

    // Moves a bubble `length` along its velocity from `from`. Bubbles in `ignore` (a fire
    // ball's burnt ones) are passed through. Needs the obstacles.
    Step Advance(eng::Vec2 from, eng::Vec2 velocity, float length,
                 const std::vector<eng::ObjRef>& ignore = {}) const;

    // The free cell the landing search takes for a bubble stopped at `stop`, searching
    // with a circle of `radius`; none when no free cell is within it. Cells in `freed` count
    // as free (a fire ball's burnt bubbles leave theirs at once). Needs the cells.
    eng::GameObject* LandingCell(eng::Vec2 stop, float radius,
                                 const std::vector<eng::ObjRef>& freed = {}) const;
    // The same with the game's growing search: `passes` circles, the first of 0.1 bei,
    // then 0.2 bei more each time. `passUsed` tells which found it.
    eng::GameObject* LandingCellGrowing(eng::Vec2 stop, int passes, int* passUsed = nullptr,
                                        const std::vector<eng::ObjRef>& freed = {}) const;

    // The throw that a release at `pointerWorld` would make with the bubble `thrown`, as
    // the board stands now.
    static Promise Trace(eng::Scene& scene, eng::GameObject& thrown, eng::Vec2 pointerWorld);
    // The same on this board, for a bubble thrown from `from` towards `pointerWorld`.
    Promise TraceFrom(eng::Vec2 from, eng::Vec2 pointerWorld) const;

    // The radius a thrown bubble flies with.
    static float FlightRadius(const eng::GameObject& bubble);
    // The flight's speed bounds: between 15 and 20 units a second, and a rising bubble
    // never flatter than 1.7 up. A velocity of exactly zero is left alone.
    static eng::Vec2 Bounded(eng::Vec2 v);

    static constexpr float kDefaultRadius = 0.26f;
    // A throw is given up after this much path (the flight gives up after 8 s).
    static constexpr float kLongestPath = 8.0f * 15.0f;
    static constexpr float kLostBelow = -10.0f, kLostAbove = 20.0f;
    // A fire ball has left the screen here.
    static constexpr float kFireGoneBelow = -10.0f, kFireGoneAbove = 5.0f;
    static constexpr int kSearchPasses = 40;

    const std::vector<Cell>& cells() const { return cells_; }

  private:
    struct Hit {
        float t = 0;
        eng::Vec2 normal;
        const Obstacle* what = nullptr;
    };
    bool firstHit(eng::Vec2 from, eng::Vec2 dir, float length,
                  const std::vector<eng::ObjRef>& ignore, Hit& out) const;

    eng::Scene& scene_;
    float radius_;
    bool fireBall_;
    int fireBallLimit_;
    bool rounded_ = false;
    bool playing_ = false;
    float bei_ = 1.28f;
    std::vector<Obstacle> obstacles_;
    std::vector<Cell> cells_;
};

}  // namespace riverpop
