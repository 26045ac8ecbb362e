#pragma once
// The description of the running level. One description serves the whole game (it lives
// in the game's context) and survives scene changes; the board builder fills it when the
// game scene starts (LevelReader::ReadFull) and the level map overwrites the mode when it
// asks for a level's goal (GetTarget).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "level/GameTypes.h"

namespace eng {
class Resources;
}

namespace riverpop {

class LevelData {
  public:
    static constexpr int kColumns = 11;
    static constexpr int kRows = 70;
    static constexpr int kCells = kColumns * kRows;

    // Reads level files from these resources (none: every request finds nothing). The
    // game's description is made with its scene's resources and goes with that scene.
    explicit LevelData(const eng::Resources* resources = nullptr) : resources_(resources) {}

    // Cell (row r, column c) is map[c + 11 * r]; the values are BallColor digits.
    std::array<int32_t, kCells> map{};
    ModeGame mode = ModeGame::Vertical;
    // Level colours under keys 0, 1, 2 ... in the order they were added.
    std::map<int, BallColor> colorsDict;
    // The "COLOR LIMIT" count; only used when the map has no coloured cell.
    int32_t colors = 0;
    int32_t star1 = 0, star2 = 0, star3 = 0;
    // Animal bubbles (digit 8) the last full read found: an Animals level's goal.
    int totalTargets = 0;

    // Moves left, a whole number. Writing a negative count stores 0; sums that would pass
    // the int range stop at its top.
    int32_t LimitAmount() const { return limitAmount; }
    void SetLimitAmount(int64_t value);

    // The goal of a level, read from the mode line of its own file. A level number with
    // no file of its own (above the files shipped) falls back to the file the board
    // builder will actually read for it, so the goal shown matches the level played.
    Target GetTarget(int levelNumber);
    // Reads "Levels/<currentLevel>" (no wrap) into mode. False when the file is missing
    // after a second request; nothing changes then.
    bool LoadLevel(int currentLevel);
    // Empties colorsDict and sets mode from the "MODE " lines; nothing else changes.
    void ProcesDataFromString(std::string_view mapText);

    // "Levels/<fileNumber>", requested a second time when the first request finds
    // nothing. nullopt when still absent, unreadable, not a regular file, larger than a
    // level can be, or when there are no resources; error then says which, naming the file.
    std::optional<std::string> RequestLevelText(int fileNumber, std::string* error = nullptr) const;
    const eng::Resources* resources() const { return resources_; }

  private:
    static constexpr int32_t kInitialLimitAmount = 40;
    int32_t limitAmount = kInitialLimitAmount;
    const eng::Resources* resources_;
};

}  // namespace riverpop
