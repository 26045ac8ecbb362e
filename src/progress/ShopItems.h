#pragma once
// What the shops sell and for how much: the one table the popups, the shop, the simulator
// and the economy run read. Labels are made from it, never read back from a label.
#include <array>
#include <string>
#include <vector>

#include "level/GameTypes.h"

namespace riverpop {

struct ShopItem {
    enum class Pay { Gems, Reward };
    enum class Gift { Gems, Lives, Boost, InfiniteLife, DailyPack };
    const char* tag;
    Pay pay;
    int price;  // gems, or rewards
    Gift gift;
    int amount;
    BoostType boost;
    const char* message;
    const char* title;  // the shop's card
    const char* icon;
};

class ShopItems {
  public:
    static const std::vector<ShopItem>& All();
    // The item of that tag, or none.
    static const ShopItem* Find(const std::string& tag);

    // The boost popup's price of one boost, indexed by BoostType.
    static constexpr std::array<int, 3> kBoostPrices{6, 5, 5};
    // The out-of-moves offer.
    static constexpr int kContinuePrice = 6;
    static constexpr int kContinueMoves = 5;
    // The life shop's refill to the cap.
    static constexpr int kLifeRefillPrice = 10;
    // The daily pack: lives, and this many of each boost.
    static constexpr int kDailyLives = 5;
    static constexpr int kDailyBoosts = 2;
    // Infinite energy holds from this many.
    static constexpr int kInfiniteLifeCount = 5;

    static constexpr const char* kNotEnoughCoins = "Not enough coins.";
    static constexpr const char* kComeBackTomorrow = "Come back tomorrow.";
    static constexpr const char* kLivesFull = "Your lives are full";
    static constexpr const char* kInfiniteAlready = "You have infinite energy already.";
};

}  // namespace riverpop
