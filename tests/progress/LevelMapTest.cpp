#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/AudioOut.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "progress/InitScript.h"
#include "progress/LevelMap.h"
#include "progress/LevelMapItem.h"
#include "scenes/GameScene.h"
#include "support/MapScene.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;
constexpr float kRow = LevelMapItem::kRowHeight;

using support::Range;
using support::WriteLevels;

TEST(LevelCount, IsTheFilesBeforeTheFirstGap) {
    struct Case {
        std::vector<int> files;
        bool directoryAt3;
        int limit;
        int count;
        const char* why;
    };
    const Case cases[] = {
        {Range(1, 5), false, LevelMap::kMaxLevelFiles, 5, "five files"},
        {{1, 2, 4, 5}, false, LevelMap::kMaxLevelFiles, 2, "a gap ends the levels"},
        {{}, false, LevelMap::kMaxLevelFiles, 0, "no files"},
        {{2, 3}, false, LevelMap::kMaxLevelFiles, 0, "no level 1"},
        {{1, 2, 4}, true, LevelMap::kMaxLevelFiles, 2, "a folder named 3.txt is no level"},
        {Range(1, 5), false, 3, 3, "every probe finds a file: all are levels, not none"},
    };
    for (const Case& c : cases) {
        support::TempDir dir("riverpop-levelcount");
        ASSERT_FALSE(dir.path().empty());
        WriteLevels(dir.path(), c.files);
        if (c.directoryAt3) fs::create_directory(dir.file("3.txt"));
        eng::Resources res;
        res.setFolder("Levels", dir.path());
        EXPECT_EQ(LevelMap::GetLastLevel(res, c.limit), c.count) << c.why;
    }
}

TEST(LevelCount, ShippedLevelsAreAllOnTheMap) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(std::string(RIVERPOP_SOURCE_ASSETS) + "/Levels")) {
        std::string name = e.path().filename().string();
        if (e.path().extension() == ".txt" &&
            name.find_first_not_of("0123456789") == name.size() - 4)
            ++files;
    }
    eng::Resources res(RIVERPOP_SOURCE_ASSETS);
    EXPECT_GT(files, 0);
    EXPECT_EQ(LevelMap::GetLastLevel(res), files);
}

// The map scene as the game builds it, over a folder of `levels` level files.
class LevelMapTest : public support::MapScene {
  protected:
    void Open(int levels, const std::function<void(eng::Store&)>& prepare = {}) {
        LoadMap(levels, prepare);
        Frame();
        ASSERT_NE(Map(), nullptr);
    }

    LevelMap* Map() const {
        eng::GameObject* o = scene->find("LevelMap");
        return o ? o->getComponent<LevelMap>() : nullptr;
    }
    void Frame() {
        scene->frame(kFrame);
        CheckRows();
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) Frame();
    }
    // The button showing `level`, or none.
    eng::GameObject* Button(int level) const {
        for (auto& ref : Map()->mapItemList) {
            LevelMapItem* row = ref.get();
            for (size_t i = 0; row && i < row->btnObjArray.size(); ++i)
                if (row->LevelAt(static_cast<int>(i)) == level)
                    if (eng::GameObject* b = row->btnObjArray[i].get(); b && b->activeSelf())
                        return b;
        }
        return nullptr;
    }
    // A button's height above the map's middle, which sits a little above the screen's.
    float MapY(eng::GameObject* button) const {
        return button->position().y - Map()->gameObject().position().y;
    }
    std::string Number(eng::GameObject* button) const {
        return button->findChild("num")->getComponent<eng::UiText>()->text;
    }
    // Screen pixels (y down) of a canvas height; the reference screen is 1080 x 1920.
    static eng::Vec2 Screen(float canvasY) { return {540, 960 - canvasY}; }
    // A finger from one height of the canvas to another over `frames` frames, then lifted.
    void Drag(float fromY, float toY, int frames, int restFrames = 0) {
        scene->input().pointerPress(Screen(fromY));
        Frame();
        for (int f = 1; f <= frames; ++f) {
            scene->input().pointerMove(Screen(fromY + (toY - fromY) * f / frames));
            Frame();
        }
        for (int f = 0; f < restFrames; ++f) Frame();
        scene->input().pointerRelease(Screen(toY));
        Frame();
    }

    // What must hold on every frame: three rows, three neighbouring row indices, each row
    // where its index says, within one and a half rows of the middle, inside the limits;
    // and no object made or destroyed by scrolling.
    void CheckRows() {
        LevelMap* map = Map();
        if (!map || map->mapItemList.empty()) return;
        ASSERT_EQ(map->mapItemList.size(), 3u);
        EXPECT_LE(map->limit_y, 0.0f);
        EXPECT_GE(map->limit_y, map->MinLimit());
        std::set<int> indices;
        for (auto& ref : map->mapItemList) {
            LevelMapItem* row = ref.get();
            ASSERT_NE(row, nullptr);
            indices.insert(row->mapIndex);
            float y = row->gameObject().localPosition().y;
            EXPECT_NEAR(y, row->mapIndex * kRow + map->limit_y, 0.5f);
            EXPECT_LT(std::fabs(y), 1.5f * kRow + 0.5f);
        }
        ASSERT_EQ(indices.size(), 3u);
        EXPECT_EQ(*indices.rbegin() - *indices.begin(), 2);
        // A popup makes what it shows; the map itself makes nothing while it scrolls.
        if (map->Blocked()) {
            objects = 0;
            return;
        }
        if (objects == 0) objects = scene->objectsEverCreated();
        EXPECT_EQ(scene->objectsEverCreated(), objects) << "scrolling made objects";
    }

    uint64_t objects = 0;
};

