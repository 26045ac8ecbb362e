#pragma once
// The advertising service outside the game, as the bridge (AdsManager) sees it. A platform
// with adverts puts its own behind this; the desktop game pays rewarded items with rewards
// earned by play (PlayRewards).
#include <optional>
#include <string>

namespace eng {
class Store;
}

namespace riverpop {

class AdsService {
  public:
    virtual ~AdsService() = default;
    // Starts an advert of that kind: "Banner", "Inter" or "Reward". A rewarded advert
    // carries the ticket by which its answer is asked for; the others carry 0.
    virtual void showAds(const std::string& kind, int ticket) = 0;
    // The answer to that rewarded advert, or none while it is not known yet. Asked on a
    // frame after the request; once it is given the ticket is done and later asks get
    // none. What a yes spends is written to store, inside the caller's save.
    virtual std::optional<bool> answer(int ticket, eng::Store& store) = 0;
    // The shop's one line for a no.
    virtual std::string failureMessage() const = 0;
};

}  // namespace riverpop
