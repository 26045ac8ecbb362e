#include "app/EconomyRun.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/AutoPlayer.h"
#include "app/HumanPlayer.h"
#include "app/ScratchDir.h"
#include "app/SimRunner.h"
#include "engine/Store.h"
#include "extras/PlayRewards.h"
#include "level/JsonText.h"
#include "progress/Clock.h"
#include "progress/FakeClock.h"
#include "progress/InitScript.h"
#include "progress/ShopItems.h"

namespace riverpop {

namespace {

// Time spent in the menus around one attempt, on top of the level's own scene time.
constexpr double kMenuSeconds = 20;
constexpr int kCap = 5;
constexpr int kContinuesPerAttempt = 3;
constexpr int64_t kFrameCap = 60 * 60 * 30;

struct Profile {
    int lives = 0, gems = 0, rewards = 0, lastDate = 0;
};

class Economy {
  public:
    Economy(const EconomyOptions& o, std::ostream& log) : o_(o), log_(log) {
        if (scratch_.make("riverpop-economy")) dir_ = scratch_.path();
        // Nine in the morning of the fake clock's day, local time: a day of play ahead.
        now_ = FakeClock::kDefaultMoment + 9 * 3600;
    }

    EconomyReport run() {
        if (dir_.empty()) {
            r_.stuckReason = "cannot make a temporary data directory";
            return r_;
        }
        // A first visit sets the profile up as a first launch does.
        look();
        for (int level = o_.firstLevel; level <= o_.lastLevel; ++level)
            if (!playLevel(level)) return r_;
        replay();
        return r_;
    }

  private:
    SimOptions simOptions(int level) const {
        SimOptions so;
        so.level = level;
        so.dataDir = dir_;
        so.levelsDir = o_.levelsDir;
        so.assetsDir = o_.assetsDir;
        so.now = now_;
        so.maxFrames = kFrameCap;
        return so;
    }

    Profile read() {
        std::ostringstream quiet;
        auto st = eng::Store::open(dir_, quiet);
        Profile p;
        p.lives = st->getInt("Lifes", 0);
        p.gems = st->getInt("Gems", 0);
        p.rewards = PlayRewards::Held(*st);
        p.lastDate = st->getInt("lastDate", 0);
        return p;
    }

    void write(const char* key, int value) {
        std::ostringstream quiet;
        auto st = eng::Store::open(dir_, quiet);
        st->setInt(key, value);
    }

    int storedStars(int level) {
        std::ostringstream quiet;
        auto st = eng::Store::open(dir_, quiet);
        return InitScript::StoredStars(*st, level);
    }

    // The shop, as a player opens it between levels: the messages it gave.
    std::vector<std::string> shopVisit(const std::vector<std::string>& tags) {
        SimOptions so = simOptions(o_.firstLevel);
        so.buys = tags;
        so.maxFrames = 1;
        SimRunner sim(so);
        std::string error;
        if (!sim.start(&error)) {
            log_ << "riverpop: rate --economy: " << error << "\n";
            return {};
        }
        return sim.buyMessages();
    }

    // A visit that only lets the game catch its lives up to now.
    void look() {
        shopVisit({});
        markLeft();
    }

    // Buys one item; true when the shop said it paid.
    bool buy(const char* tag) {
        const ShopItem* item = ShopItems::Find(tag);
        std::vector<std::string> said = shopVisit({tag});
        markLeft();
        return item && !said.empty() && said[0] == item->message;
    }

    // The game has caught its life countdown up to now_ (a run starts with that): the
    // time from here on counts at the next start, as after leaving the map.
    void markLeft() {
        std::ostringstream quiet;
        auto st = eng::Store::open(dir_, quiet);
        st->setString("DateOfExit", Clock::FormatDate(static_cast<int64_t>(now_)));
    }

    // Time passes; the game's own life countdown gives the lives back at the next start.
    void pass(double seconds) { now_ += seconds; }

    float countdown() {
        std::ostringstream quiet;
        auto st = eng::Store::open(dir_, quiet);
        return st->getFloat("RestLifeTimer", 0);
    }

    bool playLevel(int level);
    void replay();

    std::function<std::optional<eng::Vec3>(SimRunner&)> player(uint64_t seed) const {
        if (o_.skill) return HumanPlayer(*o_.skill, seed);
        return AutoPlayer::ChooseShot;
    }

