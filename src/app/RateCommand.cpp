#include "app/RateCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/AppConfig.h"
#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/SimRunner.h"
#include "engine/Resources.h"
#include "level/JsonText.h"
#include "level/LevelReader.h"

namespace riverpop {

namespace {

// A level that has not ended after this much scene time counts as hung.
constexpr int64_t kFrameCap = 60 * 60 * 30;

// A field of a run's result; the fallback when the field is missing or of another kind.
int intField(const nlohmann::json& result, const char* key, int fallback = 0) {
    auto it = result.find(key);
    return it != result.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string stringField(const nlohmann::json& result, const char* key) {
    auto it = result.find(key);
    return it != result.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

double median(std::vector<int> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2.0;
}

// The game keeps class-wide state, so each run gets a process of its own; that also
// spreads the runs over every core.
// What a run prints, made in the child process of that run.
std::string runHere(const SimOptions& o) {
    SimRunner sim(o);
    sim.player = AutoPlayer::ChooseShot;
    std::string error;
    if (!sim.start(&error)) return JsonText::Line({{"error", error}});
    sim.run();
    return sim.resultJson();
}

void writeRun(const std::string& path, const std::string& json) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(json.data(), 1, json.size(), f);
        std::fclose(f);
    }
}

// The run's result as its child left it, read back in this process.
RateRun readRun(const std::string& path, const SimOptions& o) {
    RateRun r;
    r.level = o.level;
    r.seed = o.seed;
    std::string json;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[8192];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) json.append(buf, n);
        std::fclose(f);
    }
    // A child that died half-way leaves no JSON, or a part of it.
    nlohmann::json result = nlohmann::json::parse(json, nullptr, false);
    if (!result.is_object()) result = nlohmann::json::object();
    r.error = stringField(result, "error");
    if (!r.error.empty()) return r;
    r.state = stringField(result, "state");
    if (r.state.empty()) {
        r.error = "the run gave no result";
        return r;
    }
    if (intField(result, "frames") >= o.maxFrames && r.state != "Win" && r.state != "GameOver") {
        r.error = "the level did not end within " + std::to_string(o.maxFrames) + " frames";
        r.state.clear();
        return r;
    }
    r.mode = stringField(result, "mode");
    r.score = intField(result, "score");
    r.stars = intField(result, "stars");
    r.shots = intField(result, "shots");
    r.movesLeftAtWin = intField(result, "moves_left_at_win", -1);
    return r;
}

std::string runJson(const RateRun& r) {
    return JsonText::Line({{"level", r.level},
                           {"mode", r.mode},
                           {"seed", r.seed},
                           {"state", r.state},
                           {"score", r.score},
                           {"stars", r.stars},
                           {"shots", r.shots},
                           {"moves_left_at_win", r.movesLeftAtWin}});
}

}  // namespace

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
            moves.push_back(std::max(0, run.movesLeftAtWin));
            ++stars[std::clamp(run.stars, 0, 3)];
        }
    }
    r.medianScore = static_cast<int>(median(scores));
    r.medianMovesLeftOnWins = median(moves);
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

int RunRateCommand(const std::string& argv0, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err) {
    std::string levelsDir, assets;
    int seeds = 10;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    uint64_t firstSeed = 1000;
    bool eachRun = false;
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
        else if (a == "--assets")
            assets = cl.value(a);
        else if (!a.empty() && a[0] != '-')
            levels.push_back(CommandLine::parseInt("LEVEL", a, 1, 1000000));
        else
            throw UsageError{"rate: unknown option '" + a + "'"};
    }
    if (levels.empty())
        for (int i = 1; i <= LevelReader::kFileCount; ++i) levels.push_back(i);
    std::string assetsDir = eng::Resources::locateAssets(argv0, assets, AppConfig().dataFolder);

    {
        // One start in this process first: the runs, forked from it, inherit what every
        // run would otherwise make for itself (the synthesised sounds).
        SimOptions o;
        o.level = levels.front();
        o.levelsDir = levelsDir;
        o.assetsDir = assetsDir;
        SimRunner warmUp(o);
        std::string ignored;
        warmUp.start(&ignored);
    }
    std::vector<RateRun> runs;
    for (int l : levels)
        for (int k = 0; k < seeds; ++k) {
            RateRun r;
            r.level = l;
            r.seed = firstSeed + static_cast<uint64_t>(k);
            runs.push_back(r);
        }
    // Runs are forked from this one thread only: a fork from a process with other threads
    // may leave the child waiting for ever on a lock one of them held.
    size_t nextRun = 0;
    std::vector<std::pair<pid_t, size_t>> active;
    std::vector<std::string> outFiles(runs.size());
    char dirTemplate[] = "/tmp/riverpop-rate-XXXXXX";
    const char* outDir = mkdtemp(dirTemplate);
    std::vector<SimOptions> options(runs.size());
    auto launch = [&](size_t i) {
        SimOptions& o = options[i];
        o.level = runs[i].level;
        o.seed = runs[i].seed;
        o.levelsDir = levelsDir;
        o.assetsDir = assetsDir;
        o.autoplay = true;
        o.maxFrames = kFrameCap;
        outFiles[i] = std::string(outDir ? outDir : "/tmp") + "/run" + std::to_string(i);
        pid_t pid = fork();
        if (pid == 0) {
            writeRun(outFiles[i], runHere(o));
            _exit(0);
        }
        if (pid < 0) {
            runs[i].error = std::string("cannot start a run: ") + std::strerror(errno);
            return;
        }
        active.push_back({pid, i});
    };
    while (nextRun < runs.size() || !active.empty()) {
        while (nextRun < runs.size() && static_cast<int>(active.size()) < jobs) launch(nextRun++);
        if (active.empty()) continue;
        int status = 0;
        pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        for (size_t k = 0; k < active.size(); ++k) {
            if (active[k].first != done) continue;
            size_t i = active[k].second;
            active.erase(active.begin() + static_cast<long>(k));
            RateRun r = readRun(outFiles[i], options[i]);
            if (WIFSIGNALED(status))
                r.error = "the run crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
            runs[i] = r;
            std::remove(outFiles[i].c_str());
            break;
        }
    }
    if (outDir) rmdir(outDir);

    int status = 0;
    std::vector<LevelRating> ratings;
    for (int l : levels) {
        LevelRating r = RateLevel(l, runs);
        for (const RateRun& run : runs)
            if (run.level == l && !run.error.empty()) {
                err << "riverpop: rate: level " << l << ", seed " << run.seed << ": " << run.error
                    << "\n";
                status = 1;
                break;
            }
        ratings.push_back(r);
    }
    if (eachRun)
        for (const RateRun& run : runs)
            if (run.error.empty()) out << runJson(run) << "\n";
    for (auto& r : ratings) out << r.json() << "\n";
    out << "\nlevel  mode      runs   win%   median   no*    1*    2*    3*  moves left\n"
           "                               score   ---- % of the wins ----  on wins\n";
    for (auto& r : ratings) {
        char line[160];
        std::snprintf(
            line, sizeof line, "%5d  %-8s  %4d  %5.1f  %7d  %4.0f  %4.0f  %4.0f  %4.0f  %8.1f\n",
            r.level, r.mode.c_str(), r.runs, 100.0 * r.winRate(), r.medianScore, 100 * r.stars[0],
            100 * r.stars[1], 100 * r.stars[2], 100 * r.stars[3], r.medianMovesLeftOnWins);
        out << line;
    }
    return status;
}

}  // namespace riverpop
