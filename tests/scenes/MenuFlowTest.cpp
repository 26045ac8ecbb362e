// The three scenes joined as a player goes through them with the keys: title, map, the
// level's start menu, the level, its result and back, with the lives on the way; the
// settings kept across runs; the focus of every popup.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/mainscript.h"
#include "progress/InitScript.h"
#include "scenes/GameScene.h"

namespace riverpop {
namespace {

// Drives a live scene with simulated key taps at a fixed step of 1/60 second and checks what a
// player would notice: the scene name, the open popup, the focused button, a label, and what was
// written to the store. Each test has its own scene, and the scene types are registered in it
// before a test loads one by name. The helpers look their objects up again on every call, so no
// test carries a pointer from one loaded scene into the next through them.
class MenuFlowTest : public ::testing::Test {
  protected:
    void SetUp() override { GameScene::RegisterAll(scene); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(1.0f / 60);
    }
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame and one that comes true on the final frame still counts. A cap of 900
    // is 15 seconds of scene time.
    bool runUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            scene.frame(1.0f / 60);
        }
        return done();
    }
    // A tap inside one frame, then a few frames for what it opened.
    void press(eng::Key k) {
        scene.input().keyDown(k);
        scene.input().keyUp(k);
        frames(3);
    }
    eng::GameObject* popup(const char* name) {
        eng::GameObject* c = scene.find("Canvas");
        return c ? c->findChild(name) : nullptr;
    }
    // False means either hidden or missing, so a test that expects a popup to have closed first
    // sees it open under the same name.
    bool shown(const char* name) {
        eng::GameObject* p = popup(name);
        return p && p->activeInHierarchy();
    }
    std::string focused() {
        eng::UiFocusScope* top = eng::UiFocusScope::top(scene);
        eng::UiButton* b = top ? top->focused() : nullptr;
        return b ? b->gameObject().name() : "<none>";
    }
    std::string label(const char* name) {
        eng::GameObject* o = scene.find(name);
        auto* t = o ? o->getComponent<eng::UiText>() : nullptr;
        return t ? t->text : "<none>";
    }

    eng::Scene scene;
};

TEST_F(MenuFlowTest, MenuMapStartMenuLevelResultMapWithOneLifeSpentAndOneWon) {
    scene.loadScene("menu");
    frames(2);
    EXPECT_EQ(label("Lifes"), "5") << "the profile's lives, not a value from before it loaded";
    EXPECT_EQ(focused(), "Play");
    press(eng::Key::Enter);
    ASSERT_EQ(scene.sceneName(), "map");
    EXPECT_EQ(focused(), "level1") << "the furthest unlocked level";
    press(eng::Key::PadA);
    ASSERT_TRUE(shown("MenuPlay"));
    EXPECT_EQ(scene.store().getInt("OpenLevel", 0), 1);
    EXPECT_EQ(Game(scene).InitScript.Lifes, 5) << "choosing a level spends nothing";
    EXPECT_EQ(focused(), "Play");
    press(eng::Key::Space);
    ASSERT_EQ(scene.sceneName(), "game");
    // The life is paid on entering the level, not on losing it: 5 becomes 4 in memory and in the
    // store alike, and the win further down brings it back to 5.
    EXPECT_EQ(Game(scene).InitScript.Lifes, 4);
    EXPECT_EQ(scene.store().getInt("Lifes", 0), 4);

    // The goal picture, then level 1's tutorial page, each closed with a key.
    ASSERT_TRUE(runUntil([&] { return shown("PreTutorial"); }, 900));
    EXPECT_EQ(focused(), "Close");
    press(eng::Key::Enter);
    ASSERT_TRUE(shown("Tutorial"));
    EXPECT_NE(Game(scene).GamePlay.GameStatus(), GameState::Playing)
        << "no play under the tutorial";
    press(eng::Key::Enter);
    EXPECT_EQ(Game(scene).GamePlay.GameStatus(), GameState::Playing);

    // The win is set by hand instead of being played for; the end-of-level flow then runs by
    // itself until the result menu opens, with 3000 frames (50 seconds) as the limit.
    Game(scene).GamePlay.SetGameStatus(GameState::Win);
    ASSERT_TRUE(runUntil([&] { return shown("MenuComplete"); }, 3000));
    EXPECT_EQ(Game(scene).InitScript.Lifes, 5) << "a win gives the life back";
    EXPECT_EQ(focused(), "Next");
    press(eng::Key::Down);
    EXPECT_EQ(focused(), "Map");
    press(eng::Key::Enter);
    ASSERT_EQ(scene.sceneName(), "map");

    // Back goes one scene back, and on the title asks before leaving.
    press(eng::Key::Escape);
    ASSERT_EQ(scene.sceneName(), "menu");
    press(eng::Key::PadB);
    ASSERT_TRUE(shown("QuitGame"));
    EXPECT_EQ(focused(), "Stay");
    press(eng::Key::Enter);
    EXPECT_FALSE(shown("QuitGame"));
    EXPECT_FALSE(Game(scene).mainscript.requestQuit);
}

