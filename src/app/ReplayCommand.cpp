/*
 * Plays a recorded journal again, in a window or without one. The journal's text is turned into
 * the same option words that a simulation takes on its command line, and the simulation's own
 * parser then reads them, so both have one set of rules. Parsing comes first in either case; after
 * that the request goes to the window command, or is run here and its result printed as JSON.
 */
#include "app/ReplayCommand.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/SimCommand.h"
#include "app/SimRunner.h"
#include "app/WindowCommands.h"
#include "level/Journal.h"

namespace riverpop {

ReplayRequest ParseReplay(const std::string& argv0, const std::vector<std::string>& args) {
    ReplayRequest r;
    std::string file;
    bool& headless = r.headless;
    std::vector<std::string>& window = r.window;
    std::vector<std::string> extra;
    CommandLine cl(args);
    while (!cl.done()) {
        std::string a = cl.next();
        if (a == "--headless") {
            headless = true;
        } else if (a == "--fps" || a == "--data-dir" || a == "--assets" || a == "--levels" ||
                   a == "--max-frames") {
            // Held back until the journal has been read, then added after the journal's own
            // options.
            extra.push_back(a);
            extra.push_back(cl.value(a));
        } else if (a == "--size") {
            window.push_back(a);
            window.push_back(cl.value(a));
        } else if (a == "--fullscreen") {
            // A word with a single dash isn't caught by the next test and is taken as the file
            // name; a second file name is refused as an unknown option.
            window.push_back(a);
        } else if (a.rfind("--", 0) == 0 || !file.empty()) {
            throw UsageError{"replay: unknown option '" + a + "'"};
        } else {
            file = a;
        }
    }
    if (file.empty()) throw UsageError{"replay: give the journal to play (riverpop replay FILE)"};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) throw UsageError{"replay: cannot read '" + file + "'"};
    if (!in.is_open()) throw UsageError{"replay: cannot read '" + file + "'"};
    std::vector<std::string> simArgs;
    std::string error;
    if (!Journal::Options(text.str(), simArgs, &error))
        throw UsageError{"replay: " + file + ": " + error};
    simArgs.insert(simArgs.end(), extra.begin(), extra.end());
    try {
        // Errors from the shared parser are thrown again with the journal's name in front, since
        // the faulty option may stand in the file and not on the command line.
        r.options = ParseSimOptions(argv0, simArgs);
        r.options.recorded = true;
    } catch (const UsageError& e) {
        throw UsageError{"replay: " + file + ": " + e.message};
    }
    return r;
}

int RunReplayCommand(const std::string& argv0, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err) {
    // The first word is the command itself and is skipped, so args must not be empty. The window
    // command gets the words whole.
    ReplayRequest r = ParseReplay(argv0, {args.begin() + 1, args.end()});
    if (!r.headless) return RunWindowCommand(argv0, args, out, err);
    SimRunner sim(r.options);
    std::string error;
    if (!sim.start(&error)) {
        err << "riverpop: " << error << "\n";
        return 2;
    }
    sim.run();
    out << sim.resultJson() << "\n";
    // The status tells that the replay ran, not that the level was won.
    return 0;
}

}  // namespace riverpop
