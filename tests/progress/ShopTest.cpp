// The shops: every item's effect and message, the failures, the daily pack on the game's
// clock, the boost popup that sells and uses a boost, and purchases that survive a kill.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/AdsManager.h"
#include "extras/PlayRewards.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "progress/BoostShop.h"
#include "progress/FakeClock.h"
#include "progress/InitScript.h"
#include "progress/Shop.h"
#include "progress/ShopItems.h"
#include "progress/ShopPopup.h"
#include "support/KillAtWrite.h"
#include "support/PopupScene.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

// Noon UTC of 2026-12-31 and of the next day: the local date is the same in any time zone
// within 12 hours of UTC.
constexpr double kDec31 = 1798718400;
constexpr double kJan1 = kDec31 + 86400;

class ShopTest : public support::PopupScene {
  protected:
    void SetUp() override { Start(); }

    // A game on a fake clock, with the profile as stored by prepare.
    void Start(const std::function<void(eng::Store&)>& prepare = {}) {
        Build([&](eng::Store& st) {
            GameOptions o;
            o.clock = clock;
            GameContext::Create(*scene, o);
            st.setInt("Lauched", 1);
            st.setInt("Lifes", 5);
            if (prepare) prepare(st);
        });
        scene->frame(kFrame);
        shop = popup("Shop")->getComponent<Shop>();
    }
    eng::Store& store() { return scene->store(); }
    int stock(BoostType b) { return store().getInt(BoostTypeName(b), 0); }
    int gems() { return Game(*scene).InitScript.Gems; }
    void SetGems(int n) {
        store().setInt("Gems", n);
        Game(*scene).InitScript.Gems = n;
    }
    void SetRewards(int n) { store().setInt(PlayRewards::kKey, n); }
    int rewards() { return PlayRewards::Held(store()); }
    // A player's press of the item's button in the open shop, then the frames the answer
    // takes; returns the message shown.
    std::string Buy(const std::string& tag) {
        popup("Shop")->setActive(true);
        shop->lastMessage.clear();
        click("Shop", (std::string(ShopPopup::ButtonPrefix()) + tag).c_str());
        run(0.1f);
        return shop->lastMessage;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kDec31);
    Shop* shop = nullptr;
};

