// The small bindings of animations and effects to game events, in the real scenes: the
// praise a long pop shows (and a short one does not), the notice that hides itself, the
// hit effects and splashes that play their animation once and go (never too many at once),
// the goal icon by mode, the swap button that acts only in play, the thrower's throws and
// the title's rabbit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bubbles/Grid.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "extras/AutoDestroy.h"
#include "extras/EffeArma.h"
#include "extras/OtterAnim.h"
#include "extras/Perfect.h"
#include "extras/TargetIcon.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "scenes/GameScene.h"
#include "support/BoardHarness.h"

namespace riverpop {
namespace {

using namespace support;

constexpr int kAnimals = 2;

int CountNamed(BoardHarness& h, const char* name) {
    int n = 0;
    h.scene().forEachObject(
        [&](eng::GameObject& o) { n += o.name() == name && !o.destroyRequested(); });
    return n;
}

// Lays a red group of n (its shot included) on an empty board and lets the controller take
// the shot as landed.
void PopRedGroup(BoardHarness& h, int n) {
    RedRun run = RedRunOf(n);
    for (auto [r, c] : run.reds) h.place(r, c, BallColor::red);
    h.land(h.place(run.shotRow, run.shotCol, BallColor::red));
}

const char* kEmptyBoard = "0 0 0 0 0 0 0 0 0 0 8";

TEST(Praise, ALongPopShowsAPictureForTwoSecondsAndAShortOneNone) {
    struct Case {
        int group;
        bool shown;
    };
    // Twelve draws at 0.4: with this seed at least one succeeds; a group of ten never draws.
    for (Case k : {Case{12, true}, Case{10, false}, Case{3, false}}) {
        SCOPED_TRACE("group of " + std::to_string(k.group));
        BoardHarness h(LevelText(kAnimals, {kEmptyBoard}));
        ASSERT_TRUE(h.ok()) << h.error;
        eng::GameObject* praise = h.ms().perfect.get();
        ASSERT_NE(praise, nullptr) << "the scene gives the controller its praise";
        ASSERT_FALSE(praise->activeSelf());
        Perfect* p = praise->getComponent<Perfect>();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->images.size(), 3u);
        h.scene().random().setSeed(1);
        PopRedGroup(h, k.group);
        float shownAt = h.time();
        EXPECT_EQ(praise->activeSelf(), k.shown);
        if (!k.shown) {
            h.frames(150);
            EXPECT_FALSE(praise->activeSelf());
            continue;
        }
        auto* img = praise->getComponent<eng::UiImage>();
        ASSERT_NE(img->sprite, nullptr);
        EXPECT_NE(std::find(p->images.begin(), p->images.end(), img->sprite), p->images.end());
        EXPECT_EQ(img->size, img->sprite->pixelSize()) << "at the picture's own size";
        ASSERT_TRUE(h.runUntil([&] { return !praise->activeSelf(); }, 200));
        EXPECT_NEAR(h.time() - shownAt, Perfect::kShowSeconds, 0.05f);
    }
}

// The praise picks its picture from draws of its own: showing it or not leaves the game's
// random sequence (the colours of the next bubbles) as it was.
TEST(Praise, ShowingItDrawsNothingFromTheGamesRandomNumbers) {
    std::vector<int> after[2];
    for (int withPraise : {0, 1}) {
        BoardHarness h(LevelText(kAnimals, {kEmptyBoard}));
        ASSERT_TRUE(h.ok()) << h.error;
        if (!withPraise) h.ms().perfect = nullptr;
        h.scene().random().setSeed(1);
        PopRedGroup(h, 12);
        for (int i = 0; i < 8; ++i) after[withPraise].push_back(h.scene().random().range(0, 1000));
    }
    EXPECT_EQ(after[0], after[1]);
}

TEST(Notice, TheDoubledPotsNoticeHidesItselfThreeSecondsAfterEachShowing) {
    BoardHarness h(LevelText(kAnimals, {kEmptyBoard}));
    ASSERT_TRUE(h.ok()) << h.error;
    eng::GameObject* notice = h.ms().doubleScoreNotice.get();
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->getComponent<AutoDestroy>(), nullptr);
    EXPECT_FALSE(notice->activeSelf());
    for (int v = 1; v <= 5; ++v) h.ms().SetComboCount(v);
    EXPECT_FALSE(notice->activeSelf()) << "not before the pots double";
    h.ms().SetComboCount(6);
    float shownAt = h.time();
    EXPECT_TRUE(notice->activeSelf());
    h.frames(60);
    h.ms().SetComboCount(7);  // still doubled: no new showing, the first one runs on
    ASSERT_TRUE(h.runUntil([&] { return !notice->activeSelf(); }, 300));
    EXPECT_NEAR(h.time() - shownAt, AutoDestroy::kShowSeconds, 0.05f);

