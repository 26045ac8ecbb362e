/*
 * Feeds a recorded play back to a running game, one step at a time. After each game frame the
 * owner calls handlePopups, which closes tips and answers the out-of-moves offer, and then
 * afterFrame, which makes the step at next_ once its frame has come. The static helpers do the
 * clicking and report whether the game took the action; when one returns false, next_ stays put
 * and the same step is tried again on the following frame.
 */
#include "app/ReplayFeeder.h"

#include "bubbles/ball.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/creatorBall.h"
#include "progress/ContinueOffer.h"
#include "progress/InitScript.h"
#include "progress/MenuPopups.h"

namespace riverpop {

ReplayFeeder::ReplayFeeder(std::vector<SimShot> steps, int64_t startAt, int continues,
                           std::function<void(eng::Vec3)> press)
    : steps_(std::move(steps)),
      startAt_(startAt),
      continuesLeft_(continues),
      press_(std::move(press)) {}

int64_t ReplayFeeder::NextFrame(eng::Scene& scene) { return Game(scene).Journal.FrameOf(scene); }

// Walks the tree from r with an explicit stack, so hidden buttons are passed over and an object
// with the right name but no UiButton does not end the search. A null root gives false.
bool ReplayFeeder::ClickButton(eng::GameObject* r, const char* name) {
    if (!r) return false;
    std::vector<eng::GameObject*> stack{r};
    while (!stack.empty()) {
        eng::GameObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name && o->activeInHierarchy())
            if (auto* b = o->getComponent<eng::UiButton>()) {
                b->click();
                return true;
            }
        for (auto* c : o->children()) stack.push_back(c);
    }
    return false;
}

// The enum's value is the index into kButtons, so the names must stay in BoostType's order.
bool ReplayFeeder::PressBoost(eng::Scene& scene, BoostType boost) {
    static const char* const kButtons[] = {"BoostFiveBalls", "BoostColorBall", "BoostFireBall"};
    size_t i = static_cast<size_t>(boost);
    InitScript* profile = Game(scene).InitScript.Instance.get();
    if (i >= std::size(kButtons) || !profile ||
        Game(scene).GamePlay.GameStatus() != GameState::Playing)
        return false;
    // One in stock first: a replay shows the play, not the shop.
    if (profile->StoredBoost(boost) < 1) profile->AddBoost(boost, 1);
    return ClickButton(scene.find("Canvas"), kButtons[i]);
}

// The click alone proves nothing, as the game may ignore it; waitForAnim being set afterwards is
// taken as the sign that the swap began.
bool ReplayFeeder::PressSwap(eng::Scene& scene) {
    return ClickButton(scene.find("Canvas"), "Change") && Game(scene).Grid.waitForAnim;
}

bool ReplayFeeder::Pause(eng::Scene& scene) {
    GameContext& g = Game(scene);
    if (!g.GamePlay.Instance) return false;
    if (g.GamePlay.GameStatus() == GameState::Pause) return true;
    // The pause menu where it can open (the player may have paused through a shop: the
    // game stands still the same way).
    MenuPopups::OpenPause(scene);
    // Reached when the menu did not pause the game; the state is then set directly, so the step
    // still counts as made.
    if (g.GamePlay.GameStatus() != GameState::Pause) g.GamePlay.SetGameStatus(GameState::Pause);
    return true;
}

bool ReplayFeeder::Resume(eng::Scene& scene) {
    GameContext& g = Game(scene);
    GamePlay* gp = g.GamePlay.Instance.get();
    if (!gp) return false;
    // A game that is not paused has nothing to resume, so the step counts as done rather than
    // holding up those behind it.
    if (g.GamePlay.GameStatus() != GameState::Pause) return true;
    eng::GameObject* canvas = scene.find("Canvas");
    eng::GameObject* menu = canvas ? canvas->findChild("MenuPause") : nullptr;
    if (menu && menu->activeInHierarchy()) ClickButton(menu, "Resume");
    // Still paused after the click, or there was no open menu to click: the menu is hidden and the
    // level resumed by hand.
    if (g.GamePlay.GameStatus() == GameState::Pause) {
        if (menu) menu->setActive(false);
        gp->ResumeAfterMenu();
    }
    return true;
}

void ReplayFeeder::handlePopups(eng::Scene& s) {
    if (s.sceneName() != "game") return;
    eng::GameObject* canvas = s.find("Canvas");
    if (!canvas) return;
    if (eng::GameObject* tut = canvas->findChild("Tutorial"); tut && tut->activeInHierarchy())
        ClickButton(tut, "Close");
    eng::GameObject* offer = canvas->findChild("MenuPreGameOver");
    if (!offer || !offer->activeInHierarchy()) return;
    if (continuesLeft_ > 0) {
        --continuesLeft_;
        // The player had the gems; a fresh profile may not.
        auto* buy = offer->getComponent<ContinueOffer>();
        InitScript* profile = Game(s).InitScript.Instance.get();
        // Only the shortfall is added: with a price of 12 and 5 gems held, 7 are given.
        if (buy && profile && Game(s).InitScript.Gems < buy->price)
            profile->AddGems(buy->price - Game(s).InitScript.Gems);
        ClickButton(offer, "BuyMoves");
    } else {
        ClickButton(offer, "GiveUp");
        declined_ = true;
    }
}

void ReplayFeeder::afterFrame(eng::Scene& s) {
    GameContext& g = Game(s);
    int64_t now = NextFrame(s);
    if (eng::GameObject* canvas = s.find("Canvas"))
        if (eng::GameObject* pre = canvas->findChild("PreTutorial");
            pre && pre->activeInHierarchy() && (startAt_ < 0 || now >= startAt_)) {
            ClickButton(pre, "Close");
            // The level's tutorial page that follows is closed at once, as the simulator
            // closes it.
            if (eng::GameObject* tut = canvas->findChild("Tutorial");
                tut && tut->activeInHierarchy())
                ClickButton(tut, "Close");
        }
    if (next_ >= steps_.size()) return;
    const SimShot& step = steps_[next_];
    // With two steps both marked 100, the first is made at frame 100 and the second on the next
    // call; a negative frame means as soon as possible.
    if (step.at >= 0 && now < step.at) return;
    // One step a frame, each once the game lets it through, as a player's would.
    if (step.pause) {
        if (!Pause(s)) return;
    } else if (step.resume) {
        if (!Resume(s)) return;
    } else if (step.swap) {
        if (!PressSwap(s)) return;
    } else if (step.boost) {
        if (!PressBoost(s, *step.boost)) return;
    } else {
        eng::Vec3 aim{step.x, step.y, 0};
        if (step.atCell && g.creatorBall.Instance)
            if (eng::GameObject* c = g.creatorBall.Instance->GetSquare(step.row, step.col))
                aim = c->position();
        ball* b = ball::InCatapult(s);
        // Checked before pressing, because a press the game ignored would still use up the step.
        if (!b || !b->WouldLaunchAt(aim) || g.Grid.waitForAnim) return;
        press_(aim);
    }
    ++next_;
}

}  // namespace riverpop
