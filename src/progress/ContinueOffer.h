#pragma once
// The out-of-moves offer ("MenuPreGameOver"): five more moves for gems, or give up and
// see the game-over popup.
#include "engine/Ref.h"

namespace eng {
class UiText;
}

namespace riverpop {

class ContinueOffer : public eng::Component {
  public:
    int price = 6;
    int moves = 5;
    eng::Ref<eng::UiText> offerText;
    eng::Ref<eng::UiText> balanceText;

    void onEnable() override;
    // The buy button ("BuyMoves"): with enough gems the moves are added and play resumes
    // after the resume delay; otherwise a message, and the offer stays.
    void Buy();
    // The give-up button ("GiveUp").
    void GiveUp();
    void ShowGameOver();
};

}  // namespace riverpop
