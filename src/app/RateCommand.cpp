#include "app/RateCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/SimRunner.h"
#include "engine/Resources.h"

namespace riverpop {

namespace {

struct RunResult {
    bool win = false;
    int score = 0, stars = 0, movesLeft = 0;
};

int field(const std::string& json, const char* key) {
    std::string k = std::string("\"") + key + "\": ";
    size_t p = json.find(k);
    return p == std::string::npos ? 0 : std::atoi(json.c_str() + p + k.size());
}

// The game keeps class-wide state, so each run gets a process of its own; that also
// spreads the runs over every core.
std::string runInChild(const SimOptions& o) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        SimRunner sim(o);
        sim.player = AutoPlayer::ChooseShot;
        std::string error, json;
        if (sim.start(&error)) {
            sim.run();
            json = sim.resultJson();
        }
        size_t done = 0;
        while (done < json.size()) {
            ssize_t n = write(fds[1], json.data() + done, json.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string json;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) json.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return json;
}

}  // namespace

int RunRateCommand(const std::string& argv0, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
    std::string levelsDir, assets;
    int seeds = 10;
    std::vector<int> levels;
    CommandLine cl(args);
    while (!cl.done()) {
        std::string a = cl.next();
        if (a == "--levels") levelsDir = cl.value(a);
        else if (a == "--seeds") seeds = CommandLine::parseInt(a, cl.value(a), 1, 100000);
        else if (a == "--assets") assets = cl.value(a);
        else if (!a.empty() && a[0] != '-') levels.push_back(CommandLine::parseInt("LEVEL", a, 1, 1000000));
        else throw UsageError{"rate: unknown option '" + a + "'"};
    }
    if (levels.empty())
        for (int i = 1; i <= 32; ++i) levels.push_back(i);
    std::string assetsDir = eng::Resources::locateAssets(argv0, assets);

    struct Job {
        int level;
        uint64_t seed;
        RunResult result;
    };
    std::vector<Job> jobs;
    for (int l : levels)
        for (int k = 0; k < seeds; ++k) jobs.push_back({l, static_cast<uint64_t>(1000 + k), {}});
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    size_t nextJob = 0;
    std::mutex m;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            while (true) {
                size_t i;
                {
                    std::lock_guard<std::mutex> lock(m);
                    if (nextJob >= jobs.size()) return;
                    i = nextJob++;
                }
                SimOptions o;
                o.level = jobs[i].level;
                o.seed = jobs[i].seed;
                o.levelsDir = levelsDir;
                o.assetsDir = assetsDir;
                o.autoplay = true;
                o.maxFrames = 60 * 60 * 20;
                std::string json = runInChild(o);
                RunResult r;
                r.win = json.find("\"state\": \"Win\"") != std::string::npos;
                r.score = field(json, "score");
                r.stars = field(json, "stars");
                r.movesLeft = field(json, "moves_left");
                jobs[i].result = r;
            }
        });
    for (auto& t : pool) t.join();

    auto median = [](std::vector<int> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    };
    std::vector<LevelRating> ratings;
    for (int l : levels) {
        LevelRating r;
        r.level = l;
        std::vector<int> scores, moves;
        int s1 = 0, s2 = 0, s3 = 0;
        for (auto& j : jobs) {
            if (j.level != l) continue;
            ++r.runs;
            scores.push_back(j.result.score);
            if (j.result.win) {
                ++r.wins;
                moves.push_back(j.result.movesLeft);
                if (j.result.stars == 1) ++s1;
                if (j.result.stars == 2) ++s2;
                if (j.result.stars >= 3) ++s3;
            }
        }
        r.medianScore = static_cast<int>(median(scores));
        r.medianMovesLeftOnWins = median(moves);
        double n = r.runs ? r.runs : 1;
        r.oneStar = s1 / n;
        r.twoStars = s2 / n;
        r.threeStars = s3 / n;
        ratings.push_back(r);
        char line[256];
        std::snprintf(line, sizeof line,
                      "{\"level\": %d, \"runs\": %d, \"win_rate\": %.3f, \"median_score\": %d, \"one_star\": %.3f, "
                      "\"two_stars\": %.3f, \"three_stars\": %.3f, \"median_moves_left_on_wins\": %.1f}",
                      l, r.runs, r.wins / n, r.medianScore, r.oneStar, r.twoStars, r.threeStars,
                      r.medianMovesLeftOnWins);
        out << line << "\n";
    }
    out << "\nlevel  runs  win%   median  1*     2*     3*     moves left\n";
    for (auto& r : ratings) {
        char line[160];
        double n = r.runs ? r.runs : 1;
        std::snprintf(line, sizeof line, "%5d  %4d  %5.1f  %6d  %5.2f  %5.2f  %5.2f  %5.1f\n", r.level, r.runs,
                      100.0 * r.wins / n, r.medianScore, r.oneStar, r.twoStars, r.threeStars,
                      r.medianMovesLeftOnWins);
        out << line;
    }
    (void)err;
    return 0;
}

}  // namespace riverpop
