#pragma once
// The skill of a human-like player for `riverpop rate --skill`: how far its aim strays and
// which habits narrow what it sees of the board. Three stand in for the players a level
// is made for.
#include <string>

namespace riverpop {

struct PlayerSkill {
    std::string name;
    // Standard deviation of the aim's error in degrees, and the spread the player believes
    // its aim has when it weighs a narrow opening.
    float aimError = 0, judgedAimError = 0;
    // Wall bounces the player follows at most, the share of shots on which it thinks of a
    // bank shot at all, and what a bounce costs a shot in its eyes (points).
    int maxBounces = 0;
    float bankChance = 0, bankCost = 0;
    // The share of shots on which it thinks of swapping in the next bubble.
    float swapChance = 0;
    // Look-ahead: a pop that digs towards the goal is worth more; a bubble that pops
    // nothing goes beside its own colour for later.
    bool digs = false, setsUp = false;
    // Spread of its misjudgement of each option's worth (points).
    float valueNoise = 0;

    // The skill of that name ("expert", "casual", "novice"), or nullptr.
    static const PlayerSkill* Named(const std::string& name);
    static const char* Names() { return "expert|casual|novice"; }
};

}  // namespace riverpop
