/*
 * Loads level 1 of a small fixture folder into the game scene and checks the board builder's work:
 * cell layout, bubbles, target stars, spiders, scrolling, added rows and the message for a missing
 * level file. BoardScene owns the scene and what it runs on, and steps it by a fixed frame time,
 * so nothing depends on the real clock. Its constructor has already run one frame when a test
 * begins. Tests that pop bubbles or add rows call settle first, because the start scroll would
 * otherwise still be moving the board. Helpers look objects up afresh on each call, so their
 * results follow the current state of the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bubbles/ColorBallScript.h"
#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/AudioOut.h"
#include "engine/Collider2D.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/Bug.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"
#include "scenes/GameScene.h"
#include "scenes/Layout.h"

namespace riverpop {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kEps = 1e-3f;

// The game scene of level 1 from a folder of tests/fixtures/levels/board, run frame by
// frame with nobody at the controls: popups stay up, states stay where the game puts them.
class BoardScene {
  public:
    // The order matters: the Levels folder, the random seed, the component registration and the
    // OpenLevel entry must all be in place before loadScene, which builds the level from them. The
    // closing frame lets the loaded objects do their first-frame work before a test looks at them.
    explicit BoardScene(const std::string& folder, uint64_t seed = 1)
        : resources_(eng::Resources::defaultAssetsDir()) {
        resources_.setFolder("Levels",
                             std::string(RIVERPOP_TEST_FIXTURES) + "/levels/board/" + folder);
        scene_ = std::make_unique<eng::Scene>(eng::SceneServices{nullptr, &resources_, &audio_});
        scene_->random().setSeed(seed);
        GameScene::RegisterAll(*scene_);
        scene_->store().setInt("OpenLevel", 1);
        scene_->loadScene("game");
        frame();
    }
    // The scene holds pointers to resources_ and audio_, so it has to go before them. As the last
    // member declared it would be destroyed first anyway; the explicit reset keeps that order even
    // if the members are rearranged.
    ~BoardScene() { scene_.reset(); }

    eng::Scene& scene() { return *scene_; }
    void frame() { scene_->frame(kFrame); }
    // Time is summed in floats, so the frame count is seconds * 60, give or take one: run(0.2f)
    // makes about 12 frames. Checks after a run should not depend on the exact frame.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) frame();
    }
    // Runs until the board builder's scroll is over (and at least `atLeast` seconds).
    void settle(float atLeast = 0.2f) {
        run(atLeast);
        // The cap of 600 frames, 10 s of game time, turns a scroll that never ends into a failed
        // check instead of a hang. The ASSERT leaves only this helper, so the calling test still
        // goes on after a failure.
        for (int i = 0; i < 600 && creator()->scrolling(); ++i) frame();
        ASSERT_FALSE(creator()->scrolling());
    }

    creatorBall* creator() { return Game(*scene_).creatorBall.Instance.get(); }
    eng::GameObject* meshes() { return scene_->find("-Meshes"); }
    eng::GameObject* top() { return scene_->find("TopBorder"); }
    // Null means an empty cell, but also a cell that does not exist or has no Grid. A test that
    // expects null therefore does not prove that the cell is there.
    eng::GameObject* occupant(int row, int col) {
        eng::GameObject* cell = creator()->GetSquare(row, col);
        Grid* g = cell ? cell->getComponent<Grid>() : nullptr;
        return g ? g->Busy() : nullptr;
    }
    // Bubbles marked as destroyed are skipped even while their objects are still under "-Ball".
    // lowestBubble relies on this after a test has popped rows, since a popped bubble would
    // otherwise still count as the lowest.
    std::vector<eng::GameObject*> bubbles() {
        std::vector<eng::GameObject*> out;
        for (auto* b : scene_->find("-Ball")->children())
            if (auto* bc = b->getComponent<ball>(); bc && !bc->Destroyed()) out.push_back(b);
        return out;
    }
    // With no bubbles left this gives 1e9, so a check that the lowest bubble is near some height
    // fails rather than passing on an empty board.
    float lowestBubble() {
        float y = 1e9f;
        for (auto* b : bubbles()) y = std::min(y, b->position().y);
        return y;
    }
    std::vector<eng::GameObject*> named(const std::string& name) {
        std::vector<eng::GameObject*> out;
        scene_->forEachObject([&](eng::GameObject& o) {
            if (o.name() == name) out.push_back(&o);
        });
        return out;
    }
    // Spiders as the board builder counts them: the first child of a place of "Spiders".
    std::vector<Bug*> placedSpiders() {
        std::vector<Bug*> out;
        for (auto* place : scene_->find("Spiders")->children())
            if (place->childCount() > 0)
                if (auto* b = place->child(0)->getComponent<Bug>()) out.push_back(b);
        return out;
    }
    // Counts spiders anywhere in the scene, not just those in a place of "Spiders". Compared with
    // placedSpiders, it shows up a surplus spider that was made but never got a place.
    size_t spiderObjects() {
        size_t n = 0;
        scene_->forEachObject([&](eng::GameObject& o) { n += o.getComponent<Bug>() ? 1 : 0; });
        return n;
    }

  private:
    eng::Resources resources_;
    eng::RecordingAudioOut audio_;
    std::unique_ptr<eng::Scene> scene_;
};

// The three files hold the same map (zeros in top cells 2, 5 and 9, and in cell 3 of row
// 1); only the mode differs.
TEST(creatorBall, TargetStarsMarkTheEmptyTopCellsOfVerticalLevelsOnly) {
    struct Case {
        const char* folder;
        std::vector<int> starColumns;
    };
    const Case cases[] = {
        {"top-gaps-vertical", {2, 5, 9}},
        {"top-gaps-rounded", {}},
        {"top-gaps-animals", {}},
    };
    for (const Case& c : cases) {
        BoardScene b(c.folder);
        b.frame();  // the markers' own start
        std::vector<eng::GameObject*> stars = b.named("TargetStarHolder");
        ASSERT_EQ(stars.size(), c.starColumns.size()) << c.folder;
        std::vector<int> columns;
        for (auto* star : stars) {
            // A star that lies on no top cell keeps -1, which is in no expected list, so a
            // misplaced star fails the comparison even when the number of stars is right.
            int found = -1;
            for (int col = 0; col < 11; ++col)
                if (eng::distance(star->position(), b.creator()->GetSquare(0, col)->position()) <
                    kEps)
                    found = col;
            columns.push_back(found);
        }
        std::sort(columns.begin(), columns.end());
        EXPECT_EQ(columns, c.starColumns) << c.folder;
        // A marker sits where no bubble is.
        for (int col : c.starColumns)
            EXPECT_EQ(b.occupant(0, col), nullptr) << c.folder << " col " << col;
    }
}

// The state and the position are checked right after loading and again after 2.5 s, so a scroll
// that starts late is caught as well as one that starts at once.
TEST(creatorBall, RoundedLevelStartsFourRowsDownAndThreeUnitsHigherWithoutScrolling) {
    BoardScene b("top-gaps-rounded");
    EXPECT_EQ(Game(b.scene()).GamePlay.GameStatus(), GameState::PreTutorial);
    EXPECT_TRUE(b.scene().find("Canvas")->findChild("PreTutorial")->activeSelf());
    EXPECT_FALSE(b.creator()->scrolling());
    EXPECT_NEAR(b.meshes()->position().y, 3.0f, kEps);
    EXPECT_EQ(b.top()->parent(), nullptr);
    EXPECT_FALSE(b.top()->getComponent<eng::SpriteRenderer>()->enabled());

    b.run(2.5f);  // longer than any scroll
    EXPECT_NEAR(b.meshes()->position().y, 3.0f, kEps);
    EXPECT_EQ(Game(b.scene()).GamePlay.GameStatus(), GameState::PreTutorial);

    // Map cell (r, c) is in cell row r + 4; rows 0 to 3 stay empty.
    const auto& map = Game(b.scene()).LevelData.map;
    int expected = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 11; ++c) {
            // The map is stored row by row, 11 values to a row. The gap in row 1, cell 3 is map[3
            // + 11 * 1] = map[14], and cell (5, 3) of the board must then be empty.
            int v = map[static_cast<size_t>(c + 11 * r)];
            eng::GameObject* o = b.occupant(r + 4, c);
            if (v == 0) {
                EXPECT_EQ(o, nullptr) << r << "," << c;
                continue;
            }
            ++expected;
            ASSERT_NE(o, nullptr) << r << "," << c;
            EXPECT_EQ(o->tag(), BallColorName(static_cast<BallColor>(v))) << r << "," << c;
            EXPECT_LT(eng::distance(o->position(), b.creator()->GetSquare(r + 4, c)->position()),
                      kEps);
        }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 11; ++c) EXPECT_EQ(b.occupant(r, c), nullptr) << r << "," << c;
    // The loops above look only at particular cells; the total also catches bubbles lying in lower
    // rows or on no cell at all.
    EXPECT_EQ(static_cast<int>(b.bubbles().size()), expected);
}

TEST(creatorBall, RandomCellsTakeOneOfTheLevelsColours) {
    // Violet and green are the level's colours; 43 of the 44 cells are 6.
    std::set<std::string> seen;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        BoardScene b("random-cells", seed);
        std::vector<eng::GameObject*> all = b.bubbles();
        ASSERT_EQ(all.size(), 44u) << seed;
        for (auto* o : all) {
            EXPECT_TRUE(o->tag() == "violet" || o->tag() == "green") << seed << ": " << o->tag();
            // The colour is held twice, in the object's tag and in its ColorBallScript. Both must
            // name the colour that was drawn, not the 6 of the map.
            EXPECT_EQ(BallColorName(o->getComponent<ColorBallScript>()->mainColor), o->tag());
            seen.insert(o->tag());
        }
    }
    // Both colours must turn up over the five seeds, so a builder that always picks the same one
    // fails. The seeds are fixed, which makes the outcome repeatable.
    EXPECT_EQ(seen, (std::set<std::string>{"violet", "green"}));
}

TEST(creatorBall, LaysOut71RowsOf11CellsWithOddRowsShifted) {
    BoardScene b("shallow");
    creatorBall* cb = b.creator();
    ASSERT_EQ(cb->squares.size(), 71u * 11u);
    EXPECT_EQ(cb->lastRow, 70);
    // Cells are measured from cell (0, 0), so the loop tests only pitch and shift. The absolute
    // place of the board is checked once, at the end.
    eng::Vec3 origin = cb->GetSquare(0, 0)->position();
    std::set<std::string> names;
    for (int r = 0; r <= 70; ++r)
        for (int c = 0; c < 11; ++c) {
            eng::GameObject* cell = cb->GetSquare(r, c);
            ASSERT_NE(cell, nullptr);
            float shift = r % 2 ? layout::kOddRowShift : 0.0f;
            eng::Vec3 p = cell->position();
            EXPECT_NEAR(p.x, origin.x + shift + layout::kPitchX * static_cast<float>(c), kEps)
                << r << "," << c;
            EXPECT_NEAR(p.y, origin.y - layout::kPitchY * static_cast<float>(r), kEps)
                << r << "," << c;
            EXPECT_EQ(cell->getComponent<Grid>()->offset, shift);
            EXPECT_EQ(cell->parent(), b.meshes());
            EXPECT_EQ(cell->tag(), "Mesh");
            EXPECT_FALSE(cell->getComponent<eng::BoxCollider2D>()->enabled()) << r << "," << c;
            names.insert(cell->name());
        }
    // 71 * 11 = 781. The set drops repeats, so a smaller size means that two cells share a name.
    EXPECT_EQ(names.size(), 781u);
    EXPECT_NEAR(origin.x, layout::kBoardLeft, kEps);
    EXPECT_NEAR(origin.y, layout::kRow0Y, kEps);
}

TEST(creatorBall, CombosAddSpidersUpToSixThenRecolourAPlainOne) {
    BoardScene b("shallow");
    b.frame();
    ASSERT_EQ(b.placedSpiders().size(), 2u);
    for (int n = 3; n <= 6; ++n) {
        b.creator()->CreateBug({0, 1, 0}, 0);
        b.frame();
        ASSERT_EQ(b.placedSpiders().size(), static_cast<size_t>(n));
    }
    ASSERT_EQ(b.spiderObjects(), 6u);

    // Six present: no seventh; one of the colour-0 spiders turns to colour 1.
    std::vector<Bug*> six = b.placedSpiders();
    // Every spider is coloured first and then two are made plain again, so it is known which ones
    // a recolour may touch, whatever colours they had before.
    for (Bug* s : six) s->ChangeColor(1);
    six[1]->ChangeColor(0);
    six[4]->ChangeColor(0);
    b.creator()->CreateBug({0, 1, 0}, 0);
    b.frame();
    EXPECT_EQ(b.spiderObjects(), 6u);
    EXPECT_EQ(b.placedSpiders().size(), 6u);
    // The two started at 0 and a recolour sets 1, so the sum is 0 if neither changed, 1 for one
    // and 2 for both. Which of the two is chosen is left open.
    EXPECT_EQ(six[1]->color + six[4]->color, 1) << "exactly one plain spider recoloured";
    for (size_t i : {0u, 2u, 3u, 5u}) EXPECT_EQ(six[i]->color, 1);

    b.creator()->CreateBug({0, 1, 0}, 0);
    b.frame();
    for (Bug* s : six) EXPECT_EQ(s->color, 1);

    // None plain: nothing happens.
    b.creator()->CreateBug({0, 1, 0}, 0);
    b.frame();
    EXPECT_EQ(b.spiderObjects(), 6u);
    for (Bug* s : six) EXPECT_EQ(s->color, 1);
}

TEST(creatorBall, StartScrollBringsTheLowestBubbleTo1Point2OrLeavesTheBoard) {
    struct Case {
        const char* folder;
        bool moves;
    };
    for (Case c : {Case{"deep", true}, Case{"shallow", false}}) {
        BoardScene b(c.folder);
        float lowestAtStart = b.lowestBubble();
        // Scrolling is reported even for the shallow board, which does not move: the flag covers
        // the wait and the decision, not just the movement.
        EXPECT_TRUE(b.creator()->scrolling()) << c.folder;
        std::vector<GameState> states{Game(b.scene()).GamePlay.GameStatus()};
        float scrollSeconds = 0;
        for (int i = 0; i < 400; ++i) {
            b.frame();
            // A state is stored only when it differs from the last one, so the list holds the
            // changes and not the frames. Matching it exactly rules out a detour through another
            // state or a return to BlockedGame.
            if (states.back() != Game(b.scene()).GamePlay.GameStatus())
                states.push_back(Game(b.scene()).GamePlay.GameStatus());
            if (b.creator()->scrolling()) scrollSeconds += kFrame;
        }
        EXPECT_EQ(states, (std::vector<GameState>{GameState::BlockedGame, GameState::PreTutorial}))
            << c.folder;
        EXPECT_FALSE(b.creator()->scrolling()) << c.folder;
        if (c.moves) {
            // The two boards start on opposite sides of -1.3, which is what decides whether the
            // start scroll moves the board.
            EXPECT_LT(lowestAtStart, -1.3f);
            EXPECT_NEAR(b.lowestBubble(), 1.2f, kEps) << c.folder;
            EXPECT_NEAR(scrollSeconds, 1.6f, 0.15f) << "0.1 s wait, then about 1.5 s of scroll";
        } else {
            EXPECT_GT(lowestAtStart, -1.3f);
            EXPECT_NEAR(b.meshes()->position().y, 0.0f, kEps) << c.folder;
            EXPECT_NEAR(b.lowestBubble(), lowestAtStart, kEps);
        }
    }
}

// Each case pops the rows from keepRows down, calls MoveLevelDown and follows the top border frame
// by frame. The scroll has two possible stops, the lowest bubble at 0.2 and the border at its
// limit, and the cases differ in which one takes effect.
TEST(creatorBall, ScrollAfterAShotStopsAtPoint2OrAtTheTopBorderLimit) {
    struct Case {
        const char* folder;
        int keepRows;  // rows 0 .. keepRows-1 stay; the rest are popped
        enum { ToPoint2, ToLimit, Still } end;
        bool rowAdded;
    };
    const Case cases[] = {
        {"deep", 10, Case::ToPoint2, false},  // the border stays above the limit
        {"deep", 4, Case::ToLimit, false},    // the border reaches the limit first
        {"ten-rows", 10, Case::ToPoint2,
         true},  // lowest below -0.3 with the border at the limit: up, one row more
        {"shallow", 2, Case::Still, false},  // above -0.3 with the border at the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " keeping " + std::to_string(c.keepRows) + " rows");
        BoardScene b(c.folder);
        b.settle();
        const float limit = 5.0f * Game(b.scene()).GamePlay.bei;  // the scene's fitted metrics
        // After the start scroll the level is in PreTutorial; the scroll tested here belongs to
        // play, and the state must still be Playing when it is over.
        Game(b.scene()).GamePlay.SetGameStatus(GameState::Playing);
        for (int r = c.keepRows; r < 70; ++r)
            for (int col = 0; col < 11; ++col)
                if (eng::GameObject* o = b.occupant(r, col))
                    o->getComponent<ball>()->SetDestroyed(true);
        size_t cells = b.creator()->squares.size();
        float lowest = b.lowestBubble();
        float meshesY = b.meshes()->position().y;

        b.creator()->MoveLevelDown();
        // The first entry is the height before any movement, which lets the limit case below prove
        // that the border began above its limit.
        std::vector<float> tops{b.top()->position().y};
        b.frame();
        for (int i = 0; i < 400 && b.creator()->scrolling(); ++i) {
            b.frame();
            tops.push_back(b.top()->position().y);
        }
        // The extra second shows that the board stays where the scroll left it.
        b.run(1.0f);
        EXPECT_FALSE(b.creator()->scrolling());
        EXPECT_EQ(Game(b.scene()).GamePlay.GameStatus(), GameState::Playing);
        switch (c.end) {
            case Case::ToPoint2:
                EXPECT_NEAR(b.lowestBubble(), 0.2f, kEps);
                // Only a board whose lowest bubble was above 0.2 had to come down, and then the
                // border must not have reached its limit. The ten-rows board moves up instead, so
                // this check does not apply to it.
                if (lowest > 0.2f) {
                    EXPECT_GT(b.top()->position().y, limit);
                }
                break;
            case Case::ToLimit: {
                // The first frame at or below the limit is the last that moves the board.
                size_t i = 0;
                while (i < tops.size() && tops[i] > limit) ++i;
                // With a limit of 2.5 and tops of 3.0, 2.6, 2.4, 2.4, i is 2. An i equal to the
                // size means the limit was never reached, and 0 means the border was there from
                // the start.
                ASSERT_LT(i, tops.size());
                ASSERT_GT(i, 0u);
                // Compared exactly, without a tolerance: once the limit is reached the board must
                // not move at all, not even by a fraction.
                for (size_t k = i; k < tops.size(); ++k) EXPECT_EQ(tops[k], tops[i]) << k;
                EXPECT_NEAR(b.top()->position().y, tops[i], kEps);
                // The lowest bubble is still well above 0.2, so it was the border that ended the
                // scroll and not the bubble's own target.
                EXPECT_GT(b.lowestBubble(), 0.2f + 0.5f);
            } break;
            case Case::Still:
                EXPECT_NEAR(b.meshes()->position().y, meshesY, kEps);
                break;
        }
        EXPECT_EQ(b.creator()->squares.size(), cells + (c.rowAdded ? 11u : 0u));
        if (c.rowAdded) {
            // The added row lines up with the board where it has scrolled to.
            int r = b.creator()->lastRow;
            // Row 71 is odd and row 70 above it is even, so the new cells lie one odd-row shift to
            // the right of those above.
            EXPECT_EQ(r, 71);
            for (int col = 0; col < 11; ++col) {
                eng::Vec3 above = b.creator()->GetSquare(r - 1, col)->position();
                eng::Vec3 p = b.creator()->GetSquare(r, col)->position();
                EXPECT_NEAR(p.x, above.x + layout::kOddRowShift, kEps) << col;
                EXPECT_NEAR(p.y, above.y - layout::kPitchY, kEps) << col;
                EXPECT_FALSE(
                    b.creator()->GetSquare(r, col)->getComponent<eng::BoxCollider2D>()->enabled());
            }
        }
    }
}

// The added row takes the frame of the board where it has scrolled to, not the place the
// board started at.
TEST(creatorBall, AddedRowLinesUpWithTheScrolledBoard) {
    BoardScene b("deep");
    b.settle();
    // The board has to be far from its starting place, or a row laid out from that place would
    // line up by chance and the test would prove nothing.
    ASSERT_GT(b.meshes()->position().y, 5.0f);
    // Two rows are added to cover both parities: row 71 is shifted and brings the cells to 72 * 11
    // = 792, row 72 is not and brings them to 803.
    for (int added = 1; added <= 2; ++added) {
        b.creator()->AddMesh();
        int r = b.creator()->lastRow;
        ASSERT_EQ(r, 70 + added);
        ASSERT_EQ(b.creator()->squares.size(), static_cast<size_t>((r + 1) * 11));
        float shift = r % 2 ? layout::kOddRowShift : 0.0f;
        float aboveShift = (r - 1) % 2 ? layout::kOddRowShift : 0.0f;
        for (int col = 0; col < 11; ++col) {
            eng::GameObject* cell = b.creator()->GetSquare(r, col);
            eng::Vec3 above = b.creator()->GetSquare(r - 1, col)->position();
            // Taking off the shift of the row above gives the plain column position, to which the
            // new row's own shift is added. For row 72 that means minus kOddRowShift, plus 0.
            EXPECT_NEAR(cell->position().x, above.x - aboveShift + shift, kEps) << r << "," << col;
            EXPECT_NEAR(cell->position().y, above.y - layout::kPitchY, kEps) << r << "," << col;
            EXPECT_EQ(cell->parent(), b.meshes());
            EXPECT_EQ(cell->getComponent<Grid>()->offset, shift);
            EXPECT_FALSE(cell->getComponent<eng::BoxCollider2D>()->enabled());
        }
    }
}

TEST(creatorBall, MissingLevelFileLeavesTheLevelUnstartedWithOneLineMessage) {
    BoardScene b("missing");
    creatorBall* cb = b.creator();
    ASSERT_NE(cb, nullptr);
    EXPECT_FALSE(cb->loadError.empty());
    EXPECT_EQ(cb->loadError.find('\n'), std::string::npos);
    // The message must name the folder and the file, so that whoever reads it knows which level
    // could not be loaded.
    EXPECT_NE(cb->loadError.find("missing/1.txt is missing"), std::string::npos) << cb->loadError;
    eng::GameObject* hint = b.scene().find("Hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->findChild("HintText")->getComponent<eng::UiText>()->text, cb->loadError);

    b.run(3.0f);  // the game goes on: no board, no launcher bubble, no crash
    EXPECT_TRUE(cb->squares.empty());
    EXPECT_TRUE(b.bubbles().empty());
    EXPECT_FALSE(cb->scrolling());
    // Counted over the whole scene because bubbles() sees only the children of "-Ball" and would
    // miss a bubble held elsewhere, such as one at the launcher.
    size_t ballObjects = 0;
    b.scene().forEachObject(
        [&](eng::GameObject& o) { ballObjects += o.getComponent<ball>() ? 1 : 0; });
    EXPECT_EQ(ballObjects, 0u);
    EXPECT_NE(Game(b.scene()).GamePlay.GameStatus(), GameState::Playing);
}

}  // namespace
}  // namespace riverpop
