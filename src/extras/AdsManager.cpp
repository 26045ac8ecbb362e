#include "extras/AdsManager.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "extras/AdsService.h"
#include "level/GameContext.h"

namespace riverpop {

AdsManager& AdsManager::Of(eng::Scene& scene) {
    if (AdsManager* live = Game(scene).AdsManager.Instance.get();
        live && !live->gameObject().destroyRequested())
        return *live;
    return *scene.createObject("AdsManager")->addComponent<AdsManager>();
}

void AdsManager::awake() {
    scene().dontDestroyOnLoad(&gameObject());
    // A shop over a paused level still hears its answers.
    gameObject().setRunsWhilePaused(true);
    Game(*this).AdsManager.Instance = this;
}

void AdsManager::onDestroy() {
    if (Game(*this).AdsManager.Instance.get() == this) Game(*this).AdsManager.Instance = nullptr;
}

AdsService& AdsManager::service() { return Game(*this).ads(); }

void AdsManager::showBanner() { service().showAds("Banner", 0); }

void AdsManager::showInterstitial() { service().showAds("Inter", 0); }

int AdsManager::showRewardVideo(int, RewardFunc func) {
    int ticket = nextTicket_++;
    if (nextTicket_ <= 0) nextTicket_ = 1;
    requests_.push_back({ticket, scene().frameCount(), std::move(func)});
    service().showAds("Reward", ticket);
    return ticket;
}

void AdsManager::update() {
    // Answers are read in the order asked; one not known yet holds back none of the others.
    for (size_t i = 0; i < requests_.size();) {
        if (requests_[i].frame >= scene().frameCount()) {
            ++i;
            continue;
        }
        eng::Store& st = store();
        // What the answer spends and what the item pays are one save: a kill between them
        // leaves neither.
        auto save = st.transaction();
        std::optional<bool> answer = service().answer(requests_[i].ticket, st);
        if (!answer) {
            ++i;
            continue;
        }
        RewardFunc func = std::move(requests_[i].func);
        requests_.erase(requests_.begin() + static_cast<std::ptrdiff_t>(i));
        if (func) func(*answer);
    }
}

}  // namespace riverpop
