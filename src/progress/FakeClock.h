#pragma once
// A clock that stands still until it is set or moved on: tests and the simulator.
#include "progress/Clock.h"

namespace riverpop {

class FakeClock : public Clock {
  public:
    // 2026-01-01T00:00:00Z: a game given no clock gets the same moment on every run.
    static constexpr double kDefaultMoment = 1767225600;

    explicit FakeClock(double now = kDefaultMoment) : now_(now) {}
    double Now() const override { return now_; }
    void Set(double now) { now_ = now; }
    void Advance(double seconds) { now_ += seconds; }

  private:
    double now_;
};

}  // namespace riverpop
