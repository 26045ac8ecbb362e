#pragma once
// When a scripted throw may go: a bubble waits in the catapult, the level is playing and
// the board is still (no shot, clean-up, scroll or settling bubble under way), so that
// where a throw lands never depends on the frame rate. The simulator and the page's
// hooks both wait for it.
namespace eng {
class Scene;
}

namespace riverpop {

bool LaunchGateOpen(eng::Scene& scene);

}  // namespace riverpop
