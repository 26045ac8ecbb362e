#pragma once
// The desktop's reward source: no adverts and no network. A rewarded item is paid with a
// reward earned by play: one for each level won for the first time and one for each new
// star, at most kCap held, kept in the profile under "Rewards". An interstitial or a
// banner shows nothing.
#include <set>

#include "extras/AdsService.h"

namespace riverpop {

class PlayRewards : public AdsService {
  public:
    static constexpr const char* kKey = "Rewards";
    static constexpr int kCap = 5;
    static constexpr const char* kHowToEarn =
        "No reward to use: win a new level or a new star to earn one.";

    void showAds(const std::string& kind, int ticket) override;
    std::optional<bool> answer(int ticket, eng::Store& store) override;
    std::string failureMessage() const override { return kHowToEarn; }

    // The rewards held (0..kCap; a damaged value reads as the nearest sane one).
    static int Held(const eng::Store& store);
    // A won level's rewards: one for a first win, one for each star above the stored best.
    // Returns how many were kept (the cap may keep fewer than earned).
    static int Earn(eng::Store& store, bool firstWin, int newStars);

  private:
    std::set<int> pending_;
};

}  // namespace riverpop
