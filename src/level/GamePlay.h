#pragma once
// The game state machine: the level's state, the flows a change of state sets off (win,
// lose, resume after a menu, the pre-level pictures) and the board metrics.
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "level/GameTypes.h"

namespace riverpop {

class OtterAnim;

class GamePlay : public eng::Component {
  public:
    GameState gameStatus = GameState::Playing;
    bool winStarted = false;
    // Rewards this win earned (a first win, new stars), shown on the result popup, and
    // those it would have earned had the rewards held not been at their cap.
    int rewardsEarned = 0, rewardsMissed = 0;
    eng::Ref<OtterAnim> otterAnim;

    // The flows a change of state sets off; reached through GamePlay.SetGameStatus of the
    // game, which asks the live state machine.
    void SetGameStatus(GameState requested);
    // A menu over the level has closed: play goes back to the state it was paused in
    // (through the one-second resume when that was play).
    void ResumeAfterMenu();
    // The state the level was in when the current pause began.
    GameState stateBeforePause = GameState::Playing;
    void ShowPreTutorial();

    eng::Routine WinAction();
    eng::Routine LoseAction();
    eng::Routine WaitAfterClose();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    eng::RoutineId resumeFlow_ = 0;
};

}  // namespace riverpop
