#pragma once
// The out-of-moves offer ("MenuPreGameOver"): five more moves for gems, or give up and
// see the game-over popup.
#include "engine/Ref.h"
#include "progress/ShopItems.h"

namespace eng {
class UiText;
}

namespace riverpop {

class ContinueOffer : public eng::Component {
  public:
    int price = ShopItems::kContinuePrice;
    int moves = ShopItems::kContinueMoves;
    eng::Ref<eng::UiText> offerText;
    eng::Ref<eng::UiText> balanceText;

    void onEnable() override;
    // The balance follows gems bought in the shop over the offer.
    void update() override;
    // The buy button ("BuyMoves"): with enough gems the moves are added and play resumes
    // after the resume delay; otherwise a message, and the offer stays.
    void Buy();
    // The give-up button ("GiveUp").
    void GiveUp();
    void ShowGameOver();
};

}  // namespace riverpop
