/*
 * Picks a command by the first argument and hands over to that command's own function, whose
 * return value becomes the exit status. Help and version are answered on the spot, while no
 * arguments at all, or a first argument starting with two dashes that is neither of those, lead to
 * the window. A usage error or standard exception thrown on the way, by a command or by the choice
 * itself, ends up in the handlers of Run, which turn it into a message on err and a non-zero
 * status.
 */
#include "app/App.h"

#include <cstdlib>
#include <iostream>

#include "app/AppConfig.h"
#include "app/CommandLine.h"
#include "app/LevelsCommand.h"
#include "app/ProfileCommand.h"
#include "app/RateCommand.h"
#include "app/ReplayCommand.h"
#include "app/SimCommand.h"
#include "app/WindowCommands.h"
#include "engine/Resources.h"

namespace riverpop {

// One constant joined from adjacent literals, so the pointer stays valid for the whole run and
// must not be freed. A usage line split over two literals, like the sim one before [--continue],
// has its line break only in the second. Nothing ties this text to the choices in Run, so a new
// command has to be added in both places.
const char* App::HelpText() {
    return "Riverpop, a bubble-shooter.\n"
           "\n"
           "usage:\n"
           "  riverpop [--level N] [--data-dir DIR] [--assets DIR] [--levels DIR] [--seed S]\n"
           "           [--size WxH] [--fullscreen]\n"
           "      play in a window (the title screen, or level N directly); --levels plays\n"
           "      the level files of another folder; --seed S seeds the first level played\n"
           "      (each later one draws its seed from it; by default the seed is drawn from\n"
           "      the clock); every level played writes its journal, with its seed, to\n"
           "      DIR/journals (the newest 5 are kept)\n"
           "  riverpop replay FILE [--headless] [--fps F] [--size WxH] [--fullscreen]\n"
           "                      [--data-dir DIR] [--levels DIR] [--assets DIR] [--max-frames F]\n"
           "      play a journal back (its level with its seed) in the window, on a profile of\n"
           "      its own unless --data-dir is given, or headless printing the sim's JSON\n"
           "  riverpop sim --level N [--seed S] [--data-dir DIR] [--levels DIR] [--assets DIR]\n"
           "               [--shot X,Y]... [--shot @R,C]... [--autoplay [--skill SKILL]] "
           "[--continue]\n"
           "               [--fps F] [--boost bomb|fire|moves]... [--swap]... [--max-frames F]\n"
           "               [--now ISO-TIME] [--journal FILE] [--buy ITEM]... [--gems N]\n"
           "               [--rewards N]\n"
           "      play headless (--seed S: the level's seed, 1 by default) and print the\n"
           "      result as one JSON object (with the seed and, per throw, the aim and the\n"
           "      promised and settled cells); --boost presses that boost's button (with one\n"
           "      in stock) before the next --shot, --swap the swap button; --at F before a\n"
           "      --shot, --boost, --swap, --pause, --resume or --start makes it on game frame\n"
           "      F as a journal does; --journal writes the play's journal; --buy buys a shop\n"
           "      item (coinx10, g_fireballx5, once_a_day, ...) first and prints the shop's\n"
           "      message on stderr; --gems and --rewards set the profile before that;\n"
           "      --skill expert|casual|novice lets a human-like player of that skill play\n"
           "      instead of the built-in one\n"
           "  riverpop profile [--data-dir DIR]\n"
           "      print every stored key of the player profile as one JSON object\n"
           "  riverpop levels check [DIR]\n"
           "  riverpop levels show N|FILE\n"
           "      check the level files / show what the game reads from one\n"
           "  riverpop rate [--levels DIR] [--seeds K] [--first-seed S] [--jobs N] [--runs]\n"
           "                [--skill expert|casual|novice] [LEVEL...]\n"
           "      let the built-in player play each level K times (seeds S, S+1, ...; 1000 on) "
           "and\n"
           "      print per level the win rate, median score, stars and moves left on wins;\n"
           "      --skill plays as a human of that skill, with aim errors drawn from the seed\n"
           "  riverpop rate --economy [--thrifty] [--skill expert|casual|novice] [--levels DIR]\n"
           "                [--first-seed S] [LEVEL...]\n"
           "      the built-in player plays the levels in order on one profile, spending lives,\n"
           "      gems and rewards as a player would, and prints what the economy gave\n"
           "  riverpop screenshot --level N --out FILE.png [--frames F] [--size WxH] [--scene "
           "menu|map|game]\n"
           "      [--popup NAME] [--buy ITEM]... [--gems N] [--rewards N]\n"
           "      render a scene to PNG without a window, with one of its popups open\n"
           "  riverpop --help | --version\n";
}

// The first argument is compared exactly, case included, and only in first place: "--level 3 sim"
// goes to the window command with all three words.
int App::Run(const std::string& argv0, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
    try {
        if (!args.empty()) {
            const std::string& first = args[0];
            // Safe for a single argument too: the range is then empty, and so is rest.
            std::vector<std::string> rest(args.begin() + 1, args.end());
            if (first == "--help" || first == "-h" || first == "help") {
                out << HelpText();
                return 0;
            }
            if (first == "--version") {
                out << "riverpop " << RIVERPOP_VERSION << "\n";
                return 0;
            }
            if (first == "sim") return RunSimCommand(argv0, rest, out, err);
            if (first == "profile") return RunProfileCommand(rest, out, err);
            if (first == "levels") {
                // The folder is worked out here because the levels command takes its default level
                // folder as an argument of its own: assets found at /x/assets give
                // /x/assets/Levels.
                std::string assets =
                    eng::Resources::locateAssets(argv0, "", AppConfig().dataFolder);
                return RunLevelsCommand(rest, assets + "/Levels", out, err);
            }
            if (first == "rate") return RunRateCommand(argv0, rest, out, err);
            // Replay and screenshot get args whole, with the command word still at index 0, where
            // sim, profile, levels and rate get rest without it.
            if (first == "replay") return RunReplayCommand(argv0, args, out, err);
            if (first == "screenshot") return RunWindowCommand(argv0, args, out, err);
            // With start position 0, rfind can match only at the very beginning, so this is a
            // prefix test. "--level" gives 0 and falls through to the window, while "simm", or
            // "-x" with its single dash, gives npos and is refused.
            if (first.rfind("--", 0) != 0)
                throw UsageError{"unknown command '" + first + "' (try --help)"};
        }
        return RunWindowCommand(argv0, args, out, err);
    } catch (const UsageError& e) {
        // Status 2 marks a wrong command line and 1 any other failure, so a calling script can
        // tell them apart.
        err << "riverpop: " << e.message << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "riverpop: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace riverpop
