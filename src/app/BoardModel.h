#pragma once
// The board as the built-in player reads it: which bubble sits in which cell, and what a
// bubble of one colour settling in a cell would pop and cut off, by the rules of the
// group search (same colour, cell to neighbouring cell, three or more pop) and of the
// connection test (to the top, or on a round board to the chicken).
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

namespace riverpop {

class mainscript;
class creatorBall;

class BoardModel {
  public:
    // Cell contents: 0 empty, 1 to 5 the colours (the BallColor digits), then these.
    static constexpr uint8_t kEmpty = 0, kChicken = 7, kAnimal = 8, kOther = 9;
    static constexpr int kColumns = 11;
    static uint8_t KindOf(const std::string& tag);

    // The cells and settled bubbles of the level running in the scene.
    static BoardModel Current(eng::Scene& scene);
    // A board of `rows` empty rows; row 0 touches the top unless the board is round.
    BoardModel(int rows, bool rounded);

    int cellCount() const { return static_cast<int>(kind_.size()); }
    uint8_t at(int cell) const { return kind_[static_cast<size_t>(cell)]; }
    void set(int cell, uint8_t kind, bool target = false);
    bool isTarget(int cell) const { return target_[static_cast<size_t>(cell)] != 0; }
    bool rounded() const { return rounded_; }
    // Neighbouring cells (odd rows sit half a cell to the right).
    int neighbours(int cell, int out[6]) const;
    int bubbles() const;
    bool hasColour(uint8_t colour) const;

    struct Outcome {
        int group = 0;    // the shot's same-coloured group, itself included
        int popped = 0;   // 0 unless the group pops
        int dropped = 0;  // cut off by the pop
        int targets = 0;  // goal bubbles among those popped or dropped
        int animals = 0;  // animals among those dropped
        int remaining = 0;
        int points = 0;  // the pop's score
        int sameNeighbours = 0, otherNeighbours = 0;
    };
    // What a bubble of `colour` settling in the empty `cell` would do.
    Outcome play(int cell, uint8_t colour) const;
    // The board after such a shot (popped and dropped bubbles gone).
    BoardModel after(int cell, uint8_t colour) const;

    // How deep the goal lies: for every target (top-row goal bubble, animal), the fewest
    // bubbles to clear between it and an open cell; summed.
    int goalDepth() const;

  private:
    void readLevel(mainscript* ms, creatorBall* cb);
    void settle(int cell, uint8_t colour, std::vector<uint8_t>& kinds, Outcome* out) const;

    bool rounded_ = false;
    std::vector<uint8_t> kind_;
    std::vector<uint8_t> target_;
    std::vector<uint8_t> anchor_;  // cells whose bubble counts as touching the top
};

}  // namespace riverpop
