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
    static eng::Ref<GamePlay> Instance;
    // Board metrics; multiplied by the screen fitting of the play field.
    static float x_size, y_size, bei;
    static constexpr float kBaseSize = 0.65f, kBaseBei = 1.28f;
    // Every level starts again from the base values, so repeated levels never compound.
    static void ResetMetrics(float fitScale);

    GameState gameStatus = GameState::Playing;
    bool winStarted = false;
    eng::Ref<OtterAnim> otterAnim;

    static GameState GameStatus();
    static void SetGameStatus(GameState requested);
    void ShowPreTutorial();

    eng::Routine WinAction();
    eng::Routine LoseAction();
    eng::Routine WaitAfterClose();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Development keys (W, L, D, M) act only when RIVERPOP_DEV is set.
    static bool developmentKeys;

  private:
    eng::RoutineId resumeFlow_ = 0;
};

}  // namespace riverpop
