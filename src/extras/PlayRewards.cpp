/*
 * Settles rewarded requests from a capped count in the store: showAds records a ticket, answer
 * spends one reward on it, and Earn tops the count up after a win.
 */
#include "extras/PlayRewards.h"

#include <algorithm>

#include "engine/Store.h"

namespace riverpop {

void PlayRewards::showAds(const std::string& kind, int ticket) {
    if (kind == "Reward") pending_.insert(ticket);
}

std::optional<bool> PlayRewards::answer(int ticket, eng::Store& store) {
    // Erasing makes a ticket answerable once: asked again, it gives nullopt and spends nothing.
    if (!pending_.erase(ticket)) return std::nullopt;
    int held = Held(store);
    if (held < 1) return false;
    store.setInt(kKey, held - 1);
    return true;
}

int PlayRewards::Held(const eng::Store& store) {
    if (store.typeOf(kKey) != eng::Store::Type::Int) return 0;
    return std::clamp(store.getInt(kKey, 0), 0, kCap);
}

int PlayRewards::Earn(eng::Store& store, bool firstWin, int newStars) {
    int earned = (firstWin ? 1 : 0) + std::max(0, newStars);
    int held = Held(store);
    // With 4 held and 3 earned, min(3, 5 - 4) keeps 1.
    int kept = std::min(earned, kCap - held);
    if (kept > 0) store.setInt(kKey, held + kept);
    return std::max(0, kept);
}

}  // namespace riverpop
