#include "level/GamePlay.h"

#include <algorithm>
#include <cstdlib>

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "extras/AdsManager.h"
#include "extras/OtterAnim.h"
#include "extras/PlayRewards.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/InitScript.h"

namespace riverpop {

void GameContext::GamePlayState::ResetMetrics(float fitScale) {
    x_size = kBaseSize * fitScale;
    y_size = kBaseSize * fitScale;
    bei = kBaseBei * fitScale;
}

namespace {
eng::GameObject* canvasChild(eng::Scene& s, const char* canvas, const char* child) {
    eng::GameObject* c = s.find(canvas);
    return c ? c->findChild(child) : nullptr;
}
void showChild(eng::Scene& s, const char* canvas, const char* child, bool on) {
    if (auto* o = canvasChild(s, canvas, child)) o->setActive(on);
}
void playSound(eng::Scene& s, const std::shared_ptr<const eng::AudioClip>& clip) {
    if (auto* sounds = Game(s).SoundBase.Instance.get()) sounds->Play(clip);
}
// The level's stars and best score, each written only when better than the stored one.
// One save, since unlocking the next level reads the score and the map shows the stars.
// The rewards of new stars, and with firstWinCounts of a first win, go into the same save;
// returns how many were kept, and adds to missed those the cap of rewards held turned away.
int saveResult(eng::Store& store, const mainscript& ms, bool firstWinCounts, int& missed) {
    auto save = store.transaction();
    int score = Game(ms).mainscript.Score();
    int oldStars = InitScript::StoredStars(store, ms.currentLevel);
    bool firstWin =
        firstWinCounts && InitScript::StoredScore(store, ms.currentLevel) <= 0 && oldStars == 0;
    std::string starsKey = InitScript::StarsKey(ms.currentLevel);
    if (store.getInt(starsKey, 0) < ms.stars) store.setInt(starsKey, ms.stars);
    std::string scoreKey = InitScript::ScoreKey(ms.currentLevel);
    if (store.getInt(scoreKey, 0) < score) store.setInt(scoreKey, score);
    int due = (firstWin ? 1 : 0) + std::max(0, ms.stars - oldStars);
    int kept = PlayRewards::Earn(store, firstWin, ms.stars - oldStars);
    missed += due - kept;
    return kept;
}
}  // namespace

void GamePlay::awake() { Game(*this).GamePlay.Instance = this; }

void GamePlay::start() {
    Game(*this).GamePlay.Instance = this;
    if (auto* canvas = scene().find("otterCanvas"))
        if (auto* otter = canvas->findChild("otter")) otterAnim = otter->getComponent<OtterAnim>();
}

void GamePlay::onDestroy() {
    auto& instance = Game(*this).GamePlay.Instance;
    if (instance.get() == this) instance = nullptr;
}

GameState GameContext::GamePlayState::GameStatus() const {
    return Instance ? Instance->gameStatus : GameState::BlockedGame;
}

void GameContext::GamePlayState::SetGameStatus(GameState requested) {
    if (riverpop::GamePlay* gp = Instance.get()) gp->SetGameStatus(requested);
}

void GamePlay::SetGameStatus(GameState requested) {
    GamePlay* gp = this;
    GameState old = gp->gameStatus;
    GameState stored = requested;
    switch (requested) {
        case GameState::GameOver:
            if (old != GameState::GameOver) gp->startRoutine(gp->LoseAction());
            break;
        case GameState::Win:
            if (old != GameState::Win && !gp->winStarted) {
                // Marked before the routine runs, so a request made inside it cannot
                // start a second win flow.
                gp->gameStatus = GameState::Win;
                gp->startRoutine(gp->WinAction());
            }
            break;
        case GameState::WaitAfterClose:
            gp->gameStatus = GameState::WaitAfterClose;
            // A second close restarts the wait: play never resumes sooner than 1 s after
            // the last menu closed.
            if (gp->resumeFlow_) gp->scene().stopRoutine(gp->resumeFlow_);
            gp->resumeFlow_ = gp->startRoutine(gp->WaitAfterClose());
            break;
        case GameState::Tutorial:
            if (old == GameState::Playing || old == GameState::Tutorial)
                stored = GameState::Tutorial;
            else
                stored = GameState::Playing;
            break;
        case GameState::PreTutorial:
            if (old != GameState::PreTutorial && old != GameState::Playing) gp->ShowPreTutorial();
            break;
        case GameState::Pause:
            if (old != GameState::Pause) {
                gp->stateBeforePause = old;
                // Whatever paused it (the menu, a shop): a replay stands still as long.
                Game(*gp).Journal.Add(gp->scene(), "--pause");
            }
            break;
        default:
            break;
    }
    gp->gameStatus = stored;
    // The level holds still under any menu: clean-up, goal checks, flows, timers and
    // visitors wait, and the interface over it goes on.
    gp->scene().setPaused(stored == GameState::Pause);
}

void GamePlay::ResumeAfterMenu() {
    GamePlay* gp = this;
    if (gp->gameStatus != GameState::Pause) return;
    Game(*gp).Journal.Add(gp->scene(), "--resume");
    GameState back = gp->stateBeforePause;
    if (back == GameState::Playing || back == GameState::WaitAfterClose ||
        back == GameState::Pause) {
        SetGameStatus(GameState::WaitAfterClose);
        return;
    }
    // Paused during the start of the level, a chicken rescue or an end-of-level flow: that
    // goes on as it was, without the transition's effects (no flow starts twice).
    gp->gameStatus = back;
    gp->scene().setPaused(false);
}

void GamePlay::ShowPreTutorial() { showChild(scene(), "Canvas", "PreTutorial", true); }

eng::Routine GamePlay::WinAction() {
    eng::Scene& s = scene();
    mainscript* ms = Game(*this).mainscript.Instance.get();
    if (otterAnim) otterAnim->PlayWin();
    if (ms) ms->ShowHideWaitBall(false);
    winStarted = true;
    {
        // The life back and the result are one save. Saved at once, so a game closed
        // during the seconds of the flow keeps the win (and the next level unlocked); the
        // end of the flow saves again with the final score.
        auto save = s.store().transaction();
        if (Game(*this).InitScript.Instance) Game(*this).InitScript.Instance->AddLife(1);
        rewardsMissed = 0;
        if (ms) rewardsEarned = saveResult(s.store(), *ms, true, rewardsMissed);
    }
    showChild(s, "Canvas", "LevelCleared", true);
    if (Game(*this).SoundBase.Instance) playSound(s, Game(*this).SoundBase.Instance->winSound);
    co_await eng::waitSeconds(1.0f);

    if (Game(*this).LevelData.mode == ModeGame::Vertical) {
        co_await eng::waitSeconds(1.0f);
        showChild(s, "CanvasPots", "Black", false);
        co_await eng::waitSeconds(0.5f);
    }

    for (auto* o : s.findWithTag("Ball"))
        if (auto* b = o->getComponent<ball>()) b->StartFall();
    std::vector<eng::Ref<ball>> remembered;
    // Read again after every wait: a pointer kept across one may point at nothing.
    ms = Game(*this).mainscript.Instance.get();
    if (ms && ms->Balls)
        for (auto* child : std::vector<eng::GameObject*>(ms->Balls->children()))
            if (auto* b = child->getComponent<ball>()) {
                remembered.push_back(b);
                b->StartFall();
            }

    while (Game(*this).LevelData.LimitAmount() > 0) {
        ms = Game(*this).mainscript.Instance.get();
        if (!ms) break;
        Grid* catapult = ms->boxCatapult ? ms->boxCatapult->getComponent<Grid>() : nullptr;
        if (catapult && catapult->Busy()) {
            Game(*this).LevelData.SetLimitAmount(Game(*this).LevelData.LimitAmount() - 1);
            eng::GameObject* b = catapult->Busy();
            catapult->SetBusy(nullptr);
            if (ms->Balls) b->setParent(ms->Balls.get());
            b->setTag("Ball");
            if (auto* bc = b->getComponent<ball>()) bc->PushBallAFterWin();
        }
        co_await eng::endOfFrame();
    }
    for (auto& r : remembered)
        if (r) r->StartFall();
    co_await eng::waitSeconds(2.0f);

    while (s.findFirstWithTag("Ball")) co_await eng::waitSeconds(0.1f);

    if (Game(*this).SoundBase.Instance) playSound(s, Game(*this).SoundBase.Instance->aplauds);
    ms = Game(*this).mainscript.Instance.get();
    // Stars that the thrown remaining moves bring are earned too.
    if (ms) rewardsEarned += saveResult(s.store(), *ms, false, rewardsMissed);
    showChild(s, "Canvas", "LevelCleared", false);
    showChild(s, "Canvas", "MenuComplete", true);
}

eng::Routine GamePlay::LoseAction() {
    eng::Scene& s = scene();
    if (otterAnim) otterAnim->PlayFail();
    if (Game(*this).mainscript.Instance) Game(*this).mainscript.Instance->ShowHideWaitBall(false);
    if (Game(*this).SoundBase.Instance) playSound(s, Game(*this).SoundBase.Instance->OutOfMoves);
    showChild(s, "Canvas", "OutOfMoves", true);
    co_await eng::waitSeconds(1.5f);
    showChild(s, "Canvas", "OutOfMoves", false);
    if (Game(*this).LevelData.LimitAmount() <= 0) showChild(s, "Canvas", "MenuPreGameOver", true);
    co_await eng::waitSeconds(0.1f);
    AdsManager::Of(s).showInterstitial();
}

eng::Routine GamePlay::WaitAfterClose() {
    co_await eng::waitSeconds(1.0f);
    resumeFlow_ = 0;
    // A menu opened again meanwhile, or a level that has ended, is not resumed under it.
    if (gameStatus != GameState::WaitAfterClose && gameStatus != GameState::Playing) co_return;
    Game(*this).GamePlay.SetGameStatus(GameState::Playing);
    if (otterAnim) otterAnim->PlayIdle();
    if (Game(*this).mainscript.Instance) Game(*this).mainscript.Instance->ShowHideWaitBall(true);
}

void GamePlay::update() {
    if (!Game(*this).GamePlay.developmentKeys) return;
    eng::Input& in = input();
    if (in.key(eng::Key::W)) Game(*this).GamePlay.SetGameStatus(GameState::Win);
    if (in.key(eng::Key::L)) {
        Game(*this).LevelData.SetLimitAmount(0);
        Game(*this).GamePlay.SetGameStatus(GameState::GameOver);
    }
    if (in.key(eng::Key::D) && Game(*this).mainscript.Instance)
        Game(*this).mainscript.Instance->destroyAllballs();
    if (in.key(eng::Key::M)) Game(*this).LevelData.SetLimitAmount(1);
}

}  // namespace riverpop