TEST_F(ShopTest, EveryItemPaysItsRewardAndSaysSo) {
    struct Case {
        const char* tag;
        int gems, lives;            // before
        int gemsAfter, livesAfter;  // after
        int moves, fire, colour;    // boost stocks after
        int rewardsAfter;           // of 2 held
        const char* message;
    };
    const Case cases[] = {
        {"g_addballx5", 15, 5, 0, 5, 5, 0, 0, 2, "Get Item Ball x5."},
        {"g_fireballx5", 15, 5, 0, 5, 0, 5, 0, 2, "Get item Bullet x5"},
        {"g_colorballx5", 20, 5, 5, 5, 0, 0, 5, 2, "Get item Rainbow x5"},
        {"coinx10", 3, 5, 13, 5, 0, 0, 0, 1, "Get 10 coins."},
        {"coinx100", 0, 5, 100, 5, 0, 0, 0, 1, "Get 100 coins."},
        {"lifex5", 0, 3, 0, 5, 0, 0, 0, 1, "Get 5 energy."},
        {"addballx5", 0, 5, 0, 5, 5, 0, 0, 1, "Get Item Ball x5."},
        {"fireballx5", 0, 5, 0, 5, 0, 5, 0, 1, "Get item Bullet x5"},
        {"colorballx5", 0, 5, 0, 5, 0, 0, 5, 1, "Get item Rainbow x5"},
        {"once_a_day", 0, 1, 0, 5, 2, 2, 2, 1, "Get a daily supply pack."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Start([&](eng::Store& st) {
            st.setInt("Gems", c.gems);
            st.setInt("Lifes", c.lives);
            st.setInt(PlayRewards::kKey, 2);
        });
        EXPECT_EQ(Buy(c.tag), c.message);
        EXPECT_EQ(gems(), c.gemsAfter);
        EXPECT_EQ(store().getInt("Gems", -1), c.gemsAfter);
        EXPECT_EQ(store().getInt("Lifes", -1), c.livesAfter);
        EXPECT_EQ(stock(BoostType::FiveBallsBoost), c.moves);
        EXPECT_EQ(stock(BoostType::FireBallBoost), c.fire);
        EXPECT_EQ(stock(BoostType::ColorBallBoost), c.colour);
        EXPECT_EQ(rewards(), c.rewardsAfter);
    }
}

TEST_F(ShopTest, FailuresPayNothingAndSayWhy) {
    SetGems(14);
    EXPECT_EQ(Buy("g_fireballx5"), "Not enough coins.");
    EXPECT_EQ(gems(), 14);
    EXPECT_EQ(stock(BoostType::FireBallBoost), 0);
    // No reward held: the answer is no, and the shop says how one is earned.
    EXPECT_EQ(Buy("coinx100"), PlayRewards::kHowToEarn);
    EXPECT_EQ(gems(), 14);
    // An item that would pay nothing uses no reward.
    SetRewards(1);
    EXPECT_EQ(Buy("lifex5"), ShopItems::kLivesFull);
    EXPECT_EQ(rewards(), 1);
    // A tag that names no item: nothing, not even a message.
    shop->lastMessage.clear();
    shop->OnClick("coinx1000");
    run(0.1f);
    EXPECT_EQ(shop->lastMessage, "");
    EXPECT_EQ(rewards(), 1);
}

TEST_F(ShopTest, TheAnswerPaysTheItemThatAskedOnceOnALaterFrame) {
    SetRewards(2);
    popup("Shop")->setActive(true);
    click("Shop", "Buy_coinx10");
    // Pressed again and another item chosen before the answer: neither asks again, and the
    // answer still pays the item that asked.
    click("Shop", "Buy_coinx10");
    click("Shop", "Buy_coinx100");
    EXPECT_EQ(gems(), 0) << "paid in the frame of the press";
    EXPECT_EQ(AdsManager::Of(*scene).pending(), 1u);
    run(0.5f);
    EXPECT_EQ(gems(), 10);
    EXPECT_EQ(rewards(), 1);
    EXPECT_EQ(AdsManager::Of(*scene).pending(), 0u);
}

TEST_F(ShopTest, DailyPackOncePerDayOfTheGamesClock) {
    SetRewards(5);
    store().setInt("Lifes", 1);
    Game(*scene).InitScript.Lifes = 1;
    EXPECT_EQ(Buy("once_a_day"), "Get a daily supply pack.");
    EXPECT_EQ(store().getInt("lastDate", 0), Clock::DayStamp(kDec31));
    // Again on the same day, and after a restart of the game on that day: no reward spent.
    clock->Advance(3600);
    EXPECT_EQ(Buy("once_a_day"), "Come back tomorrow.");
    EXPECT_EQ(rewards(), 4);
    // A new game on the profile as stored (a restart, or another level).
    int lastDate = store().getInt("lastDate", 0);
    Start([&](eng::Store& st) {
        st.setInt("lastDate", lastDate);
        st.setInt(PlayRewards::kKey, 4);
        st.setInt("FireBallBoost", 2);
    });
    EXPECT_EQ(Buy("once_a_day"), "Come back tomorrow.");
    EXPECT_EQ(rewards(), 4);
    // A clock set back a day does not give a second pack either.
    clock->Set(kDec31 - 86400);
    EXPECT_EQ(Buy("once_a_day"), "Come back tomorrow.");
    // January 1 is a new day.
    clock->Set(kJan1);
    EXPECT_EQ(Buy("once_a_day"), "Get a daily supply pack.");
    EXPECT_EQ(stock(BoostType::FireBallBoost), 4);
    EXPECT_EQ(rewards(), 3);
}

TEST_F(ShopTest, TheFifthInfiniteEnergyHidesTheOffer) {
    SetRewards(5);
    eng::GameObject* offer = inside("Shop", "Item_infinite_life");
    ASSERT_NE(offer, nullptr);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(offer->activeSelf()) << i;
        EXPECT_EQ(Buy("infinite_life"), "Get infinite energy.");
        EXPECT_EQ(store().getInt("infinite_life", 0), i);
    }
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_EQ(rewards(), 0);
    // A new game's shop opens with it hidden.
    Start([](eng::Store& st) { st.setInt("infinite_life", 5); });
    popup("Shop")->setActive(true);
    EXPECT_FALSE(inside("Shop", "Item_infinite_life")->activeSelf());
}

