#pragma once
// When the window loop sleeps between frames. With vsync that holds, presenting waits for
// the display and the loop never sleeps; without it (a software renderer, or presents that
// come back at once whatever was promised) the loop keeps the display's period itself.
// Pure arithmetic on the times it is given, so the decisions can be checked exactly.
namespace eng {

class FramePacer {
  public:
    // Presents that come back in under half a period this many times in a row mean vsync
    // does not hold.
    static constexpr int kFastPresentsForSelfPacing = 8;

    explicit FramePacer(double period = 1.0 / 60.0) : period_(period) {}
    double period() const { return period_; }
    void setPeriod(double period) { period_ = period; }
    // Starts afresh: a new renderer, or a window shown again (a hidden one may have
    // looked like missing vsync).
    void reset(bool vsyncPromised);
    // After a frame that ended at `now` (seconds) and presented a picture or not: how long
    // to sleep before the next one (0: not at all).
    double afterFrame(double now, bool presented);
    // The loop slept some other way (waiting for input) until `now`: the next deadline
    // counts from there.
    void restart(double now) { deadline_ = now; }
    bool selfPaced() const { return selfPaced_; }

  private:
    double period_;
    bool selfPaced_ = true;
    int fastPresents_ = 0;
    bool presentedBefore_ = false;
    double lastPresent_ = 0;
    double deadline_ = 0;
};

}  // namespace eng
