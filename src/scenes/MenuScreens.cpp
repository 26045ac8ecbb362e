#include "scenes/MenuScreens.h"

#include <string>

#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "extras/RabbitAnim.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "progress/AnimationManager.h"
#include "progress/Counter.h"
#include "progress/InitScript.h"
#include "progress/LIFESAddCounter.h"
#include "progress/LevelMap.h"
#include "progress/MenuPopups.h"
#include "progress/ShopPopup.h"
#include "scenes/ScreenFit.h"

namespace riverpop {

namespace {

constexpr float kMapLift = 220.0f;

void clickSound(eng::Scene& s);

void GamePopupsOpen(eng::Scene& s, const char* name) {
    clickSound(s);
    AnimationManager::ShowPopup(s, name);
}

eng::GameObject* baseScene(eng::Scene& s) {
    eng::GameObject* cam = s.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<eng::Camera>()->orthographicSize = 6.4f;
    ScreenFit::Camera(*cam);
    ScreenFit::Background(s);
    s.createObject("Profile")->addComponent<InitScript>();
    eng::GameObject* canvas = s.createObject("Canvas");
    canvas->addComponent<eng::Canvas>()->sortingOrder = 10;
    return canvas;
}

eng::UiText* text(eng::Scene& s, eng::GameObject* parent, const std::string& str, eng::Vec3 pos,
                  float size, eng::Color color = eng::Color::white()) {
    eng::GameObject* o = s.createObject("Text", parent);
    o->setLocalPosition(pos);
    auto* t = o->addComponent<eng::UiText>();
    t->text = str;
    t->fontSize = size;
    t->size = {900, size * 1.4f};
    t->color = color;
    t->outline = eng::Color::fromHex(0x2e2340);
    return t;
}

eng::UiButton* button(eng::Scene& s, eng::GameObject* parent, const char* name,
                      const char* spriteName, eng::Vec3 pos, eng::Vec2 size) {
    eng::GameObject* o = s.createObject(name, parent);
    o->setLocalPosition(pos);
    auto* b = o->addComponent<eng::UiButton>();
    b->sprite = s.resources().sprite(spriteName);
    b->size = size;
    return b;
}

void clickSound(eng::Scene& s) {
    if (SoundBase* sounds = Game(s).SoundBase.Instance.get()) sounds->Play(sounds->click);
}

// A small "+" beside a balance that opens the popup where more is had.
eng::UiButton* plus(eng::Scene& s, eng::GameObject* bar, const char* name, float x,
                    const char* popup) {
    eng::UiButton* b = button(s, bar, name, "icon_plus", {x, 0, 0}, {78, 78});
    eng::Scene* sp = &s;
    b->onClick = [sp, popup] { GamePopupsOpen(*sp, popup); };
    return b;
}

void profileBar(eng::Scene& s, eng::GameObject* canvas) {
    eng::GameObject* bar = s.createObject("ProfileBar", canvas);
    ScreenFit::TopAnchored(*bar, 860);
    auto* heart = s.createObject("LifesIcon", bar)->addComponent<eng::UiImage>();
    heart->gameObject().setLocalPosition({-420, 0, 0});
    heart->sprite = s.resources().sprite("icon_heart");
    heart->size = {90, 90};
    // The numbers are read from the profile every frame: at build time it has not loaded.
    eng::UiText* lives = text(s, bar, "", {-320, 0, 0}, 60);
    lives->size = {140, 90};
    lives->gameObject().setName("Lifes");
    lives->gameObject().addComponent<Counter>();
    // The time to the next life under the heart, and a button to the life shop while
    // lives are missing.
    eng::UiText* countdown = text(s, bar, "", {-350, -80, 0}, 40);
    countdown->size = {260, 56};
    countdown->gameObject().setName("LifeCountdown");
    auto* timer = countdown->gameObject().addComponent<LIFESAddCounter>();
    timer->addLifeBtn = &plus(s, bar, "AddLifes", -225, "LiveShop")->gameObject();
    // The rewards earned by play, spent in the shop.
    auto* reward = s.createObject("RewardsIcon", bar)->addComponent<eng::UiImage>();
    reward->gameObject().setLocalPosition({20, 0, 0});
    reward->sprite = s.resources().sprite("icon_reward");
    reward->size = {90, 90};
    eng::UiText* rewards = text(s, bar, "", {100, 0, 0}, 60);
    rewards->size = {100, 90};
    rewards->gameObject().setName("Rewards");
    rewards->gameObject().addComponent<Counter>();
    auto* gem = s.createObject("GemsIcon", bar)->addComponent<eng::UiImage>();
    gem->gameObject().setLocalPosition({230, 0, 0});
    gem->sprite = s.resources().sprite("icon_gem");
    gem->size = {90, 90};
    eng::UiText* gems = text(s, bar, "", {335, 0, 0}, 60);
    gems->size = {150, 90};
    gems->gameObject().setName("Gems");
    gems->gameObject().addComponent<Counter>();
    plus(s, bar, "AddGems", 455, "Shop");
}

// A rabbit on the bank beside the Play button. As the title opens it looks round, and its
// clip's last event has it hop; a tap makes it hop again. It stands outside the screen's
// focus scope (the keys never land on it) and before every popup, which cover it.
void rabbit(eng::Scene& s, eng::GameObject* canvas) {
    constexpr eng::Vec3 at{-390, -250, 0};
    eng::GameObject* o = s.createObject("Rabbit", canvas);
    o->setLocalPosition(at);
    auto* b = o->addComponent<eng::UiButton>();
    b->sprite = s.resources().sprite("rabbit");
    b->size = {150, 150};
    auto* anim = o->addComponent<eng::Animation>();
    eng::AnimationClip look;
    look.name = "rabbit_look";
    look.curve(eng::AnimProperty::Rotation,
               eng::AnimationCurve({{0, 0}, {0.35f, 8}, {0.7f, 8}, {1.0f, 0}}));
    look.event(1.0f, "Idle");
    anim->addClip(look);
    eng::AnimationClip hop;
    hop.name = "rabbit_idle";
    hop.curve(eng::AnimProperty::PositionY,
              eng::AnimationCurve(
                  {{0, at.y}, {0.1f, at.y}, {0.3f, at.y + 70}, {0.5f, at.y}, {0.6f, at.y}}));
    hop.curve(
        eng::AnimProperty::ScaleY,
        eng::AnimationCurve({{0, 1}, {0.1f, 0.85f}, {0.2f, 1.08f}, {0.5f, 0.88f}, {0.6f, 1}}));
    hop.curve(eng::AnimProperty::ScaleX,
              eng::AnimationCurve({{0, 1}, {0.1f, 1.1f}, {0.2f, 0.95f}, {0.5f, 1.1f}, {0.6f, 1}}));
    anim->addClip(hop);
    anim->setDefaultClip("rabbit_look");
    anim->playAutomatically = true;
    eng::Ref<RabbitAnim> binding(o->addComponent<RabbitAnim>());
    b->onClick = [binding] {
        if (binding) binding.get()->Idle();
    };
}

}  // namespace

void MenuScreens::BuildTitle(eng::Scene& s) {
    eng::GameObject* canvas = baseScene(s);
    rabbit(s, canvas);
    eng::GameObject* main = s.createObject("PlayMain", canvas);
    auto* ops = main->addComponent<AnimationManager>();
    ops->PlayOnEnable = false;  // it is the screen itself, not a popup over it
    eng::Ref<AnimationManager> ref(ops);
    auto* logo = s.createObject("Logo", main)->addComponent<eng::UiImage>();
    logo->gameObject().setLocalPosition({0, 420, 0});
    logo->sprite = s.resources().sprite("title_logo");
    logo->size = {900, 360};
    logo->gameObject().addComponent<eng::UiAppear>()->duration = 0.5f;
    auto* play = button(s, main, "Play", "button_green", {0, -260, 0}, {520, 170});
    play->onClick = [ref] {
        if (ref) ref->Play();
    };
    text(s, &play->gameObject(), "Play", {0, 6, 0}, 80);
    auto* settings = button(s, main, "Settings", "button_blue", {-210, -470, 0}, {380, 130});
    text(s, &settings->gameObject(), "Settings", {0, 6, 0}, 56)->size = {340, 90};
    auto* info = button(s, main, "Info", "button_blue", {210, -470, 0}, {380, 130});
    text(s, &info->gameObject(), "How to play", {0, 6, 0}, 56)->size = {340, 90};
    profileBar(s, canvas);

    MenuPopups::BuildSettings(s, canvas);
    MenuPopups::BuildLiveShop(s, canvas);
    MenuPopups::BuildTutorial(s, canvas, true);
    MenuPopups::BuildQuitGame(s, canvas);
    ShopPopup::Build(s, canvas);
    eng::ObjRef settingsPopup(canvas->findChild("Settings"));
    settings->onClick = [ref, settingsPopup] {
        if (ref) ref->ShowSettings(settingsPopup.get());
    };
    info->onClick = [ref] {
        if (ref) ref->Info();
    };
    eng::Scene* sp = &s;
    MenuPopups::AddScope(main, play, [sp] { GamePopupsOpen(*sp, "QuitGame"); });
}

void MenuScreens::BuildMap(eng::Scene& s) {
    eng::GameObject* canvas = baseScene(s);
    eng::GameObject* mapRoot = s.createObject("LevelMap", canvas);
    // A level in the middle of the map sits a little above the middle of the screen, so
    // that level 1 and its stars clear the buttons along the bottom.
    mapRoot->setLocalPosition({0, kMapLift, 0});
    auto* map = mapRoot->addComponent<LevelMap>();
    map->scenery = s.find("Background");
    // Adding a level file adds a level.
    map->levelNum = LevelMap::GetLastLevel(s.resources());
    // The map scrolls under the bar with the lives and gems.
    auto* top = s.createObject("MapTop", canvas)->addComponent<eng::UiImage>();
    top->sprite = s.resources().sprite("hud_bar");
    top->size = {1080, 220};
    top->preserveAspect = false;
    top->raycastTarget = true;
    // Whole on the screen: its upper edge at the screen's.
    ScreenFit::TopAnchored(top->gameObject(), 850);
    eng::Scene* sp = &s;
    // The buttons along the bottom keep to the bottom edge of a taller screen.
    eng::GameObject* bottom = s.createObject("MapBottom", canvas);
    ScreenFit::BottomAnchored(*bottom, -850);
    auto* back = button(s, bottom, "Back", "button_blue", {-375, 0, 0}, {280, 100});
    back->onClick = [sp] {
        clickSound(*sp);
        sp->loadScene("menu");
    };
    // Keys and a gamepad: the map puts the focus on the furthest open level.
    MenuPopups::AddScope(canvas, nullptr, [sp] {
        clickSound(*sp);
        sp->loadScene("menu");
    });
    text(s, &back->gameObject(), "Back", {0, 4, 0}, 50)->size = {260, 80};
    // Every level on pages, to jump far along the river.
    auto* all = button(s, bottom, "AllLevels", "button_blue", {375, 0, 0}, {280, 100});
    all->onClick = [sp] { GamePopupsOpen(*sp, "LevelGrid"); };
    text(s, &all->gameObject(), "Levels", {0, 4, 0}, 50)->size = {260, 80};
    profileBar(s, canvas);
    eng::Ref<LevelMap> mapRef(map);
    MenuPopups::BuildLevelGrid(s, canvas, [mapRef](int level) {
        if (mapRef) mapRef->ShowLevel(level);
    });
    MenuPopups::BuildMenuPlay(s, canvas);
    MenuPopups::BuildLiveShop(s, canvas);
    ShopPopup::Build(s, canvas);
}

}  // namespace riverpop
