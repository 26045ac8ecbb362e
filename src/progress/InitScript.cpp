#include "progress/InitScript.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/LevelData.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {

constexpr const char* kOpenLevel = "OpenLevel";
constexpr const char* kGems = "Gems";
constexpr const char* kLifes = "Lifes";
constexpr const char* kRestLifeTimer = "RestLifeTimer";
constexpr const char* kDateOfExit = "DateOfExit";
constexpr const char* kLauched = "Lauched";
constexpr const char* kMusic = "Music";
constexpr const char* kSound = "Sound";

int ClampTo(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}

// An int key as the profile uses it: a mistyped key reads as absent, an out-of-range value
// is pulled into range and written back so that every later reader agrees.
int ReadInt(eng::Store& store, const char* key, int def, int lo, int hi) {
    if (store.typeOf(key) != eng::Store::Type::Int) return def;
    int stored = store.getInt(key, def);
    int v = ClampTo(stored, lo, hi);
    if (v != stored) store.setInt(key, v);
    return v;
}

eng::GameObject* CanvasChild(eng::Scene& scene, const char* child) {
    eng::GameObject* canvas = scene.find("Canvas");
    return canvas ? canvas->findChild(child) : nullptr;
}

// The first object of that name that carries an audio source: a settings popup may hold
// an unrelated "Music" or "Sound" object of its own.
eng::AudioSource* NamedSource(eng::Scene& scene, const char* name) {
    eng::AudioSource* found = nullptr;
    scene.forEachObject([&](eng::GameObject& o) {
        if (!found && o.name() == name) found = o.getComponent<eng::AudioSource>();
    });
    return found;
}

}  // namespace

// ---- keys -------------------------------------------------------------------------------

std::string InitScript::StarsKey(int level) {
    int64_t n = level;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%s%03lld", n < 0 ? "-" : "",
                  static_cast<long long>(n < 0 ? -n : n));
    return std::string("Level.") + digits + ".StarsCount";
}

std::string InitScript::ScoreKey(int level) { return "Score" + std::to_string(level); }

int InitScript::StoredStars(const eng::Store& store, int level) {
    std::string key = StarsKey(level);
    if (store.typeOf(key) != eng::Store::Type::Int) return 0;
    return ClampTo(store.getInt(key, 0), 0, 3);
}

int InitScript::StoredScore(const eng::Store& store, int level) {
    std::string key = ScoreKey(level);
    if (store.typeOf(key) != eng::Store::Type::Int) return 0;
    return ClampTo(store.getInt(key, 0), 0, INT32_MAX);
}

// ---- operations -------------------------------------------------------------------------

void InitScript::SaveLifes() {
    store().setInt(kLifes, Game(*this).InitScript.Lifes);
    store().save();
}

void InitScript::SaveGems() {
    store().setInt(kGems, Game(*this).InitScript.Gems);
    store().save();
}

void InitScript::AddGems(int count) {
    Game(*this).InitScript.Gems =
        ClampTo(static_cast<int64_t>(Game(*this).InitScript.Gems) + count, 0, INT32_MAX);
    SaveGems();
}

// Callers test the balance first; one that did not still never leaves a debt.
void InitScript::SpendGems(int count) {
    if (count < 0) return;
    Game(*this).InitScript.Gems =
        ClampTo(static_cast<int64_t>(Game(*this).InitScript.Gems) - count, 0, INT32_MAX);
    SaveGems();
}

void InitScript::RestoreLifes() {
    Game(*this).InitScript.Lifes = Game(*this).InitScript.CapOfLife;
    SaveLifes();
}

void InitScript::AddLife(int count) {
    Game(*this).InitScript.Lifes =
        ClampTo(static_cast<int64_t>(Game(*this).InitScript.Lifes) + count, 0,
                Game(*this).InitScript.CapOfLife);
    SaveLifes();
}

