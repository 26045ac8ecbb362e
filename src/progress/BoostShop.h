#pragma once
// The boost popup ("BoostShop"), opened by a boost button with no stock. It pauses the
// level while it is open and shows the boost with its gem price; buying uses it at once.
#include <array>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "level/GameTypes.h"
#include "progress/ShopItems.h"

namespace eng {
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace riverpop {

class BoostShop : public eng::Component {
  public:
    // Indexed by BoostType.
    std::array<std::shared_ptr<eng::Sprite>, 3> icons;
    std::array<std::string, 3> titles{"Five more moves", "Colour bomb", "Fire ball"};
    // Texts break their lines only where they say so.
    std::array<std::string, 3> descriptions{
        "Adds five moves to this level.",
        "Arms the next shot: it pops every\nbubble around the spot where it lands.",
        "Arms the next shot: it burns through\nup to nine bubbles on its way."};
    std::array<int, 3> prices{ShopItems::kBoostPrices};
    eng::Ref<eng::UiImage> icon;
    eng::Ref<eng::UiText> title, description, price, balance;
    BoostType boostType = BoostType::FiveBallsBoost;

    // Pauses the level and shows the popup for that boost.
    void SetBoost(BoostType boost);
    // Keeps the level paused while the popup is open.
    void update() override;
    // The buy button: with enough gems the boost is bought, used at once and the popup
    // closes; otherwise the gem shop opens over it.
    void BuyBoost();
    // The close button: a paused level resumes after its short delay.
    void CloseMenu();
};

}  // namespace riverpop
