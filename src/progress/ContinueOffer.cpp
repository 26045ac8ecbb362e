/*
 * Fills the two labels when the offer is shown and keeps the balance current while it is open. It
 * then ends in one of two ways: buying spends gems, raises the move limit and hands the game state
 * back to play, while giving up swaps this popup for the game-over one.
 */
#include "progress/ContinueOffer.h"

#include <string>

#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "progress/AnimationManager.h"
#include "progress/GamePopups.h"
#include "progress/Hint.h"
#include "progress/InitScript.h"

namespace riverpop {

void ContinueOffer::onEnable() {
    if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->swish[0]);
    if (offerText)
        offerText->text =
            "+" + std::to_string(moves) + " moves for " + std::to_string(price) + " gems";
    // Sets the balance at once instead of leaving the label empty until the next frame.
    update();
}

void ContinueOffer::update() {
    if (balanceText)
        balanceText->text = "You have " + std::to_string(Game(*this).InitScript.Gems) + " gems";
}

void ContinueOffer::Buy() {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    InitScript* profile = Game(*this).InitScript.Instance.get();
    // A balance equal to the price is enough. On refusal neither gems, moves nor the game state
    // have been touched.
    if (!profile || Game(*this).InitScript.Gems < price) {
        Hint::BuildHint(s, ShopItems::kNotEnoughCoins);
        AnimationManager::ShowPopup(s, "Shop");
        return;
    }
    profile->SpendGems(price);
    // Accepted as soon as it is offered, when played back.
    Game(*this).Journal.AddUntimed("--continue");
    // Summed in 64 bits, so a very large limit does not overflow in the addition.
    Game(*this).LevelData.SetLimitAmount(int64_t{Game(*this).LevelData.LimitAmount()} + moves);
    gameObject().setActive(false);
    Game(*this).GamePlay.SetGameStatus(GameState::WaitAfterClose);
}

void ContinueOffer::GiveUp() {
    GamePopups::PlayClick(scene());
    ShowGameOver();
}

void ContinueOffer::ShowGameOver() {
    eng::Scene& s = scene();
    if (SoundBase* sb = GamePopups::Sounds(s)) sb->Play(sb->gameOver);
    if (eng::GameObject* over = GamePopups::CanvasChild(s, "MenuGameOver")) over->setActive(true);
    gameObject().setActive(false);
}

}  // namespace riverpop
