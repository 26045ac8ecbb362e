/*
 * Builds each popup as an inactive object tree on the given canvas. Every builder takes the same
 * path: a shaded root with an AnimationManager on it, a titled panel, the panel's contents, and
 * last a focus scope that needs the finished buttons. Button callbacks mostly go to that manager
 * through a counted reference that is tested before use, so a click does nothing once the manager
 * is gone. Opening happens later and by name, as the pause popup shows.
 */
#include "progress/MenuPopups.h"

#include <string>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "progress/AnimationManager.h"
#include "progress/Counter.h"
#include "progress/GamePopups.h"
#include "progress/LIFESAddCounter.h"
#include "progress/Offlineleadboard.h"
#include "progress/SelectLevels.h"
#include "progress/Shop.h"
#include "progress/ShopItems.h"
#include "progress/Tutorial.h"

namespace riverpop {

namespace {

using Ops = eng::Ref<AnimationManager>;

// Makes the popup's root and its dimming layer in one object. It is switched off before anything
// is added, so the builders fill a hidden tree. The shade is a raycast target, so it takes the
// pointer wherever no button lies above it.
eng::GameObject* Root(eng::Scene& scene, eng::GameObject* canvas, const char* name) {
    eng::GameObject* root = scene.createObject(name, canvas);
    root->setActive(false);
    auto* shade = root->addComponent<eng::UiImage>();
    // Over the whole window, whatever its ratio (a wide one shows 4.5 widths).
    shade->size = {eng::Canvas::kReferenceWidth * 5, eng::Canvas::kReferenceHeight * 3};
    shade->color = {0.08f, 0.05f, 0.12f, 0.6f};
    shade->raycastTarget = true;
    return root;
}

// Adds the picture, the appear effect and the title, and returns the panel's object as parent for
// the contents. Positions on it count from its middle, so the title's y of size.y / 2 - 110 is 110
// below the top edge: 390 on a panel 1000 high. The title is 160 narrower than the panel, 740 on
// one 900 wide.
eng::GameObject* Panel(eng::GameObject* root, eng::Vec2 size, const char* title) {
    // The limit is inclusive: the settings at exactly 700 and the quit question at 600 take the
    // small picture, and the other popups, from 1000 up, take the large one.
    const char* sprite = size.y <= 700 ? "panel_small" : "panel";
    eng::UiImage* panel = GamePopups::AddImage(root, "Image", sprite, size, {0, 0, 0});
    // The picture has to fill whatever size the caller gives, even where its own proportions
    // differ.
    panel->preserveAspect = false;
    eng::GameObject* p = &panel->gameObject();
    // BuildMenuPlay fetches this component again and uses it without a null test, so every panel
    // must have it.
    p->addComponent<eng::UiAppear>();
    GamePopups::AddText(p, "Title", title, 76, {0, size.y / 2 - 110, 0}, size.x - 160);
    return p;
}

// Puts the cross 70 units in from the top and right edges, at {380, 430} on a 900 by 1000 panel.
// The caller has to assign onClick on the returned button.
eng::UiButton* Close(eng::GameObject* panel, eng::Vec2 panelSize) {
    eng::UiButton* b = GamePopups::AddButton(panel, "Close", "icon_close", "",
                                             {panelSize.x / 2 - 70, panelSize.y / 2 - 70, 0});
    b->size = {110, 110};
    return b;
}

// A round switch with its icon and the "off" mark over it: "Sound" / "SoundOff".
eng::UiButton* Switch(eng::GameObject* panel, const char* name, const char* icon,
                      const char* offName, const char* caption, eng::Vec3 pos,
                      eng::GameObject** off) {
    // Writes the mark's object to `off`, which must not be null, so that the caller can hand it to
    // the click action.
    eng::UiButton* b = GamePopups::AddButton(panel, name, "button_round", "", pos);
    b->size = {150, 150};
    GamePopups::AddImage(&b->gameObject(), "Icon", icon, {96, 96}, {0, 6, 0});
    eng::UiImage* mark =
        GamePopups::AddImage(&b->gameObject(), offName, "icon_off", {120, 120}, {0, 6, 0});
    *off = &mark->gameObject();
    // The caption hangs on the panel, not on the button, so its place is worked out from the
    // switch: 115 below the centre, which is 40 below the lower edge of a button 150 high.
    GamePopups::AddText(panel, "Caption", caption, 44, {pos.x, pos.y - 115, 0}, 260);
    return b;
}

// Lays the sound and music switches side by side at height y, 300 apart between centres. The pause
// and settings popups share it, so a change here shows in both.
void Switches(eng::GameObject* panel, Ops ops, float y) {
    eng::GameObject* soundOff = nullptr;
    eng::GameObject* musicOff = nullptr;
    eng::UiButton* sound =
        Switch(panel, "Sound", "icon_sound", "SoundOff", "Sound", {-150, y, 0}, &soundOff);
    eng::UiButton* music =
        Switch(panel, "Music", "icon_music", "MusicOff", "Music", {150, y, 0}, &musicOff);
    // The callbacks run long after this function has returned, so they hold references to the
    // marks instead of the local pointers.
    eng::ObjRef so(soundOff), mo(musicOff);
    sound->onClick = [ops, so] {
        if (ops) ops->SoundOff(so.get());
    };
    music->onClick = [ops, mo] {
        if (ops) ops->MusicOff(mo.get());
    };
}

// One closing action for the cross, the main button and the back input, so that all of them go
// through CloseMenu. Each call returns a separate function holding its own reference to the
// manager.
std::function<void()> CloseOp(Ops ops) {
    return [ops] {
        if (ops) ops->CloseMenu();
    };
}

}  // namespace

// `first` is the button the focus starts on and may be null, as the level grid passes it. The root
// must already belong to a scene, because the ring's sprite comes from that scene's resources.
eng::UiFocusScope* MenuPopups::AddScope(eng::GameObject* root, eng::UiButton* first,
                                        std::function<void()> onBack) {
    auto* scope = root->addComponent<eng::UiFocusScope>();
    scope->first = first;
    scope->onBack = std::move(onBack);
    scope->ringSprite = root->scene().resources().sprite("focus_ring");
    return scope;
}

// Every reason to refuse is tested before anything changes: no running game, a game already
// paused, no pause popup in this scene, or one that is already showing. A refused call therefore
// makes no sound and leaves the game state alone.
void MenuPopups::OpenPause(eng::Scene& scene) {
    GameContext& game = Game(scene);
    if (!game.GamePlay.Instance || game.GamePlay.GameStatus() == GameState::Pause) return;
    eng::GameObject* menu = GamePopups::CanvasChild(scene, "MenuPause");
    if (!menu || menu->activeSelf()) return;
    GamePopups::PlayClick(scene);
    // Must stay below the popup test: set earlier, the status would be left at Pause in a scene
    // that has no popup to show for it.
    game.GamePlay.SetGameStatus(GameState::Pause);
    AnimationManager::ShowPopup(scene, "MenuPause");
}

// Builds the start menu of a level: stars, best score, lives and the Play button. The texts for
// the score, the lives and the countdown start empty.
void MenuPopups::BuildMenuPlay(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = Root(scene, canvas, "MenuPlay");
    Ops ops(root->addComponent<AnimationManager>());
    const eng::Vec2 size{900, 1000};
    eng::GameObject* p = Panel(root, size, "Level");
    // Tells the manager when the panel has finished appearing. This relies on Panel having added
    // the UiAppear component.
    p->getComponent<eng::UiAppear>()->onAppeared = [ops] {
        if (ops) ops->OnFinished();
    };
    // Both star loops read these places, so each filled star lies exactly over its empty slot. The
    // middle one stands 30 higher than its neighbours.
    const float xs[3] = {-230, 0, 230};
    const float ys[3] = {220, 250, 220};
    for (int i = 0; i < 3; ++i)
        GamePopups::AddImage(p, "StarSlot", "star_empty", {190, 190}, {xs[i], ys[i], 0});
    // The filled stars come after the slots and so are drawn over them. They start hidden and are
    // named from 1, "Star1" for i = 0, so each can be found and switched on by itself.
    for (int i = 0; i < 3; ++i) {
        std::string name = "Star" + std::to_string(i + 1);
        GamePopups::AddImage(p, name.c_str(), "star_filled", {190, 190}, {xs[i], ys[i], 0})
            ->gameObject()
            .setActive(false);
    }
    // The level's best score; then the lives, with the time to the next one.
    eng::GameObject* board = scene.createObject("Leadboard", p);
    // The texts below are placed relative to this object, so moving it moves the caption and the
    // score together.
    board->setLocalPosition({0, 60, 0});
    eng::GameObject* slot = scene.createObject("Slot", board);
    GamePopups::AddText(slot, "Best", "Best", 44, {-110, 0, 0}, 220);
    GamePopups::AddText(slot, "Score", "", 56, {90, 0, 0}, 320);
    board->addComponent<Offlineleadboard>();
    GamePopups::AddImage(p, "LifeIcon", "icon_heart", {80, 80}, {-190, -40, 0});
    eng::UiText* lives = GamePopups::AddText(p, "Lifes", "", 60, {-90, -40, 0}, 120);
    lives->gameObject().addComponent<Counter>();
    GamePopups::AddText(p, "LifeCountdown", "", 48, {100, -40, 0}, 220)
        ->gameObject()
        .addComponent<LIFESAddCounter>();
    GamePopups::AddText(p, "Cost", "Playing costs one life", 40, {0, -120, 0}, 760);
    eng::UiButton* play = GamePopups::AddButton(p, "Play", "button_green", "Play", {0, -230, 0});
    play->onClick = [ops] {
        if (ops) ops->Play();
    };
    Close(p, size)->onClick = CloseOp(ops);
    AddScope(root, play, CloseOp(ops));
}

// Builds the paged level chooser. `chosen` is copied into the grid's callback and receives the
// level number after the popup has been told to close.
void MenuPopups::BuildLevelGrid(eng::Scene& scene, eng::GameObject* canvas,
                                std::function<void(int)> chosen) {
    eng::GameObject* root = Root(scene, canvas, "LevelGrid");
    Ops ops(root->addComponent<AnimationManager>());
    const eng::Vec2 size{1000, 1500};
    eng::GameObject* p = Panel(root, size, "Levels");
    eng::GameObject* gridObj = scene.createObject("Grid", p);
    auto* grid = gridObj->addComponent<SelectLevels>();
    // The first cell's place and the step between cells. With a step of 230, four columns from
    // -345 end at 345, which is centred on the panel.
    grid->startPosition = {-345, 400, 0};
    grid->offset = {230, 250};
    eng::Ref<SelectLevels> gridRef(grid);
    eng::UiButton* back = GamePopups::AddButton(p, "Back", "button_blue", "Back", {-230, -590, 0});
    back->size = {380, 130};
    // The grid is held by a tested reference but the scene by a plain pointer, so the scene has to
    // outlive this button.
    back->onClick = [gridRef, scenePtr = &scene] {
        GamePopups::PlayClick(*scenePtr);
        if (gridRef) gridRef->Back();
    };
    eng::UiButton* next = GamePopups::AddButton(p, "Next", "button_blue", "Next", {230, -590, 0});
    next->size = {380, 130};
    next->onClick = [gridRef, scenePtr = &scene] {
        GamePopups::PlayClick(*scenePtr);
        if (gridRef) gridRef->Next();
    };
    grid->backButton = back;
    grid->nextButton = next;
    // A level chosen here closes the grid: its start menu opens over the map.
    grid->onLevelChosen = [ops, chosen](int level) {
        // Closing comes first, so that whatever `chosen` opens is not opened under a grid still in
        // use.
        if (ops) ops->CloseMenu();
        // Calling an empty std::function throws, so a caller that passes none is allowed for here.
        if (chosen) chosen(level);
    };
    Close(p, size)->onClick = CloseOp(ops);
    // No first button is given, since the level buttons are not made in this function.
    AddScope(root, nullptr, CloseOp(ops));
}

// Has no cross: Resume and the back input both close it through the same action. The three buttons
// step down by 170.
void MenuPopups::BuildPause(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = Root(scene, canvas, "MenuPause");
    Ops ops(root->addComponent<AnimationManager>());
    const eng::Vec2 size{900, 1100};
    eng::GameObject* p = Panel(root, size, "Paused");
    Switches(p, ops, 250);
    eng::UiButton* resume =
        GamePopups::AddButton(p, "Resume", "button_green", "Resume", {0, -30, 0});
    resume->onClick = CloseOp(ops);
    GamePopups::AddButton(p, "Info", "button_blue", "Goal", {0, -200, 0})->onClick = [ops] {
        if (ops) ops->Info();
    };
    GamePopups::AddButton(p, "Quit", "button_red", "Quit level", {0, -370, 0})->onClick = [ops] {
        if (ops) ops->Quit();
    };
    AddScope(root, resume, CloseOp(ops));
}

void MenuPopups::BuildSettings(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = Root(scene, canvas, "Settings");
    Ops ops(root->addComponent<AnimationManager>());
    const eng::Vec2 size{900, 700};
    eng::GameObject* p = Panel(root, size, "Settings");
    Switches(p, ops, 60);
    eng::UiButton* done = GamePopups::AddButton(p, "Done", "button_green", "Done", {0, -230, 0});
    done->onClick = CloseOp(ops);
    Close(p, size)->onClick = CloseOp(ops);
    AddScope(root, done, CloseOp(ops));
}

// Builds the popup that offers lives for gems or for a reward. Two components on the root do the
// buying: the AnimationManager the refill, the Shop the reward item.
void MenuPopups::BuildLiveShop(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = Root(scene, canvas, "LiveShop");
    Ops ops(root->addComponent<AnimationManager>());
    // The reward item of the shop, on this popup.
    auto* shop = root->addComponent<Shop>();
    const eng::Vec2 size{900, 1200};
    eng::GameObject* p = Panel(root, size, "Lives");
    GamePopups::AddImage(p, "Heart", "icon_heart", {150, 150}, {-90, 350, 0});
    eng::UiText* lives = GamePopups::AddText(p, "Lifes", "", 96, {90, 350, 0}, 220);
    lives->gameObject().addComponent<Counter>();
    GamePopups::AddText(p, "LifeCountdown", "", 52, {300, 345, 0}, 200)
        ->gameObject()
        .addComponent<LIFESAddCounter>();
    // One paragraph, wrapped to the panel: its lines keep one size.
    eng::UiText* about = GamePopups::AddText(p, "About", kLiveShopText, 44, {0, 170, 0}, 760);
    // Room for the wrapped lines: 190 high around y = 170 ends at 75, above the first offer, whose
    // top edge is at 35.
    about->size.y = 190;

    // Lives back to the cap for gems, or five lives for a reward; each button says its
    // price beside the coin it is paid in.
    auto offer = [&](const char* name, const char* caption, int price, const char* coin, float y) {
        // The button's own caption stays empty because its text must sit left of the middle,
        // leaving room for the price and the coin. The lambda captures by reference, which holds
        // only because it is called within this function and not stored.
        eng::UiButton* b = GamePopups::AddButton(p, name, "button_blue", "", {0, y, 0});
        b->size = {600, 140};
        eng::GameObject* r = &b->gameObject();
        eng::UiText* text = GamePopups::AddText(r, "Text", caption, 56, {-95, 6, 0}, 330);
        eng::UiText* label =
            GamePopups::AddText(r, "Price", std::to_string(price), 56, {150, 6, 0}, 110);
        for (eng::UiText* t : {text, label}) {
            t->color = eng::Color::white();
            t->outline = eng::Color::fromHex(GamePopups::kInk);
        }
        GamePopups::AddImage(r, "Coin", coin, {70, 70}, {240, 4, 0});
        return b;
    };
    eng::UiButton* refill =
        offer("Refill", "Fill up", ShopItems::kLifeRefillPrice, "icon_gem", -35);
    // The price charged is the same constant that the label shows; change one and the other has to
    // follow.
    refill->onClick = [ops] {
        if (ops) ops->BuyLife(ShopItems::kLifeRefillPrice);
    };
    // Find can return null, in which case the label falls back to a price of 1. The click passes
    // only the item's id, not this number.
    const ShopItem* five = ShopItems::Find("lifex5");
    eng::UiButton* reward =
        offer("Buy_lifex5", "5 lives", five ? five->price : 1, "icon_reward", -195);
    eng::Ref<Shop> ref(shop);
    reward->onClick = [ref] {
        if (ref) ref->OnClick("lifex5");
    };
    const eng::Color note = eng::Color::fromHex(0x6B4029);
    GamePopups::AddImage(p, "RewardIcon", "icon_reward", {64, 64}, {-210, -325, 0});
    shop->rewardsText = GamePopups::AddText(p, "Rewards", "", 48, {-140, -325, 0}, 80);
    GamePopups::AddText(p, "RewardsHeld", "rewards held", 40, {40, -325, 0}, 300)->color = note;

    eng::UiButton* ok = GamePopups::AddButton(p, "Ok", "button_green", "OK", {0, -450, 0});
    ok->onClick = CloseOp(ops);
    Close(p, size)->onClick = CloseOp(ops);
    // Opened when a level needs a life, so the refill is the likely choice.
    AddScope(root, refill, CloseOp(ops));
}

// Builds one of two forms under the same name. With `browse` it is a book with page buttons, a
// page number and a cross; without it, a single tip with one button.
void MenuPopups::BuildTutorial(eng::Scene& scene, eng::GameObject* canvas, bool browse) {
    eng::GameObject* root = Root(scene, canvas, "Tutorial");
    Ops ops(root->addComponent<AnimationManager>());
    // Added after the popup's operations so that a level without a page closes it at once.
    auto* tut = root->addComponent<Tutorial>();
    tut->browse = browse;
    // Labels and pictures are two parallel lists matched by position, thirteen of each, so a page
    // is added or moved in both.
    tut->labels = TutorialLabels();
    tut->pictures = TutorialPictures(scene.resources());
    const eng::Vec2 size{940, 1240};
    eng::GameObject* p = Panel(root, size, browse ? "How to play" : "Tip");
    tut->picture = GamePopups::AddImage(p, "Picture", "tut_aim", {780, 520}, {0, 170, 0});
    eng::UiText* label = GamePopups::AddText(p, "Label", "", 50, {0, -200, 0}, 780);
    label->size.y = 220;
    tut->label = label;
    eng::Ref<Tutorial> t(tut);
    eng::UiButton* first = nullptr;
    if (browse) {
        tut->pageText = GamePopups::AddText(p, "Page", "", 44, {0, -350, 0}, 300);
        eng::UiButton* prev =
            GamePopups::AddButton(p, "Prev", "button_blue", "Back", {-220, -470, 0});
        prev->size = {360, 130};
        prev->onClick = [t] {
            if (t) t->PrevPage();
        };
        eng::UiButton* next =
            GamePopups::AddButton(p, "Next", "button_green", "Next", {220, -470, 0});
        next->size = {360, 130};
        next->onClick = [t] {
            if (t) t->NextPage();
        };
        first = next;
        Close(p, size)->onClick = CloseOp(ops);
        AddScope(root, first, CloseOp(ops));
    } else {
        // Named "Close", yet it runs PlayTutorial and not CloseMenu. The back input below does the
        // same, so a tip has one way out whichever is used.
        eng::UiButton* go =
            GamePopups::AddButton(p, "Close", "button_green", "Let's go", {0, -450, 0});
        go->onClick = [ops] {
            if (ops) ops->PlayTutorial();
        };
        AddScope(root, go, [ops] {
            if (ops) ops->PlayTutorial();
        });
    }
}

// Asks before leaving. The focus starts on Stay and the back input also stays, so a hasty key
// press does not quit the game.
void MenuPopups::BuildQuitGame(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = Root(scene, canvas, "QuitGame");
    Ops ops(root->addComponent<AnimationManager>());
    const eng::Vec2 size{900, 600};
    eng::GameObject* p = Panel(root, size, "Leave the game?");
    eng::UiButton* stay = GamePopups::AddButton(p, "Stay", "button_green", "Stay", {0, 20, 0});
    stay->onClick = CloseOp(ops);
    eng::Scene* sp = &scene;
    GamePopups::AddButton(p, "Leave", "button_red", "Leave", {0, -160, 0})->onClick = [sp] {
        GamePopups::RequestQuit(*sp);
    };
    AddScope(root, stay, CloseOp(ops));
}

// The order has to match TutorialPictures. The tenth and thirteenth texts are split over two
// literals that the language joins; a comma between the halves would make an extra page and shift
// those after it.
std::vector<std::string> MenuPopups::TutorialLabels() {
    return {
        "Drag to aim and let go to throw. Three or more bubbles of one colour pop.",
        "Bubbles cut off from the top fall into the pots and score there.",
        "Bounce off a wall to reach a spot you cannot hit straight.",
        "Pop the bubbles around each animal to collect it. Collect them all to win.",
        "Tap the waiting bubble (Tab, or X on a gamepad) to swap it into the catapult.",
        "Free the chicken: clear the colours around it. The wheel turns where you hit it.",
        "Watch your moves: the counter turns red at 5. With none left the level is lost.",
        "Pop a group with every shot for a combo: spiders come and double your points.",
        "Hit the wheel off centre to turn the colours you need towards you.",
        "Boosts help: five more moves, a colour bomb that pops all around it, a fire ball that "
        "burns through.",
        "The marks on the score bar show how many points each star needs.",
        "Moves you have left when you win are thrown for you and score on the way down.",
        "Empty glass bubbles match no colour and boosts pass them by: cut them loose and they "
        "fall.",
    };
}

// Adds one entry per name whatever the lookup gives, so the positions keep matching the labels:
// "tut_swap" is fifth, as is the text on swapping the waiting bubble.
std::vector<std::shared_ptr<eng::Sprite>> MenuPopups::TutorialPictures(eng::Resources& res) {
    const char* names[] = {"tut_aim",     "tut_fall",  "tut_bounce", "tut_animals", "tut_swap",
                           "tut_chicken", "tut_moves", "tut_combo",  "tut_wheel",   "tut_boosts",
                           "tut_stars",   "tut_win",   "tut_empty"};
    std::vector<std::shared_ptr<eng::Sprite>> out;
    for (const char* n : names) out.push_back(res.sprite(n));
    return out;
}

}  // namespace riverpop
