#include "progress/BoostShop.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "progress/GamePopups.h"

namespace riverpop {

void BoostShop::SetBoost(BoostType boost) {
    size_t i = static_cast<size_t>(boost);
    if (i >= titles.size()) return;
    Game(*this).GamePlay.SetGameStatus(GameState::Pause);
    boostType = boost;
    gameObject().setActive(true);
    if (SoundBase* sb = GamePopups::Sounds(scene()); sb && !sb->swish.empty())
        sb->Play(sb->swish[0]);
    if (icon) icon->sprite = icons[i];
    if (title) title->text = titles[i];
    if (description) description->text = descriptions[i];
    if (earned) earned->text = kHowEarned;
}

void BoostShop::CloseMenu() {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    // Back to the state it paused: play through its one-second resume, or a flow that was
    // under way.
    if (GamePlay* gp = Game(*this).GamePlay.Instance.get()) gp->ResumeAfterMenu();
    if (SoundBase* sb = GamePopups::Sounds(s); sb && sb->swish.size() > 1) sb->Play(sb->swish[1]);
    gameObject().setActive(false);
}

}  // namespace riverpop