int InitScript::GetLife() {
    if (Game(*this).InitScript.Lifes > Game(*this).InitScript.CapOfLife) {
        Game(*this).InitScript.Lifes = Game(*this).InitScript.CapOfLife;
        SaveLifes();
    }
    return Game(*this).InitScript.Lifes;
}

void InitScript::SpendLife(int count) {
    if (Game(*this).InitScript.Lifes < 1 || count < 0) return;
    Game(*this).InitScript.Lifes =
        ClampTo(static_cast<int64_t>(Game(*this).InitScript.Lifes) - count, 0, INT32_MAX);
    SaveLifes();
}

// A bought boost is added to the stock: writing the count instead would throw away the
// boosts the player already had (five, say, and one bought makes one).
void InitScript::BuyBoost(BoostType boostType, int count, int price) {
    // The gems and the stock are one save: never paid without the boost.
    auto save = store().transaction();
    SpendGems(price);
    AddBoost(boostType, count);
}

int InitScript::StoredBoost(BoostType boostType) const {
    const char* key = BoostTypeName(boostType);
    // A damaged negative stock counts as none.
    return *key ? std::max(0, store().getInt(key, 0)) : 0;
}

void InitScript::AddBoost(BoostType boostType, int count) {
    const char* key = BoostTypeName(boostType);
    if (!*key || count <= 0) return;
    store().setInt(key,
                   ClampTo(static_cast<int64_t>(StoredBoost(boostType)) + count, 0, INT32_MAX));
    store().save();
    ReloadBoosts();
}

bool InitScript::SpendBoost(BoostType boostType) {
    const char* key = BoostTypeName(boostType);
    if (!*key) return false;
    // Only a boost in stock is spent; the stock never goes below 0.
    int stored = StoredBoost(boostType);
    if (stored < 1) return false;
    if (boostType == BoostType::ColorBallBoost || boostType == BoostType::FireBallBoost) {
        mainscript* ms = Game(*this).mainscript.Instance.get();
        eng::GameObject* box = ms ? ms->boxCatapult.get() : nullptr;
        Grid* cell = box ? box->getComponent<Grid>() : nullptr;
        eng::GameObject* bubble = cell ? cell->Busy() : nullptr;
        ball* b = bubble ? bubble->getComponent<ball>() : nullptr;
        // Nothing in the catapult (or it is already thrown): the stock stays.
        if (!b || b->launched || b->setTarget) return false;
        // One boost per catapult bubble: a second press before the throw spends nothing.
        if (b->fireBall || b->IsColorBomb() || bubble->tag() == "Ball") return false;
        b->SetBoost(boostType);
    } else {
        Game(*this).LevelData.SetLimitAmount(int64_t{Game(*this).LevelData.LimitAmount()} + 5);
    }
    store().setInt(key, stored - 1);
    store().save();
    ReloadBoosts();
    return true;
}

void InitScript::ReloadBoosts() {
    eng::Store& s = store();
    FiveBallsBoost = s.getInt(BoostTypeName(BoostType::FiveBallsBoost), 0);
    ColorBallBoost = s.getInt(BoostTypeName(BoostType::ColorBallBoost), 0);
    FireBallBoost = s.getInt(BoostTypeName(BoostType::FireBallBoost), 0);
}

void InitScript::SaveLifeTimer() {
    eng::Store& st = store();
    auto save = st.transaction();
    Game(*this).InitScript.DateOfExit = Game(*this).clock().NowText();
    st.setInt(kLifes, Game(*this).InitScript.Lifes);
    st.setFloat(kRestLifeTimer, Game(*this).InitScript.RestLifeTimer);
    st.setString(kDateOfExit, Game(*this).InitScript.DateOfExit);
    st.save();
}

void InitScript::OnLevelClicked(int number) {
    eng::GameObject* menu = CanvasChild(scene(), "MenuPlay");
    if (menu && menu->activeInHierarchy()) return;
    store().setInt(kOpenLevel, number);
    store().save();
    currentTarget = Game(*this).LevelData.GetTarget(number);
    if (menu) menu->setActive(true);
}

