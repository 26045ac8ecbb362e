#pragma once
// The clock of a visitor crossing the board: scene time that stands still while play is
// paused, so that a visitor made or caught in a pause waits and then goes on its way.
namespace eng {
class Component;
}

namespace riverpop {

class VisitorPause {
  public:
    // Whether play is paused now: the level controller's pause flag, or a menu over the
    // level.
    static bool Paused(const eng::Component& c);
    // Seconds of unpaused time since start(), advanced by tick() once a frame.
    void start(float now) {
        last_ = now;
        age_ = 0;
    }
    float tick(const eng::Component& c, float now) {
        if (!Paused(c)) age_ += now - last_;
        last_ = now;
        return age_;
    }
    float age() const { return age_; }

  private:
    float last_ = 0, age_ = 0;
};

}  // namespace riverpop
