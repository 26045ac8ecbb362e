/*
 * Chooses what a windowed run does. A set probe variable goes first, whatever the arguments say;
 * then a leading "screenshot" or "replay" is cut off and the rest handed on; anything else goes to
 * play unchanged.
 */
#include "app/WindowCommands.h"

#include <cstdlib>

#include "app/PlayCommand.h"
#include "app/ReplayCommand.h"
#include "app/ScreenshotCommand.h"
#include "engine/SdlWindow.h"

namespace riverpop {

int RunWindowCommand(const std::string& argv0, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err) {
    // The window's look at the OpenGL driver, in a process of its own.
    if (std::getenv(eng::SdlWindow::kGlProbeVariable)) return eng::SdlWindow::RunGlProbe();
    if (!args.empty() && args[0] == "screenshot")
        return RunScreenshotCommand(argv0, {args.begin() + 1, args.end()}, out, err);
    if (!args.empty() && args[0] == "replay") {
        ReplayRequest r = ParseReplay(argv0, {args.begin() + 1, args.end()});
        // The options go by pointer, so r has to stay alive until play returns.
        return RunPlayCommand(argv0, r.window, out, err, &r.options);
    }
    return RunPlayCommand(argv0, args, out, err);
}

}  // namespace riverpop
