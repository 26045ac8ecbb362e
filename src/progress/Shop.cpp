#include "progress/Shop.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/AdsManager.h"
#include "extras/PlayRewards.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "progress/GamePopups.h"
#include "progress/Hint.h"
#include "progress/InitScript.h"
#include "progress/ShopItems.h"

namespace riverpop {

namespace {

constexpr const char* kInfiniteLife = "infinite_life";
constexpr const char* kLastDate = "lastDate";

int InfiniteCount(const eng::Store& st) { return std::max(0, st.getInt(kInfiniteLife, 0)); }

bool ClaimedToday(eng::Scene& s) {
    return s.store().getInt(kLastDate, 0) >= Game(s).clock().Today();
}

}  // namespace

void Shop::onEnable() {
    if (!popup) return;
    eng::Scene& s = scene();
    if (SoundBase* sb = GamePopups::Sounds(s); sb && !sb->swish.empty()) sb->Play(sb->swish[0]);
    if (Game(s).GamePlay.GameStatus() == GameState::Playing)
        Game(s).GamePlay.SetGameStatus(GameState::Pause);
    Refresh();
}

void Shop::CloseMenu() {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    if (SoundBase* sb = GamePopups::Sounds(s); sb && sb->swish.size() > 1) sb->Play(sb->swish[1]);
    gameObject().setActive(false);
    if (Game(s).GamePlay.GameStatus() != GameState::Pause) return;
    // Opened over another popup that holds the level (the boost popup, the pause menu),
    // the shop goes back to it; the level resumes when the last of them closes.
    for (const char* other : {"BoostShop", "MenuPause", "Settings", "LiveShop"})
        if (eng::GameObject* p = GamePopups::CanvasChild(s, other); p && p->activeSelf()) return;
    Game(s).GamePlay.SetGameStatus(GameState::WaitAfterClose);
}

void Shop::start() { Refresh(); }

void Shop::update() { Refresh(); }

void Shop::Refresh() {
    eng::Store& st = store();
    int infinite = InfiniteCount(st);
    if (infinite_life_obj) infinite_life_obj->setActive(infinite < ShopItems::kInfiniteLifeCount);
    if (infiniteText)
        infiniteText->text = std::to_string(infinite) + " of " +
                             std::to_string(ShopItems::kInfiniteLifeCount) + " earned";
    if (gemsText) gemsText->text = std::to_string(Game(*this).InitScript.Gems);
    if (rewardsText) rewardsText->text = std::to_string(PlayRewards::Held(st));
    if (dailyText)
        dailyText->text = ClaimedToday(scene()) ? "Claimed today" : "5 lives and 6 boosts";
}

void Shop::Say(const std::string& message) {
    lastMessage = message;
    Hint::BuildHint(scene(), message);
}

void Shop::OnClick(const std::string& str) {
    ad_tag = str;
    const ShopItem* item = ShopItems::Find(str);
    // A tag that names no item pays nothing and says nothing.
    if (!item) return;
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    if (item->pay == ShopItem::Pay::Gems) {
        InitScript* profile = Game(s).InitScript.Instance.get();
        if (!profile || Game(s).InitScript.Gems < item->price) {
            Say(ShopItems::kNotEnoughCoins);
            return;
        }
        {
            // The gems and the boosts are one save, made before the message says so.
            auto save = store().transaction();
            profile->SpendGems(item->price);
            profile->AddBoost(item->boost, item->amount);
        }
        Say(item->message);
        return;
    }
    // One request at a time: a second press while the first is out would pay twice.
    if (waiting_) return;
    // An item that would pay nothing uses no reward.
    if (std::string why = WouldPayNothing(s, *item); !why.empty()) {
        Say(why);
        return;
    }
    waiting_ = true;
    eng::Ref<Shop> self(this);
    eng::Scene* sp = &s;
    std::string tag = str;
    AdsManager::Of(s).showRewardVideo(0, [self, sp, tag](bool isb) {
        if (Shop* shop = self.get()) {
            shop->GetItems(tag, isb);
            return;
        }
        // The shop has gone (its scene closed): what was paid for is still paid.
        if (const ShopItem* it = ShopItems::Find(tag); it && isb) PayReward(*sp, *it);
    });
}

void Shop::GetItems(const std::string& tag, bool isb) {
    waiting_ = false;
    if (!isb) {
        Say(Game(*this).ads().failureMessage());
        return;
    }
    const ShopItem* item = ShopItems::Find(tag);
    if (!item || item->pay != ShopItem::Pay::Reward) return;
    Say(PayReward(scene(), *item));
    Refresh();
}

std::string Shop::WouldPayNothing(eng::Scene& s, const ShopItem& item) {
    GameContext& game = Game(s);
    bool infinite = InfiniteCount(s.store()) >= ShopItems::kInfiniteLifeCount;
    switch (item.gift) {
        case ShopItem::Gift::DailyPack:
            return ClaimedToday(s) ? ShopItems::kComeBackTomorrow : "";
        case ShopItem::Gift::Lives:
            return infinite || game.InitScript.Lifes >= game.InitScript.CapOfLife
                       ? ShopItems::kLivesFull
                       : "";
        case ShopItem::Gift::InfiniteLife:
            return infinite ? ShopItems::kInfiniteAlready : "";
        default:
            return "";
    }
}

std::string Shop::PayReward(eng::Scene& s, const ShopItem& item) {
    GameContext& game = Game(s);
    // Every scene has a profile; the answer to a request made just before a scene change
    // comes on a later frame, when the next scene's profile is there.
    InitScript* profile = game.InitScript.Instance.get();
    eng::Store& st = s.store();
    auto save = st.transaction();
    switch (item.gift) {
        case ShopItem::Gift::Gems:
            if (profile) profile->AddGems(item.amount);
            break;
        case ShopItem::Gift::Lives:
            if (profile) profile->AddLife(item.amount);
            break;
        case ShopItem::Gift::Boost:
            if (profile) profile->AddBoost(item.boost, item.amount);
            break;
        case ShopItem::Gift::InfiniteLife:
            // Saved with the reward that paid for it.
            st.setInt(kInfiniteLife, InfiniteCount(st) + item.amount);
            break;
        case ShopItem::Gift::DailyPack: {
            // The game's clock, and a stamp that only moves forward: neither a new level
            // nor a restart nor a clock set back gives a second pack on one day.
            int today = game.clock().Today();
            if (st.getInt(kLastDate, 0) >= today) return ShopItems::kComeBackTomorrow;
            if (profile) {
                profile->AddLife(ShopItems::kDailyLives);
                for (BoostType b : {BoostType::FiveBallsBoost, BoostType::FireBallBoost,
                                    BoostType::ColorBallBoost})
                    profile->AddBoost(b, ShopItems::kDailyBoosts);
            }
            st.setInt(kLastDate, today);
            break;
        }
    }
    return item.message;
}

}  // namespace riverpop
