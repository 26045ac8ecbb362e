// The scene's pause (the level holds, the interface goes on) and keyboard focus of the
// interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Ref.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"

using namespace eng;

namespace {

// Counts what reaches it: updates, a routine's seconds and frames, a timed call.
class Ticker : public Component {
  public:
    // The two routine counters rise only after a wait has ended, so routineSteps is the number of
    // whole seconds waited through.
    int updates = 0, routineSteps = 0, frameSteps = 0, calls = 0;
    // Negative until start() runs, which lets a test tell an object whose start is still held from
    // one started at time 0.
    float started = -1;
    void start() override {
        started = time();
        startRoutine(EverySecond());
        startRoutine(EveryFrame());
        // Arrives through receiveMessage under this name, once, two seconds after start on
        // whichever clock the object runs by.
        invoke("Call", 2.0f);
    }
    void update() override { ++updates; }
    bool receiveMessage(std::string_view name) override {
        if (name != "Call") return false;
        ++calls;
        return true;
    }
    Routine EverySecond() {
        while (true) {
            co_await waitSeconds(1.0f);
            ++routineSteps;
        }
    }
    Routine EveryFrame() {
        while (true) {
            co_await endOfFrame();
            ++frameSteps;
        }
    }
};

// Advances in 60 Hz frames. The small slack absorbs float rounding in the sum, so 0.5 s gives 30
// frames and not a 31st when t lands just under the target.
void run(Scene& s, float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) s.frame(1.0f / 60);
}

}  // namespace

// Follows one level clock across a pause: about 0.5 s before it, 3 s held, then 0.55, 0.2 and 1 s
// more. Each timer's length is picked to fall between two of those checkpoints, so a timer that
// kept running in the pause, or began again after it, fails a check.
TEST(Pause, HoldsTheLevelAndResumesExactlyWhileTheInterfaceGoesOn) {
    Scene s;
    auto* level = s.createObject("level")->addComponent<Ticker>();
    GameObject* ui = s.createObject("Canvas");
    ui->setRunsWhilePaused(true);
    auto* menu = s.createObject("menu", ui)->addComponent<Ticker>();
    GameObject* mover = s.createObject("mover");
    GameObject* faller = s.createObject("faller");
    faller->addComponent<Rigidbody2D>();
    // Due at 1.2 s of level time: well inside the pause by wall time, but after it at about 1.07 s
    // and before 1.27 s once the clock resumes.
    s.destroy(s.createObject("doomed"), 1.2f);
    s.frame(1.0f / 60);
    s.tweenMove(*mover, {10, 0, 0}, 1.0f);
    run(s, 0.5f);
    // Taken right before the pause. The later comparisons are exact, so even one leaked frame
    // shows.
    const int updates = level->updates, steps = level->routineSteps, frames = level->frameSteps;
    const Vec3 moverAt = mover->position(), fallerAt = faller->position();
    const double clock = s.timeD();
    const uint64_t fixed = s.fixedStepCount();

    s.setPaused(true);
    run(s, 3.0f);
    EXPECT_EQ(level->updates, updates);
    EXPECT_EQ(level->routineSteps, steps);
    EXPECT_EQ(level->frameSteps, frames) << "frame waits hold too";
    EXPECT_EQ(level->calls, 0);
    EXPECT_EQ(mover->position().x, moverAt.x);
    EXPECT_EQ(faller->position().y, fallerAt.y) << "physics does not step";
    EXPECT_EQ(s.fixedStepCount(), fixed);
    EXPECT_EQ(s.timeD(), clock);
    EXPECT_NE(s.find("doomed"), nullptr) << "delayed destroys wait";
    // The interface lives on its own clock: its routine, frames and timed call went on.
    EXPECT_GT(menu->updates, 150);
    // About 0.5 s before the pause and 3 s in it make 3.5 s, hence three whole waits and the one
    // call due at 2 s.
    EXPECT_EQ(menu->routineSteps, 3);
    EXPECT_EQ(menu->calls, 1);
    // A level object made during the pause waits for its start too.
    auto* late = s.createObject("late")->addComponent<Ticker>();
    s.frame(1.0f / 60);
    EXPECT_LT(late->started, 0);

    s.setPaused(false);
    // Brings the level to about 1.05 s: past the one-second wait and the end of the tween, but
    // short of the delayed destroy at 1.2 s.
    run(s, 0.55f);
    EXPECT_GE(late->started, 0);
    EXPECT_EQ(level->routineSteps, steps + 1) << "the wait goes on from where it was";
    EXPECT_EQ(level->calls, 0) << "2 s after start, of which only 1.05 s ran";
    // Exact equality holds because a finished tween rests on its target, not on the last
    // interpolated value.
    EXPECT_EQ(mover->position().x, 10.0f);
    EXPECT_NE(s.find("doomed"), nullptr);
    run(s, 0.2f);
    EXPECT_EQ(s.find("doomed"), nullptr);
    // Takes the level past 2 s, when its timed call is finally due.
    run(s, 1.0f);
    EXPECT_EQ(level->calls, 1);
}

