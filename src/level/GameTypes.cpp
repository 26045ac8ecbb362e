/*
 * Turns the shared enums into fixed text and a bubble's name back into its value. The enum-to-text
 * functions cast to int and go through one bounds-checked lookup, so a table's order must follow
 * the enum's digits. The way back scans the colour table linearly.
 */
#include "level/GameTypes.h"

#include <iterator>

namespace riverpop {

namespace {

// Indexed by value; 9 names nothing. The special names are also the bubbles' tags.
const char* const kBallColorNames[] = {"none",    "blue",   "green",   "red",        "violet",
                                       "yellow",  "random", "chicken", "animal",     "",
                                       "rainbow", "light",  "cloud",   "black_hole", "empty"};
const char* const kModeNames[] = {"Vertical", "Rounded", "Animals"};
const char* const kStateNames[] = {"Playing",  "Highscore",    "GameOver",       "Pause",
                                   "Win",      "WaitForPopup", "WaitAfterClose", "BlockedGame",
                                   "Tutorial", "PreTutorial",  "WaitForChicken"};
const char* const kBoostNames[] = {"FiveBallsBoost", "ColorBallBoost", "FireBallBoost"};

// N comes from the array itself, so a longer table moves the bound with it. BallColor 9 finds the
// blank entry, while 15 is stopped by the bound; both give "".
template <size_t N>
const char* NameAt(const char* const (&names)[N], int value) {
    if (value < 0 || static_cast<size_t>(value) >= N) return "";
    return names[value];
}

}  // namespace

const char* BallColorName(BallColor color) {
    return NameAt(kBallColorNames, static_cast<int>(color));
}

std::optional<BallColor> BallColorFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kBallColorNames); ++i) {
        // Without the empty test, "" would match the blank entry at 9 and return a value that
        // names no colour.
        if (!name.empty() && name == kBallColorNames[i]) return static_cast<BallColor>(i);
    }
    return std::nullopt;
}

const char* ModeGameName(ModeGame mode) { return NameAt(kModeNames, static_cast<int>(mode)); }

const char* GameStateName(GameState state) { return NameAt(kStateNames, static_cast<int>(state)); }

const char* BoostTypeName(BoostType boost) { return NameAt(kBoostNames, static_cast<int>(boost)); }

}  // namespace riverpop
