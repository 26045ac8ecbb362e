/*
 * Rolls the skill's chances into habits for one shot, lets AutoPlayer choose by them, then strays
 * the chosen angle and throws. Chances, choice and stray draw from one stream, so changing the
 * order of the draws changes the play a seed gives.
 */
#include "app/HumanPlayer.h"

#include <algorithm>

#include "app/AutoPlayer.h"
#include "engine/Random.h"

namespace riverpop {

HumanPlayer::HumanPlayer(const PlayerSkill& skill, uint64_t seed)
    : skill_(skill), random_(std::make_shared<eng::Random>(eng::Random(seed).stream("player"))) {}

std::optional<eng::Vec3> HumanPlayer::operator()(SimRunner& sim) {
    eng::Random& r = *random_;
    // A share of 1 or more succeeds without drawing, so it doesn't advance the stream.
    auto chance = [&r](float share) { return share >= 1.0f || r.value() < share; };
    AutoPlayer::Habits h;
    h.judgedAimError = skill_.judgedAimError;
    // A failed roll rules out bounces for this shot only.
    h.maxBounces = chance(skill_.bankChance) ? skill_.maxBounces : 0;
    h.bankCost = skill_.bankCost;
    h.swaps = chance(skill_.swapChance);
    h.digs = skill_.digs;
    h.setsUp = skill_.setsUp;
    h.valueNoise = skill_.valueNoise;
    h.random = &r;
    std::optional<AutoPlayer::Choice> c = AutoPlayer::Choose(sim, h);
    if (!c) return std::nullopt;
    float strayed = c->angle + skill_.aimError * static_cast<float>(AutoPlayer::Gaussian(r));
    // Nobody throws flat along the floor.
    strayed = std::clamp(strayed, AutoPlayer::kMinAngle - 5.0f, AutoPlayer::kMaxAngle + 5.0f);
    return AutoPlayer::Throw(sim, strayed, c->swap);
}

}  // namespace riverpop
