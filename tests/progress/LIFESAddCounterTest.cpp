/*
 * Checks that missing lives come back at one per 900 seconds of clock time up to five, whether the
 * time passes on screen, in a level or between runs. A test writes saved values into a store, adds
 * the profile and countdown components or loads a scene that does, moves a fake clock and runs a
 * frame. It then compares the profile's state and the label, and in some tests the store. The
 * saved values have to be in place before the components exist, and a clock step counts only once
 * a frame has run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "progress/Clock.h"
#include "progress/FakeClock.h"
#include "progress/InitScript.h"
#include "progress/LIFESAddCounter.h"
#include "scenes/GameScene.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

constexpr double kExit = 1798000200;  // 2026-12-23 04:30:00 UTC

// One absence and its expected outcome. The stored countdown pays for the first life, each further
// life takes 900 s, and five lives end the counting with a remainder of 0.
struct Away {
    int lifes;
    float rest;      // stored countdown
    double seconds;  // from the stored exit to now; negative: the exit lies in the future
    int lifesAfter;
    float restAfter;
    const char* label;
    const char* why;
};

class LifeTimerTest : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(eng::Store::openInMemory()); }

    // Starts a new game over the given store. The clock is kept, so time runs on across the
    // simulated restart.
    void Fresh(std::unique_ptr<eng::Store> store) {
        // The scene holds a bare pointer to the store and writes to it while being destroyed, so
        // it has to go before the old store is replaced.
        scene.reset();
        store_ = std::move(store);
        scene = std::make_unique<eng::Scene>(eng::SceneServices{store_.get()});
        GameOptions options;
        options.clock = clock;
        GameContext::Create(*scene, options);
    }
    void Stored(int lifes, float rest, const std::string& exit) {
        store_->setInt("Lauched", 1);
        store_->setInt("Lifes", lifes);
        store_->setFloat("RestLifeTimer", rest);
        store_->setString("DateOfExit", exit);
    }
    // The lives display of a menu: the profile and the countdown label.
    LIFESAddCounter* Display() {
        scene->createObject("Profile")->addComponent<InitScript>();
        eng::GameObject* label = scene->createObject("Countdown");
        label->addComponent<eng::UiText>();
        return label->addComponent<LIFESAddCounter>();
    }
    // A frame lasts about 0.017 s, yet remainders are expected within 0.01 s: the countdown has to
    // follow the clock, not frame time.
    void Frame() { scene->advance(1.0 / 60); }
    std::string Label(LIFESAddCounter* c) { return c->text ? c->text->text : "(none)"; }

    // Members are destroyed in reverse order, so the scene goes first, while its store and clock
    // still exist.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<eng::Store> store_;
    std::unique_ptr<eng::Scene> scene;
};

TEST_F(LifeTimerTest, CatchUpOnStart) {
    // Traced for 2 lives, 100 s left and 1,300 s away: 100 s give the third life, 900 s the
    // fourth, and the last 300 s leave 600 of the next 900, shown as 10:00.
    const Away cases[] = {
        {3, 300, 200, 3, 100, "01:40", "short absence: no life"},
        {3, 300, 400, 4, 800, "13:20", "one life, the rest of the time carries over"},
        {3, 100, 1000, 5, 0, "FULL", "both missing lives, not one"},
        {2, 100, 1300, 4, 600, "10:00", "two lives and the right time left"},
        {3, 0, 1000, 4, 800, "13:20", "a fresh countdown restarts from what is left"},
        {3, 300, 1200, 5, 0, "FULL", "300 s then 900 s: full"},
        {3, 300, 1801, 5, 0, "FULL", "long absence fills up"},
        {0, 0, 1e9, 5, 0, "FULL", "years away"},
        {5, 0, 5000, 5, 0, "FULL", "full stays full"},
        {3, 300, -60, 3, 300, "05:00", "clock set back: no time passed"},
        {3, 300, -3e7, 3, 300, "05:00", "exit a year ahead: no refill"},
        {3, 300, 0, 3, 300, "05:00", "no time away"},
    };
    for (const Away& c : cases) {
        Fresh(eng::Store::openInMemory());
        clock->Set(kExit + c.seconds);
        Stored(c.lifes, c.rest, Clock::FormatDate(static_cast<int64_t>(kExit)));
        LIFESAddCounter* counter = Display();
        Frame();
        const auto& st = Game(*scene).InitScript;
        EXPECT_EQ(st.Lifes, c.lifesAfter) << c.why;
        EXPECT_NEAR(st.RestLifeTimer, c.restAfter, 0.01) << c.why;
        EXPECT_EQ(Label(counter), c.label) << c.why;
        // What the store holds is what a restart would find.
        EXPECT_EQ(store_->getInt("Lifes", -1), c.lifesAfter) << c.why;
        // The default of -1 makes a missing key fail, since 0 is a valid expected remainder.
        EXPECT_NEAR(store_->getFloat("RestLifeTimer", -1), c.restAfter, 0.01) << c.why;
        // Full lives have nothing to catch up on and leave the exit time alone.
        if (c.lifes < 5) {
            // Catching up moves the exit time to now, even when it lay in the future; otherwise
            // the next start would count the same absence again. Exact comparison works because
            // every case uses whole seconds.
            EXPECT_EQ(Clock::ParseDate(store_->getString("DateOfExit")), clock->Now()) << c.why;
        }
    }
}

TEST_F(LifeTimerTest, MissingOrUnreadableExitTimeStartsAFullCountdown) {
    // No absence can be measured here, so lives stay at 3 and a full 900 s begin. Taken as a real
    // exit, the date in year 1 would fill the lives.
    for (const char* exit : {"", "garbage", "1/1/0001 12:00:00 AM"}) {
        Fresh(eng::Store::openInMemory());
        Stored(3, 0, exit);
        LIFESAddCounter* counter = Display();
        Frame();
        EXPECT_EQ(Game(*scene).InitScript.Lifes, 3) << exit;
        EXPECT_EQ(Label(counter), "15:00") << exit;
    }
}

TEST_F(LifeTimerTest, RunningCountdownFollowsTheClock) {
    Stored(3, 300, Clock::FormatDate(static_cast<int64_t>(clock->Now())));
    LIFESAddCounter* counter = Display();
    Frame();
    EXPECT_EQ(Label(counter), "05:00");
    clock->Advance(299.5);
    Frame();
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 4);
    EXPECT_EQ(store_->getInt("Lifes", -1), 4);
    // Half a second before zero the life is already granted, and that half second is added to the
    // next 900.
    EXPECT_NEAR(store_->getFloat("RestLifeTimer", -1), 900.5, 0.01);
    // The clock going back holds nothing up: the countdown goes on from where it stood.
    clock->Advance(-3600);
    // This frame lets the counter see the step back by itself. Without it, both moves would merge
    // into one backward jump and the 100 s would go uncounted; with it, 900.5 - 100 leaves 800.5,
    // shown as 13:20.
    Frame();
    clock->Advance(100);
    Frame();
    EXPECT_EQ(Label(counter), "13:20");
    clock->Advance(1800);
    Frame();
    EXPECT_EQ(Label(counter), "FULL");
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 5);
}

TEST_F(LifeTimerTest, InfiniteEnergyKeepsLivesFull) {
    Stored(2, 300, Clock::FormatDate(static_cast<int64_t>(clock->Now())));
    // The clock stands still in this test, so the three missing lives can only come from this key,
    // not from catching up.
    store_->setInt("infinite_life", 5);
    LIFESAddCounter* counter = Display();
    Frame();
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 5);
    EXPECT_EQ(Label(counter), "FULL");
}

// Closed with 3 lives and 500 s left, started again 1,000 s later from the same file.
TEST_F(LifeTimerTest, CatchUpAcrossARestartThroughTheStore) {
    support::TempDir dir("riverpop-lives");
    ASSERT_FALSE(dir.path().empty());
    std::ostringstream log;
    Fresh(eng::Store::open(dir.path(), log));
    Stored(3, 500, Clock::FormatDate(static_cast<int64_t>(clock->Now())));
    Display();
    Frame();
    scene.reset();  // the game ends: the countdown and the exit time are stored
    // The argument of Fresh is evaluated before its body runs, so without this line the folder
    // would be opened again while the first store still had it open.
    store_.reset();
    clock->Advance(1000);
    Fresh(eng::Store::open(dir.path(), log));
    LIFESAddCounter* counter = Display();
    Frame();
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 4);
    // Of the 1,000 s, 500 finish the stored countdown and 500 come off the next 900, leaving 400.
    EXPECT_EQ(Label(counter), "06:40");
    EXPECT_EQ(log.str(), "");
}

// The level runs no countdown; what it spends, closed or paused, counts on the map after.
TEST_F(LifeTimerTest, TimeInALevelPausedOrNotIsNotLost) {
    for (const char* name : {"menu", "map", "game"}) {
        bool lives = std::string(name) != "game";
        // The builder runs later, at loadScene, when the loop's variable is gone; hence the
        // capture by value.
        scene->registerScene(name, [lives](eng::Scene& s) {
            s.createObject("Profile")->addComponent<InitScript>();
            if (lives) {
                eng::GameObject* label = s.createObject("Countdown");
                label->addComponent<eng::UiText>();
                label->addComponent<LIFESAddCounter>();
            }
        });
    }
    Stored(3, 300, Clock::FormatDate(static_cast<int64_t>(clock->Now())));
    scene->loadScene("map");
    Frame();
    scene->loadScene("game");
    Frame();
    clock->Advance(100);
    scene->broadcastApplicationPause(true);
    clock->Advance(300);
    scene->broadcastApplicationPause(false);
    Frame();
    scene->loadScene("map");
    Frame();
    // The 100 s played and 300 s paused make 400: 300 give the fourth life and 100 leave 800.
    // Moving the exit time on a pause or scene change without counting the span would lose part of
    // it.
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 4);
    EXPECT_NEAR(Game(*scene).InitScript.RestLifeTimer, 800, 0.1);
}

// The bar's label, a second one and a popup's opened later all show one countdown: none
// counts a second twice, and the popup does not catch up again on time already counted.
TEST_F(LifeTimerTest, DisplaysShareOneCountdown) {
    Stored(3, 300, Clock::FormatDate(static_cast<int64_t>(clock->Now())));
    LIFESAddCounter* bar = Display();
    eng::GameObject* second = scene->createObject("Countdown2");
    second->addComponent<eng::UiText>();
    LIFESAddCounter* other = second->addComponent<LIFESAddCounter>();
    Frame();
    clock->Advance(100);
    Frame();
    // If both labels subtracted the 100 s, only 100 would remain.
    EXPECT_NEAR(Game(*scene).InitScript.RestLifeTimer, 200, 0.01);
    // The clock moves before the popup exists, so its first frame meets 50 s not yet counted. They
    // must come off once, giving 150 and not 100.
    clock->Advance(50);
    eng::GameObject* popup = scene->createObject("PopupCountdown");
    popup->addComponent<eng::UiText>();
    LIFESAddCounter* late = popup->addComponent<LIFESAddCounter>();
    Frame();
    EXPECT_NEAR(Game(*scene).InitScript.RestLifeTimer, 150, 0.01);
    for (LIFESAddCounter* c : {bar, other, late}) EXPECT_EQ(Label(c), "02:30");
    // Hidden and shown again, a popup's label still counts nothing twice.
    popup->setActive(false);
    // The other two labels count these 30 s while the popup is hidden, so showing it again must
    // not subtract them a second time.
    clock->Advance(30);
    Frame();
    popup->setActive(true);
    Frame();
    EXPECT_NEAR(Game(*scene).InitScript.RestLifeTimer, 120, 0.01);
    EXPECT_EQ(Label(late), "02:00");
}

// On the title and on the map: the add-lives button shows exactly while lives are
// missing and opens the life shop, whose label shows the same countdown.
TEST_F(LifeTimerTest, AddLivesButtonOpensTheLifeShopWhileLivesAreMissing) {
    for (const char* name : {"menu", "map"})
        for (int lifes : {5, 3}) {
            Fresh(eng::Store::openInMemory());
            GameScene::RegisterAll(*scene);
            Stored(lifes, 300, Clock::FormatDate(static_cast<int64_t>(clock->Now())));
            scene->loadScene(name);
            Frame();
            eng::GameObject* add = scene->find("AddLifes");
            // The button has to exist even with full lives; it is then merely inactive.
            ASSERT_NE(add, nullptr) << name;
            EXPECT_EQ(add->activeInHierarchy(), lifes < 5) << name << " " << lifes;
            eng::GameObject* bar = scene->find("LifeCountdown");
            EXPECT_EQ(bar->getComponent<eng::UiText>()->text, lifes < 5 ? "05:00" : "FULL");
            if (lifes == 5) continue;
            add->getComponent<eng::UiButton>()->click();
            Frame();
            eng::GameObject* shop = scene->find("Canvas")->findChild("LiveShop");
            ASSERT_TRUE(shop && shop->activeInHierarchy()) << name;
            clock->Advance(60);
            Frame();
            std::string shown;
            // The bar's label and the shop's share one name, so the shop's is picked out by its
            // ancestor. If none is found, the text stays empty and the comparison fails.
            scene->forEachObject([&](eng::GameObject& o) {
                if (o.name() == "LifeCountdown" && o.isChildOf(shop))
                    shown = o.getComponent<eng::UiText>()->text;
            });
            EXPECT_EQ(shown, "04:00") << name;
            EXPECT_EQ(bar->getComponent<eng::UiText>()->text, "04:00") << name;
        }
}

// Fractions of a second are cut off, not rounded, negative time shows as zero, and the full flag
// overrides whatever time is left.
TEST(LifeTimerText, Countdown) {
    EXPECT_EQ(LIFESAddCounter::CountdownText(899.99f, false), "14:59");
    EXPECT_EQ(LIFESAddCounter::CountdownText(60, false), "01:00");
    EXPECT_EQ(LIFESAddCounter::CountdownText(1.5f, false), "00:01");
    EXPECT_EQ(LIFESAddCounter::CountdownText(-4, false), "00:00");
    EXPECT_EQ(LIFESAddCounter::CountdownText(12, true), "FULL");
}

}  // namespace
}  // namespace riverpop
