#include "progress/AnimationManager.h"

#include <cstdlib>
#include <string>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/GamePopups.h"
#include "progress/Hint.h"
#include "progress/InitScript.h"
#include "progress/ShopItems.h"

namespace riverpop {

namespace {

void PlayClip(eng::Scene& s, SoundBase::Clip SoundBase::*clip) {
    if (SoundBase* sb = GamePopups::Sounds(s)) sb->Play(sb->*clip);
}

void PlaySwish(eng::Scene& s, size_t i) {
    if (SoundBase* sb = GamePopups::Sounds(s); sb && sb->swish.size() > i) sb->Play(sb->swish[i]);
}

eng::GameObject* Path(eng::GameObject* root, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (!root) return nullptr;
        root = root->findChild(n);
    }
    return root;
}

// The first object of that name that carries an audio source (as the profile finds it).
eng::AudioSource* NamedSource(eng::Scene& scene, const char* name) {
    eng::AudioSource* found = nullptr;
    scene.forEachObject([&](eng::GameObject& o) {
        if (!found && o.name() == name) found = o.getComponent<eng::AudioSource>();
    });
    return found;
}

// A switch: the indicator shows the channel off; the volume and the stored key follow it.
void Toggle(eng::Scene& s, eng::GameObject* off, eng::AudioSource* source, const char* key) {
    bool nowOff = off ? !off->activeSelf() : s.store().getInt(key, 1) != 0;
    if (source) source->setVolume(nowOff ? 0.0f : 1.0f);
    if (off) off->setActive(nowOff);
    s.store().setInt(key, nowOff ? 0 : 1);
    s.store().save();
}

// The popups that hold a level paused while any of them is open.
constexpr const char* kPausingPopups[] = {"MenuPause", "Settings", "LiveShop", "Shop",
                                          "BoostShop", "MenuPlay", "Tutorial"};

}  // namespace

bool AnimationManager::Is(const char* name) const { return gameObject().name() == name; }

bool AnimationManager::ShowPopup(eng::Scene& scene, const char* name) {
    eng::GameObject* p = GamePopups::CanvasChild(scene, name);
    if (!p) return false;
    p->setAsLastSibling();
    p->setActive(true);
    return true;
}

void AnimationManager::onEnable() {
    eng::Scene& s = scene();
    if (PlayOnEnable) PlaySwish(s, 0);
    if (Is("MenuPlay")) ShowMenuPlayStars();
    if (Is("Settings") || Is("MenuPause")) ShowSwitches();
}

void AnimationManager::ShowMenuPlayStars() {
    eng::GameObject* image = gameObject().findChild("Image");
    int level = store().getInt("OpenLevel", 0);
    int n = InitScript::StoredStars(store(), level);
    for (int i = 1; i <= 3; ++i)
        if (eng::GameObject* star = image ? image->findChild("Star" + std::to_string(i)) : nullptr)
            star->setActive(i <= n);
    if (eng::GameObject* title = image ? image->findChild("Title") : nullptr)
        if (auto* t = title->getComponent<eng::UiText>())
            t->text = "Level " + std::to_string(level);
}

void AnimationManager::ShowSwitches() {
    eng::GameObject* root = &gameObject();
    if (eng::GameObject* off = Path(root, {"Image", "Sound", "SoundOff"}))
        off->setActive(store().getInt("Sound", 0) == 0);
    if (eng::GameObject* off = Path(root, {"Image", "Music", "MusicOff"}))
        off->setActive(store().getInt("Music", 0) == 0);
}

void AnimationManager::OnFinished() {
    GameContext& game = Game(*this);
    if (Is("MenuPlay") && game.InitScript.Instance)
        game.InitScript.Instance->currentTarget =
            game.LevelData.GetTarget(store().getInt("OpenLevel", 0));
}

void AnimationManager::PlaySoundButton() { PlayClip(scene(), &SoundBase::click); }

void AnimationManager::Play() {
    eng::Scene& s = scene();
    PlayClip(s, &SoundBase::click);
    if (Is("MenuPlay")) {
        InitScript* profile = Game(s).InitScript.Instance.get();
        if (profile && Game(s).InitScript.Lifes >= 1) {
            profile->SpendLife(1);
            s.loadScene("game");
        } else {
            BuyLifeShop();
        }
    } else if (Is("PlayMain")) {
        s.loadScene("map");
    } else if (Is("MenuGameOver")) {
        s.loadScene("map");
    }
}

