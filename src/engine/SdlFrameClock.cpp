/*
 * Implements the loop's clock, sleep and event wait with SDL calls, each wait capped at ten
 * seconds.
 */
#include "engine/SdlFrameClock.h"

#include <algorithm>

namespace eng {

double SdlFrameClock::now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlFrameClock::sleep(double seconds) {
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(std::min(seconds, 10.0) * 1000.0));
}

bool SdlFrameClock::waitEvent(SDL_Event& event, double seconds) {
    // Under a millisecond, such as 0.0009, becomes 0 and only polls.
    int ms = static_cast<int>(std::clamp(seconds, 0.0, 10.0) * 1000.0);
    return ms > 0 ? SDL_WaitEventTimeout(&event, ms) != 0 : SDL_PollEvent(&event) != 0;
}

}  // namespace eng
