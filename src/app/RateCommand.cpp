/*
 * Plays levels in simulated games and sums up how they went. The options become a list of runs,
 * one for each pairing of level and seed; threads share that list through one atomic counter, and
 * only after they have been joined are the runs grouped by level into ratings, printed as JSON
 * lines and then as a table. A run that could not start or finish carries an error text, which
 * keeps it out of the rates and turns the exit status to 1. The economy mode branches off before
 * the list is built and plays a range of levels instead.
 */
#include "app/RateCommand.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <iostream>
#include <system_error>
#include <thread>

#include "app/AppConfig.h"
#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/EconomyRun.h"
#include "app/HumanPlayer.h"
#include "app/PlayerSkill.h"
#include "app/SimRunner.h"
#include "engine/Resources.h"
#include "extras/PlayRewards.h"
#include "level/JsonText.h"
#include "level/LevelReader.h"

namespace riverpop {

namespace {

// A level that has not ended after this much scene time counts as hung.
constexpr int64_t kFrameCap = 60 * 60 * 30;

// A field of a run's result; the fallback when the field is missing or of another kind.
int intField(const nlohmann::json& result, const char* key, int fallback = 0) {
    // A number with a fraction counts as another kind here and gives the fallback too, as it isn't
    // stored as an integer.
    auto it = result.find(key);
    return it != result.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string stringField(const nlohmann::json& result, const char* key) {
    auto it = result.find(key);
    return it != result.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

double median(std::vector<int> v) {
    if (v.empty()) return 0;
    // Sorts its own copy, so the caller's order stays. With an even count the two middle values
    // are averaged: 4, 1, 3, 2 sorts to 1, 2, 3, 4, h is 2, and the result is (2 + 3) / 2.0 = 2.5.
    std::sort(v.begin(), v.end());
    size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2.0;
}

// One run on the calling thread: each run is a game of its own, so runs share nothing.
// With no skill, the built-in player itself plays.
RateRun playRun(const SimOptions& o, const PlayerSkill* skill) {
    // Level and seed are set before anything can fail, since a failed run is still counted under
    // its level and reported with its seed.
    RateRun r;
    r.level = o.level;
    r.seed = o.seed;
    std::string json;
    try {
        // The whole game stays inside the try: this runs on worker threads, where an escaping
        // exception would end the program instead of failing one run.
        SimRunner sim(o);
        if (skill)
            sim.player = HumanPlayer(*skill, o.seed);
        else
            sim.player = AutoPlayer::ChooseShot;
        std::string error;
        if (!sim.start(&error)) {
            r.error = error;
            return r;
        }
        sim.run();
        json = sim.resultJson();
    } catch (const std::exception& e) {
        r.error = std::string("the run failed: ") + e.what();
        return r;
    }
    // Parsing with exceptions off turns malformed text into a value that is no object. It is
    // replaced by an empty object, so the missing state below reports it as a run without a
    // result.
    nlohmann::json result = nlohmann::json::parse(json, nullptr, false);
    if (!result.is_object()) result = nlohmann::json::object();
    r.state = stringField(result, "state");
    if (r.state.empty()) {
        r.error = "the run gave no result";
        return r;
    }
    // Reaching the cap is a failure only while the game is undecided; a win or loss on the very
    // last frame still counts. The state is cleared because an empty state marks a failed run.
    if (intField(result, "frames") >= o.maxFrames && r.state != "Win" && r.state != "GameOver") {
        r.error = "the level did not end within " + std::to_string(o.maxFrames) + " frames";
        r.state.clear();
        return r;
    }
    r.mode = stringField(result, "mode");
    r.score = intField(result, "score");
    r.potPoints = intField(result, "pot_points");
    r.stars = intField(result, "stars");
    r.shots = intField(result, "shots");
    // The fallback is -1 because 0 is a real answer: a win with the last move.
    r.movesLeftAtWin = intField(result, "moves_left_at_win", -1);
    return r;
}

std::string runJson(const RateRun& r) {
    return JsonText::Line({{"level", r.level},
                           {"mode", r.mode},
                           {"seed", r.seed},
                           {"state", r.state},
                           {"score", r.score},
                           {"pot_points", r.potPoints},
                           {"stars", r.stars},
                           {"shots", r.shots},
                           {"moves_left_at_win", r.movesLeftAtWin}});
}

// The levels in order on one profile: one JSON line per level won, the summary, a table.
int RunEconomyCommand(const std::vector<int>& levels, const std::string& levelsDir,
                      const std::string& assetsDir, uint64_t seed, bool spendAtCap,
                      const PlayerSkill* skill, std::ostream& out) {
    EconomyOptions o;
    o.spendAtCap = spendAtCap;
    o.skill = skill;
    // Only the ends of the list matter: levels 3 and 7 give the range 3 to 7, which the summary
    // counts as five levels. The list must not be empty, as the results are dereferenced;
    // RunRateCommand fills in the default levels before it calls this.
    o.firstLevel = *std::min_element(levels.begin(), levels.end());
    o.lastLevel = *std::max_element(levels.begin(), levels.end());
    o.levelsDir = levelsDir;
    o.assetsDir = assetsDir;
    o.seed = seed;
    EconomyReport r = RunEconomy(o, out);
    out << r.json() << "\n";
    char line[400];
    std::snprintf(line, sizeof line,
                  "\nlevels won %d of %d in %d attempts; %.1f h played, %.1f h waited for lives "
                  "(%d waits)\n"
                  "rewards: %d earned, %d spent, %d lost to the cap of %d\n"
                  "gems: %d earned, %d spent, at most %d held; %d continues bought, %d losses "
                  "without gems for one\n"
                  "lives: %d bought with rewards, %d refills with gems; %d daily packs\n"
                  "replays of a won level earned %d gems and %d rewards\n",
                  r.wins, o.lastLevel - o.firstLevel + 1, r.attempts, r.playedSeconds / 3600,
                  r.waitedSeconds / 3600, r.waits, r.rewardsEarned, r.rewardsSpent,
                  r.rewardsOverCap, PlayRewards::kCap, r.gemsEarned, r.gemsSpent, r.maxGems,
                  r.continuesBought, r.continuesUnaffordable, r.livesBought, r.refills,
                  r.dailyPacks, r.replayGems, r.replayRewards);
    out << line;
    if (!r.stuckReason.empty()) out << "stuck: " << r.stuckReason << "\n";
    // Getting stuck is the one outcome that gives status 1; lost attempts on the way do not.
    return r.stuckReason.empty() ? 0 : 1;
}

}  // namespace

// Sums up the runs of one level out of a list that may hold several. Failed runs are only counted,
// so the win rate and the medians rest on games that came to an end. With no such game, the rates
// and medians stay 0.
LevelRating RateLevel(int level, const std::vector<RateRun>& runs) {
    LevelRating r;
    r.level = level;
    std::vector<int> scores, moves;
    int stars[4] = {0, 0, 0, 0};
    for (const RateRun& run : runs) {
        if (run.level != level) continue;
        if (!run.error.empty()) {
            ++r.failed;
            continue;
        }
        ++r.runs;
        if (r.mode.empty()) r.mode = run.mode;
        scores.push_back(run.score);
        if (run.win()) {
            ++r.wins;
            // A win that came without a count of moves left holds -1, which is taken as 0 so that
            // it cannot pull the median below zero.
            moves.push_back(std::max(0, run.movesLeftAtWin));
            // The clamp keeps the index inside the four counters whatever number of stars the
            // result named.
            ++stars[std::clamp(run.stars, 0, 3)];
        }
    }
    // The cast drops a half: scores 100 and 101 have the median 100.5 and are rated 100.
    r.medianScore = static_cast<int>(median(scores));
    r.medianMovesLeftOnWins = median(moves);
    // Shares are taken of the wins, not of the runs: four wins with 1, 3, 3 and 3 stars give 0,
    // 0.25, 0 and 0.75. Without a win they are all 0, which avoids dividing by zero.
    for (int i = 0; i < 4; ++i) r.stars[i] = r.wins ? static_cast<double>(stars[i]) / r.wins : 0;
    return r;
}

std::string LevelRating::json() const {
    return JsonText::Line({{"level", level},
                           {"mode", mode},
                           {"runs", runs},
                           {"wins", wins},
                           {"win_rate", JsonText::Fixed(winRate(), 3)},
                           {"median_score", medianScore},
                           {"no_star", JsonText::Fixed(stars[0], 3)},
                           {"one_star", JsonText::Fixed(stars[1], 3)},
                           {"two_stars", JsonText::Fixed(stars[2], 3)},
                           {"three_stars", JsonText::Fixed(stars[3], 3)},
                           {"median_moves_left_on_wins", JsonText::Fixed(medianMovesLeftOnWins, 1)},
                           {"failed", failed}});
}

// Bad options are thrown as UsageError and not returned as a status, so the caller has to catch
// them. The status is 1 when a run failed, or when the economy got stuck, and otherwise 0; losing
// levels is no failure.
int RunRateCommand(const std::string& argv0, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err) {
    std::string levelsDir, assets;
    int seeds = 10;
    // hardware_concurrency may answer 0 when the number is unknown, hence the floor of one.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    uint64_t firstSeed = 1000;
    bool eachRun = false, economy = false, thrifty = false;
    const PlayerSkill* skill = nullptr;
    std::vector<int> levels;
    CommandLine cl(args);
    while (!cl.done()) {
        std::string a = cl.next();
        if (a == "--levels")
            levelsDir = cl.value(a);
        else if (a == "--seeds")
            seeds = CommandLine::parseInt(a, cl.value(a), 1, 100000);
        else if (a == "--first-seed")
            firstSeed = CommandLine::parseSeed(a, cl.value(a));
        else if (a == "--jobs")
            jobs = CommandLine::parseInt(a, cl.value(a), 1, 1024);
        else if (a == "--runs")
            eachRun = true;
        else if (a == "--economy")
            economy = true;
        else if (a == "--thrifty")
            thrifty = true;
        else if (a == "--assets")
            assets = cl.value(a);
        else if (a == "--skill") {
            std::string name = cl.value(a);
            skill = PlayerSkill::Named(name);
            if (!skill)
                throw UsageError{"rate: --skill must be " + std::string(PlayerSkill::Names()) +
                                 ", not '" + name + "'"};
        } else if (!a.empty() && a[0] != '-')
            levels.push_back(CommandLine::parseInt("LEVEL", a, 1, 1000000));
        else
            throw UsageError{"rate: unknown option '" + a + "'"};
    }
    // With no level named, the levels 1 to kFileCount are played.
    if (levels.empty())
        for (int i = 1; i <= LevelReader::kFileCount; ++i) levels.push_back(i);
    std::string assetsDir = eng::Resources::locateAssets(argv0, assets, AppConfig().dataFolder);
    // One playthrough needs one seed, so the first seed is used and --seeds, --jobs and --runs
    // have no effect here.
    if (economy)
        return RunEconomyCommand(levels, levelsDir, assetsDir, firstSeed, !thrifty, skill, out);

    // The list is complete before a thread starts and does not grow afterwards, so its entries
    // stay where they are while threads write to them. Every level gets the same seeds: levels 5
    // and 6 with three seeds from 1000 make six entries, 1000 to 1002 for level 5 and then 1000 to
    // 1002 for level 6.
    std::vector<RateRun> runs;
    for (int l : levels)
        for (int k = 0; k < seeds; ++k) {
            RateRun r;
            r.level = l;
            r.seed = firstSeed + static_cast<uint64_t>(k);
            runs.push_back(r);
        }
    // Worker threads take the runs in order; each run writes only its own entry.
    std::atomic<size_t> nextRun{0};
    // The increment hands out each index once, so no two threads take the same run, and a thread
    // stops when its index is past the end. The locals are captured by reference and must outlive
    // every worker, which the joins below see to.
    auto work = [&] {
        for (size_t i = nextRun++; i < runs.size(); i = nextRun++) {
            SimOptions o;
            o.level = runs[i].level;
            o.seed = runs[i].seed;
            o.levelsDir = levelsDir;
            o.assetsDir = assetsDir;
            o.autoplay = true;
            o.maxFrames = kFrameCap;
            runs[i] = playRun(o, skill);
        }
    };
    // More threads than runs would find nothing to do. The calling thread is one of them, so the
    // loop starts at 1: four jobs make three workers.
    size_t threads = std::min(runs.size(), static_cast<size_t>(jobs));
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for: the others take the runs
        }
    }
    // The calling thread takes runs as well, so the list gets finished even if no worker could be
    // started.
    work();
    // Nothing may read the runs before this point, as workers may still be writing their entries.
    for (std::thread& w : workers) w.join();

