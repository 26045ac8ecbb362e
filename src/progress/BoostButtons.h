#pragma once
// The three boost buttons of the level screen with their stock labels: five more moves,
// the colour bomb and the fire ball. A press while playing spends one boost; with none in
// stock it opens the boost popup instead. A stock of 0 shows a "plus" for its number.
#include <array>
#include <string>

#include "engine/Ref.h"
#include "level/GameTypes.h"

namespace eng {
class UiButton;
class UiText;
}  // namespace eng

namespace riverpop {

class BoostButtons : public eng::Component {
  public:
    // Indexed by BoostType.
    std::array<eng::Ref<eng::UiButton>, 3> buttons;
    std::array<eng::Ref<eng::UiText>, 3> labels;  // "5BallsBoost", "ColorBallBoost", ...

    void FiveBallsBoost() { Press(BoostType::FiveBallsBoost); }
    void ColorBallBoost() { Press(BoostType::ColorBallBoost); }
    void FireBallBoost() { Press(BoostType::FireBallBoost); }
    // Nothing unless the level is being played, not even the click.
    void Press(BoostType boost);
    void OpenBoostShop(BoostType boost);

    // "+" for a stock of 0 or less, else the stock in decimal.
    static std::string GetPlus(int boostCount);
    // A label reading "+" hides and shows its sibling "plus" instead; any other text shows
    // the label and hides the sibling.
    static void SetPlus(eng::UiText& label);

    void update() override;

  private:
    std::array<int, 3> shown_{-2, -2, -2};
    bool shownPlaying_ = false;
};

}  // namespace riverpop