    // Hidden early by someone else, then shown again: the new showing gets its full time.
    h.ms().SetComboCount(0);
    h.ms().SetComboCount(6);
    h.frames(60);
    notice->setActive(false);
    h.frames(30);
    notice->setActive(true);
    shownAt = h.time();
    ASSERT_TRUE(h.runUntil([&] { return !notice->activeSelf(); }, 300));
    EXPECT_NEAR(h.time() - shownAt, AutoDestroy::kShowSeconds, 0.05f);
}

// Each effect plays its armature's animation once, attached to what it burst on, and lets
// go and goes when the play completes (on a later update, not inside the event): well
// before its maker's timer, since each one left standing was more work in every frame.
TEST(Effects, BurstsAndSplashesPlayTheirAnimationOnceAndGoWhenItCompletes) {
    struct Case {
        const char* prefab;
        const char* animation;
        bool burst;
    };
    for (Case k : {Case{"Particles/EffeArma", "hit_air", true},
                   Case{"Prefabs/Splash", "hit_ground", false}}) {
        SCOPED_TRACE(k.prefab);
        BoardHarness h(QuietLevel());
        ASSERT_TRUE(h.ok()) << h.error;
        eng::GameObject* cell = h.scene().createObject("cell");
        eng::GameObject* fx = h.scene().instantiate(k.prefab, {0, 0, 0});
        fx->setParent(cell, true);
        eng::ObjRef fxRef = fx;
        auto* effect = fx->getComponent<EffeArma>();
        ASSERT_TRUE(effect->dragon) << "the template gives the effect its armature";
        eng::Armature* arm = effect->dragon.get();
        if (k.burst) {
            effect->SetColorFrom(BallColor::violet);
            effect->PlayHitAir();
        } else {
            effect->PlayHitGround();
        }
        h.scene().destroy(fx, 2.0f);
        EXPECT_EQ(arm->currentAnimation(), k.animation);
        EXPECT_TRUE(arm->isPlaying());
        const float length = arm->animation(k.animation)->length();
        int completions = 0;
        bool attachedInEvent = false;
        arm->addListener("complete", [&](const std::string&, const eng::ArmatureEvent&) {
            ++completions;
            attachedInEvent = fx->parent() == cell;
        });
        float t0 = h.time();
        h.frames(6);
        auto* ps = fx->getComponent<eng::ParticleSystem>();
        EXPECT_TRUE(ps->isAlive()) << "its particles burst with it";
        EXPECT_EQ(ps->sortingLayer, h.scene().sortingLayer("UI layer"));
        EXPECT_GT(ps->sortingLayer, h.scene().sortingLayer("Ball"));
        auto* ring = fx->findChild("ring")->getComponent<eng::SpriteRenderer>();
        EXPECT_NE(ring->sprite, nullptr) << "the ring shows while it plays";
        if (k.burst) {
            EXPECT_EQ(ring->color, EffeArma::ColorOf(BallColor::violet));
        }
        ASSERT_TRUE(h.runUntil([&] { return !fxRef; }, 120));
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(attachedInEvent);
        EXPECT_NEAR(h.time() - t0, length, 0.05f);
        EXPECT_TRUE(cell->children().empty());
    }
}

