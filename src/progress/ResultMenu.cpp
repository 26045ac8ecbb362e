#include "progress/ResultMenu.h"

#include <climits>
#include <string>

#include "engine/GameObject.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/mainscript.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"

namespace riverpop {

void ResultMenu::onEnable() {
    eng::Scene& s = scene();
    if (SoundBase* sb = GamePopups::Sounds(s)) sb->Play(sb->swish[0]);
    int level = GamePopups::CurrentLevel(s);
    for (auto& star : stars)
        if (star) star->setActive(false);
    if (titleText) titleText->text = "Level " + std::to_string(level) + " complete";
    if (scoresText) scoresText->text = "0";
    // The win flow has saved the result by now, so the best already counts this one.
    int best = InitScript::StoredScore(s.store(), level);
    if (best < Game(*this).mainscript.Score()) best = Game(*this).mainscript.Score();
    if (bestText) bestText->text = "Best: " + std::to_string(best);
    GamePlay* gp = Game(*this).GamePlay.Instance.get();
    int earned = gp ? gp->rewardsEarned : 0, missed = gp ? gp->rewardsMissed : 0;
    if (rewardsText) {
        // A win that found the rewards held at their cap says so, or the player never
        // learns why a new star brought nothing.
        if (missed > 0 && earned == 0)
            rewardsText->text = "Rewards full: spend one";
        else
            rewardsText->text = "+" + std::to_string(earned) +
                                (earned == 1 ? " reward" : " rewards") +
                                (missed > 0 ? ", now full" : " for the shop");
        // The line and its icon.
        if (eng::GameObject* line = rewardsText->gameObject().parent())
            line->setActive(earned > 0 || missed > 0);
    }
}

void ResultMenu::onDisable() { stopAllRoutines(); }

void ResultMenu::OnFinished() {
    startRoutine(StarReveal());
    startRoutine(ScoreCountUp());
}

eng::Routine ResultMenu::StarReveal() {
    int count = Game(*this).mainscript.Instance ? Game(*this).mainscript.Instance->stars : 0;
    if (count > 3) count = 3;
    for (int i = 1; i <= count; ++i) {
        if (stars[i - 1]) stars[i - 1]->setActive(true);
        co_await eng::waitSeconds(kStarDelay);
        if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->hit);
    }
}

eng::Routine ResultMenu::ScoreCountUp() {
    // Wide enough that the last step past a score near the int limit cannot wrap.
    long long total = Game(*this).mainscript.Score();
    for (long long i = 0; i <= total; i += kScoreStep) {
        if (scoresText) scoresText->text = std::to_string(i);
        co_await eng::nextFrame();
    }
    if (scoresText) scoresText->text = std::to_string(total);
}

void ResultMenu::Next() {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    int level = GamePopups::CurrentLevel(s);
    // After the last level there is no next one to copy in: back to the map.
    if (level >= INT_MAX || !GamePopups::LevelExists(s, level + 1)) {
        s.loadScene("map");
        return;
    }
    GamePopups::StartLevel(s, level + 1);
}

void ResultMenu::Map() {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    s.loadScene("map");
}

}  // namespace riverpop
