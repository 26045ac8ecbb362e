#include "progress/BoostShop.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "progress/AnimationManager.h"
#include "progress/GamePopups.h"
#include "progress/Hint.h"
#include "progress/InitScript.h"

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
    if (price) price->text = std::to_string(prices[i]);
    update();
}

void BoostShop::update() {
    if (!gameObject().activeInHierarchy()) return;
    if (Game(*this).GamePlay.GameStatus() != GameState::Pause)
        Game(*this).GamePlay.SetGameStatus(GameState::Pause);
    if (balance)
        balance->text = "You have " + std::to_string(Game(*this).InitScript.Gems) + " gems";
}

void BoostShop::BuyBoost() {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    size_t i = static_cast<size_t>(boostType);
    InitScript* profile = Game(s).InitScript.Instance.get();
    if (i >= prices.size() || !profile) return;
    int cost = prices[i];
    if (Game(s).InitScript.Gems < cost) {
        if (!AnimationManager::ShowPopup(s, "Shop")) Hint::BuildHint(s, ShopItems::kNotEnoughCoins);
        return;
    }
    bool used = false;
    {
        // Paid, stocked and used in one save: a kill at any point leaves the gems with the
        // player or the boost in stock, never neither.
        auto save = store().transaction();
        profile->BuyBoost(boostType, 1, cost);
        used = profile->SpendBoost(boostType);
    }
    // A catapult that cannot take the boost now (a bubble in flight) keeps it in stock.
    if (!used) Hint::BuildHint(s, "Bought: it waits in your boosts.");
    CloseMenu();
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
