/*
 * Turns the words of a simulator command line into SimOptions, then runs one simulated play and
 * prints its result as JSON. ParseSimOptions does all its checking before anything is started and
 * throws UsageError on the first fault. RunSimCommand picks the player, starts the SimRunner, runs
 * it, writes the journal if one was asked for, and prints the JSON last. Messages go to err, so
 * out carries only the result.
 */
#include "app/SimCommand.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/App.h"
#include "app/AppConfig.h"
#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/HumanPlayer.h"
#include "app/PlayerSkill.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "extras/PlayRewards.h"
#include "level/GameContext.h"
#include "progress/Clock.h"
#include "progress/ShopItems.h"

namespace riverpop {

// "1.5,-2" aims at the world point x 1.5, y -2, while "@3,5" aims at the cell in row 3, column 5.
// The leading @ decides which pair of fields is filled and which limits apply.
SimShot ParseShot(const std::string& text) {
    SimShot shot;
    std::string body = text;
    if (!body.empty() && body[0] == '@') {
        shot.atCell = true;
        body = body.substr(1);
    }
    size_t comma = body.find(',');
    if (comma == std::string::npos)
        throw UsageError{"--shot: expected X,Y or @R,C, got '" + text + "'"};
    std::string a = body.substr(0, comma), b = body.substr(comma + 1);
    if (shot.atCell) {
        shot.row = CommandLine::parseInt("--shot", a, 0, 70);
        shot.col = CommandLine::parseInt("--shot", b, 0, 10);
    } else {
        shot.x = CommandLine::parseFloat("--shot", a, -100, 100);
        shot.y = CommandLine::parseFloat("--shot", b, -100, 100);
    }
    return shot;
}

SimOptions ParseSimOptions(const std::string& argv0, const std::vector<std::string>& args) {
    SimOptions o;
    bool haveLevel = false;
    std::string assets;
    CommandLine cl(args);
    // -1 means that no --at is waiting for its step; real frames start at 0.
    int64_t at = -1;
    // Steps that --at times.
    auto timed = [&](SimShot s) {
        // The frame is used up by one step: in "--at 90 --shot 1,2 --shot 3,4" the first throw
        // gets frame 90 and the second gets -1, meaning as soon as the game allows it.
        s.at = at;
        at = -1;
        o.shots.push_back(s);
    };
    while (!cl.done()) {
        std::string a = cl.next();
        if (a == "--at") {
            at = CommandLine::parseInt(a, cl.value(a), 0, 2000000000);
            continue;
        }
        // A waiting frame must be taken by the very next option; otherwise it would silently
        // attach itself to some later step.
        if (at >= 0 && a != "--shot" && a != "--boost" && a != "--swap" && a != "--start" &&
            a != "--pause" && a != "--resume")
            throw UsageError{
                "--at: expected --shot, --boost, --swap, --pause, --resume or --start after "
                "it, got '" +
                a + "'"};
        if (a == "--level") {
            o.level = CommandLine::parseInt(a, cl.value(a), 1, 1000000);
            haveLevel = true;
        } else if (a == "--seed") {
            o.seed = CommandLine::parseSeed(a, cl.value(a));
        } else if (a == "--data-dir") {
            o.dataDir = cl.value(a);
        } else if (a == "--levels") {
            o.levelsDir = cl.value(a);
        } else if (a == "--assets") {
            assets = cl.value(a);
        } else if (a == "--shot") {
            timed(ParseShot(cl.value(a)));
        } else if (a == "--swap") {
            SimShot swap;
            swap.swap = true;
            timed(swap);
        } else if (a == "--pause" || a == "--resume") {
            // Unlike a throw, a swap or a boost, a pause or resume has no default moment, so a
            // frame is required.
            if (at < 0) throw UsageError{a + ": give its frame first (--at F " + a + ")"};
            SimShot step;
            (a == "--pause" ? step.pause : step.resume) = true;
            timed(step);
        } else if (a == "--start") {
            if (at < 0) throw UsageError{"--start: give its frame first (--at F --start)"};
            // Not a step: it is kept apart from the shots and the waiting frame is cleared by
            // hand.
            o.startAt = at;
            at = -1;
        } else if (a == "--journal") {
            o.journal = cl.value(a);
        } else if (a == "--boost") {
            std::string kind = cl.value(a);
            SimShot press;
            if (kind == "bomb")
                press.boost = BoostType::ColorBallBoost;
            else if (kind == "fire")
                press.boost = BoostType::FireBallBoost;
            else if (kind == "moves")
                press.boost = BoostType::FiveBallsBoost;
            else
                throw UsageError{"--boost: expected bomb, fire or moves, got '" + kind + "'"};
            timed(press);
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--skill") {
            o.skill = cl.value(a);
            // Verified here because RunSimCommand dereferences the result of the same lookup
            // without testing it.
            if (!PlayerSkill::Named(o.skill))
                throw UsageError{"--skill: expected " + std::string(PlayerSkill::Names()) +
                                 ", got '" + o.skill + "'"};
        } else if (a == "--continue") {
            // Each repeat accepts one more out-of-moves offer, so giving the option twice allows
            // two.
            ++o.continues;
        } else if (a == "--fps") {
            o.fps = CommandLine::parseFloat(a, cl.value(a), 1, 1000);
        } else if (a == "--now") {
            std::string v = cl.value(a);
            double t = Clock::ParseIsoDate(v);
            // A negative time is how a failed parse shows itself.
            if (t < 0)
                throw UsageError{
                    "--now: expected an ISO date and time such as "
                    "2026-12-24T18:00:00Z, got '" +
                    v + "'"};
            o.now = t;
        } else if (a == "--buy") {
            std::string item = cl.value(a);
            if (!ShopItems::Find(item)) {
                // The error lists the tags from the shop's own table, so the message follows the
                // items as they change.
                std::string names;
                for (const ShopItem& it : ShopItems::All())
                    names += std::string(names.empty() ? "" : ", ") + it.tag;
                throw UsageError{"--buy: no shop item '" + item + "' (items: " + names + ")"};
            }
            o.buys.push_back(item);
        } else if (a == "--gems") {
            o.gems = CommandLine::parseInt(a, cl.value(a), 0, 1000000000);
        } else if (a == "--rewards") {
            o.rewards = CommandLine::parseInt(a, cl.value(a), 0, PlayRewards::kCap);
        } else if (a == "--max-frames") {
            o.maxFrames = CommandLine::parseInt(a, cl.value(a), 1, 2000000000);
        } else {
            throw UsageError{"sim: unknown option '" + a + "'"};
        }
    }
    // Catches an --at that ends the command line, which the check inside the loop cannot see.
    if (at >= 0) throw UsageError{"--at: nothing follows it"};
    if (!haveLevel) throw UsageError{"sim: --level N is required"};
    // Checked after the loop so that the two options may come in either order.
    if (!o.skill.empty() && !o.autoplay)
        throw UsageError{"sim: --skill chooses the --autoplay player; give --autoplay too"};
    o.assetsDir = eng::Resources::locateAssets(argv0, assets, AppConfig().dataFolder);
    return o;
}

namespace {

// A run whose profile lived in memory has nothing to close. When the process ends right
// after, its scene is left to the exit: taking it apart object by object costs about a
// millisecond, a sixth of a one-frame run.
void leaveToExit(std::unique_ptr<SimRunner>& runner, const SimOptions& options) {
    // Held here (volatile: the store is not dropped) so a leak check still sees it.
    static SimRunner* volatile left = nullptr;
    // Only the first runner is left this way; with the slot taken, a later one is destroyed as
    // usual. A run with a data folder is always destroyed, so that its store is closed.
    if (App::ProcessEndsAfterRun() && options.dataDir.empty() && !left) left = runner.release();
}

}  // namespace

int RunSimCommand(const std::string& argv0, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
    SimOptions options = ParseSimOptions(argv0, args);
    auto runner = std::make_unique<SimRunner>(options);
    // The reference stays usable even after leaveToExit, which releases the runner without
    // destroying it.
    SimRunner& sim = *runner;
    // Without a skill the built-in AutoPlayer chooses the throws; with one, a HumanPlayer seeded
    // from the run does, so the same seed feeds both the level and the player.
    if (options.autoplay && options.skill.empty())
        sim.player = AutoPlayer::ChooseShot;
    else if (options.autoplay)
        sim.player = HumanPlayer(*PlayerSkill::Named(options.skill), options.seed);
    std::string error;
    // An exit code of 2 means the level never started, and nothing is printed to out.
    if (!sim.start(&error)) {
        err << "riverpop: " << error << "\n";
        return 2;
    }
    for (const std::string& message : sim.buyMessages()) err << message << "\n";
    sim.run();
    if (!options.journal.empty()) {
        std::ofstream f(options.journal, std::ios::binary | std::ios::trunc);
        f << Game(sim.scene()).Journal.Text();
        // Writes are buffered, so a full disk may show only at the flush; testing the stream
        // before it could report success for a file that is incomplete.
        f.flush();
        if (!f) {
            err << "riverpop: sim: cannot write the journal to '" << options.journal << "'\n";
            // The play itself succeeded, so its result is still printed although the exit code is
            // 1.
            out << sim.resultJson() << "\n";
            return 1;
        }
    }
    out << sim.resultJson() << "\n";
    // Comes last, once the journal and the result have been read from the scene.
    leaveToExit(runner, options);
    return 0;
}

}  // namespace riverpop