TEST_F(ShopTest, BoostPopupSellsTheBoostAndUsesItAtOnce) {
    gamePlay->gameStatus = GameState::Playing;
    Game(*scene).LevelData.SetLimitAmount(3);
    auto* boost = popup("BoostShop")->getComponent<BoostShop>();
    boost->SetBoost(BoostType::ColorBallBoost);
    EXPECT_EQ(boost->title->text, boost->titles[1]);
    EXPECT_EQ(boost->price->text, std::to_string(ShopItems::kBoostPrices[1]));
    run(2);
    EXPECT_EQ(gamePlay->gameStatus, GameState::Pause) << "the level stays paused";
    boost->CloseMenu();

    // Too few gems: the gem shop opens over the popup, which stays.
    SetGems(ShopItems::kBoostPrices[0] - 1);
    gamePlay->gameStatus = GameState::Playing;
    boost->SetBoost(BoostType::FiveBallsBoost);
    click("BoostShop", "Buy");
    EXPECT_TRUE(shown("Shop"));
    EXPECT_TRUE(shown("BoostShop"));
    EXPECT_EQ(Game(*scene).LevelData.LimitAmount(), 3);
    popup("Shop")->getComponent<Shop>()->CloseMenu();
    EXPECT_EQ(gamePlay->gameStatus, GameState::Pause) << "the boost popup still holds it";

    SetGems(ShopItems::kBoostPrices[0] + 1);
    click("BoostShop", "Buy");
    EXPECT_EQ(gems(), 1);
    EXPECT_EQ(Game(*scene).LevelData.LimitAmount(), 8);
    EXPECT_EQ(stock(BoostType::FiveBallsBoost), 0) << "bought and used";
    EXPECT_FALSE(shown("BoostShop"));
    EXPECT_EQ(gamePlay->gameStatus, GameState::WaitAfterClose);
}

// A shop on a store file in a child process killed right after its k-th write: the reward
// (or the gems) and what they bought are one save, so a kill leaves both or neither.
TEST(ShopKillTest, APurchaseSurvivesAKillWholeOrNotAtAll) {
    struct Case {
        const char* tag;
        const char* spentKey;
        int spentBefore;
        const char* paidKey;
        int paid;
    };
    const Case cases[] = {{"coinx100", PlayRewards::kKey, 1, "Gems", 100},
                          {"g_addballx5", "Gems", 15, "FiveBallsBoost", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        support::TempDir dir;
        bool finished = false;
        for (int k = 1; k < 40 && !finished; ++k) {
            std::string path = dir.path() + "/" + std::to_string(k);
            auto end = support::KillAtWrite::run(k, [&](support::KillAtWrite& killer) {
                std::ostringstream log;
                auto st = eng::Store::open(path, log);
                st->setInt("Lauched", 1);
                st->setInt(c.spentKey, c.spentBefore);
                killer.arm(*st);
                eng::Scene s(eng::SceneServices{st.get()});
                eng::GameObject* canvas = s.createObject("Canvas");
                canvas->addComponent<eng::Canvas>();
                s.createObject("Profile")->addComponent<InitScript>();
                ShopPopup::Build(s, canvas)->setActive(true);
                s.frame(1.0f / 60);
                canvas->findChild("Shop")->getComponent<Shop>()->OnClick(c.tag);
                for (int i = 0; i < 5; ++i) s.frame(1.0f / 60);
                return true;
            });
            ASSERT_NE(end, support::KillAtWrite::End::Failed) << k;
            finished = end == support::KillAtWrite::End::Finished;
            std::ostringstream log;
            auto st = eng::Store::open(path, log);
            bool spent = st->getInt(c.spentKey, 0) == 0;
            bool paid = st->getInt(c.paidKey, 0) == c.paid;
            EXPECT_EQ(spent, paid) << "killed at write " << k;
            if (finished) {
                EXPECT_TRUE(paid);
            }
        }
        EXPECT_TRUE(finished);
    }
}

}  // namespace
}  // namespace riverpop
