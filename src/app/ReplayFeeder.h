#pragma once
// Gives a recorded play back to a game: after each game frame, the steps whose frame has
// come (a throw at a world point, the swap button, a boost button, the close of the
// pre-level picture), each made as a player would make it once the game lets it through.
// The simulator and the window's replay both feed a game through it.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/SimRunner.h"

namespace eng {
class Scene;
class GameObject;
}  // namespace eng

namespace riverpop {

class ReplayFeeder {
  public:
    // `press` presses and releases the pointer at a world point; `continues` is how many
    // out-of-moves offers the player accepted.
    ReplayFeeder(std::vector<SimShot> steps, int64_t startAt, int continues,
                 std::function<void(eng::Vec3)> press);

    // Called after every game frame of `scene`.
    void afterFrame(eng::Scene& scene);
    // The level's tips and offers as the player met them: a tip is closed at once, an
    // out-of-moves offer accepted as often as the player did (with the gems it took),
    // then declined. Called after every game frame, before afterFrame.
    void handlePopups(eng::Scene& scene);
    bool declined() const { return declined_; }
    bool done() const { return next_ >= steps_.size(); }
    // The pre-level picture is closed only from this frame on (-1: at once).
    int64_t startAt() const { return startAt_; }
    // The frame, counted as the journal counts it, that an action taken now belongs to.
    static int64_t NextFrame(eng::Scene& scene);

    static bool ClickButton(eng::GameObject* root, const char* name);
    static bool PressBoost(eng::Scene& scene, BoostType boost);
    static bool PressSwap(eng::Scene& scene);
    static bool Pause(eng::Scene& scene);
    static bool Resume(eng::Scene& scene);

  private:
    std::vector<SimShot> steps_;
    size_t next_ = 0;
    int64_t startAt_ = -1;
    int continuesLeft_ = 0;
    bool declined_ = false;
    std::function<void(eng::Vec3)> press_;
};

}  // namespace riverpop