void Won(eng::Store& st, int from, int to) {
    for (int n = from; n <= to; ++n) st.setInt(InitScript::ScoreKey(n), 500 + n);
}

TEST_F(LevelMapTest, OpensAtTheFurthestOpenLevel) {
    struct Case {
        int levels, wonFrom, wonTo, furthest;
        bool centred;  // false: the map stands at one of its ends
        const char* why;
    };
    const Case cases[] = {
        {48, 0, -1, 1, false, "a new player: level 1, map at its start"},
        {48, 1, 29, 30, true, "level 30 in the middle"},
        {48, 3, 3, 4, false, "won out of order: the highest open level"},
        {48, 3, 12, 13, true, "level 13 in the middle"},
        {20, 1, 20, 20, false, "all won: the last level, the map at its end"},
        {64, 1, 63, 64, false, "a longer map: the last of 64"},
    };
    for (const Case& c : cases) {
        objects = 0;
        Open(c.levels, [&](eng::Store& st) { Won(st, c.wonFrom, c.wonTo); });
        LevelMap* map = Map();
        EXPECT_EQ(map->levelNum, c.levels) << c.why;
        EXPECT_EQ(map->furthestLevel(), c.furthest) << c.why;
        eng::GameObject* b = Button(c.furthest);
        ASSERT_NE(b, nullptr) << c.why;
        EXPECT_TRUE(b->getComponent<eng::UiButton>()->interactable) << c.why;
        if (c.centred) {
            EXPECT_NEAR(MapY(b), 0, 1) << c.why;
        }
        EXPECT_LT(std::fabs(b->position().y), 960 - 75) << c.why << ": the button is in view";
        if (c.furthest == 1) {
            EXPECT_EQ(map->limit_y, 0) << c.why;
        }
        if (c.furthest == c.levels) {
            EXPECT_EQ(map->limit_y, map->MinLimit()) << c.why;
        }
    }
}

TEST_F(LevelMapTest, ButtonsShowNumbersLocksAndStarsAndEndWithTheLastLevel) {
    Open(20, [](eng::Store& st) {
        Won(st, 1, 3);
        st.setInt(InitScript::StarsKey(2), 2);
    });
    LevelMap* map = Map();
    map->ScrollTo(20, true);
    Frame();
    // Row 2 holds levels 17 to 24: only 17 to 20 exist.
    for (int n = 17; n <= 24; ++n) EXPECT_EQ(Button(n) != nullptr, n <= 20) << n;
    map->ScrollTo(1, true);
    Frame();
    struct Look {
        int level;
        bool open;
        int stars;
    };
    for (Look l : {Look{1, true, 0}, {2, true, 2}, {4, true, 0}, {5, false, 0}, {8, false, 0}}) {
        eng::GameObject* b = Button(l.level);
        ASSERT_NE(b, nullptr) << l.level;
        EXPECT_EQ(b->getComponent<eng::UiButton>()->interactable, l.open) << l.level;
        // Locked levels keep their number.
        EXPECT_EQ(Number(b), std::to_string(l.level));
        EXPECT_TRUE(b->findChild("num")->activeSelf()) << l.level;
        EXPECT_EQ(b->findChild("lock")->activeSelf(), !l.open) << l.level;
        auto* row = b->parent()->getComponent<LevelMapItem>();
        for (int j = 1; j <= 3; ++j) {
            eng::GameObject* star = b->findChild("Star" + std::to_string(j));
            EXPECT_EQ(star->activeSelf(), l.open) << l.level;
            if (l.open) {
                EXPECT_EQ(star->getComponent<eng::UiImage>()->sprite,
                          j <= l.stars ? row->starOn : row->starOff)
                    << l.level << " star " << j;
            }
        }
    }
}

