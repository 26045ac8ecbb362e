#pragma once
// `riverpop rate --economy`: the built-in player plays the levels in order on one profile,
// with lives, gems and rewards as a player would spend them, on a clock that moves on with
// play and with waiting for lives. Shows whether the economy ever leaves the player stuck
// and whether anything earns without end.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace riverpop {

struct PlayerSkill;

struct EconomyOptions {
    int firstLevel = 1, lastLevel = 48;
    uint64_t seed = 1000;
    std::string levelsDir, assetsDir;
    // A level not won in this many attempts ends the run (the player, not the economy).
    int maxAttempts = 40;
    // At the cap of rewards the player spends one on gems before the next level; a thrifty
    // player spends them only on what is needed (a continue, lives).
    bool spendAtCap = true;
    // A human-like player of that skill plays; none: the built-in player.
    const PlayerSkill* skill = nullptr;
    // Replays of the first level once the run is over: they must earn nothing.
    int replays = 5;
};

struct EconomyLevel {
    int level = 0, attempts = 0, stars = 0, continues = 0;
    bool won = false;
    int gems = 0, rewards = 0, lives = 0;  // after the level
};

struct EconomyReport {
    std::vector<EconomyLevel> levels;
    int attempts = 0, wins = 0;
    int rewardsEarned = 0, rewardsSpent = 0, rewardsOverCap = 0;
    int gemsEarned = 0, gemsSpent = 0, maxGems = 0;
    int continuesBought = 0, continuesUnaffordable = 0;
    int livesBought = 0, refills = 0, dailyPacks = 0;
    int waits = 0;
    double waitedSeconds = 0, playedSeconds = 0;
    // What the replays of a won level earned (must be 0).
    int replayGems = 0, replayRewards = 0;
    std::string stuckReason;  // empty when every level was won
    std::string json() const;
};

EconomyReport RunEconomy(const EconomyOptions& options, std::ostream& log);

}  // namespace riverpop