TEST(Effects, ABigClearNeverHasMoreThanTheCapOfBurstsAtOnce) {
    BoardHarness h(LevelText(kAnimals, {kEmptyBoard}));
    ASSERT_TRUE(h.ok()) << h.error;
    PopRedGroup(h, 80);
    int most = 0, total = 0;
    std::vector<eng::ObjRef> seen;
    for (int i = 0; i < 240; ++i) {
        int now = 0;
        h.scene().forEachObject([&](eng::GameObject& o) {
            if (o.name() != "EffeArma" || o.destroyRequested()) return;
            ++now;
            if (std::find(seen.begin(), seen.end(), &o) == seen.end()) {
                seen.push_back(&o);
                ++total;
            }
        });
        most = std::max(most, now);
        h.frames(1);
    }
    // Uncapped, this clear has about fifty at once; it reaches the cap and stays there.
    EXPECT_EQ(most, 32);
    EXPECT_EQ(total, 80) << "every pop still bursts";
    EXPECT_EQ(CountNamed(h, "EffeArma"), 0);
    EXPECT_LE(Game(h.scene()).EffeArma.playing.size(), EffeArma::kMostPlaying);
}

TEST(GoalIcon, ShowsThePictureOfTheLevelsMode) {
    const std::pair<int, std::string> cases[] = {
        {0, "1 1 1 1 1 1 1 1 1 1 1"}, {1, "0 0 0 0 0 7 0 0 0 0 0"}, {2, kEmptyBoard}};
    for (const auto& [mode, row] : cases) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        BoardHarness h(LevelText(mode, {row, "2 2 2 2 2 2 2 2 2 2 0"}));
        ASSERT_TRUE(h.ok()) << h.error;
        eng::GameObject* icon = h.scene().find("goalIcon");
        ASSERT_NE(icon, nullptr);
        auto* target = icon->getComponent<TargetIcon>();
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(target->targets.size(), 3u);
        EXPECT_EQ(icon->getComponent<eng::UiImage>()->sprite,
                  target->targets[static_cast<size_t>(mode)]);
    }
}

// The swap over the next bubble works only while the level is played: never under a pause,
// a popup or the end-of-level flows, and never from a button of another name.
TEST(SwapButton, SwapsTheWaitingBubblesOnlyWhilePlaying) {
    struct Case {
        GameState state;
        const char* name;
        bool swaps;
    };
    const Case cases[] = {{GameState::Playing, "Change", true},
                          {GameState::Playing, "Other", false},
                          {GameState::Pause, "Change", false},
                          {GameState::WaitForPopup, "Change", false},
                          {GameState::GameOver, "Change", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(GameStateName(k.state)) + " " + k.name);
        BoardHarness h(QuietLevel());
        ASSERT_TRUE(h.ok()) << h.error;
        eng::GameObject* change = h.scene().find("Change");
        ASSERT_NE(change, nullptr);
        auto* button = change->getComponent<eng::UiButton>();
        ASSERT_NE(button, nullptr);
        change->setName(k.name);
        if (k.state != GameState::Playing) {
            Game(h.scene()).GamePlay.SetGameStatus(k.state);
            h.frames(2);
            ASSERT_EQ(Game(h.scene()).GamePlay.GameStatus(), k.state);
        }
        const auto inCell = [&](eng::ObjRef& cell) { return cell->getComponent<Grid>()->Busy(); };
        eng::GameObject* catapult = inCell(h.ms().boxCatapult);
        eng::GameObject* next = inCell(h.ms().boxSecond);
        ASSERT_NE(catapult, nullptr);
        ASSERT_NE(next, nullptr);
        button->click();
        h.frames(30);
        if (k.swaps) {
            EXPECT_EQ(inCell(h.ms().boxCatapult), next);
            EXPECT_EQ(inCell(h.ms().boxSecond), catapult);
        } else {
            EXPECT_EQ(inCell(h.ms().boxCatapult), catapult);
            EXPECT_EQ(inCell(h.ms().boxSecond), next);
        }
    }
}

