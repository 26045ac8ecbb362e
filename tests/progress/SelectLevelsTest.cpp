// The paged level grid of the map: pages of level buttons with back and next, locks and
// stars, and a choice that opens the level's start menu over the map.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioOut.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "progress/InitScript.h"
#include "progress/Level.h"
#include "progress/LevelMap.h"
#include "progress/SelectLevels.h"
#include "scenes/GameScene.h"
#include "support/MapScene.h"

namespace riverpop {
namespace {

class SelectLevelsTest : public support::MapScene {
  protected:
    // The map scene over `levels` level files, with its grid opened by its button.
    void Open(int levels, const std::function<void(eng::Store&)>& prepare = {}) {
        LoadMap(levels, prepare);
        Frame();
        scene->find("AllLevels")->getComponent<eng::UiButton>()->click();
        Frame();
        ASSERT_TRUE(Popup("LevelGrid")->activeInHierarchy());
    }
    void Frame() { scene->frame(1.0f / 60); }
    eng::GameObject* Popup(const char* name) const {
        return scene->find("Canvas")->findChild(name);
    }
    SelectLevels* Grid() const {
        return Popup("LevelGrid")
            ->findChild("Image")
            ->findChild("Grid")
            ->getComponent<SelectLevels>();
    }
    // The level buttons on the page, in order (the old page's are hidden until they go).
    std::vector<Level*> Shown() const {
        std::vector<Level*> out;
        for (eng::GameObject* c : Grid()->gameObject().children())
            if (c->activeSelf())
                if (auto* l = c->getComponent<Level>()) out.push_back(l);
        return out;
    }
    bool Visible(eng::Ref<eng::UiButton> b) const { return b && b->gameObject().activeSelf(); }
    void Click(eng::UiButton* b) {
        b->click();
        Frame();
    }
};

TEST_F(SelectLevelsTest, PagesOfSixteenWithBackAndNext) {
    Open(40);
    SelectLevels* grid = Grid();
    struct Page {
        int first, last;
        bool back, next;
        const char* why;
    };
    auto check = [&](const Page& p) {
        std::vector<Level*> shown = Shown();
        ASSERT_EQ(static_cast<int>(shown.size()), p.last - p.first + 1) << p.why;
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i]->number, p.first + static_cast<int>(i)) << p.why;
        EXPECT_EQ(Visible(grid->backButton), p.back) << p.why;
        EXPECT_EQ(Visible(grid->nextButton), p.next) << p.why;
    };
    check({1, 16, false, true, "the first page"});
    Click(grid->nextButton.get());
    check({17, 32, true, true, "the second page"});
    Click(grid->nextButton.get());
    check({33, 40, true, false, "the third page ends with the last file"});
    Click(grid->backButton.get());
    Click(grid->backButton.get());
    check({1, 16, false, true, "back to the first"});
    // Paging makes buttons for one page at a time: the old ones go.
    EXPECT_EQ(grid->gameObject().children().size(), 16u);
    EXPECT_EQ(grid->latestFile, 40);
}

TEST_F(SelectLevelsTest, ButtonsFillRowsLeftToRightThenDownwards) {
    Open(20);
    SelectLevels* grid = Grid();
    grid->countInRow = 5;
    grid->countInColumn = 3;
    grid->startPosition = {-400, 300, 0};
    grid->offset = {200, 250};
    grid->GenerateGrid(0);
    std::vector<Level*> shown = Shown();
    ASSERT_EQ(shown.size(), 15u);
    for (int j : {0, 4, 5, 14}) {
        eng::Vec3 at = shown[static_cast<size_t>(j)]->gameObject().localPosition();
        EXPECT_FLOAT_EQ(at.x, -400.0f + 200.0f * static_cast<float>(j % 5)) << j;
        EXPECT_FLOAT_EQ(at.y, 300.0f - 250.0f * static_cast<float>(j / 5)) << j;
    }
    // j = 5 starts the second row.
    EXPECT_FLOAT_EQ(shown[5]->gameObject().localPosition().x, -400.0f);
    // A page past the last level shows nothing and offers only the way back.
    grid->GenerateGrid(30);
    Frame();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Visible(grid->backButton));
    EXPECT_FALSE(Visible(grid->nextButton));
}

