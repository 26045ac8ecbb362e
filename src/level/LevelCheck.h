#pragma once
// Checks a level file for what would go wrong in play: everything the reader had to
// skip or repair, and what the reader accepts but the board cannot play (a wrong column
// count, a map deeper than the board, a Rounded map without its chicken, an Animals map
// with nothing to collect, bubbles hanging from nothing, ...).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelReader.h"

namespace riverpop {

class LevelCheck {
  public:
    // The cell grid has one row more than the map; a Rounded map is placed four cell
    // rows down, so its rows 0..66 fit.
    static constexpr int kCellRows = 71;
    static constexpr int kRoundedRowOffset = 4;
    // A Vertical level is won at 6 top targets, and every empty top cell is one.
    static constexpr int kTopTargetsToWin = 6;

    // Reads the text as the game would and returns every problem, in line order.
    // Problems about the file as a whole are given line 1. LevelData is left as it was.
    static std::vector<LevelProblem> CheckText(std::string_view text);

    // What the reader made of a file, as one JSON object. The reader's own problems go
    // to `problems` when given. LevelData is left as it was.
    static std::string LevelJson(std::string_view file, std::string_view text,
                                 std::vector<LevelProblem>* problems = nullptr);

    // "7.txt" is the file of level 7. Names the game never asks for ("07.txt", "0.txt",
    // "a.txt") give nullopt.
    static std::optional<int> LevelFileNumber(std::string_view fileName);
};

}  // namespace riverpop