// The thrower idles from the start, throws when a bubble is launched and when the player
// swaps bubbles, and goes back to idle after each throw, also after one that cut into the
// win's dance; the win and fail loops last once they start.
TEST(Thrower, ThrowsOnLaunchAndSwapThenIdlesAndKeepsTheWinAndFailLoops) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    eng::GameObject* otter = h.scene().find("otter");
    ASSERT_NE(otter, nullptr);
    auto* binding = otter->getComponent<OtterAnim>();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(h.ms().otterAnim.get(), binding) << "the controller finds the thrower";
    eng::Armature* arm = binding->dragon.get();
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->currentAnimation(), "idle");
    const auto throwsThenIdles = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(h.runUntil([&] { return arm->currentAnimation() == "throw"; }, 30));
        EXPECT_TRUE(h.runUntil([&] { return arm->currentAnimation() != "throw"; }, 120));
        EXPECT_EQ(arm->currentAnimation(), "idle");
    };
    h.sim().fire({0, 3, 0});
    throwsThenIdles("a launch");
    ASSERT_TRUE(h.runUntil([&] { return h.sim().gateOpen(); }, 600));
    ASSERT_TRUE(h.sim().pressSwap());
    throwsThenIdles("a swap");
    binding->PlayWin();
    h.frames(30);
    binding->PlayThrow();
    throwsThenIdles("a throw over the win");
    binding->PlayFail();
    h.frames(300);
    EXPECT_EQ(arm->currentAnimation(), "fail");
    EXPECT_TRUE(arm->isPlaying()) << "it loops";
}

// The rabbit looks round as the title opens and its clip's last event makes it hop once;
// then it rests (a still title lets the window sleep) until a tap makes it hop again. The
// keys never land on it.
TEST(Rabbit, OnTheTitleItLooksRoundHopsOnceAndHopsAgainWhenTapped) {
    eng::Scene scene;
    GameScene::RegisterAll(scene);
    scene.loadScene("menu");
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) scene.frame(1.0f / 60);
    };
    frames(1);
    eng::GameObject* rabbit = scene.find("Rabbit");
    ASSERT_NE(rabbit, nullptr);
    auto* anim = rabbit->getComponent<eng::Animation>();
    ASSERT_NE(anim, nullptr);
    const float restY = rabbit->localPosition().y;
    EXPECT_EQ(anim->currentClip(), "rabbit_look");
    int hopAt = 0;
    for (int i = 0; i < 120 && anim->currentClip() != "rabbit_idle"; ++i, ++hopAt) frames(1);
    EXPECT_EQ(anim->currentClip(), "rabbit_idle") << "the look's last event hops";
    EXPECT_NEAR(hopAt / 60.0f, 1.0f, 0.05f);
    float highest = restY;
    for (int i = 0; i < 120 && anim->isPlaying(); ++i) {
        frames(1);
        highest = std::max(highest, rabbit->localPosition().y);
    }
    EXPECT_GT(highest, restY + 50) << "it hops";
    frames(60);
    EXPECT_FALSE(anim->isPlaying()) << "one hop, then it rests";
    EXPECT_FLOAT_EQ(rabbit->localPosition().y, restY);

    rabbit->getComponent<eng::UiButton>()->click();
    EXPECT_TRUE(anim->isPlaying("rabbit_idle"));
    frames(18);
    EXPECT_GT(rabbit->localPosition().y, restY + 50);

    eng::UiFocusScope* keys = eng::UiFocusScope::top(scene);
    ASSERT_NE(keys, nullptr);
    for (eng::UiButton* b : keys->buttons()) EXPECT_NE(&b->gameObject(), rabbit);
}

}  // namespace
}  // namespace riverpop