// A still window sleeps until the scene's next timed event: in a pause, that is the
// interface's next one on its own clock, never a held wait of the level.
TEST(Pause, TheNextTimedEventIsTheInterfacesWhilePaused) {
    Scene s;
    s.createObject("level")->addComponent<Ticker>();
    GameObject* ui = s.createObject("Canvas");
    ui->setRunsWhilePaused(true);
    auto* menu = s.createObject("menu", ui)->addComponent<Ticker>();
    s.frame(1.0f / 60);
    run(s, 0.5f);  // the level's one-second wait has half a second to go
    s.setPaused(true);
    run(s, 2.5f);
    // By now the menu has run about 3 s, so its own call from start is spent and its next
    // one-second wait is about a second off. That leaves 0.6 s as the nearest event. The waits for
    // the end of a frame do not count, or the answer would be near zero.
    menu->invoke("Call", 0.6f);
    EXPECT_NEAR(s.secondsToNextTimedEvent(), 0.6, 0.02);
    s.setPaused(false);
    // No frame ran since the pause ended, so the level's wait still has its half second, which is
    // now nearer than the menu's 0.6 s.
    EXPECT_NEAR(s.secondsToNextTimedEvent(), 0.5, 0.02);
}

TEST(Pause, ASceneLoadStartsUnpaused) {
    Scene s;
    s.registerScene("next", [](Scene& sc) { sc.createObject("fresh")->addComponent<Ticker>(); });
    s.setPaused(true);
    s.loadScene("next");
    s.frame(1.0f / 60);
    EXPECT_FALSE(s.paused());
    // The fresh object does not run while paused, so its single update shows that the pause was
    // lifted before updates in the very frame that brought the scene in.
    EXPECT_EQ(s.find("fresh")->getComponent<Ticker>()->updates, 1);
}

namespace {

// A scene with one canvas whose buttons log their names when clicked. The click handlers keep a
// pointer to this struct, so it must stay where it is while they can fire.
struct Menu {
    Scene s;
    GameObject* canvas = nullptr;
    std::vector<std::string> clicks;

    Menu() {
        canvas = s.createObject("Canvas");
        canvas->addComponent<Canvas>();
    }
    UiButton* button(GameObject* parent, const std::string& name, Vec2 at) {
        GameObject* o = s.createObject(name, parent);
        // Relative to the parent, so a popup's buttons move with it.
        o->setLocalPosition({at.x, at.y, 0});
        auto* b = o->addComponent<UiButton>();
        b->size = {200, 100};
        b->onClick = [this, name] { clicks.push_back(name); };
        return b;
    }
    void press(Key k) {
        s.input().keyDown(k);
        s.input().keyUp(k);  // a tap inside one frame still counts
        s.frame(1.0f / 60);
    }
};

}  // namespace

TEST(Focus, KeysMoveThroughButtonsByPlaceAndPressTheFocusedOne) {
    Menu m;
    auto* scope = m.canvas->addComponent<UiFocusScope>();
    // A 2 x 2 grid and a wide button under it; y up in the canvas.
    UiButton* a = m.button(m.canvas, "a", {-150, 200});
    UiButton* b = m.button(m.canvas, "b", {150, 200});
    UiButton* c = m.button(m.canvas, "c", {-150, 0});
    UiButton* d = m.button(m.canvas, "d", {150, 0});
    UiButton* locked = m.button(m.canvas, "locked", {0, -200});
    locked->interactable = false;
    scope->first = d;
    m.s.frame(1.0f / 60);
    EXPECT_EQ(scope->focused(), d) << "starts on the likely one";
    struct Step {
        Key key;
        UiButton* then;
    };
    // Each row starts from where the one before ended, beginning at d (150, 0): Up reaches b at
    // (150, 200), Left reaches a at (-150, 200), and so on. Reordering rows changes the expected
    // results. Arrow and pad keys are mixed to show that both steer the same focus.
    const Step steps[] = {{Key::Up, b},
                          {Key::Left, a},
                          {Key::Up, a} /* edge */,
                          {Key::PadDown, c},
                          {Key::Down, c} /* the locked one is skipped */,
                          {Key::PadRight, d}};
    for (const Step& st : steps) {
        m.press(st.key);
        EXPECT_EQ(scope->focused(), st.then) << static_cast<int>(st.key);
    }
    m.press(Key::Enter);
    m.press(Key::PadA);
    // Two entries, one for Enter and one for PadA: either key clicks the focused button once per
    // tap.
    EXPECT_EQ(m.clicks, (std::vector<std::string>{"d", "d"}));
    // The focus is drawn: a ring on the focused button once a ring sprite is given.
    EXPECT_EQ(d->gameObject().findChild("FocusRing"), nullptr);
    scope->ringSprite = std::make_shared<Sprite>("ring", "");
    m.s.frame(1.0f / 60);
    GameObject* ring = d->gameObject().findChild("FocusRing");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->activeSelf());
    // The ring lies over the button, so as a raycast target it could take the pointer's clicks
    // from it.
    EXPECT_FALSE(ring->getComponent<UiImage>()->raycastTarget);
}