// ---- lifecycle --------------------------------------------------------------------------

void InitScript::awake() {
    Game(*this).InitScript.Instance = this;
    eng::Scene& s = scene();
    if (s.sceneName() == "map")
        if (eng::GameObject* menu = CanvasChild(s, "MenuPlay"))
            if (menu->activeSelf()) menu->setActive(false);

    eng::Store& st = store();
    Game(*this).InitScript.RestLifeTimer = st.getFloat(kRestLifeTimer, 0);
    if (!std::isfinite(Game(*this).InitScript.RestLifeTimer) ||
        Game(*this).InitScript.RestLifeTimer < 0)
        Game(*this).InitScript.RestLifeTimer = 0;
    if (Game(*this).InitScript.RestLifeTimer > kMaxRestLifeTimer)
        Game(*this).InitScript.RestLifeTimer = kMaxRestLifeTimer;
    Game(*this).InitScript.DateOfExit = st.getString(kDateOfExit, "");
    // The countdown just read is true at DateOfExit: the next display catches up from there.
    Game(*this).InitScript.RestLifeTimerAt = -1;
    Game(*this).InitScript.Gems = ReadInt(st, kGems, 0, 0, INT32_MAX);
    Game(*this).InitScript.Lifes = ReadInt(st, kLifes, 0, 0, Game(*this).InitScript.CapOfLife);

    if (st.getInt(kLauched, 0) == 0) {
        // One save: a setup cut short would never run again and leave, say, the sound off.
        auto save = st.transaction();
        Game(*this).InitScript.Lifes = Game(*this).InitScript.CapOfLife;
        st.setInt(kGems, Game(*this).InitScript.Gems);
        st.setInt(kLifes, Game(*this).InitScript.Lifes);
        st.setInt(kLauched, 1);
        st.setInt(kMusic, 1);
        st.setInt(kSound, 1);
        st.save();
    }

    int music = ReadInt(st, kMusic, 0, 0, 1);
    int sound = ReadInt(st, kSound, 0, 0, 1);
    if (eng::AudioSource* src = NamedSource(s, "Music")) src->setVolume(static_cast<float>(music));
    eng::AudioSource* effects =
        Game(*this).SoundBase.Instance ? Game(*this).SoundBase.Instance->source() : nullptr;
    if (!effects) effects = NamedSource(s, "SoundBase");
    if (effects) effects->setVolume(static_cast<float>(sound));

    ReloadBoosts();
}

void InitScript::onApplicationPause(bool paused) {
    if (!paused) return;
    eng::Store& st = store();
    auto save = st.transaction();
    if (Game(*this).InitScript.RestLifeTimer > 0)
        st.setFloat(kRestLifeTimer, Game(*this).InitScript.RestLifeTimer);
    st.setInt(kLifes, Game(*this).InitScript.Lifes);
    // As on closing: the game scene runs no countdown, so the countdown stored when the map
    // closed goes with the exit time written then, and a pause in a level loses no time.
    if (scene().sceneIndex() != 2) st.setString(kDateOfExit, Game(*this).clock().NowText());
    st.setInt(kGems, Game(*this).InitScript.Gems);
    st.save();
}

void InitScript::onDisable() {
    eng::Store& st = store();
    auto save = st.transaction();
    st.setFloat(kRestLifeTimer, Game(*this).InitScript.RestLifeTimer);
    st.setInt(kLifes, Game(*this).InitScript.Lifes);
    // Index 2 is the game scene, which runs no life countdown: the exit time written when
    // the map closed must stay, so the time spent in the level still counts.
    if (scene().sceneIndex() != 2) st.setString(kDateOfExit, Game(*this).clock().NowText());
    st.setInt(kGems, Game(*this).InitScript.Gems);
    st.save();
}

void InitScript::onDestroy() {
    if (Game(*this).InitScript.Instance.get() == this) Game(*this).InitScript.Instance = nullptr;
}

}  // namespace riverpop