TEST_F(LevelMapTest, DragsGlideAndStopAtBothEnds) {
    Open(48, [](eng::Store& st) { Won(st, 1, 29); });
    LevelMap* map = Map();
    float start = map->limit_y;
    // The map follows the finger: 300 units up in 10 frames, then a held finger.
    Drag(0, 300, 10, 5);
    EXPECT_NEAR(map->limit_y, start + 300, 1);
    Run(0.5f);
    EXPECT_NEAR(map->limit_y, start + 300, 1) << "a finger at rest before its release: no glide";
    // A flick glides on after the release, slows down and stops.
    float released = (Drag(0, -200, 4), map->limit_y);
    Frame();
    EXPECT_LT(map->limit_y, released - 10);
    Run(3);
    EXPECT_EQ(map->offer_y, 0);
    float stopped = map->limit_y;
    Run(0.5f);
    EXPECT_EQ(map->limit_y, stopped);
    // A fast upward flick ends at the top, a long downward drag at the last level.
    Drag(-900, 900, 3);
    Run(4);
    EXPECT_EQ(map->limit_y, 0);
    for (int i = 0; i < 12; ++i) Drag(900, -900, 3);
    Run(4);
    EXPECT_EQ(map->limit_y, map->MinLimit());
    eng::GameObject* last = Button(48);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(MapY(last), 0, 1) << "the last level stops in the middle";
}

TEST_F(LevelMapTest, EveryLevelIsReachedWithTheRightNumberInItsPlace) {
    Open(64);
    LevelMap* map = Map();
    for (int level : {64, 1, 33, 8, 9, 40, 17}) {
        map->ScrollTo(level, false);
        Run(1.5f);
        for (int n = 1; n <= 64; ++n) {
            eng::GameObject* b = Button(n);
            // Whatever is shown sits where its level belongs, with its number.
            if (!b) continue;
            EXPECT_EQ(Number(b), std::to_string(n));
            int row = (n - 1) / LevelMapItem::kButtonsPerRow;
            eng::Vec2 place =
                LevelMapItem::ButtonPlace(row, (n - 1) % LevelMapItem::kButtonsPerRow);
            EXPECT_NEAR(MapY(b), row * kRow + place.y + map->limit_y, 0.5f) << n;
            EXPECT_NEAR(b->position().x, place.x, 0.5f) << n;
        }
        EXPECT_EQ(map->limit_y, map->LimitFor(level)) << level;
        ASSERT_NE(Button(level), nullptr) << level;
    }
}

TEST_F(LevelMapTest, WheelScrollsWithinTheLimits) {
    Open(48);
    LevelMap* map = Map();
    ASSERT_EQ(map->limit_y, 0);
    scene->input().wheel(-1);  // towards the player: below the start there is nothing
    Run(1);
    EXPECT_EQ(map->limit_y, 0);
    scene->input().wheel(2);
    Run(1);
    EXPECT_NEAR(map->limit_y, -480, 0.5f) << "two notches climb two buttons";
    scene->input().wheel(-1);
    Run(1);
    EXPECT_NEAR(map->limit_y, -240, 0.5f);
    for (int i = 0; i < 60; ++i) {
        scene->input().wheel(1);
        Frame();
    }
    Run(2);
    EXPECT_EQ(map->limit_y, map->MinLimit());
}