TEST(Focus, TheNewestOpenPopupTakesTheKeysAndBackGoesToItsOwner) {
    Menu m;
    auto* base = m.canvas->addComponent<UiFocusScope>();
    int backs = 0;
    base->onBack = [&] { ++backs; };
    m.button(m.canvas, "play", {0, 0});
    GameObject* popup = m.s.createObject("popup", m.canvas);
    auto* scope = popup->addComponent<UiFocusScope>();
    UiButton* ok = m.button(popup, "ok", {0, -300});
    // Closing is left to the handler: the scope only reports the back key. The handler captures
    // locals by reference, which is fine as they live until the test ends.
    scope->onBack = [&] { popup->setActive(false); };
    popup->setActive(false);
    m.s.frame(1.0f / 60);
    EXPECT_EQ(UiFocusScope::top(m.s), base);
    // The popup hangs under the same canvas, so its button is a descendant of base's object too,
    // yet only "play" is counted.
    EXPECT_EQ(base->buttons().size(), 1u) << "a popup's buttons are its own";

    popup->setActive(true);
    m.s.frame(1.0f / 60);
    EXPECT_EQ(UiFocusScope::top(m.s), scope);
    EXPECT_EQ(scope->focused(), ok);
    m.press(Key::Space);
    EXPECT_EQ(m.clicks, (std::vector<std::string>{"ok"}));
    m.press(Key::PadB);
    EXPECT_FALSE(popup->activeSelf());
    // One back press serves one scope. The popup closes in that frame without the same press also
    // reaching the scope below.
    EXPECT_EQ(backs, 0);
    m.press(Key::Escape);
    EXPECT_EQ(backs, 1);
    // Focus is back on the base scope's button without any arrow key being pressed first.
    m.press(Key::Enter);
    EXPECT_EQ(m.clicks.back(), "play");
}

TEST(Focus, AScopeThatDoesNotNavigateLeavesTheKeysToThePlay) {
    Menu m;
    auto* scope = m.canvas->addComponent<UiFocusScope>();
    scope->navigates = false;
    int backs = 0;
    scope->onBack = [&] { ++backs; };
    m.button(m.canvas, "pause", {0, 0});
    m.s.input().keyDown(Key::Space);
    m.s.input().keyDown(Key::Left);
    m.s.input().keyDown(Key::Escape);
    // Escape starts true, unlike the others, so finding it false proves that the probe ran and saw
    // the key as not pressed.
    bool spaceSeen = false, leftSeen = false, escapeSeen = true;
    // Reads the keys as gameplay code would, in update. The pointers have no initial value and
    // must be set before the first frame, since update writes through them.
    struct Probe : Component {
        bool *space, *left, *escape;
        void update() override {
            *space = input().keyPressed(Key::Space);
            *left = input().keyPressed(Key::Left);
            *escape = input().keyPressed(Key::Escape);
        }
    };
    auto* probe = m.s.createObject("probe")->addComponent<Probe>();
    probe->space = &spaceSeen;
    probe->left = &leftSeen;
    probe->escape = &escapeSeen;
    m.s.frame(1.0f / 60);
    EXPECT_TRUE(spaceSeen);
    EXPECT_TRUE(leftSeen);
    EXPECT_FALSE(escapeSeen) << "back was taken by the scope";
    // Turning navigation off leaves the back key working: the scope still handles it and hides it
    // from the level.
    EXPECT_EQ(backs, 1);
    // Space reached the probe and did not also click the pause button.
    EXPECT_TRUE(m.clicks.empty());
}
