#pragma once
// The small enums every part of the game shares. The BallColor digits are also the cells
// of a level map, and a bubble's tag is its colour's name.
#include <optional>
#include <string_view>

namespace riverpop {

enum class BallColor {
    none = 0,
    blue = 1,
    green = 2,
    red = 3,
    violet = 4,
    yellow = 5,
    random = 6,
    chicken = 7,
    // Not a colour: the bubble an Animals level collects (map digit 8).
    animal = 8,
    // The special bubbles, placed by letters in a level map (R, L, C, H, E). None of them
    // is a level colour. 9 names nothing.
    rainbow = 10,     // matches any colour
    light = 11,       // drops its row when a shot lands next to it
    cloud = 12,       // turns into a colour when a shot lands or a bubble pops next to it
    black_hole = 13,  // swallows the bubble thrown at it
    empty = 14,       // a glass bubble that matches nothing and that blasts spare
};

// True for the five plain colours, blue to yellow.
constexpr bool IsPlainColor(BallColor c) {
    return static_cast<int>(c) >= static_cast<int>(BallColor::blue) &&
           static_cast<int>(c) <= static_cast<int>(BallColor::yellow);
}
// True for the kinds placed by a letter.
constexpr bool IsSpecial(BallColor c) {
    return static_cast<int>(c) >= static_cast<int>(BallColor::rainbow) &&
           static_cast<int>(c) <= static_cast<int>(BallColor::empty);
}

enum class ModeGame { Vertical = 0, Rounded = 1, Animals = 2 };

// A level's goal as the level map and start menu show it. Animals levels convert to 2,
// which has no name here.
enum class Target { Top = 0, Chicken = 1 };

enum class LIMIT { MOVES = 0 };

enum class GameState {
    Playing = 0,
    Highscore = 1,
    GameOver = 2,
    Pause = 3,
    Win = 4,
    WaitForPopup = 5,
    WaitAfterClose = 6,
    BlockedGame = 7,
    Tutorial = 8,
    PreTutorial = 9,
    WaitForChicken = 10,
};

// The names are also the persistent keys of the boost stocks.
enum class BoostType { FiveBallsBoost = 0, ColorBallBoost = 1, FireBallBoost = 2 };

// "blue" ... "chicken", "animal", "rainbow" ... "empty"; "none" for none and "" for a value
// outside the enum.
const char* BallColorName(BallColor color);
std::optional<BallColor> BallColorFromName(std::string_view name);

// "Vertical", "Rounded", "Animals"; "" for a value outside the enum.
const char* ModeGameName(ModeGame mode);
// "Playing" ... "WaitForChicken"; "" for a value outside the enum.
const char* GameStateName(GameState state);
// "FiveBallsBoost", "ColorBallBoost", "FireBallBoost"; "" outside the enum.
const char* BoostTypeName(BoostType boost);

}  // namespace riverpop