TEST_F(MenuFlowTest, WithNoLifeLeftTheStartMenuOpensTheLifeShopAndStaysOnTheMap) {
    // The store is filled before the map loads, so that the scene starts from these values; the
    // test above writes nothing first and starts with 5 lives.
    scene.store().setInt("Lauched", 1);
    scene.store().setInt("Lifes", 0);
    scene.loadScene("map");
    frames(2);
    EXPECT_EQ(label("Lifes"), "0");
    press(eng::Key::Enter);
    ASSERT_TRUE(shown("MenuPlay"));
    // The same button that loaded the level in the test above now has no life to spend, so it
    // opens the shop over the start menu and the scene does not change.
    press(eng::Key::Enter);
    EXPECT_EQ(scene.sceneName(), "map");
    EXPECT_TRUE(shown("LiveShop"));
    EXPECT_EQ(Game(scene).InitScript.Lifes, 0);
    EXPECT_EQ(focused(), "Refill");
    // Escape closes just the popup on top; the start menu under it must survive the same key
    // press.
    press(eng::Key::Escape);
    EXPECT_FALSE(shown("LiveShop"));
    EXPECT_TRUE(shown("MenuPlay")) << "back to the start menu under it";
}

TEST_F(MenuFlowTest, SoundAndMusicSwitchesApplyAtOnceAndAreKeptForTheNextRun) {
    scene.loadScene("menu");
    frames(2);
    press(eng::Key::Down);
    EXPECT_EQ(focused(), "Settings");
    press(eng::Key::Enter);
    ASSERT_TRUE(shown("Settings"));
    EXPECT_EQ(focused(), "Done");
    press(eng::Key::Up);
    EXPECT_EQ(focused(), "Sound");
    press(eng::Key::Enter);
    press(eng::Key::Right);
    EXPECT_EQ(focused(), "Music");
    press(eng::Key::Enter);
    // Both settings start switched on, so one press each leaves 0. The default of -1 tells a key
    // that was never written from a stored 0.
    EXPECT_EQ(scene.store().getInt("Sound", -1), 0);
    EXPECT_EQ(scene.store().getInt("Music", -1), 0);
    ASSERT_NE(Game(scene).SoundBase.Instance.get(), nullptr);
    EXPECT_EQ(Game(scene).SoundBase.Instance->source()->volume(), 0.0f);
    EXPECT_EQ(scene.find("Music")->getComponent<eng::AudioSource>()->volume(), 0.0f);
    press(eng::Key::Enter);  // music back on
    EXPECT_EQ(scene.store().getInt("Music", -1), 1);
    EXPECT_EQ(scene.find("Music")->getComponent<eng::AudioSource>()->volume(), 1.0f);

    // The next run: a fresh scene on the same store.
    eng::Store& kept = scene.store();
    // The second scene works on the first one's store through a pointer. It is a local, so it is
    // gone before the fixture's scene that owns the store.
    eng::Scene next(eng::SceneServices{&kept, nullptr, nullptr});
    // SetUp registered the scene types in the fixture's scene only, so this one needs its own
    // registration before it can load a scene.
    GameScene::RegisterAll(next);
    next.loadScene("menu");
    next.frame(1.0f / 60);
    EXPECT_EQ(Game(next).SoundBase.Instance->source()->volume(), 0.0f);
    eng::GameObject* settings = next.find("Canvas")->findChild("Settings");
    settings->setActive(true);
    // Sound was pressed once and Music twice, so after the reload the off mark must show for Sound
    // and stay hidden for Music.
    EXPECT_TRUE(
        settings->findChild("Image")->findChild("Sound")->findChild("SoundOff")->activeSelf());
    EXPECT_FALSE(
        settings->findChild("Image")->findChild("Music")->findChild("MusicOff")->activeSelf());
}

