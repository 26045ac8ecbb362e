#pragma once
// A shop popup's items ("Shop", and the life shop's reward item): boost packs for gems,
// and gems, lives, boosts, infinite energy and the daily pack for a rewarded item, which
// the advertising bridge answers on a later frame. Every result is a floating message.
#include <string>

#include "engine/Ref.h"

namespace eng {
class GameObject;
class Scene;
class UiText;
}  // namespace eng

namespace riverpop {

struct ShopItem;

class Shop : public eng::Component {
  public:
    // The infinite-energy offer, shown while fewer than five have been earned.
    eng::Ref<eng::GameObject> infinite_life_obj;
    // The daily pack's card, which says when it has been claimed today.
    eng::Ref<eng::UiText> dailyText;
    // The infinite-energy card's count so far.
    eng::Ref<eng::UiText> infiniteText;
    // The balances shown in the shop.
    eng::Ref<eng::UiText> gemsText, rewardsText;
    // The item chosen last.
    std::string ad_tag;
    // The last message shown (the simulator prints it).
    std::string lastMessage;
    // The shop is the popup itself ("Shop"): shown over a level in play it holds the level
    // paused, and CloseMenu closes it. A shop on another popup leaves that to the popup.
    bool popup = false;

    void onEnable() override;
    void start() override;
    void update() override;
    // A button of the shop, by the item's tag.
    void OnClick(const std::string& str);
    // The rewarded item's answer for the item that asked (tag).
    void GetItems(const std::string& tag, bool isb);
    // The close button of the popup.
    void CloseMenu();
    // A request is out and not answered yet: further reward items wait for it.
    bool waiting() const { return waiting_; }

    // Pays a rewarded item into the profile; returns its message. The caller holds the save.
    static std::string PayReward(eng::Scene& scene, const ShopItem& item);
    // Why a rewarded item would pay nothing now (claimed today, lives full), or empty.
    static std::string WouldPayNothing(eng::Scene& scene, const ShopItem& item);

  private:
    void Say(const std::string& message);
    void Refresh();
    bool waiting_ = false;
};

}  // namespace riverpop
