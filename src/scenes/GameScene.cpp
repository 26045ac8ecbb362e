#include "scenes/GameScene.h"

#include <iterator>
#include <string>

#include "bubbles/Grid.h"
#include "bubbles/LockLevelRounded.h"
#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "extras/AutoDestroy.h"
#include "extras/ButtonX.h"
#include "extras/DrawLine.h"
#include "extras/KeyboardAim.h"
#include "extras/Perfect.h"
#include "extras/Pot.h"
#include "extras/RoundViewFit.h"
#include "extras/SoundBase.h"
#include "extras/TargetIcon.h"
#include "extras/WorldAnchor.h"
#include "extras/creatorButterFly.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"
#include "progress/BoostButtons.h"
#include "progress/Counter.h"
#include "progress/GamePopups.h"
#include "progress/HudLabels.h"
#include "progress/InitScript.h"
#include "progress/MenuPopups.h"
#include "progress/ProgressBarScript.h"
#include "scenes/Layout.h"
#include "scenes/MenuScreens.h"
#include "scenes/ScreenFit.h"
#include "scenes/Templates.h"
#include "scenes/ThrowerRig.h"

namespace riverpop {

namespace {

eng::GameObject* sprite(eng::Scene& s, const char* name, const char* spriteName, eng::Vec3 pos,
                        eng::Vec2 size, const char* layer, int order = 0,
                        eng::GameObject* parent = nullptr) {
    eng::GameObject* o = s.createObject(name, parent);
    o->setPosition(pos);
    auto* sr = o->addComponent<eng::SpriteRenderer>();
    sr->sprite = s.resources().sprite(spriteName);
    sr->size = size;
    sr->setSortingLayer(layer);
    sr->sortingOrder = order;
    return o;
}

eng::GameObject* solidBox(eng::Scene& s, const char* name, eng::Vec3 pos, eng::Vec2 size, int layer,
                          bool trigger, float bounce) {
    eng::GameObject* o = s.createObject(name);
    o->setPosition(pos);
    o->setLayer(layer);
    auto* box = o->addComponent<eng::BoxCollider2D>();
    box->setSize(size);
    box->setTrigger(trigger);
    box->setMaterial(0, bounce);
    return o;
}

void setupCollisions(eng::Physics2D& ph) {
    // Only what the rules need makes contacts: the thrown bubble meets walls, the board
    // and the top; falling bubbles meet the walls; nothing else collides.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) ph.setLayerCollision(a, b, false);
    ph.setLayerCollision(Layers::NewBall, Layers::Border, true);
    ph.setLayerCollision(Layers::NewBall, Layers::Ball, true);
    ph.setLayerCollision(Layers::NewBall, Layers::Top, true);
    ph.setLayerCollision(Layers::NewBall, Layers::Mesh, true);
    ph.setLayerCollision(Layers::Falling, Layers::Border, true);
    ph.setLayerCollision(Layers::Falling, Layers::Pot, true);
    ph.setLayerCollision(Layers::Falling, Layers::Spider, true);
    ph.setLayerCollision(Layers::NewBall, Layers::Visitor, true);
    ph.setLayerCollision(Layers::Ball, Layers::Crossing, true);
}

eng::GameObject* screenCanvas(eng::Scene& s, const char* name, int order) {
    eng::GameObject* o = s.createObject(name);
    o->addComponent<eng::Canvas>()->sortingOrder = order;
    return o;
}

eng::GameObject* worldCanvas(eng::Scene& s, const char* name, int order) {
    eng::GameObject* o = s.createObject(name);
    auto* c = o->addComponent<eng::Canvas>();
    c->worldSpace = true;
    c->sortingOrder = order;
    return o;
}

eng::UiText* label(eng::Scene& s, const char* name, eng::GameObject* parent, eng::Vec3 pos,
                   float size, eng::Vec2 box, eng::Color color = eng::Color::white()) {
    eng::GameObject* o = s.createObject(name, parent);
    o->setLocalPosition(pos);
    auto* t = o->addComponent<eng::UiText>();
    t->fontSize = size;
    t->size = box;
    t->color = color;
    t->outline = eng::Color::fromHex(0x2e2340);
    return t;
}

eng::UiImage* image(eng::Scene& s, const char* name, eng::GameObject* parent,
                    const char* spriteName, eng::Vec3 pos, eng::Vec2 size) {
    eng::GameObject* o = s.createObject(name, parent);
    o->setLocalPosition(pos);
    auto* img = o->addComponent<eng::UiImage>();
    img->sprite = s.resources().sprite(spriteName);
    img->size = size;
    return img;
}

// The boost buttons in a row right of the catapult, each with its stock on a badge (or the
// "plus" when there is none).
void buildBoostButtons(eng::Scene& s, eng::GameObject* canvas) {
    eng::GameObject* row = s.createObject("Boosts", canvas);
    // Laid out around the world's origin, and kept there by a round board's view.
    row->addComponent<WorldAnchor>();
    auto* boosts = row->addComponent<BoostButtons>();
    struct BoostEntry {
        BoostType type;
        const char* button;
        const char* picture;
        const char* label;
    };
    const BoostEntry entries[] = {
        {BoostType::ColorBallBoost, "BoostColorBall", "boost_bomb", "ColorBallBoost"},
        {BoostType::FireBallBoost, "BoostFireBall", "boost_fire", "FireBallBoost"},
        {BoostType::FiveBallsBoost, "BoostFiveBalls", "boost_moves", "5BallsBoost"},
    };
    eng::Ref<BoostButtons> ref(boosts);
    for (size_t i = 0; i < std::size(entries); ++i) {
        const BoostEntry& entry = entries[i];
        eng::Vec3 at =
            layout::kBoostRow + eng::Vec3{layout::kBoostStep * static_cast<float>(i), 0, 0};
        eng::GameObject* o = s.createObject(entry.button, row);
        o->setLocalPosition(at * 150.0f);
        auto* b = o->addComponent<eng::UiButton>();
        b->sprite = s.resources().sprite(entry.picture);
        b->size = {104, 104};
        BoostType type = entry.type;
        b->onClick = [ref, type] {
            if (ref) ref->Press(type);
        };
        size_t k = static_cast<size_t>(entry.type);
        boosts->buttons[k] = b;
        image(s, "badge", o, "badge", {36, 36, 0}, {46, 46});
        boosts->labels[k] = label(s, entry.label, o, {36, 38, 0}, 30, {46, 40});
        image(s, "plus", o, "icon_plus", {36, 36, 0}, {46, 46})->gameObject().setActive(false);
    }
}

void buildHud(eng::Scene& s, eng::GameObject* canvas, mainscript* ms) {
    eng::GameObject* hud = s.createObject("HUD", canvas);
    ScreenFit::TopAnchored(*hud, 850);
    image(s, "hudBar", hud, "hud_bar", {0, 0, 0}, {1080, 220});
    auto* hudLabels = hud->addComponent<HudLabels>();
    image(s, "movesIcon", hud, "icon_moves", {-465, 20, 0}, {84, 84});
    hudLabels->moves = label(s, "Moves", hud, {-375, 20, 0}, 72, {120, 100});
    hudLabels->level =
        label(s, "Level", hud, {0, 55, 0}, 44, {300, 60}, eng::Color::fromHex(0xfff3d6));
    hudLabels->score = label(s, "Score", hud, {0, -10, 0}, 64, {300, 80});
    eng::UiImage* goalIcon = image(s, "goalIcon", hud, "icon_target_top", {330, 10, 0}, {96, 96});
    goalIcon->gameObject().addComponent<TargetIcon>()->targets = {
        s.resources().sprite("icon_target_top"), s.resources().sprite("icon_target_chicken"),
        s.resources().sprite("icon_target_animal")};
    hudLabels->goal = label(s, "Goal", hud, {440, 10, 0}, 56, {140, 80});
    // Star bar under the score: a mark at each star's threshold, filled once reached.
    eng::GameObject* bar = s.createObject("StarBar", hud);
    bar->setLocalPosition({0, -78, 0});
    image(s, "barBg", bar, "progress_bg", {0, 0, 0}, {420, 30});
    auto* fill = image(s, "barFill", bar, "progress_fill", {0, 0, 0}, {420, 30});
    fill->fillAmount = 0;
    auto* progress = bar->addComponent<ProgressBarScript>();
    progress->fill = fill;
    for (int i = 0; i < 3; ++i) {
        auto* mark = image(s, ("Star" + std::to_string(i + 1)).c_str(), bar, "star_empty",
                           {210.0f * static_cast<float>(i - 1), 0, 0}, {54, 54});
        auto* star = image(s, "Filled", &mark->gameObject(), "star_filled", {0, 0, 0}, {54, 54});
        star->gameObject().setActive(false);
        if (ms) ms->starsObject.push_back(&star->gameObject());
    }
    // Pause, between the moves and the level.
    eng::GameObject* pause = s.createObject("Pause", hud);
    pause->setLocalPosition({-240, 20, 0});
    auto* pauseButton = pause->addComponent<eng::UiButton>();
    pauseButton->sprite = s.resources().sprite("button_round");
    pauseButton->size = {96, 96};
    eng::Scene* sp = &s;
    pauseButton->onClick = [sp] { MenuPopups::OpenPause(*sp); };
    image(s, "PauseIcon", pause, "icon_pause", {0, 4, 0}, {56, 56});
    // Lives under the moves, gems under the goal: the profile's, read when shown.
    image(s, "LifesIcon", hud, "icon_heart", {-465, -68, 0}, {52, 52});
    label(s, "Lifes", hud, {-395, -68, 0}, 44, {90, 56})->gameObject().addComponent<Counter>();
    image(s, "GemsIcon", hud, "icon_gem", {330, -68, 0}, {52, 52});
    label(s, "Gems", hud, {410, -68, 0}, 44, {120, 56})->gameObject().addComponent<Counter>();
    // The swap button over the next bubble.
    eng::GameObject* change = s.createObject("Change", canvas);
    eng::Vec3 next = layout::kNextBubble;
    change->setLocalPosition({next.x * 150.0f, next.y * 150.0f, 0});
    change->addComponent<WorldAnchor>()->world = next;
    auto* btn = change->addComponent<eng::UiButton>();
    btn->size = {130, 130};
    btn->color = {1, 1, 1, 0};
    eng::Ref<ButtonX> swap = change->addComponent<ButtonX>();
    btn->onClick = [swap] {
        if (swap) swap->OnClick();
    };
    image(s, "swapIcon", change, "icon_swap", {70, 55, 0}, {56, 56});
    buildBoostButtons(s, canvas);
}

// The praise for a large group, over the board: it grows in, holds and fades out before it
// hides itself.
void buildPraise(eng::Scene& s, eng::GameObject* canvas, mainscript* ms) {
    eng::GameObject* o = s.createObject("Perfect", canvas);
    o->setActive(false);
    o->setLocalPosition({0, 260, 0});
    o->addComponent<eng::UiImage>();
    auto* praise = o->addComponent<Perfect>();
    for (const char* n : {"praise_perfect", "praise_great", "praise_super"})
        praise->images.push_back(s.resources().sprite(n));
    o->addComponent<eng::UiAppear>()->duration = 0.3f;
    auto* anim = o->addComponent<eng::Animation>();
    eng::AnimationClip fade;
    fade.name = "praise";
    fade.curve(eng::AnimProperty::Alpha, eng::AnimationCurve({{0, 1},
                                                              {Perfect::kShowSeconds - 0.45f, 1},
                                                              {Perfect::kShowSeconds - 0.05f, 0}}));
    anim->addClip(fade);
    anim->playAutomatically = true;
    if (ms) ms->perfect = o;

    // Shown for a few seconds when the pots' values double.
    eng::GameObject* doubled = s.createObject("DoublePots", canvas);
    doubled->setActive(false);
    doubled->setLocalPosition({0, -250, 0});
    eng::UiText* t =
        label(s, "Text", doubled, {0, 0, 0}, 66, {700, 90}, eng::Color::fromHex(0xffc933));
    t->text = "Pots x2!";
    doubled->addComponent<eng::UiAppear>()->duration = 0.3f;
    doubled->addComponent<AutoDestroy>();
    if (ms) ms->doubleScoreNotice = doubled;
}

// The row of pots on "CanvasPots", drawn over its dark strip. Each pot object sits where its
// splash and floating score come out right: the splash appears 0.35 left of and 0.9 above
// the pot's position, the score 1 above it, so the position is set below the opening and
// the art, the catcher and the label are placed from there.
void buildPots(eng::Scene& s, eng::GameObject* canvas) {
    const int scores[layout::kPotCount] = {50, 100, 200, 100, 50};
    const float artH = 1.0f * layout::kPotArtScale, artW = (200.0f / 150.0f) * layout::kPotArtScale;
    const eng::Vec3 toRim{-0.35f, 0.9f, 0};
    // The opening is 0.30 above the sprite's centre at full size.
    const eng::Vec3 rimToArt{0, -0.30f * layout::kPotArtScale, 0};
    for (int i = 0; i < layout::kPotCount; ++i) {
        float x = (static_cast<float>(i) - (layout::kPotCount - 1) * 0.5f) * layout::kPotPitch;
        eng::Vec3 rim{x, layout::kPotRimY, 0};
        eng::GameObject* o = s.createObject("Pot" + std::to_string(i), canvas);
        o->setPosition(rim - toRim);
        o->setLayer(Layers::Pot);
        auto* catcher = o->addComponent<eng::BoxCollider2D>();
        // Side by side across the whole width, so no falling bubble slips between two.
        catcher->setSize({layout::kPotPitch, 0.2f});
        catcher->setOffset({toRim.x, toRim.y - 0.05f});
        auto* pot = o->addComponent<Pot>();
        pot->score = scores[i];
        eng::Vec3 art = toRim + rimToArt;
        image(s, "PotArt", o, "pot", art, {artW, artH});
        eng::UiImage* glow = image(s, "PotGlow", o, "pot_glow", art, {artW, artH});
        glow->gameObject().setActive(false);
        pot->glow = &glow->gameObject();
        // On the pot's belly, under its painted band.
        pot->label = label(s, "PotLabel", o, art + eng::Vec3{0, -0.31f * layout::kPotArtScale, 0},
                           0.3f, {1.2f, 0.36f});
        pot->label->text = std::to_string(pot->Value());
    }
}

}  // namespace

void GameScene::EnsurePersistent(eng::Scene& s) {
    if (!s.find("SoundBase")) SoundBase::Create(s);
    if (!s.find("Music")) SoundBase::CreateMusic(s);
    // Menus over a paused level still click, and the music plays on.
    for (const char* name : {"SoundBase", "Music"})
        if (eng::GameObject* o = s.find(name)) o->setRunsWhilePaused(true);
}

void GameScene::RegisterAll(eng::Scene& s) {
    Templates::RegisterAll(s);
    s.registerScene("menu", BuildMenu);
    s.registerScene("map", BuildMap);
    s.registerScene("game", BuildGame);
}

void GameScene::BuildMenu(eng::Scene& s) {
    EnsurePersistent(s);
    MenuScreens::BuildTitle(s);
}

void GameScene::BuildMap(eng::Scene& s) {
    EnsurePersistent(s);
    MenuScreens::BuildMap(s);
}

void GameScene::BuildGame(eng::Scene& s) {
    EnsurePersistent(s);
    GameContext& game = Game(s);
    game.GamePlay.ResetMetrics(layout::kFitScale);
    game.Grid.waitForAnim = false;
    game.mainscript.StopControl = false;
    // Seeded afresh for the level and written down, so that the play can be seen again.
    game.Journal.Begin(s, s.store().getInt("OpenLevel", 1));
    setupCollisions(s.physics());

    // The state machine comes first so that it starts before the controller and the board.
    s.createObject("GamePlay")->addComponent<GamePlay>();
    eng::GameObject* keys = s.createObject("KeyboardAim");
    keys->addComponent<KeyboardAim>();

    eng::GameObject* cam = s.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<eng::Camera>()->orthographicSize = layout::kViewHalfHeight;
    cam->addComponent<eng::AudioSource>();
    ScreenFit::Camera(*cam);
    cam->addComponent<RoundViewFit>();

    ScreenFit::Background(s);
    ScreenFit::PlayField(s, layout::kFitScale);

    // Board containers: "-Meshes" moves (and turns); "-Ball" and "TopBorder" move with it.
    eng::GameObject* meshes = s.createObject("-Meshes");
    s.createObject("-Ball", meshes);
    eng::GameObject* top = solidBox(s, "TopBorder", {0, layout::kTopBorderY, 0},
                                    {7.6f, layout::kTopBorderHeight}, Layers::Top, false, 1);
    top->setParent(meshes, true);
    auto* topSprite = top->addComponent<eng::SpriteRenderer>();
    topSprite->sprite = s.resources().sprite("top_border");
    topSprite->size = {7.2f, 0.32f};
    topSprite->setSortingLayer("Board");

    for (int side : {-1, 1}) {
        float x = static_cast<float>(side) * (layout::kWallX + layout::kWallThickness * 0.5f);
        eng::GameObject* wall = solidBox(s, side < 0 ? "wallLeft" : "wallRight", {x, 0, 0},
                                         {layout::kWallThickness, 40}, Layers::Border, false, 1);
        auto* sr = wall->addComponent<eng::SpriteRenderer>();
        sr->sprite = s.resources().sprite(side < 0 ? "wall_left" : "wall_right");
        sr->size = {0.27f, 12.8f};
        sr->setSortingLayer("Board");
        // Mirrored above and below, for screens taller than the layout.
        for (int k : {-1, 1}) {
            eng::GameObject* more = s.createObject("wallMore", wall);
            more->setLocalPosition({0, static_cast<float>(k) * 12.8f, 0});
            auto* m = more->addComponent<eng::SpriteRenderer>();
            m->sprite = sr->sprite;
            m->size = sr->size;
            m->flipY = true;
            m->setSortingLayer("Board");
        }
    }
    // Named borders the aiming line passes through.
    solidBox(s, "GameOverBorder", {0, layout::kLaunchGateY, 0}, {7.2f, 0.05f}, Layers::Border, true,
             0);
    // A round board that turns into the launcher's space loses the bubbles that reach it.
    solidBox(s, "borderForRoundedLevels", {0, -4.2f, 0}, {7.2f, 4.4f}, Layers::Crossing, true, 0);

    // The electric liana lies along the top border's vine, shown while it is switched on.
    eng::GameObject* liana = s.createObject("ElectricLiana", top);
    liana->setLocalPosition({0, 0, 0});
    auto* lianaSprite = liana->addComponent<eng::SpriteRenderer>();
    lianaSprite->sprite = s.resources().sprite("liana_electric");
    lianaSprite->size = {7.2f, 0.32f};
    lianaSprite->setSortingLayer("Board");
    lianaSprite->sortingOrder = 1;
    liana->setActive(false);

    auto* ms = cam->addComponent<mainscript>();
    ms->ElectricLiana = liana;

    eng::GameObject* creator = s.createObject("Creator");
    creator->setPosition({layout::kBoardLeft, layout::kRow0Y, 0});
    auto* cb = creator->addComponent<creatorBall>();
    creator->addComponent<creatorButterFly>();
    cb->offsetStep = layout::kOddRowShift;
    cb->cellScale = {layout::kPitchX, layout::kPitchY, 1};

    s.createObject("GameBoard");
    sprite(s, "Catapult", "catapult", layout::kCatapult - eng::Vec3{0, 0.187f, 0}, {}, "Board", 1);
    sprite(s, "NextHolder", "next_holder", layout::kNextBubble - eng::Vec3{0, 0.067f, 0}, {},
           "Board", 1);
    eng::GameObject* catapult = s.createObject("boxCatapult");
    catapult->setPosition(layout::kCatapult);
    eng::GameObject* second = s.createObject("boxSecond");
    second->setPosition(layout::kNextBubble);
    eng::GameObject* first = s.createObject("boxFirst");
    first->setPosition(layout::kFirstBox);
    auto* cg = catapult->addComponent<Grid>();
    second->addComponent<Grid>();
    first->addComponent<Grid>();
    cg->boxSecond = second;
    cg->boxFirst = first;

    ThrowerRig::Build(s);

    eng::GameObject* spiders = s.createObject("Spiders");
    // Spaced so that a falling bubble (0.6 across) always gets past a spider: never held
    // between two spiders or between a spider and a wall, where it would never reach a pot.
    const eng::Vec3 places[6] = {{-2.7f, -2.35f, 0}, {-1.6f, -2.75f, 0}, {-2.7f, -3.45f, 0},
                                 {2.7f, -2.35f, 0},  {1.6f, -2.75f, 0},  {2.7f, -3.45f, 0}};
    for (int i = 0; i < 6; ++i) {
        eng::GameObject* p = s.createObject("place" + std::to_string(i), spiders);
        p->setPosition(places[i]);
    }

    eng::GameObject* aim = s.createObject("AimLine");
    aim->setPosition(layout::kCatapult);
    aim->addComponent<DrawLine>();

    eng::GameObject* pots = worldCanvas(s, "CanvasPots", 1);
    worldCanvas(s, "CanvasScore", 2);

    eng::GameObject* canvas = screenCanvas(s, "Canvas", 10);
    // The interface goes on while the level is paused under a menu.
    canvas->setRunsWhilePaused(true);
    buildHud(s, canvas, ms);
    buildPraise(s, canvas, ms);
    GamePopups::Build(s, canvas, pots);
    buildPots(s, pots);
    // In play the keys aim and throw; back opens the pause menu.
    auto* scope = canvas->addComponent<eng::UiFocusScope>();
    scope->navigates = false;
    eng::Scene* sp = &s;
    scope->onBack = [sp] { MenuPopups::OpenPause(*sp); };
}

}  // namespace riverpop
