#include "progress/LIFESAddCounter.h"

#include <cmath>
#include <cstdio>

#include "engine/Scene.h"
#include "engine/Store.h"
#include "level/GameContext.h"
#include "progress/Clock.h"
#include "progress/InitScript.h"
#include "progress/ShopItems.h"

namespace riverpop {

namespace {

// Seconds from the stored exit moment to now. An exit time that cannot be read counts as
// now, and one in the future (the clock was set back) as no time: neither refills the
// lives nor holds the countdown back until the clock catches up.
double SecondsSince(const std::string& dateOfExit, double now) {
    double exit = Clock::ParseDate(dateOfExit);
    if (exit < 0 || !std::isfinite(now) || now <= exit) return 0;
    return now - exit;
}

// Moves a countdown on by `tick` seconds and returns the lives that time brings back. Each
// life takes one full period after the one before, so what is left of the time after a
// life carries over to the next; the countdown is cleared once the lives are full.
int Advance(float& restLifeTimer, int lifes, int cap, double tick, float period) {
    if (lifes >= cap || !(period > 1)) {
        restLifeTimer = 0;
        return 0;
    }
    if (!std::isfinite(tick) || tick < 0) tick = 0;
    double rest = restLifeTimer > 0 ? restLifeTimer : period;
    rest -= tick;
    int granted = 0;
    while (rest <= 1 && lifes + granted < cap) {
        ++granted;
        rest += period;
    }
    restLifeTimer = lifes + granted >= cap ? 0 : static_cast<float>(rest);
    return granted;
}

}  // namespace

std::string LIFESAddCounter::CountdownText(float restLifeTimer, bool full) {
    if (full) return "FULL";
    double rest = std::isfinite(restLifeTimer) ? restLifeTimer : 0;
    // Just after a life the countdown may stand a moment above one period.
    rest = rest < 0 ? 0 : rest > 5999 ? 5999 : rest;
    int m = static_cast<int>(std::floor(rest / 60));
    int s = static_cast<int>(std::floor(rest - 60.0 * m));
    if (s > 59) s = 59;
    char out[16];
    std::snprintf(out, sizeof out, "%02d:%02d", m, s);
    return out;
}

void LIFESAddCounter::CatchUp(InitScript& profile, float totalTimeForRestLife) {
    GameContext& g = Game(profile);
    double now = g.clock().Now();
    int granted = Advance(g.InitScript.RestLifeTimer, g.InitScript.Lifes, g.InitScript.CapOfLife,
                          SecondsSince(g.InitScript.DateOfExit, now), totalTimeForRestLife);
    g.InitScript.RestLifeTimerAt = now;
    auto save = profile.store().transaction();
    if (granted > 0) profile.AddLife(granted);
    profile.SaveLifeTimer();
}

InitScript* LIFESAddCounter::Profile() const { return Game(*this).InitScript.Instance.get(); }

bool LIFESAddCounter::CheckPassedTime() {
    InitScript* p = Profile();
    if (!p) return false;
    CatchUp(*p, TotalTimeForRestLife);
    return Game(*this).InitScript.Lifes < Game(*this).InitScript.CapOfLife;
}

void LIFESAddCounter::TimeCount(double tick) {
    InitScript* p = Profile();
    if (!p) return;
    GameContext::InitScriptState& st = Game(*this).InitScript;
    bool wasSet = st.RestLifeTimer > 0;
    int granted = Advance(st.RestLifeTimer, st.Lifes, st.CapOfLife, tick, TotalTimeForRestLife);
    if (granted > 0) {
        auto save = store().transaction();
        p->AddLife(granted);
        p->SaveLifeTimer();
    } else if (wasSet != (st.RestLifeTimer > 0)) {
        // A countdown started or ended: a restart must not begin it again.
        p->SaveLifeTimer();
    }
}

void LIFESAddCounter::ResetTimer() { Game(*this).InitScript.RestLifeTimer = TotalTimeForRestLife; }

void LIFESAddCounter::BringUpToDate() {
    GameContext::InitScriptState& st = Game(*this).InitScript;
    double now = Game(*this).clock().Now();
    if (st.RestLifeTimerAt < 0) {
        // The first display since the profile was loaded catches up on the time away.
        if (st.Lifes < st.CapOfLife) {
            CheckPassedTime();
        } else {
            st.RestLifeTimer = 0;
        }
        st.RestLifeTimerAt = now;
        return;
    }
    // Every display in the scene shows the one countdown; whichever comes first in a frame
    // moves it on, the others find it current. A clock set back moves it by nothing.
    double tick = now - st.RestLifeTimerAt;
    st.RestLifeTimerAt = now;
    TimeCount(tick > 0 ? tick : 0);
}

void LIFESAddCounter::awake() {
    if (!text) text = gameObject().getComponent<eng::UiText>();
}

void LIFESAddCounter::onEnable() { startTimer = false; }

void LIFESAddCounter::onDisable() {
    InitScript* p = Profile();
    if (!p) return;
    if (Game(*this).InitScript.RestLifeTimerAt >= 0) BringUpToDate();
    p->SaveLifeTimer();
}

void LIFESAddCounter::onApplicationPause(bool paused) {
    if (paused) {
        onDisable();
        return;
    }
    // The next frame counts the time the game was away: the countdown follows the clock.
    startTimer = false;
}

void LIFESAddCounter::update() {
    InitScript* p = Profile();
    if (!p) return;
    GameContext::InitScriptState& st = Game(*this).InitScript;
    if (gameObject().activeInHierarchy() &&
        store().getInt("infinite_life", 0) >= ShopItems::kInfiniteLifeCount &&
        st.Lifes < st.CapOfLife) {
        auto save = store().transaction();
        p->AddLife(st.CapOfLife);
        st.RestLifeTimer = 0;
        p->SaveLifeTimer();
    }
    BringUpToDate();
    startTimer = true;
    Show();
}

void LIFESAddCounter::Show() {
    const GameContext::InitScriptState& st = Game(*this).InitScript;
    bool full = st.Lifes >= st.CapOfLife;
    if (addLifeBtn) addLifeBtn->setActive(!full);
    if (text) {
        text->setEnabled(true);
        text->text = CountdownText(st.RestLifeTimer, full);
    }
}

}  // namespace riverpop