void AnimationManager::CloseMenu() {
    eng::Scene& s = scene();
    PlayClip(s, &SoundBase::click);
    if (Is("MenuPreGameOver")) ShowGameOver();
    // The map loads at the end of the frame; asked last, so nothing here runs after it.
    bool toMap = Is("MenuComplete") || Is("MenuGameOver");
    if (s.sceneName() == "game" && Game(s).GamePlay.GameStatus() == GameState::Pause) {
        // A popup opened from the pause menu (settings, a shop) goes back to that menu;
        // the level resumes only when the last of them closes.
        bool othersOpen = false;
        for (const char* name : kPausingPopups)
            if (eng::GameObject* p = GamePopups::CanvasChild(s, name))
                if (p != &gameObject() && p->activeSelf()) othersOpen = true;
        if (GamePlay* gp = Game(s).GamePlay.Instance.get(); gp && !othersOpen)
            gp->ResumeAfterMenu();
    }
    PlaySwish(s, 1);
    gameObject().setActive(false);
    if (toMap) s.loadScene("map");
}

void AnimationManager::Next() {
    PlayClip(scene(), &SoundBase::click);
    CloseMenu();
}

void AnimationManager::ShowGameOver() {
    eng::Scene& s = scene();
    PlayClip(s, &SoundBase::gameOver);
    ShowPopup(s, "MenuGameOver");
    gameObject().setActive(false);
}

void AnimationManager::PlayTutorial() {
    eng::Scene& s = scene();
    // Only the tutorial shown at the start of play lets it begin: never during the
    // level-start scroll, an end-of-level flow or a pause.
    GameState st = Game(s).GamePlay.GameStatus();
    if (st == GameState::PreTutorial || st == GameState::Tutorial) {
        Game(s).GamePlay.SetGameStatus(GameState::Playing);
        // Play began: a replay closes the pictures before it on the same frame.
        Game(s).Journal.Add(s, "--start");
    }
    PlaySwish(s, 1);
    gameObject().setActive(false);
}

void AnimationManager::BuyGems() {
    PlayClip(scene(), &SoundBase::click);
    ShowPopup(scene(), "Shop");
}

void AnimationManager::BuyLifeShop() {
    PlayClip(scene(), &SoundBase::click);
    ShowPopup(scene(), "LiveShop");
}

void AnimationManager::BuyLife(int price) {
    eng::Scene& s = scene();
    PlayClip(s, &SoundBase::click);
    InitScript* profile = Game(s).InitScript.Instance.get();
    if (!profile || price < 0) return;
    // Full lives (or infinite energy) need no refill: no gems are taken for nothing.
    if (Game(s).InitScript.Lifes >= Game(s).InitScript.CapOfLife ||
        store().getInt("infinite_life", 0) >= ShopItems::kInfiniteLifeCount) {
        Hint::BuildHint(s, ShopItems::kLivesFull);
        return;
    }
    if (Game(s).InitScript.Gems < price) {
        // The gem shop, where the scene has one; a word of why at least.
        if (!ShowPopup(s, "Shop")) Hint::BuildHint(s, "Not enough gems");
        return;
    }
    {
        // One save: never paid without the lives.
        auto save = profile->store().transaction();
        profile->SpendGems(price);
        profile->RestoreLifes();
    }
    CloseMenu();
}

void AnimationManager::ShowSettings(eng::GameObject* menuSettings) {
    PlayClip(scene(), &SoundBase::click);
    if (!menuSettings) return;
    if (menuSettings->activeSelf()) {
        menuSettings->setActive(false);
    } else {
        menuSettings->setAsLastSibling();
        menuSettings->setActive(true);
    }
}

void AnimationManager::SoundOff(eng::GameObject* Off) {
    eng::Scene& s = scene();
    SoundBase* sb = GamePopups::Sounds(s);
    eng::AudioSource* src = sb ? sb->source() : NamedSource(s, "SoundBase");
    Toggle(s, Off, src, "Sound");
}

void AnimationManager::MusicOff(eng::GameObject* Off) {
    eng::Scene& s = scene();
    Toggle(s, Off, NamedSource(s, "Music"), "Music");
}

void AnimationManager::Info() {
    eng::Scene& s = scene();
    if (s.sceneName() == "map" || s.sceneName() == "menu")
        ShowPopup(s, "Tutorial");
    else
        ShowPopup(s, "PreTutorial");
}

void AnimationManager::Quit() {
    eng::Scene& s = scene();
    if (s.sceneName() == "game")
        s.loadScene("map");
    else if (s.sceneName() == "map")
        s.loadScene("menu");
}

}  // namespace riverpop