TEST_F(SelectLevelsTest, LocksStarsAndTheFurthestPage) {
    struct Case {
        int won;  // levels 1 .. won have a score
        int firstShown;
        const char* why;
    };
    for (Case c : {Case{0, 1, "a new player: only level 1 open"},
                   Case{3, 1, "winning level 3 opens level 4"},
                   Case{20, 17, "the grid opens on the page of level 21"}}) {
        Open(40, [&](eng::Store& st) {
            for (int n = 1; n <= c.won; ++n) st.setInt(InitScript::ScoreKey(n), 100);
            st.setInt(InitScript::StarsKey(2), 2);
        });
        std::vector<Level*> shown = Shown();
        ASSERT_FALSE(shown.empty()) << c.why;
        EXPECT_EQ(shown.front()->number, c.firstShown) << c.why;
        // Keys and a gamepad start on the furthest open level.
        eng::UiButton* focused = Popup("LevelGrid")->getComponent<eng::UiFocusScope>()->focused();
        ASSERT_NE(focused, nullptr) << c.why;
        ASSERT_NE(focused->gameObject().getComponent<Level>(), nullptr) << c.why;
        EXPECT_EQ(focused->gameObject().getComponent<Level>()->number, c.won + 1) << c.why;
        for (Level* l : shown) {
            bool open = l->number <= c.won + 1;
            auto* button = l->gameObject().getComponent<eng::UiButton>();
            EXPECT_EQ(button->interactable, open) << c.why << ": level " << l->number;
            EXPECT_EQ(l->lockimage->activeSelf(), !open) << c.why << ": level " << l->number;
            EXPECT_EQ(l->label->text, std::to_string(l->number)) << "locked levels keep numbers";
            if (l->number == 2 && open) {
                for (int j = 1; j <= 3; ++j)
                    EXPECT_EQ(l->gameObject()
                                  .findChild("Star" + std::to_string(j))
                                  ->getComponent<eng::UiImage>()
                                  ->sprite,
                              j <= 2 ? l->starOn : l->starOff)
                        << c.why << ": star " << j;
            }
        }
    }
}

TEST_F(SelectLevelsTest, ChoosingALevelOpensItsStartMenuOverTheMapThere) {
    Open(40, [](eng::Store& st) {
        for (int n = 1; n <= 30; ++n) st.setInt(InitScript::ScoreKey(n), 100);
    });
    SelectLevels* grid = Grid();
    // A locked level does nothing, even when its click comes from code.
    Click(grid->nextButton.get());
    Click(grid->nextButton.get());
    Level* locked = Shown().back();
    ASSERT_EQ(locked->number, 40);
    locked->StartLevel();
    Frame();
    EXPECT_TRUE(Popup("LevelGrid")->activeSelf());
    EXPECT_FALSE(Popup("MenuPlay")->activeSelf());
    Click(grid->backButton.get());
    // Level 30: the furthest open level, 31, where the keys were, stays in view.
    Level* chosen = Shown()[13];
    ASSERT_EQ(chosen->number, 30);
    Click(chosen->gameObject().getComponent<eng::UiButton>());
    EXPECT_FALSE(Popup("LevelGrid")->activeSelf());
    EXPECT_TRUE(Popup("MenuPlay")->activeSelf());
    EXPECT_EQ(scene->store().getInt("OpenLevel", 0), 30);
    // Behind the start menu the map has moved to the level chosen.
    LevelMap* map = scene->find("LevelMap")->getComponent<LevelMap>();
    EXPECT_EQ(map->limit_y, map->LimitFor(30));
    // Closed, the start menu leaves the keys on that level of the map.
    Popup("MenuPlay")->getComponent<eng::UiFocusScope>()->onBack();
    Frame();
    Frame();
    eng::UiButton* focused = scene->find("Canvas")->getComponent<eng::UiFocusScope>()->focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->gameObject().name(), "level30");
}

}  // namespace
}  // namespace riverpop
