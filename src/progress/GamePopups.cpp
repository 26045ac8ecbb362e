/*
 * Builds the game scene's popups once, as hidden trees of panels, texts and buttons, and offers
 * the helpers that show, start and look up things around them. Each builder makes a root, attaches
 * the component that runs the popup, and hands it references to the labels and pictures it fills
 * in later. Buttons call back into that component. Keyboard and gamepad scopes are added last,
 * because they find the finished buttons by object name. The level and sound helpers hold no state
 * of their own and work from the scene's game context and store.
 */
#include "progress/GamePopups.h"

#include <fstream>
#include <string>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/mainscript.h"
#include "progress/AnimationManager.h"
#include "progress/BoostShop.h"
#include "progress/ContinueOffer.h"
#include "progress/GameOverMenu.h"
#include "progress/Hint.h"
#include "progress/InitScript.h"
#include "progress/MenuPopups.h"
#include "progress/PopupBanner.h"
#include "progress/PreTutorial.h"
#include "progress/ResultMenu.h"
#include "progress/ShopPopup.h"

namespace riverpop {

namespace {

// The stacked button pairs below sit 160 to 180 units apart, so at a height of 140 they keep a gap
// of at least 20. A height above 160 would make the pair in the result popup overlap.
constexpr eng::Vec2 kButtonSize{420, 140};

// A popup's root, hidden before anything is attached so that nothing of it wakes up until
// a flow shows it. A dimmed root covers the screen and takes the pointer, so no throw
// passes under an open popup.
eng::GameObject* MakeRoot(eng::Scene& scene, eng::GameObject* canvas, const char* name, bool dim) {
    eng::GameObject* root = scene.createObject(name, canvas);
    root->setActive(false);
    if (dim) {
        auto* shade = root->addComponent<eng::UiImage>();
        // Over the whole window, whatever its ratio (a wide one shows 4.5 widths).
        shade->size = {eng::Canvas::kReferenceWidth * 5, eng::Canvas::kReferenceHeight * 3};
        shade->color = {0.08f, 0.05f, 0.12f, 0.6f};
        shade->raycastTarget = true;
    }
    return root;
}

// Built without the dimming shade, so a banner does not cover the screen or block the pointer the
// way the other popups here do.
void BuildBanner(eng::Scene& scene, eng::GameObject* canvas, const char* name, const char* title,
                 const char* icon) {
    eng::GameObject* root = MakeRoot(scene, canvas, name, false);
    root->addComponent<PopupBanner>();
    eng::UiImage* panel =
        GamePopups::AddImage(root, "Image", "panel_small", {900, 340}, {0, 180, 0});
    // Lets the panel take exactly the 900 by 340 given here instead of keeping the ratio of its
    // picture.
    panel->preserveAspect = false;
    eng::GameObject* p = &panel->gameObject();
    p->addComponent<eng::UiAppear>();
    // The icon ends at x -270 and the title's box starts at 70 - 320 = -250, which leaves 20 units
    // between them.
    GamePopups::AddImage(p, "Icon", icon, {130, 130}, {-335, 0, 0});
    GamePopups::AddText(p, "Title", title, 76, {70, 0, 0}, 640);
}

// The offer and balance texts are created empty; ContinueOffer writes them when the root is
// activated.
void BuildContinueOffer(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = MakeRoot(scene, canvas, "MenuPreGameOver", true);
    auto* offer = root->addComponent<ContinueOffer>();
    eng::UiImage* panel = GamePopups::AddImage(root, "Image", "panel", {900, 1100}, {0, 0, 0});
    eng::GameObject* p = &panel->gameObject();
    p->addComponent<eng::UiAppear>();
    GamePopups::AddText(p, "Title", "Out of moves", 84, {0, 400, 0});
    GamePopups::AddImage(p, "MovesIcon", "icon_moves", {180, 180}, {0, 200, 0});
    offer->offerText = GamePopups::AddText(p, "Offer", "", 60, {0, 40, 0});
    GamePopups::AddImage(p, "GemIcon", "icon_gem", {80, 80}, {-250, -80, 0});
    offer->balanceText = GamePopups::AddText(p, "Balance", "", 48, {40, -80, 0}, 520);
    // The click handlers keep a Ref and test it before the call, so a click with no component
    // behind it does nothing. The other builders follow the same pattern.
    eng::Ref<ContinueOffer> ref(offer);
    GamePopups::AddButton(p, "BuyMoves", "button_green", "Buy", {0, -250, 0})->onClick = [ref] {
        if (ref) ref->Buy();
    };
    GamePopups::AddButton(p, "GiveUp", "button_red", "Give up", {0, -420, 0})->onClick = [ref] {
        if (ref) ref->GiveUp();
    };
}

// The score label is left empty here, since GameOverMenu writes it on being shown, when the
// level's score is known.
void BuildGameOver(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = MakeRoot(scene, canvas, "MenuGameOver", true);
    auto* menu = root->addComponent<GameOverMenu>();
    eng::UiImage* panel = GamePopups::AddImage(root, "Image", "panel", {900, 900}, {0, 0, 0});
    panel->preserveAspect = false;
    eng::GameObject* p = &panel->gameObject();
    p->addComponent<eng::UiAppear>();
    GamePopups::AddText(p, "Title", "Game over", 90, {0, 300, 0});
    menu->scoreText = GamePopups::AddText(p, "Scores", "", 64, {0, 120, 0});
    eng::Ref<GameOverMenu> ref(menu);
    GamePopups::AddButton(p, "Retry", "button_green", "Retry", {0, -110, 0})->onClick = [ref] {
        if (ref) ref->Retry();
    };
    GamePopups::AddButton(p, "Map", "button_blue", "Map", {0, -290, 0})->onClick = [ref] {
        if (ref) ref->Map();
    };
}

void BuildResult(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = MakeRoot(scene, canvas, "MenuComplete", true);
    auto* menu = root->addComponent<ResultMenu>();
    eng::UiImage* panel = GamePopups::AddImage(root, "Image", "panel", {900, 1100}, {0, 0, 0});
    eng::GameObject* p = &panel->gameObject();
    eng::Ref<ResultMenu> ref(menu);
    // OnFinished hangs on the end of the panel's appearing and not on the root's activation, so
    // what it starts waits until the panel is in place.
    p->addComponent<eng::UiAppear>()->onAppeared = [ref] {
        if (ref) ref->OnFinished();
    };
    menu->titleText = GamePopups::AddText(p, "Title", "", 68, {0, 420, 0});
    // Slots and filled stars share these positions, so a star lands exactly on its slot. The
    // middle one sits 40 units higher than its neighbours.
    const float xs[3] = {-250, 0, 250};
    const float ys[3] = {200, 240, 200};
    for (int i = 0; i < 3; ++i) {
        std::string slot = "StarSlot" + std::to_string(i + 1);
        GamePopups::AddImage(p, slot.c_str(), "star_empty", {210, 210}, {xs[i], ys[i], 0});
    }
    for (int i = 0; i < 3; ++i) {
        std::string name = "Star" + std::to_string(i + 1);
        eng::UiImage* star =
            GamePopups::AddImage(p, name.c_str(), "star_filled", {210, 210}, {xs[i], ys[i], 0});
        // Stars start hidden over their empty slots. The menu keeps them by index, so stars[0] is
        // "Star1" and stars[2] is "Star3".
        star->gameObject().setActive(false);
        menu->stars[static_cast<size_t>(i)] = &star->gameObject();
    }
    menu->scoresText = GamePopups::AddText(p, "Scores", "0", 90, {0, -10, 0});
    menu->bestText = GamePopups::AddText(p, "BestScore", "", 48, {0, -95, 0});
    // What the win earned for the shop; shown only when it earned something.
    eng::UiImage* reward =
        GamePopups::AddImage(p, "RewardsEarned", "icon_reward", {64, 64}, {-230, -160, 0});
    // The text is a child of the icon, so switching the icon's object on or off takes the text
    // with it. Its position is relative to the icon: -230 + 330 puts its centre at x 100 on the
    // panel, and its 560 width starts at -180, clear of the icon's edge at -198.
    menu->rewardsText =
        GamePopups::AddText(&reward->gameObject(), "Text", "", 38, {330, 0, 0}, 560);
    menu->rewardsText->color = eng::Color::fromHex(0x6B4029);
    GamePopups::AddButton(p, "Next", "button_green", "Next", {0, -270, 0})->onClick = [ref] {
        if (ref) ref->Next();
    };
    GamePopups::AddButton(p, "Map", "button_blue", "Map", {0, -430, 0})->onClick = [ref] {
        if (ref) ref->Map();
    };
}

void BuildPreTutorial(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = MakeRoot(scene, canvas, "PreTutorial", true);
    auto* pre = root->addComponent<PreTutorial>();
    eng::Resources& res = scene.resources();
    // PreTutorial receives these as an ordered list, so the order top, chicken, animal matters to
    // whatever picks from it.
    pre->pictures = {res.sprite("icon_target_top"), res.sprite("icon_target_chicken"),
                     res.sprite("icon_target_animal")};
    eng::UiImage* panel = GamePopups::AddImage(root, "Image", "panel_small", {900, 700}, {0, 0, 0});
    panel->preserveAspect = false;
    eng::GameObject* p = &panel->gameObject();
    p->addComponent<eng::UiAppear>();
    GamePopups::AddText(p, "Title", "Your goal", 72, {0, 240, 0});
    pre->picture = GamePopups::AddImage(p, "Picture", "icon_target_top", {200, 200}, {0, 70, 0});
    pre->goalText = GamePopups::AddText(p, "Goal", "", 52, {0, -90, 0}, 760);
    // The levels that bring in a special bubble.
    pre->introductions = {{33, BallColor::rainbow},
                          {35, BallColor::light},
                          {37, BallColor::cloud},
                          {39, BallColor::black_hole},
                          {41, BallColor::empty}};
    // Pictures are derived from the list above, so a new introduction needs a row there and a
    // sprite called "ball_" plus the colour's name.
    for (auto [level, special] : pre->introductions)
        pre->specialPictures[special] = res.sprite(std::string("ball_") + BallColorName(special));
    pre->specialPicture =
        GamePopups::AddImage(p, "Special", "ball_rainbow", {170, 170}, {130, 70, 0});
    // The special picture and its hint start hidden, so the popup shows just the goal unless they
    // are switched on. The sprite given above is a starting picture.
    pre->specialPicture->gameObject().setActive(false);
    pre->specialText = GamePopups::AddText(p, "SpecialHint", "", 40, {0, -200, 0}, 760);
    // AddText makes a box one line high, 40 * 1.4 = 56 units here. A height of 120 leaves room for
    // two lines.
    pre->specialText->size.y = 120;
    pre->specialText->gameObject().setActive(false);
    eng::Ref<PreTutorial> ref(pre);
    // An empty label gives a button without a text child, so the default size can be replaced
    // below without leaving a label box that is too wide.
    eng::UiButton* close = GamePopups::AddButton(p, "Close", "icon_close", "", {370, 270, 0});
    close->size = {110, 110};
    close->onClick = [ref] {
        if (ref) ref->Stop();
    };
}

void BuildBoostShop(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = MakeRoot(scene, canvas, "BoostShop", true);
    auto* shop = root->addComponent<BoostShop>();
    eng::Resources& res = scene.resources();
    // The order moves, bomb, fire is what BoostShop indexes or walks through, so keep it in step
    // with that component.
    shop->icons = {res.sprite("boost_moves"), res.sprite("boost_bomb"), res.sprite("boost_fire")};
    eng::UiImage* panel = GamePopups::AddImage(root, "Image", "panel", {900, 1000}, {0, 0, 0});
    panel->preserveAspect = false;
    eng::GameObject* p = &panel->gameObject();
    p->addComponent<eng::UiAppear>();
    // Narrower than the panel, so a long title stays clear of the close button.
    shop->title = GamePopups::AddText(p, "Title", "", 76, {0, 360, 0}, 600);
    shop->icon = GamePopups::AddImage(p, "Icon", "boost_bomb", {200, 200}, {0, 180, 0});
    shop->description = GamePopups::AddText(p, "Description", "", 42, {0, 10, 0}, 800);
    // Room for two lines: one line at this font size takes 42 * 1.4 = 58.8 units.
    shop->description->size.y = 130;
    GamePopups::AddImage(p, "GemIcon", "icon_gem", {90, 90}, {-70, -130, 0});
    shop->price = GamePopups::AddText(p, "Price", "", 76, {40, -126, 0}, 160);
    shop->balance = GamePopups::AddText(p, "Balance", "", 40, {0, -215, 0}, 800);
    shop->balance->color = eng::Color::fromHex(0x6B4029);
    eng::Ref<BoostShop> ref(shop);
    GamePopups::AddButton(p, "Buy", "button_green", "Buy", {0, -360, 0})->onClick = [ref] {
        if (ref) ref->BuyBoost();
    };
    // Spans x 315 to 425, just to the right of the title's box, which ends at 300.
    eng::UiButton* close = GamePopups::AddButton(p, "Close", "icon_close", "", {370, 420, 0});
    close->size = {110, 110};
    close->onClick = [ref] {
        if (ref) ref->CloseMenu();
    };
}

// Keys and a gamepad reach the end-of-level popups too: each starts on what a player most
// likely wants and goes back the way its own close would.
void AddScopes(eng::GameObject* canvas) {
    // Walks down from the popup by object name. A missing step turns the result into null and the
    // remaining names are skipped, so a renamed object yields no button instead of a crash here.
    auto button = [&](const char* popup, std::initializer_list<const char*> path) {
        eng::GameObject* o = canvas->findChild(popup);
        for (const char* n : path) o = o ? o->findChild(n) : nullptr;
        return o ? o->getComponent<eng::UiButton>() : nullptr;
    };
    // Going back presses the real button, so it runs the same handler as a pointer click. With a
    // null button the returned function does nothing.
    auto clicker = [](eng::UiButton* b) {
        eng::Ref<eng::UiButton> ref(b);
        return [ref] {
            if (ref) ref->click();
        };
    };
    struct Scope {
        const char* popup;
        const char* first;
        const char* back;
    };
    // Both buttons are looked up under the panel "Image", so these names must match the ones given
    // by the builders. Back on the out-of-moves offer gives up, and the pre-level picture has one
    // button for both roles.
    const Scope scopes[] = {{"MenuPreGameOver", "BuyMoves", "GiveUp"},
                            {"MenuGameOver", "Retry", "Map"},
                            {"MenuComplete", "Next", "Map"},
                            {"PreTutorial", "Close", "Close"},
                            {"BoostShop", "Buy", "Close"}};
    for (const Scope& sc : scopes) {
        eng::GameObject* root = canvas->findChild(sc.popup);
        // A popup that was not built is passed over, and the rest still get their scopes.
        if (!root) continue;
        MenuPopups::AddScope(root, button(sc.popup, {"Image", sc.first}),
                             clicker(button(sc.popup, {"Image", sc.back})));
    }
}

void BuildBlackStrip(eng::Scene& scene, eng::GameObject* canvasPots) {
    eng::GameObject* black = scene.createObject("Black", canvasPots);
    auto* strip = black->addComponent<eng::UiImage>();
    strip->color = {0.04f, 0.03f, 0.08f, 0.32f};
    const eng::Canvas* c = canvasPots->getComponent<eng::Canvas>();
    // A world-space canvas measures in world units and a screen one in reference units, so size
    // and position need separate numbers for each.
    if (c && c->worldSpace) {
        // The pots' row along the bottom of the 12.8-unit view, on down past the bottom of
        // a taller one.
        strip->size = {7.2f, 10.8f};
        // Centred at -11 and 10.8 high, the strip runs from -5.6 down to -16.4. The 12.8-unit view
        // ends at -6.4, so 0.8 units show there and the other 10 serve taller views.
        black->setLocalPosition({0, -11.0f, 0});
    } else {
        strip->size = {eng::Canvas::kReferenceWidth, 240};
        // Half the strip's height above the bottom edge, so its 240 units rest exactly on that
        // edge.
        black->setLocalPosition({0, -eng::Canvas::kReferenceHeight / 2 + 120, 0});
    }
}

}  // namespace

// Meant to run once per canvas: nothing looks for popups already there. AddScopes must stay last,
// since it searches the canvas for what the calls before it created.
void GamePopups::Build(eng::Scene& scene, eng::GameObject* canvas, eng::GameObject* canvasPots) {
    if (canvasPots) BuildBlackStrip(scene, canvasPots);
    if (!canvas) return;
    BuildBanner(scene, canvas, "LevelCleared", "Level cleared!", "star_filled");
    BuildBanner(scene, canvas, "OutOfMoves", "Out of moves", "icon_moves");
    BuildContinueOffer(scene, canvas);
    BuildGameOver(scene, canvas);
    BuildResult(scene, canvas);
    BuildPreTutorial(scene, canvas);
    BuildBoostShop(scene, canvas);
    MenuPopups::BuildTutorial(scene, canvas, false);
    MenuPopups::BuildPause(scene, canvas);
    MenuPopups::BuildMenuPlay(scene, canvas);
    MenuPopups::BuildLiveShop(scene, canvas);
    ShopPopup::Build(scene, canvas);
    AddScopes(canvas);
}

// Prefers the registered instance and otherwise looks for an object named "SoundBase". The result
// can be null, so callers test it before playing.
SoundBase* GamePopups::Sounds(eng::Scene& scene) {
    if (SoundBase* sb = Game(scene).SoundBase.Instance.get()) return sb;
    eng::GameObject* o = scene.find("SoundBase");
    return o ? o->getComponent<SoundBase>() : nullptr;
}

void GamePopups::PlayClick(eng::Scene& scene) {
    if (SoundBase* sb = Sounds(scene)) sb->Play(sb->click);
}

// Goes through the canvas because the popups wanted here are usually still hidden; the caller then
// activates what it gets. Null covers both a missing canvas and a missing child.
eng::GameObject* GamePopups::CanvasChild(eng::Scene& scene, const char* name) {
    eng::GameObject* canvas = scene.find("Canvas");
    return canvas ? canvas->findChild(name) : nullptr;
}

bool GamePopups::StartLevel(eng::Scene& scene, int level) {
    InitScript* profile = Game(scene).InitScript.Instance.get();
    // With a start menu nothing is spent or loaded here. The result then tells whether a life is
    // left, not that the level has begun.
    if (profile && CanvasChild(scene, "MenuPlay")) {
        profile->OnLevelClicked(level);
        return Game(scene).InitScript.Lifes >= 1;
    }
    // A missing profile is treated like having no lives, so the direct start below can rely on a
    // profile and at least one life.
    if (!profile || Game(scene).InitScript.Lifes < 1) {
        if (eng::GameObject* shop = CanvasChild(scene, "LiveShop"))
            shop->setActive(true);
        else
            Hint::BuildHint(scene, "No lives left");
        return false;
    }
    profile->SpendLife(1);
    // The level number is stored and saved before the scene changes, because CurrentLevel falls
    // back on this key when no level controller is registered.
    scene.store().setInt("OpenLevel", level);
    scene.store().save();
    scene.loadScene("game");
    return true;
}

bool GamePopups::LevelExists(eng::Scene& scene, int level) {
    // Looked up without reading, so that asking past the last level reports nothing.
    const eng::Resources* res = Game(scene).LevelData.resources();
    // Numbers below 1 are refused without touching the disk, as is any number while no resources
    // are set.
    if (level < 1 || !res) return false;
    // For level 12 this resolves "Levels/12" with ".txt" and checks that the file opens. The
    // stream closes at the end of the statement, and nothing is cached, so each call goes to the
    // disk.
    return std::ifstream(res->resolve("Levels/" + std::to_string(level), ".txt")).good();
}

// Raises a flag and returns; the scene carries on until the flag is acted on.
void GamePopups::RequestQuit(eng::Scene& scene) { Game(scene).mainscript.requestQuit = true; }

int GamePopups::CurrentLevel(eng::Scene& scene) {
    if (mainscript* ms = Game(scene).mainscript.Instance.get()) return ms->currentLevel;
    // With no stored level either, the answer is level 1.
    return scene.store().getInt("OpenLevel", 1);
}

// The position is relative to the parent. The box is one line high, 1.4 times the font size, so 60
// gives 84; callers with longer text enlarge size.y afterwards.
eng::UiText* GamePopups::AddText(eng::GameObject* parent, const char* name, const std::string& text,
                                 float fontSize, eng::Vec3 pos, float width) {
    eng::GameObject* o = parent->scene().createObject(name, parent);
    o->setLocalPosition(pos);
    auto* t = o->addComponent<eng::UiText>();
    t->text = text;
    t->fontSize = fontSize;
    t->size = {width, fontSize * 1.4f};
    t->color = eng::Color::fromHex(kInk);
    return t;
}

// The sprite is looked up by name in the scene's resources, and the size is set explicitly instead
// of being taken from the picture.
eng::UiImage* GamePopups::AddImage(eng::GameObject* parent, const char* name, const char* sprite,
                                   eng::Vec2 size, eng::Vec3 pos) {
    eng::GameObject* o = parent->scene().createObject(name, parent);
    o->setLocalPosition(pos);
    auto* im = o->addComponent<eng::UiImage>();
    im->sprite = parent->scene().resources().sprite(sprite);
    im->size = size;
    return im;
}

// Returns the button without a click handler, which the caller sets. The label is 380 wide, 20
// units in from each side, and is fitted to the default size, so a caller that resizes a labelled
// button must resize its text too.
eng::UiButton* GamePopups::AddButton(eng::GameObject* parent, const char* name, const char* sprite,
                                     const std::string& label, eng::Vec3 pos) {
    eng::GameObject* o = parent->scene().createObject(name, parent);
    o->setLocalPosition(pos);
    auto* b = o->addComponent<eng::UiButton>();
    b->sprite = parent->scene().resources().sprite(sprite);
    b->size = kButtonSize;
    if (!label.empty()) {
        eng::UiText* t = AddText(o, "Text", label, 60, {0, 6, 0}, kButtonSize.x - 40);
        t->color = eng::Color::white();
        t->outline = eng::Color::fromHex(kInk);
    }
    return b;
}

}  // namespace riverpop