TEST_F(LevelMapTest, AClickChoosesALevelButADragOverItDoesNot) {
    Open(48, [](eng::Store& st) { Won(st, 1, 29); });
    LevelMap* map = Map();
    eng::GameObject* b = Button(30);
    ASSERT_NE(b, nullptr);
    float y = b->position().y;
    eng::Vec2 at{540 + b->position().x, 960 - y};
    scene->input().pointerPress(at);
    Frame();
    for (int f = 1; f <= 10; ++f) {
        scene->input().pointerMove({at.x, at.y - 10.0f * f});
        Frame();
    }
    // Released over the same button, which moved with the finger.
    b = Button(30);
    ASSERT_NE(b, nullptr);
    scene->input().pointerRelease({540 + b->position().x, 960 - b->position().y});
    Frame();
    EXPECT_EQ(scene->store().getInt("OpenLevel", 0), 0);
    EXPECT_EQ(scene->sceneName(), "map");
    // A locked level cannot be chosen; an open one can.
    Button(31)->getComponent<eng::UiButton>()->click();
    EXPECT_EQ(scene->store().getInt("OpenLevel", 0), 0);
    b = Button(30);
    at = {540 + b->position().x, 960 - b->position().y};
    scene->input().pointerPress(at);
    Frame();
    scene->input().pointerRelease(at);
    Frame();
    EXPECT_EQ(scene->store().getInt("OpenLevel", 0), 30);
    EXPECT_TRUE(scene->find("Canvas")->findChild("MenuPlay")->activeSelf());
    // The start menu over the map holds it still.
    float still = map->limit_y;
    Drag(0, 600, 5);
    Run(1);
    EXPECT_EQ(map->limit_y, still);
}

TEST_F(LevelMapTest, KeysStepAlongTheRiverLevelByLevelAndTheMapFollows) {
    Open(48, [](eng::Store& st) { Won(st, 1, 20); });
    auto focusedLevel = [&]() -> int {
        eng::UiFocusScope* top = eng::UiFocusScope::top(*scene);
        eng::UiButton* b = top ? top->focused() : nullptr;
        if (!b || b->gameObject().name().rfind("level", 0) != 0) return 0;
        return std::stoi(b->gameObject().name().substr(5));
    };
    auto tap = [&](eng::Key k) {
        scene->input().keyDown(k);
        scene->input().keyUp(k);
        Run(0.6f);
    };
    EXPECT_EQ(focusedLevel(), 21) << "the furthest open level";
    // Down the river to level 1, one level a press, each brought into view.
    for (int expect = 20; expect >= 1; --expect) {
        tap(expect % 2 ? eng::Key::Down : eng::Key::PadDown);
        ASSERT_EQ(focusedLevel(), expect);
        EXPECT_LT(std::fabs(Button(expect)->position().y), 960 - 80) << expect;
    }
    for (int expect = 2; expect <= 21; ++expect) {
        tap(eng::Key::Up);
        ASSERT_EQ(focusedLevel(), expect);
    }
    // Locked levels take no focus: above the furthest open level is the bar's way to the
    // gem shop, and back down an open level under it.
    tap(eng::Key::Up);
    eng::UiButton* above = eng::UiFocusScope::top(*scene)->focused();
    EXPECT_EQ(above ? above->gameObject().name() : "", "AddGems");
    tap(eng::Key::Down);
    EXPECT_GE(focusedLevel(), 1);
    EXPECT_LE(focusedLevel(), 21);
    // A drag takes the focus out of view: it comes onto an open level in view.
    for (int i = 0; i < 3; ++i) Drag(-600, 600, 4);
    Run(3);
    int f = focusedLevel();
    ASSERT_GT(f, 0);
    EXPECT_LT(std::fabs(Button(f)->position().y), 960 - 150) << f;
    // Enter opens the focused level's start menu; Escape there closes it, and on the map
    // goes back to the title.
    tap(eng::Key::Enter);
    EXPECT_EQ(scene->store().getInt("OpenLevel", 0), f);
    tap(eng::Key::Escape);
    EXPECT_FALSE(scene->find("Canvas")->findChild("MenuPlay")->activeSelf());
    tap(eng::Key::Escape);
    EXPECT_EQ(scene->sceneName(), "menu");
}

// Up from the furthest level reaches a button of the bar; down comes back to that level,
// not to whichever open level lies nearest below the bar.
TEST_F(LevelMapTest, KeysComeBackFromTheBarToTheLevelTheyLeft) {
    Open(48, [](eng::Store& st) {
        Won(st, 1, 22);
        st.setInt("Lifes", 3);
    });
    eng::UiFocusScope* scope = scene->find("Canvas")->getComponent<eng::UiFocusScope>();
    auto tap = [&](eng::Key k) {
        scene->input().keyDown(k);
        scene->input().keyUp(k);
        Run(0.6f);
    };
    ASSERT_EQ(scope->focused()->gameObject().name(), "level23");
    tap(eng::Key::Up);
    const std::string bar = scope->focused()->gameObject().name();
    ASSERT_TRUE(bar == "AddLifes" || bar == "AddGems") << bar;
    tap(eng::Key::Down);
    EXPECT_EQ(scope->focused()->gameObject().name(), "level23");
}

}  // namespace
}  // namespace riverpop
