#pragma once
// The game's only door to the advertising service: it asks for an interstitial, a banner
// or a rewarded advert, and turns each rewarded advert's answer into one yes or no for the
// request that asked, on a later frame. It sits on an object that survives scene loads.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace eng {
class Scene;
}

namespace riverpop {

class AdsService;

class AdsManager : public eng::Component {
  public:
    using RewardFunc = std::function<void(bool)>;

    // The scene's bridge, made (and kept across scene loads) when it has none.
    static AdsManager& Of(eng::Scene& scene);

    void showBanner();
    void showInterstitial();
    // Asks for a rewarded advert; func hears its answer once, on a later frame, inside one
    // save with whatever the answer spends. index is not passed on. Returns the ticket.
    int showRewardVideo(int index, RewardFunc func);
    // Requests still waiting for their answer.
    size_t pending() const { return requests_.size(); }

    void awake() override;
    void update() override;
    void onDestroy() override;

  private:
    struct Request {
        int ticket;
        uint64_t frame;
        RewardFunc func;
    };
    AdsService& service();
    std::vector<Request> requests_;
    int nextTicket_ = 1;
};

}  // namespace riverpop
