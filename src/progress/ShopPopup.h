#pragma once
// Builds the gem shop ("Shop"), hidden under a scene's "Canvas": the balances of gems and
// rewards, a card for every item with its price from the item table, and a close button.
namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace riverpop {

class ShopPopup {
  public:
    static eng::GameObject* Build(eng::Scene& scene, eng::GameObject* canvas);
    // The card's buy button of an item, by its tag ("Buy_coinx10").
    static const char* ButtonPrefix() { return "Buy_"; }
};

}  // namespace riverpop