    const EconomyOptions& o_;
    std::ostream& log_;
    ScratchDir scratch_;
    std::string dir_;
    double now_;
    int runIndex_ = 0;
    EconomyReport r_;
};

bool Economy::playLevel(int level) {
    EconomyLevel result;
    result.level = level;
    for (;;) {
        if (result.attempts >= o_.maxAttempts) {
            r_.stuckReason = "level " + std::to_string(level) + " not won in " +
                             std::to_string(o_.maxAttempts) + " attempts";
            r_.levels.push_back(result);
            return false;
        }
        Profile p = read();
        // A new day: the daily pack, paid with a reward.
        if (Clock::DayStamp(now_) > p.lastDate && p.rewards >= 1 && buy("once_a_day")) {
            ++r_.dailyPacks;
            ++r_.rewardsSpent;
            p = read();
        }
        if (p.lives < 1) {
            if (p.rewards >= 1 && buy("lifex5")) {
                ++r_.livesBought;
                ++r_.rewardsSpent;
            } else if (p.gems >= ShopItems::kLifeRefillPrice) {
                // The life shop's refill.
                write("Gems", p.gems - ShopItems::kLifeRefillPrice);
                write("Lifes", kCap);
                r_.gemsSpent += ShopItems::kLifeRefillPrice;
                ++r_.refills;
            } else {
                // Nothing to spend: wait for the next life.
                ++r_.waits;
                double wait = std::max(1.0, static_cast<double>(countdown()));
                r_.waitedSeconds += wait;
                pass(wait);
                look();
            }
            continue;
        }
        // Gems for a continue before the level, if a reward can pay for them; and at the
        // cap, one reward is spent so that the next win's are not lost. A thrifty player
        // waits until the out-of-moves offer asks for the gems.
        if (o_.spendAtCap &&
            (p.gems < ShopItems::kContinuePrice || p.rewards >= PlayRewards::kCap) &&
            p.rewards >= 1 && buy("coinx100")) {
            ++r_.rewardsSpent;
            r_.gemsEarned += 100;
            p = read();
        }
        write("Lifes", p.lives - 1);
        int starsBefore = storedStars(level);
        bool wonBefore = starsBefore > 0;

        SimOptions so = simOptions(level);
        so.autoplay = true;
        so.continues = kContinuesPerAttempt;
        so.continueItem = "coinx100";
        so.seed = o_.seed + static_cast<uint64_t>(runIndex_++);
        int64_t frames = 0;
        bool won = false;
        int stars = 0, rewardsUsed = 0, gemsBought = 0;
        bool shortOfGems = false;
        {
            // The store file is the runner's while it lives.
            SimRunner sim(so);
            sim.player = player(so.seed);
            std::string error;
            if (!sim.start(&error)) {
                r_.stuckReason = "level " + std::to_string(level) + ": " + error;
                r_.levels.push_back(result);
                return false;
            }
            sim.run();
            nlohmann::json out = nlohmann::json::parse(sim.resultJson(), nullptr, false);
            frames = sim.frames();
            won = out.is_object() && out.value("state", "") == "Win";
            stars = out.is_object() ? out.value("stars", 0) : 0;
            rewardsUsed = sim.rewardsUsed();
            gemsBought = sim.gemsBought();
            shortOfGems = sim.declinedForGems();
        }
        markLeft();

        ++result.attempts;
        ++r_.attempts;
        Profile after = read();
        r_.rewardsSpent += rewardsUsed;
        r_.gemsEarned += gemsBought;
        int continues = std::max(0, (p.gems + gemsBought - after.gems) / ShopItems::kContinuePrice);
        result.continues += continues;
        r_.continuesBought += continues;
        r_.gemsSpent += continues * ShopItems::kContinuePrice;
        if (shortOfGems) ++r_.continuesUnaffordable;
        int kept = after.rewards - p.rewards + rewardsUsed;
        r_.rewardsEarned += kept;
        if (won) {
            int due = (wonBefore ? 0 : 1) + std::max(0, stars - starsBefore);
            r_.rewardsOverCap += std::max(0, due - kept);
        }
        r_.maxGems = std::max(r_.maxGems, after.gems);
        r_.playedSeconds += static_cast<double>(frames) / 60.0 + kMenuSeconds;
        pass(static_cast<double>(frames) / 60.0 + kMenuSeconds);
        if (won) {
            ++r_.wins;
            Profile now = read();
            result.won = true;
            result.stars = std::max(stars, starsBefore);
            result.gems = now.gems;
            result.rewards = now.rewards;
            result.lives = now.lives;
            r_.levels.push_back(result);
            log_ << JsonText::Line({{"level", level},
                                    {"attempts", result.attempts},
                                    {"stars", result.stars},
                                    {"continues", result.continues},
                                    {"gems", result.gems},
                                    {"rewards", result.rewards},
                                    {"lives", result.lives}})
                 << "\n";
            return true;
        }
    }
}

void Economy::replay() {
    // The best-starred won level: replaying it can bring no new star and no first win.
    int best = 0, bestStars = -1;
    for (const EconomyLevel& l : r_.levels)
        if (l.won && l.stars > bestStars) {
            best = l.level;
            bestStars = l.stars;
        }
    if (!best) return;
    for (int i = 0; i < o_.replays; ++i) {
        write("Lifes", kCap);
        Profile p = read();
        SimOptions so = simOptions(best);
        so.autoplay = true;
        so.seed = o_.seed + static_cast<uint64_t>(runIndex_++);
        {
            SimRunner sim(so);
            sim.player = player(so.seed);
            std::string error;
            if (!sim.start(&error)) return;
            sim.run();
        }
        Profile after = read();
        r_.replayGems += std::max(0, after.gems - p.gems);
        r_.replayRewards += std::max(0, after.rewards - p.rewards);
    }
}

}  // namespace

std::string EconomyReport::json() const {
    return JsonText::Line({{"levels_won", wins},
                           {"attempts", attempts},
                           {"rewards_earned", rewardsEarned},
                           {"rewards_spent", rewardsSpent},
                           {"rewards_over_cap", rewardsOverCap},
                           {"gems_earned", gemsEarned},
                           {"gems_spent", gemsSpent},
                           {"max_gems", maxGems},
                           {"continues_bought", continuesBought},
                           {"losses_without_gems_for_a_continue", continuesUnaffordable},
                           {"lives_bought", livesBought},
                           {"life_refills", refills},
                           {"daily_packs", dailyPacks},
                           {"waits_for_a_life", waits},
                           {"hours_waited", JsonText::Fixed(waitedSeconds / 3600, 2)},
                           {"hours_played", JsonText::Fixed(playedSeconds / 3600, 2)},
                           {"replay_gems", replayGems},
                           {"replay_rewards", replayRewards},
                           {"stuck", stuckReason}});
}

EconomyReport RunEconomy(const EconomyOptions& options, std::ostream& log) {
    Economy e(options, log);
    return e.run();
}

}  // namespace riverpop
