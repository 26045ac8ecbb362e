// The advertising bridge: each rewarded request hears one answer, on a later frame, and a
// service that answers late or twice pays nothing more; the desktop's rewards earned by
// play answer yes while one is held.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Scene.h"
#include "engine/Store.h"
#include "extras/AdsManager.h"
#include "extras/PlayRewards.h"
#include "level/GameContext.h"

namespace riverpop {
namespace {

constexpr float kFrame = 1.0f / 60;

// A service outside the game that answers yes to every ticket, as often as it is asked,
// once `delay` frames have gone by: the bridge must still deliver one answer per request.
class EagerService : public AdsService {
  public:
    int delay = 0;
    std::vector<std::string> shown;
    int asked = 0;
    void showAds(const std::string& kind, int) override { shown.push_back(kind); }
    std::optional<bool> answer(int, eng::Store&) override {
        ++asked;
        if (delay > 0) {
            --delay;
            return std::nullopt;
        }
        return true;
    }
    std::string failureMessage() const override { return "no"; }
};

struct Bridge {
    explicit Bridge(std::shared_ptr<AdsService> service = {}) {
        GameOptions o;
        o.ads = std::move(service);
        GameContext::Create(scene, o);
    }
    AdsManager& ads() { return AdsManager::Of(scene); }
    eng::Scene scene;
};

TEST(AdsManager, EachRequestHearsOneAnswerOnALaterFrame) {
    Bridge b;
    b.scene.store().setInt(PlayRewards::kKey, 1);
    std::vector<std::pair<int, bool>> heard;
    b.ads().showRewardVideo(0, [&](bool yes) { heard.push_back({1, yes}); });
    b.ads().showRewardVideo(0, [&](bool yes) { heard.push_back({2, yes}); });
    EXPECT_TRUE(heard.empty()) << "never in the frame of the request";
    for (int i = 0; i < 10; ++i) b.scene.frame(kFrame);
    // One reward held: the first request is paid, the second is told no; each once.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(1, true));
    EXPECT_EQ(heard[1], std::make_pair(2, false));
    EXPECT_EQ(PlayRewards::Held(b.scene.store()), 0);
    EXPECT_EQ(b.ads().pending(), 0u);
}

TEST(AdsManager, ALateOrRepeatedAnswerPaysNothingMore) {
    auto service = std::make_shared<EagerService>();
    service->delay = 3;
    Bridge b(service);
    int yes = 0;
    b.ads().showRewardVideo(0, [&](bool) { ++yes; });
    b.scene.frame(kFrame);
    b.ads().showInterstitial();
    b.ads().showBanner();
    for (int i = 0; i < 20; ++i) b.scene.frame(kFrame);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(service->asked, 4) << "asked until known, then never again";
    EXPECT_EQ(service->shown, (std::vector<std::string>{"Reward", "Inter", "Banner"}));
}

TEST(AdsManager, TheBridgeSurvivesASceneLoadWithItsRequests) {
    Bridge b;
    b.scene.registerScene("next", [](eng::Scene&) {});
    b.scene.store().setInt(PlayRewards::kKey, 1);
    bool paid = false;
    b.ads().showRewardVideo(0, [&](bool yes) { paid = yes; });
    b.scene.loadScene("next");
    for (int i = 0; i < 3; ++i) b.scene.frame(kFrame);
    EXPECT_TRUE(paid);
}

TEST(PlayRewards, OneForAFirstWinAndEachNewStarUpToTheCap) {
    struct Case {
        int held;
        bool firstWin;
        int newStars;
        int kept, heldAfter;
    };
    const Case cases[] = {
        {0, true, 3, 4, 4}, {0, false, 0, 0, 0}, {3, true, 3, 2, 5},
        {5, true, 1, 0, 5}, {2, false, 1, 1, 3}, {0, false, -2, 0, 0},
    };
    for (const Case& c : cases) {
        eng::Scene s;
        s.store().setInt(PlayRewards::kKey, c.held);
        EXPECT_EQ(PlayRewards::Earn(s.store(), c.firstWin, c.newStars), c.kept);
        EXPECT_EQ(PlayRewards::Held(s.store()), c.heldAfter);
    }
    // A damaged count reads as the nearest sane one.
    eng::Scene s;
    s.store().setInt(PlayRewards::kKey, -7);
    EXPECT_EQ(PlayRewards::Held(s.store()), 0);
    s.store().setString(PlayRewards::kKey, "lots");
    EXPECT_EQ(PlayRewards::Held(s.store()), 0);
}

}  // namespace
}  // namespace riverpop