    int status = 0;
    std::vector<LevelRating> ratings;
    for (int l : levels) {
        LevelRating r = RateLevel(l, runs);
        for (const RateRun& run : runs)
            if (run.level == l && !run.error.empty()) {
                // Only the first failure of a level is described, so a broken level doesn't repeat
                // its message for each seed; the rating's failed count tells how many there were.
                err << "riverpop: rate: level " << l << ", seed " << run.seed << ": " << run.error
                    << "\n";
                status = 1;
                break;
            }
        ratings.push_back(r);
    }
    // These lines follow the order of the list, by level and then seed, whichever thread finished
    // first.
    if (eachRun)
        for (const RateRun& run : runs)
            if (run.error.empty()) out << runJson(run) << "\n";
    for (auto& r : ratings) out << r.json() << "\n";
    out << "\nlevel  mode      runs   win%   median   no*    1*    2*    3*  moves left\n"
           "                               score   ---- % of the wins ----  on wins\n";
    for (auto& r : ratings) {
        char line[160];
        // The table shows percentages where the JSON has shares: a win rate of 0.7 is printed as
        // 70.0.
        std::snprintf(
            line, sizeof line, "%5d  %-8s  %4d  %5.1f  %7d  %4.0f  %4.0f  %4.0f  %4.0f  %8.1f\n",
            r.level, r.mode.c_str(), r.runs, 100.0 * r.winRate(), r.medianScore, 100 * r.stars[0],
            100 * r.stars[1], 100 * r.stars[2], 100 * r.stars[3], r.medianMovesLeftOnWins);
        out << line;
    }
    return status;
}

}  // namespace riverpop
