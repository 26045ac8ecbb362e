#pragma once
// The boost popup ("BoostShop"), opened by a boost button with no stock. It pauses the
// level and shows the boost. Buying here comes with the shops; until then it says how
// boosts are earned, and its button closes it and play resumes.
#include <array>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "level/GameTypes.h"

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
        "Adds five moves to the level at once.",
        "Arms the next shot: it pops every\nbubble around the spot where it lands.",
        "Arms the next shot: it burns through\nup to nine bubbles on its way."};
    static constexpr const char* kHowEarned =
        "You have none left. Boosts are earned in the shop:\nfive for 15 gems or for watching "
        "an advert,\nand two of each come with the daily supply pack.";
    eng::Ref<eng::UiImage> icon;
    eng::Ref<eng::UiText> title, description, earned;
    BoostType boostType = BoostType::FiveBallsBoost;

    // Pauses the level and shows the popup for that boost.
    void SetBoost(BoostType boost);
    // The popup's button: closes it; a paused level resumes after its short delay.
    void CloseMenu();
};

}  // namespace riverpop
