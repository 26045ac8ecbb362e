// `riverpop sim --now` catches the lives up as the game does when it starts, and spends
// none itself: `riverpop profile` afterwards shows what the game would show.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "progress/Clock.h"
#include "progress/FakeClock.h"
#include "scenes/GameScene.h"
#include "support/AppCommand.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

using Json = nlohmann::ordered_json;

const std::string kBoards = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/board/hole";
constexpr const char* kExit = "2026-12-24T10:00:00Z";

// Closed with 2 lives and 300 s to the next one.
void WriteProfile(const std::string& dir) {
    std::ostringstream log;
    // The store is local to this function, so this handle is gone before a command or a scene
    // opens the same folder.
    auto store = eng::Store::open(dir, log);
    store->setInt("Lauched", 1);
    store->setInt("Lifes", 2);
    store->setFloat("RestLifeTimer", 300);
    store->setString("DateOfExit", kExit);
}

Json Profile(const std::string& dir) {
    support::CommandOutcome run = support::RunApp({"profile", "--data-dir", dir});
    // A function that returns a value cannot use ASSERT, so a failed command is reported here and
    // the parsing still goes on.
    EXPECT_EQ(run.status, 0) << run.err;
    return support::ParseJson(run.out);
}

// Plain copies of what the game held and showed, so that they can be compared after the scene is
// gone.
struct Shown {
    int lifes;
    float rest;
    std::string label;
};

// The game started at `now` on that profile: the map and its lives display.
Shown Game(const std::string& dir, double now) {
    std::ostringstream log;
    auto store = eng::Store::open(dir, log);
    auto scene = std::make_unique<eng::Scene>(eng::SceneServices{store.get()});
    GameOptions options;
    // The game reads its time from this clock, so the catching up depends on the case and not on
    // the day the test runs.
    options.clock = std::make_shared<FakeClock>(now);
    GameContext::Create(*scene, options);
    GameScene::RegisterAll(*scene);
    scene->loadScene("map");
    // One frame runs before the label is read, so the display has had an update since the map was
    // loaded.
    scene->frame(1.0f / 60);
    eng::GameObject* label = scene->find("LifeCountdown");
    // The namespace is spelled out because the plain name would find this function, which hides
    // the one that takes a scene.
    Shown s{riverpop::Game(*scene).InitScript.Lifes,
            riverpop::Game(*scene).InitScript.RestLifeTimer,
            label ? label->getComponent<eng::UiText>()->text : "(none)"};
    // The scene was given a raw pointer to the store, so it goes first; the label's text is
    // already copied into s.
    scene.reset();
    return s;
}

TEST(SimLives, ProfileAfterTheSimulatorShowsTheLivesTheGameWould) {
    struct Case {
        const char* now;
        int lifes;
        float rest;
        const char* label;
        const char* why;
    };
    // The cases count from 10:00 with 300 s left, and a further life takes 900 s. After 1500 s,
    // the third life came at 300 s and the fourth at 1200 s; 300 s of the next 900 have passed,
    // which leaves 600. Lives stop at 5, reached here after 2100 s.
    const Case cases[] = {
        {"2026-12-24T10:04:00Z", 2, 60, "01:00", "four minutes: no life yet"},
        {"2026-12-24T10:25:00Z", 4, 600, "10:00", "25 minutes: two lives, the rest carried"},
        {"2026-12-24T12:00:00Z", 5, 0, "FULL", "two hours: full"},
        {"2026-12-24T09:00:00Z", 2, 300, "05:00", "the clock went back: nothing changes"},
    };
    for (const Case& c : cases) {
        // Simulator and game each start from their own copy of the same profile, so neither sees
        // what the other wrote.
        support::TempDir simDir("riverpop-simlives"), gameDir("riverpop-gamelives");
        WriteProfile(simDir.path());
        WriteProfile(gameDir.path());
        support::CommandOutcome run =
            support::RunApp({"sim", "--level", "1", "--levels", kBoards, "--data-dir",
                             simDir.path(), "--now", c.now});
        ASSERT_EQ(run.status, 0) << run.err;
        Json p = Profile(simDir.path());
        EXPECT_EQ(p["Lifes"], c.lifes) << c.why;
        EXPECT_NEAR(p["RestLifeTimer"].get<double>(), c.rest, 0.01) << c.why;
        // The exit moment is the simulator's now: a second run at the same time adds nothing.
        EXPECT_EQ(Clock::ParseDate(p["DateOfExit"].get<std::string>()), Clock::ParseIsoDate(c.now))
            << c.why;
        Shown g = Game(gameDir.path(), Clock::ParseIsoDate(c.now));
        EXPECT_EQ(g.lifes, c.lifes) << c.why;
        EXPECT_NEAR(g.rest, c.rest, 0.01) << c.why;
        EXPECT_EQ(g.label, c.label) << c.why;
        // This run would show an exit date left at 10:00: in the 10:25 case another 1500 s would
        // be counted against the 600 s left, and a fifth life would appear.
        run = support::RunApp({"sim", "--level", "1", "--levels", kBoards, "--data-dir",
                               simDir.path(), "--now", c.now});
        ASSERT_EQ(run.status, 0) << run.err;
        Json again = Profile(simDir.path());
        EXPECT_EQ(again["Lifes"], c.lifes) << c.why << ": a second run at the same moment";
        EXPECT_NEAR(again["RestLifeTimer"].get<double>(), c.rest, 0.01) << c.why;
    }
}

}  // namespace
}  // namespace riverpop