// Every popup takes the keys when it opens and starts on the button a player most likely
// wants; the arrows reach its other buttons.
TEST_F(MenuFlowTest, EveryPopupHasAFocusThatStartsOnTheLikelyButton) {
    // One row per popup: the scene that holds it, the button focused on opening, then one key and
    // the button that key should reach.
    struct Case {
        const char* scene;
        const char* popup;
        const char* first;
        eng::Key move;
        const char* then;  // nullptr: it has no other button that way
    };
    const Case cases[] = {
        {"menu", "Settings", "Done", eng::Key::Up, "Sound"},
        {"menu", "Tutorial", "Next", eng::Key::Left, "Prev"},
        {"menu", "QuitGame", "Stay", eng::Key::Down, "Leave"},
        {"map", "MenuPlay", "Play", eng::Key::Up, "Close"},
        {"map", "LiveShop", "Refill", eng::Key::Down, "Buy_lifex5"},
        {"map", "Shop", "Buy_g_addballx5", eng::Key::Right, "Buy_g_fireballx5"},
        {"game", "Shop", "Buy_g_addballx5", eng::Key::Down, "Buy_coinx10"},
        {"game", "BoostShop", "Buy", eng::Key::Up, "Close"},
        {"game", "MenuPause", "Resume", eng::Key::Down, "Info"},
        {"game", "MenuPreGameOver", "BuyMoves", eng::Key::Down, "GiveUp"},
        {"game", "MenuGameOver", "Retry", eng::Key::Down, "Map"},
        {"game", "MenuComplete", "Next", eng::Key::Down, "Map"},
        {"game", "PreTutorial", "Close", eng::Key::Down, nullptr},
        {"game", "Tutorial", "Close", eng::Key::Up, nullptr},
    };
    for (const Case& c : cases) {
        // Here the game scene is loaded without passing through the map, where choosing a level
        // writes this key, so the test writes it itself. Loading the scene anew for each row also
        // keeps one popup's state out of the next.
        scene.store().setInt("OpenLevel", 1);
        scene.loadScene(c.scene);
        frames(2);
        eng::GameObject* p = popup(c.popup);
        ASSERT_NE(p, nullptr) << c.popup;
        // Shown directly: the flows that open them are tested elsewhere.
        for (eng::GameObject* other : scene.find("Canvas")->children())
            if (other != p && other->getComponent<eng::UiFocusScope>() && other->activeSelf() &&
                other->name() != "PlayMain")
                other->setActive(false);
        // PlayMain is left active by the loop above, so the popup is put after it and its other
        // siblings before it opens; the check below needs it to be the top focus scope.
        p->setAsLastSibling();
        p->setActive(true);
        frames(1);
        EXPECT_EQ(eng::UiFocusScope::top(scene), p->getComponent<eng::UiFocusScope>()) << c.popup;
        EXPECT_EQ(focused(), c.first) << c.popup;
        press(c.move);
        // Where no second button is given, the focus must not move: Down in PreTutorial leaves it
        // on Close, while Down in MenuPause goes from Resume to Info.
        EXPECT_EQ(focused(), c.then ? c.then : c.first) << c.popup;
    }
}

}  // namespace
}  // namespace riverpop
