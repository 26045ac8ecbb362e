#pragma once
// The window loop's time: a steady clock, sleeping, and waiting for input. The default
// reads SDL's performance counter and sleeps for real; tests give one that keeps a time of
// its own, so the loop's pacing can be checked without timing anything.
#include <SDL.h>

namespace eng {

class SdlFrameClock {
  public:
    virtual ~SdlFrameClock() = default;
    // Seconds on a steady clock (its zero means nothing).
    virtual double now();
    // Sleeps about this long (whole milliseconds, as the system can).
    virtual void sleep(double seconds);
    // Waits up to this long for an event; true with it in `event`.
    virtual bool waitEvent(SDL_Event& event, double seconds);
};

}  // namespace eng
