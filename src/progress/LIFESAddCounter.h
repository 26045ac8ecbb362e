#pragma once
// The life countdown on the lives display: one life back every TotalTimeForRestLife seconds
// up to the cap, also for the time the game was closed; shows "mm:ss" or "FULL".
//
// The countdown follows the game's clock, not the frame times: time the game spends paused,
// in a level or closed all count the same, and a clock set back counts as no time at all.
// The stored countdown is the time left at the stored exit moment, and the two are
// written together with the lives whenever a life comes back. Any number of displays
// (the bar, a popup) share the one countdown and the moment it was true, so none counts
// a second twice.
#include <string>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UiElement.h"

namespace riverpop {

class InitScript;

class LIFESAddCounter : public eng::Component {
  public:
    eng::Ref<eng::UiText> text;
    float TotalTimeForRestLife = 900;
    bool startTimer = false;
    // Opens the life shop; shown while lives are missing.
    eng::Ref<eng::GameObject> addLifeBtn;

    // Catch-up on the time since the stored exit moment; true while lives are missing.
    bool CheckPassedTime();
    // Moves the countdown on by `tick` seconds, granting every life that time covers.
    void TimeCount(double tick);
    void ResetTimer();

    // "mm:ss" for a countdown, "FULL" for full lives.
    static std::string CountdownText(float restLifeTimer, bool full);
    // What a game starting without a countdown on screen (the simulator, a level opened
    // directly) does with the time it was away: the same catch-up, kept in the store.
    static void CatchUp(InitScript& profile, float totalTimeForRestLife = 900);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onApplicationPause(bool paused) override;

  private:
    InitScript* Profile() const;
    // Moves the shared countdown on to now (catching up first after a load).
    void BringUpToDate();
    void Show();
};

}  // namespace riverpop
