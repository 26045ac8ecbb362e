#pragma once
// The class-wide description of the running level. One description serves the whole
// application and survives scene changes; the board builder fills it when the game scene
// starts (LevelReader::ReadFull) and the level map overwrites the mode when it asks for
// a level's goal (GetTarget).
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

    // Cell (row r, column c) is map[c + 11 * r]; the values are BallColor digits.
    static std::array<int32_t, kCells> map;
    static ModeGame mode;
    // Level colours under keys 0, 1, 2 ... in the order they were added.
    static std::map<int, BallColor> colorsDict;
    // The "COLOR LIMIT" count; only used when the map has no coloured cell.
    static int32_t colors;
    static int32_t star1, star2, star3;
    // Animal bubbles (digit 8) the last full read found: an Animals level's goal.
    static int totalTargets;

    // Where level files are read from; set by the game scene (and by tests). Reset()
    // leaves it alone, since it is not part of a level.
    static eng::Resources* resources;

    // Moves left. Writing a negative count stores 0.
    static float LimitAmount() { return limitAmount; }
    static void SetLimitAmount(float value);

    // Back to the values the application starts with.
    static void Reset();

    // The goal of a level, read from the mode line of its own file. A level number with
    // no file of its own (above the files shipped) falls back to the file the board
    // builder will actually read for it, so the goal shown matches the level played.
    static Target GetTarget(int levelNumber);
    // Reads "Levels/<currentLevel>" (no wrap) into mode. False when the file is missing
    // after a second request; nothing changes then.
    static bool LoadLevel(int currentLevel);
    // Empties colorsDict and sets mode from the "MODE " lines; nothing else changes.
    static void ProcesDataFromString(std::string_view mapText);

    // "Levels/<fileNumber>", requested a second time when the first request finds
    // nothing. nullopt when still absent or when no resources are set.
    static std::optional<std::string> RequestLevelText(int fileNumber);

  private:
    static float limitAmount;
};

}  // namespace riverpop
