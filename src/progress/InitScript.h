#pragma once
// The player profile: lives, gems, boost stocks, the life countdown, the moment the game
// was last left and the chosen level, all kept in the persistent store.
#include <string>

#include "engine/Ref.h"
#include "level/GameTypes.h"

namespace riverpop {

class InitScript : public eng::Component {
  public:
    int FiveBallsBoost = 0;
    int ColorBallBoost = 0;
    int FireBallBoost = 0;
    Target currentTarget = Target::Top;

    void AddGems(int count);
    void SpendGems(int count);
    void RestoreLifes();
    void AddLife(int count);
    int GetLife();
    void SpendLife(int count);
    void BuyBoost(BoostType boostType, int count, int price);
    // Adds to the stored stock (never replaces it). Shop rewards come through here.
    void AddBoost(BoostType boostType, int count);
    // Uses one boost in the running level; false when nothing was spent (no stock, no
    // bubble in the catapult, or that bubble already carries a boost).
    bool SpendBoost(BoostType boostType);
    // The stock as stored now, never below 0.
    int StoredBoost(BoostType boostType) const;
    void ReloadBoosts();
    void OnLevelClicked(int number);
    // Writes the lives, the life countdown and now as the exit moment, in one save: the
    // countdown is always stored with the moment it was true.
    void SaveLifeTimer();

    // Persistent key of a level's best stars and score.
    static std::string StarsKey(int level);
    static std::string ScoreKey(int level);
    // A level's stored best stars (0..3) and score (0 or more); out-of-range or mistyped
    // values read as the nearest sane value, so every reader sees the same result.
    static int StoredStars(const eng::Store& store, int level);
    static int StoredScore(const eng::Store& store, int level);
    // The stored countdown never exceeds one life's time.
    static constexpr float kMaxRestLifeTimer = 900.0f;

    void awake() override;
    void onApplicationPause(bool paused) override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void SaveLifes();
    void SaveGems();
};

}  // namespace riverpop
