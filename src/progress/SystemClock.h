#pragma once
// The device's wall clock: what the app gives a game.
#include "progress/Clock.h"

namespace riverpop {

class SystemClock : public Clock {
  public:
    double Now() const override;
};

}  // namespace riverpop
