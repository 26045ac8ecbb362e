/*
 * Keeps the shops' items in one fixed table and finds them by tag. All builds the table on its
 * first call and returns the same one from then on; Find walks it, so the pointers it gives stay
 * good for as long as the program runs normally.
 */
#include "progress/ShopItems.h"

namespace riverpop {

const std::vector<ShopItem>& ShopItems::All() {
    using P = ShopItem::Pay;
    using G = ShopItem::Gift;
    // The order matters: ShopPopup places its cards in it. Entries whose gift is not Boost still
    // carry a boost type, so check the gift before using that field.
    static const std::vector<ShopItem> items{
        {"g_addballx5", P::Gems, 15, G::Boost, 5, BoostType::FiveBallsBoost, "Get Item Ball x5.",
         "Five moves x5", "boost_moves"},
        {"g_fireballx5", P::Gems, 15, G::Boost, 5, BoostType::FireBallBoost, "Get item Bullet x5",
         "Fire ball x5", "boost_fire"},
        {"g_colorballx5", P::Gems, 15, G::Boost, 5, BoostType::ColorBallBoost,
         "Get item Rainbow x5", "Colour bomb x5", "boost_bomb"},
        {"coinx10", P::Reward, 1, G::Gems, 10, BoostType::FiveBallsBoost, "Get 10 coins.",
         "10 gems", "icon_gem"},
        {"coinx100", P::Reward, 1, G::Gems, 100, BoostType::FiveBallsBoost, "Get 100 coins.",
         "100 gems", "icon_gem"},
        {"lifex5", P::Reward, 1, G::Lives, 5, BoostType::FiveBallsBoost, "Get 5 energy.", "5 lives",
         "icon_heart"},
        {"addballx5", P::Reward, 1, G::Boost, 5, BoostType::FiveBallsBoost, "Get Item Ball x5.",
         "Five moves x5", "boost_moves"},
        {"fireballx5", P::Reward, 1, G::Boost, 5, BoostType::FireBallBoost, "Get item Bullet x5",
         "Fire ball x5", "boost_fire"},
        {"colorballx5", P::Reward, 1, G::Boost, 5, BoostType::ColorBallBoost, "Get item Rainbow x5",
         "Colour bomb x5", "boost_bomb"},
        {"infinite_life", P::Reward, 1, G::InfiniteLife, 1, BoostType::FiveBallsBoost,
         "Get infinite energy.", "Infinite energy", "icon_heart"},
        {"once_a_day", P::Reward, 1, G::DailyPack, 1, BoostType::FiveBallsBoost,
         "Get a daily supply pack.", "Daily pack", "icon_gift"},
    };
    return items;
}

const ShopItem* ShopItems::Find(const std::string& tag) {
    // Compares the text exactly, case included. If two entries shared a tag, the later one could
    // never be found.
    for (const ShopItem& item : All())
        if (tag == item.tag) return &item;
    // An unknown tag gives null, which the caller has to test for.
    return nullptr;
}

}  // namespace riverpop
