#include "scenes/Templates.h"

#include <string>

#include "bubbles/ColorBallScript.h"
#include "bubbles/Grid.h"
#include "bubbles/SmoothMove.h"
#include "bubbles/ball.h"
#include "bubbles/bouncer.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/Collider2D.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiElement.h"
#include "extras/Bug.h"
#include "extras/EffeArma.h"
#include "extras/FlyToGoalIcon.h"
#include "extras/LinePoint.h"
#include "extras/ParticleSorting.h"
#include "extras/SideFill.h"
#include "extras/bonus.h"
#include "extras/butterfly.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "progress/FloatingLabel.h"
#include "progress/Level.h"
#include "progress/LevelMapItem.h"
#include "scenes/Layout.h"

namespace riverpop {

namespace {

eng::GameObject* makeBall(eng::Scene& s) {
    eng::Resources& res = s.resources();
    eng::GameObject* o = s.createObject("ball");
    o->setLayer(Layers::Ball);
    auto* sr = o->addComponent<eng::SpriteRenderer>();
    sr->setSortingLayer("Ball");
    sr->size = {layout::kBubbleDrawSize, layout::kBubbleDrawSize};
    auto* cs = o->addComponent<ColorBallScript>();
    for (const char* n : {"ball_blue", "ball_green", "ball_red", "ball_violet", "ball_yellow",
                          "ball_chicken", "ball_animal", "ball_rainbow", "ball_light", "ball_cloud",
                          "ball_black_hole", "ball_empty"})
        cs->sprites.push_back(res.sprite(n));
    auto* b = o->addComponent<ball>();
    b->boosts = {res.sprite("boost_bomb"), res.sprite("boost_fire")};
    o->addComponent<bouncer>();
    auto* box = o->addComponent<eng::BoxCollider2D>();
    box->setSize({Game(s).GamePlay.x_size, Game(s).GamePlay.y_size});
    auto* circle = o->addComponent<eng::CircleCollider2D>();
    circle->setRadius(layout::kFlightRadius);
    circle->setEnabled(false);
    // The launcher's new bubbles grow in.
    auto* anim = o->addComponent<eng::Animation>();
    eng::AnimationClip appear;
    appear.name = "appear";
    appear.curve(eng::AnimProperty::ScaleX, eng::AnimationCurve({{0, 0.2f}, {0.25f, 1.0f}}));
    appear.curve(eng::AnimProperty::ScaleY, eng::AnimationCurve({{0, 0.2f}, {0.25f, 1.0f}}));
    anim->addClip(appear);
    anim->setDefaultClip("appear");
    return o;
}

eng::GameObject* makeCell(eng::Scene& s) {
    eng::GameObject* o = s.createObject("cell");
    o->setTag("Mesh");
    o->setLayer(Layers::Mesh);
    o->setLocalScale({layout::kPitchX, layout::kPitchY, 1});
    o->addComponent<Grid>();
    auto* box = o->addComponent<eng::BoxCollider2D>();
    box->setSize({0.5f, 0.5f});
    box->setTrigger(true);
    box->setEnabled(false);
    return o;
}

// A spider: a trigger while it hops in (bubbles pass through), solid once seated.
eng::GameObject* makeBug(eng::Scene& s) {
    eng::GameObject* o = s.createObject("bug");
    o->setLayer(Layers::Spider);
    auto* sr = o->addComponent<eng::SpriteRenderer>();
    sr->sprite = s.resources().sprite("spider_0");
    sr->size = {0.6f, 0.6f};
    sr->setSortingLayer("Effects");
    auto* circle = o->addComponent<eng::CircleCollider2D>();
    circle->setRadius(0.22f);
    // The body sits a little below the sprite's centre; the thread runs up from it.
    circle->setOffset({0, -0.04f});
    circle->setTrigger(true);
    circle->setMaterial(0, 0.4f);
    auto* bug = o->addComponent<Bug>();
    bug->textures = {s.resources().sprite("spider_0"), s.resources().sprite("spider_1"),
                     s.resources().sprite("spider_2")};
    return o;
}

// A visitor crossing the board: a trigger that a bubble in flight passes through.
eng::GameObject* visitor(eng::Scene& s, const char* name, float radius) {
    eng::GameObject* o = s.createObject(name);
    o->setLayer(Layers::Visitor);
    auto* circle = o->addComponent<eng::CircleCollider2D>();
    circle->setRadius(radius);
    circle->setTrigger(true);
    return o;
}

eng::GameObject* makeButterfly(eng::Scene& s) {
    eng::GameObject* o = visitor(s, "butterfly", 0.3f);
    o->addComponent<butterfly>();
    // The wings beat by squeezing the sprite across its body.
    eng::GameObject* wings = s.createObject("wings", o);
    auto* sr = wings->addComponent<eng::SpriteRenderer>();
    sr->sprite = s.resources().sprite("butterfly");
    sr->size = {0.72f, 0.6f};
    sr->setSortingLayer("Effects");
    sr->sortingOrder = 2;
    auto* anim = wings->addComponent<eng::Animation>();
    eng::AnimationClip flap;
    flap.name = "flap";
    flap.loop = true;
    flap.curve(eng::AnimProperty::ScaleX,
               eng::AnimationCurve({{0, 1}, {0.12f, 0.35f}, {0.24f, 1}}));
    anim->addClip(flap);
    anim->playAutomatically = true;
    return o;
}

eng::GameObject* makeBonus(eng::Scene& s, const char* name, const char* spriteName) {
    eng::GameObject* o = visitor(s, name, 0.3f);
    auto* sr = o->addComponent<eng::SpriteRenderer>();
    sr->sprite = s.resources().sprite(spriteName);
    sr->size = {0.64f, 0.64f};
    sr->setSortingLayer("Effects");
    sr->sortingOrder = 2;
    o->addComponent<bonus>();
    return o;
}

eng::GameObject* makeTargetStar(eng::Scene& s) {
    eng::GameObject* holder = s.createObject("TargetStarHolder");
    eng::GameObject* star = s.createObject("TargetStar", holder);
    auto* sr = star->addComponent<eng::SpriteRenderer>();
    sr->sprite = s.resources().sprite("target_star");
    sr->size = {0.48f, 0.48f};
    sr->setSortingLayer("Ball");
    sr->sortingOrder = 5;
    star->addComponent<FlyToGoalIcon>();
    star->addComponent<SmoothMove>()->targetPos = layout::kGoalDisplay;
    return holder;
}

// The ring of a hit effect, and the armature that plays it once; the effect's particles
// burst with it. The ring shows only while an animation swaps its picture in.
eng::Armature* effectRig(eng::Scene& s, eng::GameObject* o, int order) {
    eng::GameObject* ring = s.createObject("ring", o);
    auto* sr = ring->addComponent<eng::SpriteRenderer>();
    sr->size = {0.8f, 0.8f};
    sr->setSortingLayer("UI layer");
    sr->sortingOrder = order;
    auto* arm = o->addComponent<eng::Armature>();
    arm->fadeTime = 0;
    return arm;
}

eng::GameObject* makeEffect(eng::Scene& s) {
    eng::GameObject* o = s.createObject("EffeArma");
    auto* ps = o->addComponent<eng::ParticleSystem>();
    ps->sprite = s.resources().sprite("spark");
    ps->burstCount = 10;
    ps->lifetime = 0.45f;
    ps->startSize = 0.2f;
    ps->endSize = 0.04f;
    ps->speedMin = 1.2f;
    ps->speedMax = 3.2f;
    // Over the bubbles around the pop and the spiders below it.
    o->addComponent<ParticleSorting>()->sortingOrder = 1;
    eng::Armature* arm = effectRig(s, o, 1);
    // The bubble's skin bursts as a ring that widens and thins out while the sparks fly.
    eng::ArmatureAnimation hit;
    hit.name = "hit_air";
    hit.duration = ps->lifetime;
    eng::PartTrack& ring = hit.track("ring");
    ring.scaleX = eng::AnimationCurve({{0, 0.55f}, {0.28f, 1.35f}});
    ring.scaleY = ring.scaleX;
    ring.swap(0, s.resources().sprite("hit_ring")).swap(0.28f, nullptr);
    arm->addAnimation(hit);
    o->addComponent<EffeArma>()->dragon = arm;
    return o;
}

// A pot's splash: a burst of water drops and a ring of spray out of the opening.
eng::GameObject* makeSplash(eng::Scene& s) {
    eng::GameObject* o = s.createObject("Splash");
    auto* ps = o->addComponent<eng::ParticleSystem>();
    ps->sprite = s.resources().sprite("splash");
    // Thrown well over the rim (the pot's picture covers what stays low) in a water blue
    // that shows on the clay and on the river behind.
    ps->startColor = eng::Color::fromHex(0x3fa3d8);
    ps->endColor = {ps->startColor.r, ps->startColor.g, ps->startColor.b, 0};
    ps->burstCount = 10;
    ps->lifetime = 0.6f;
    ps->startSize = 0.5f;
    ps->endSize = 0.26f;
    ps->speedMin = 3.0f;
    ps->speedMax = 4.5f;
    ps->direction = 90.0f;
    ps->spread = 100.0f;
    ps->gravity = -10.0f;
    o->addComponent<ParticleSorting>()->sortingOrder = 2;
    eng::Armature* arm = effectRig(s, o, 2);
    // Foam: paler than the drops, so it reads over them.
    o->findChild("ring")->getComponent<eng::SpriteRenderer>()->color =
        eng::Color::fromHex(0xe3f5fb);
    // A flat ring of spray that rises out of the opening as it spreads: the pot's picture
    // covers the water inside, so only what clears the rim is seen.
    eng::ArmatureAnimation hit;
    hit.name = "hit_ground";
    hit.duration = ps->lifetime;
    eng::PartTrack& ring = hit.track("ring");
    ring.y = eng::AnimationCurve({{0, 0.1f}, {0.4f, 0.4f}});
    ring.scaleX = eng::AnimationCurve({{0, 0.4f}, {0.4f, 1.1f}});
    ring.scaleY = eng::AnimationCurve({{0, 0.18f}, {0.4f, 0.36f}});
    ring.swap(0, s.resources().sprite("hit_ring")).swap(0.4f, nullptr);
    arm->addAnimation(hit);
    o->addComponent<EffeArma>()->dragon = arm;
    return o;
}

eng::GameObject* makePopupScore(eng::Scene& s) {
    eng::GameObject* o = s.createObject("PopupScore");
    eng::GameObject* t = s.createObject("Text", o);
    auto* text = t->addComponent<eng::UiText>();
    text->fontSize = 0.42f;
    text->size = {2.0f, 0.6f};
    text->color = eng::Color::fromHex(0xfff4c2);
    text->outline = eng::Color::fromHex(0x5a3310);
    o->addComponent<FloatingLabel>();
    return o;
}

eng::GameObject* makeAimDot(eng::Scene& s) {
    eng::GameObject* o = s.createObject("AimDot");
    auto* sr = o->addComponent<eng::SpriteRenderer>();
    sr->sprite = s.resources().sprite("aim_dot");
    sr->size = {0.17f, 0.17f};
    sr->setSortingLayer("Effects");
    o->addComponent<LinePoint>();
    return o;
}

// One row of the level map: the river tile and its level buttons, each with its number,
// a lock and three stars. The row places and fills them (LevelMapItem::SetMapInfo).
eng::GameObject* makeMapRow(eng::Scene& s) {
    eng::Resources& res = s.resources();
    eng::GameObject* o = s.createObject("MapRow");
    auto* art = o->addComponent<eng::UiImage>();
    art->sprite = res.sprite("map_river_a");
    art->size = {1080, LevelMapItem::kRowHeight};
    art->preserveAspect = false;
    auto* item = o->addComponent<LevelMapItem>();
    item->riverSprites[0] = art->sprite;
    item->riverSprites[1] = res.sprite("map_river_b");
    // Meadow beside the river for wide screens, scrolling with it. Each piece reaches a
    // little under its inner neighbour, whose edge has the same colour, so that no gap
    // opens where the two round to different pixels.
    item->meadowSprites[0] = res.sprite("map_meadow_a");
    item->meadowSprites[1] = res.sprite("map_meadow_b");
    auto* sides = o->addComponent<SideFill>();
    constexpr float kMeadow = 1800, kUnder = 4;
    const float near = (1080 + kMeadow) * 0.5f - kUnder, far = near + kMeadow - kUnder;
    sides->tuck = kUnder;
    for (float x : {-near, near, -far, far}) {
        eng::GameObject* m = s.createObject("Meadow", o);
        m->setLocalPosition({x, 0, 0});
        auto* mi = m->addComponent<eng::UiImage>();
        mi->size = {kMeadow, LevelMapItem::kRowHeight};
        mi->preserveAspect = false;
        item->meadows.emplace_back(mi);
        sides->pieces.emplace_back(m);
        // Off until the fill finds the view reaching it: rows are made during a frame, and
        // one drawn before the fill's first look held two screenfuls of meadow rasters.
        m->setActive(false);
    }
    item->openSprite = res.sprite("level_button");
    item->lockedSprite = res.sprite("map_button_locked");
    item->starOn = res.sprite("star_filled");
    item->starOff = res.sprite("star_empty");
    eng::Ref<LevelMapItem> row(item);
    for (int i = 0; i < LevelMapItem::kButtonsPerRow; ++i) {
        eng::GameObject* b = s.createObject("Level", o);
        auto* button = b->addComponent<eng::UiButton>();
        button->sprite = item->openSprite;
        button->size = {150, 150};
        button->onClick = [row, i] {
            if (row) row->clickStartLevel(i);
        };
        eng::GameObject* num = s.createObject("num", b);
        num->setLocalPosition({0, 6, 0});
        auto* t = num->addComponent<eng::UiText>();
        t->fontSize = 64;
        t->size = {140, 90};
        eng::GameObject* lock = s.createObject("lock", b);
        lock->setLocalPosition({52, -44, 0});
        auto* li = lock->addComponent<eng::UiImage>();
        li->sprite = res.sprite("map_lock");
        li->size = {56, 63};
        for (int j = 1; j <= 3; ++j) {
            eng::GameObject* star = s.createObject("Star" + std::to_string(j), b);
            // The middle star a little lower: a small arc under the button.
            star->setLocalPosition(
                {-46.0f + 46.0f * static_cast<float>(j - 1), j == 2 ? -86.0f : -78.0f, 0});
            auto* si = star->addComponent<eng::UiImage>();
            si->sprite = item->starOff;
            si->size = {50, 50};
        }
        item->btnObjArray.emplace_back(b);
    }
    return o;
}

// Where the aimed throw will settle: a faint copy of the bubble (its sprite is set by the
// aiming line) under a dashed ring.
eng::GameObject* makeAimGhost(eng::Scene& s) {
    eng::GameObject* o = s.createObject("AimGhost");
    auto* sr = o->addComponent<eng::SpriteRenderer>();
    sr->setSortingLayer("Ball");
    eng::GameObject* ring = s.createObject("ring", o);
    auto* rs = ring->addComponent<eng::SpriteRenderer>();
    rs->sprite = s.resources().sprite("aim_ghost");
    rs->size = {layout::kBubbleDrawSize, layout::kBubbleDrawSize};
    rs->color = {1, 1, 1, 0.75f};
    rs->setSortingLayer("Ball");
    rs->sortingOrder = 1;
    return o;
}

// One button of the paged level grid, in the look of the map's buttons: number, lock and
// three stars. The grid gives it its number (SelectLevels::GenerateGrid).
eng::GameObject* makeGridLevel(eng::Scene& s) {
    eng::Resources& res = s.resources();
    eng::GameObject* b = s.createObject("Level");
    auto* button = b->addComponent<eng::UiButton>();
    auto* level = b->addComponent<Level>();
    level->openSprite = res.sprite("level_button");
    level->lockedSprite = res.sprite("map_button_locked");
    level->starOn = res.sprite("star_filled");
    level->starOff = res.sprite("star_empty");
    button->sprite = level->openSprite;
    button->size = {170, 170};
    eng::Ref<Level> ref(level);
    button->onClick = [ref] {
        if (ref) ref->StartLevel();
    };
    eng::GameObject* num = s.createObject("num", b);
    num->setLocalPosition({0, 6, 0});
    auto* t = num->addComponent<eng::UiText>();
    t->fontSize = 68;
    t->size = {150, 96};
    level->label = t;
    eng::GameObject* lock = s.createObject("lock", b);
    lock->setLocalPosition({58, -50, 0});
    auto* li = lock->addComponent<eng::UiImage>();
    li->sprite = res.sprite("map_lock");
    li->size = {60, 68};
    level->lockimage = lock;
    for (int j = 1; j <= 3; ++j) {
        eng::GameObject* star = s.createObject("Star" + std::to_string(j), b);
        star->setLocalPosition(
            {-50.0f + 50.0f * static_cast<float>(j - 1), j == 2 ? -96.0f : -88.0f, 0});
        auto* si = star->addComponent<eng::UiImage>();
        si->sprite = level->starOff;
        si->size = {54, 54};
    }
    return b;
}

}  // namespace

void Templates::RegisterAll(eng::Scene& s) {
    s.registerTemplate("ball", makeBall);
    s.registerTemplate("cell", makeCell);
    s.registerTemplate("bug", makeBug);
    s.registerTemplate("Prefabs/TargetStar", makeTargetStar);
    s.registerTemplate("Particles/EffeArma", makeEffect);
    s.registerTemplate("Prefabs/Splash", makeSplash);
    s.registerTemplate("Prefabs/Butterfly", makeButterfly);
    s.registerTemplate("Prefabs/BonusLiana",
                       [](eng::Scene& sc) { return makeBonus(sc, "bonus_liana", "bonus_liana"); });
    s.registerTemplate("Prefabs/BonusScore",
                       [](eng::Scene& sc) { return makeBonus(sc, "bonus_score", "bonus_score"); });
    s.registerTemplate("PopupScore", makePopupScore);
    s.registerTemplate("Prefabs/AimDot", makeAimDot);
    s.registerTemplate("Prefabs/MapRow", makeMapRow);
    s.registerTemplate("Prefabs/AimGhost", makeAimGhost);
    s.registerTemplate("Prefabs/GridLevel", makeGridLevel);
}

}  // namespace riverpop
