#include "app/PlayerSkill.h"

namespace riverpop {

namespace {

// A bubble is 0.62 wide and a throw travels some 6 to 10 units to the board, so an aim
// one degree off lands 0.1 to 0.17 to the side: an expert rarely misses a gap one bubble
// wide, a casual player now and then, a novice often, and more so off a wall.
const PlayerSkill kSkills[] = {
    {"expert", 0.3f, 0.3f, 2, 1.0f, 0.0f, 1.0f, true, true, 0.0f},
    {"casual", 1.0f, 1.0f, 1, 0.6f, 3.0f, 0.5f, true, true, 2.0f},
    // A novice trusts its aim more than it should and plays for what pops now.
    {"novice", 2.0f, 1.0f, 1, 0.3f, 6.0f, 0.15f, false, false, 4.0f},
};

}  // namespace

const PlayerSkill* PlayerSkill::Named(const std::string& name) {
    for (const PlayerSkill& s : kSkills)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace riverpop
