// The level controller's side of a shot: combos and what they do to spiders, sounds and
// the pot multiplier, the floating score, the star progress, the after-shot clean-up with
// its waits and cut-off clusters, the drop-down timer and the chicken rescue. Each case
// plays a small level through the simulator's path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UiElement.h"
#include "extras/Bug.h"
#include "level/GameContext.h"
#include "support/BoardHarness.h"

namespace riverpop {
namespace {

using namespace support;

constexpr int kRounded = 1, kAnimals = 2;

std::vector<Bug*> Spiders(BoardHarness& h) {
    std::vector<Bug*> out;
    if (eng::GameObject* holder = h.scene().find("Spiders"))
        for (auto* place : holder->children())
            if (place->childCount() > 0)
                if (auto* b = place->child(0)->getComponent<Bug>()) out.push_back(b);
    return out;
}

int ColouredSpiders(BoardHarness& h) {
    int n = 0;
    for (auto* b : Spiders(h)) n += b->color != 0 ? 1 : 0;
    return n;
}

// ---- combos -----------------------------------------------------------------------------

TEST(ScoringCombo, EachComboPlaysItsSoundAndAddsOrRecoloursASpider) {
    BoardHarness h(LevelText(kAnimals, {"1 1 0 0 0 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    ASSERT_EQ(Spiders(h).size(), 2u) << "the level starts with two spiders";
    struct Step {
        int combo;
        std::vector<std::string> clips;
        size_t spiders;
        int coloured;
        int doubleScore;
    };
    const Step steps[] = {
        // The spider of combo 3 is made in the middle colour; from the sixth spider on,
        // each combo promotes a plain one.
        {1, {"combo0"}, 3, 0, 1},           {2, {"combo1"}, 4, 0, 1},
        {3, {"combo2"}, 5, 1, 1},           {4, {"combo3"}, 6, 1, 1},
        {5, {"combo4"}, 6, 2, 1},           {6, {"combo5", "combo5"}, 6, 3, 2},
        {7, {"combo5", "combo5"}, 6, 4, 2}, {8, {"combo5", "combo5"}, 6, 5, 2},
        {9, {"combo5", "combo5"}, 6, 6, 2},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE("combo " + std::to_string(st.combo));
        size_t mark = h.playMark();
        h.ms().SetComboCount(st.combo);
        EXPECT_EQ(h.ms().ComboCount(), st.combo);
        EXPECT_EQ(h.clipsSince(mark), st.clips);
        EXPECT_EQ(Game(h.scene()).mainscript.doubleScore, st.doubleScore);
        h.frames(1);  // a new spider takes its place in its first frame
        EXPECT_EQ(Spiders(h).size(), st.spiders);
        EXPECT_EQ(ColouredSpiders(h), st.coloured);
    }
    // Below 6 the multiplier is left as it is; only a break resets it.
    h.ms().SetComboCount(3);
    EXPECT_EQ(Game(h.scene()).mainscript.doubleScore, 2);
    h.ms().SetComboCount(0);
    EXPECT_EQ(Game(h.scene()).mainscript.doubleScore, 1);
}

TEST(ScoringCombo, BreakSendsUpToTwoSpidersAwayAndResetsTheMultiplier) {
    const std::pair<int, size_t> cases[] = {{6, 4}, {2, 0}, {1, 0}, {0, 0}};
    for (auto [before, after] : cases) {
        SCOPED_TRACE(std::to_string(before) + " spiders");
        BoardHarness h(LevelText(kAnimals, {"1 1 0 0 0 0 0 0 0 0 8"}));
        ASSERT_TRUE(h.ok()) << h.error;
        for (int v = 1; static_cast<int>(Spiders(h).size()) < before; ++v) {
            h.ms().SetComboCount(v);
            h.frames(1);
        }
        while (static_cast<int>(Spiders(h).size()) > before) Spiders(h).front()->MoveOut();
        ASSERT_EQ(static_cast<int>(Spiders(h).size()), before);
        Game(h.scene()).mainscript.doubleScore = 2;

        size_t mark = h.playMark();
        h.ms().SetComboCount(0);
        EXPECT_EQ(Spiders(h).size(), after) << "they leave their places at once";
        EXPECT_EQ(Game(h.scene()).mainscript.doubleScore, 1);
        EXPECT_EQ(h.ms().ComboCount(), 0);
        auto clips = h.clipsSince(mark);
        EXPECT_EQ(clips,
                  std::vector<std::string>(static_cast<size_t>(before) - after, "bugDissapier"));
    }
}

// ---- score, labels, stars ---------------------------------------------------------------

TEST(ScoringScore, PopupScoreAddsAndShowsALabelForASecond) {
    BoardHarness h(LevelText(kAnimals, {"1 1 0 0 0 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    eng::GameObject* canvas = h.scene().find("CanvasScore");
    ASSERT_NE(canvas, nullptr);
    const std::pair<int, eng::Vec3> cases[] = {
        {10, {-1, 2, 0}}, {60, {0.5f, -1, 0}}, {73810, {2, 3, 0}}};
    int total = 0;
    for (auto [value, pos] : cases) {
        SCOPED_TRACE(value);
        size_t before = canvas->childCount();
        h.ms().PopupScore(value, pos);
        total += value;
        EXPECT_EQ(Game(h.scene()).mainscript.Score(), total);
        ASSERT_EQ(canvas->childCount(), before + 1);
        eng::GameObject* label = canvas->child(canvas->childCount() - 1);
        eng::ObjRef ref = label;
        EXPECT_EQ(label->position(), pos);
        EXPECT_EQ(label->localScale(), (eng::Vec3{1, 1, 1}));
        auto* text = label->getComponentInChildren<eng::UiText>(true);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, std::to_string(value));
        h.frames(58);
        EXPECT_TRUE(ref);
        h.frames(3);
        EXPECT_FALSE(ref) << "removed after a second";
    }
}

TEST(ScoringStars, OnePopCanGiveTwoStarsAndStarsNeverGoBack) {
    RedRun run = RedRunOf(5);  // 150 points: past 50 and 100 at once
    BoardHarness h(LevelText(kAnimals, run.rows, 30, "50/100/1000"));
    ASSERT_TRUE(h.ok()) << h.error;
    ASSERT_EQ(h.ms().starsObject.size(), 3u);
    h.land(h.place(run.shotRow, run.shotCol, BallColor::red));
    ASSERT_TRUE(h.runUntil([&] { return Game(h.scene()).mainscript.Score() == 150; }, 30));
    h.frames(1);
    EXPECT_EQ(h.ms().stars, 2);
    EXPECT_TRUE(h.ms().starsObject[0]->activeSelf());
    EXPECT_TRUE(h.ms().starsObject[1]->activeSelf());
    EXPECT_FALSE(h.ms().starsObject[2]->activeSelf());

    Game(h.scene()).mainscript.SetScore(0);
    h.frames(2);
    EXPECT_EQ(h.ms().stars, 2);
    Game(h.scene()).mainscript.SetScore(1000);
    h.frames(1);
    EXPECT_EQ(h.ms().stars, 3);
    EXPECT_TRUE(h.ms().starsObject[2]->activeSelf());
}

// ---- the after-shot clean-up ------------------------------------------------------------

// A blue bubble hangs only from the shot and the red before it; it falls when the clean-up
// comes round, max(0.6, n / 50) seconds after a pop of n.
TEST(ScoringCleanup, WaitGrowsWithTheSizeOfThePop) {
    const std::pair<int, float> cases[] = {{3, 0.6f}, {40, 0.8f}, {100, 2.0f}};
    for (auto [n, delay] : cases) {
        SCOPED_TRACE("pop of " + std::to_string(n));
        RedRun run = RedRunOf(n);
        BoardHarness h(LevelText(kAnimals, run.rows));
        ASSERT_TRUE(h.ok()) << h.error;
        int hr = run.shotRow + 1;
        int hc = hr % 2 == 1 ? run.shotCol - 1 : run.shotCol;
        ball& hanger = BoardHarness::bubble(h.place(hr, hc, BallColor::blue));
        float t0 = h.land(h.place(run.shotRow, run.shotCol, BallColor::red));
        ASSERT_EQ(h.ms().countOfPreparedToDestroy, n);
        ASSERT_TRUE(h.runUntil([&] { return hanger.falling; }, 200));
        float waited = h.time() - t0;
        EXPECT_GE(waited, delay - 1e-3f);
        EXPECT_LE(waited, delay + 3.0f / 60.0f);
    }
}

TEST(ScoringCleanup, ClusterHangingFromACutOffBubbleFallsInTheSameCleanup) {
    // Reds (0, 0), (0, 1) and the shot at (1, 0) pop. The greens hang from them: (1, 1)
    // directly, (2, 1) from (1, 1), (3, 1) from (2, 1), (3, 2) from (3, 1) alone. The blue
    // column on the right hangs from the top and stays.
    BoardHarness h(LevelText(kAnimals, {"3 3 0 0 0 1 1 0 0 0 8", "0 2 0 0 0 1 0 0 0 0 0",
                                        "0 2 0 0 0 1 0 0 0 0 0", "0 2 2 0 0 1 0 0 0 0 0"}));
    ASSERT_TRUE(h.ok()) << h.error;
    std::vector<ball*> cut = {&BoardHarness::bubble(h.at(1, 1)), &BoardHarness::bubble(h.at(2, 1)),
                              &BoardHarness::bubble(h.at(3, 1)), &BoardHarness::bubble(h.at(3, 2))};
    std::vector<eng::ObjRef> kept = {h.at(0, 5), h.at(0, 6), h.at(1, 5),
                                     h.at(2, 5), h.at(3, 5), h.at(0, 10)};
    std::vector<Grid*> cutCells = {h.cell(1, 1)->getComponent<Grid>(),
                                   h.cell(3, 2)->getComponent<Grid>()};

    h.land(h.place(1, 0, BallColor::red));
    std::vector<int> fellAt(cut.size(), -1);
    int frame = 0;
    bool sawSecondCleanup = false;
    ASSERT_TRUE(h.runUntil(
        [&] {
            ++frame;
            sawSecondCleanup |= h.ms().cleanupsRunning > 1;
            for (size_t i = 0; i < cut.size(); ++i)
                if (fellAt[i] < 0 && cut[i]->falling) fellAt[i] = frame;
            return h.cleanupOver();
        },
        300));
    EXPECT_FALSE(sawSecondCleanup);
    for (size_t i = 0; i < cut.size(); ++i) {
        EXPECT_GT(fellAt[i], 0) << i;
        EXPECT_EQ(fellAt[i], fellAt[0]) << "one search drops the whole cluster";
    }
    for (auto* g : cutCells) EXPECT_EQ(g->Busy(), nullptr);
    for (auto& o : kept) {
        ASSERT_TRUE(o);
        EXPECT_EQ(o->layer(), Layers::Ball);
        EXPECT_FALSE(BoardHarness::bubble(o.get()).falling);
    }
    EXPECT_EQ(h.settled().size(), kept.size());
    EXPECT_EQ(Game(h.scene()).mainscript.Score(), 60)
        << "falling bubbles score only through the pots";
}

TEST(ScoringCleanup, ListDropMakesOnlyBubblesStillOnTheBoardFall) {
    BoardHarness h(LevelText(kAnimals, {"1 1 1 1 0 0 0 0 0 0 8"}));
    ASSERT_TRUE(h.ok()) << h.error;
    ball& settled = BoardHarness::bubble(h.at(0, 1));
    ball& popped = BoardHarness::bubble(h.at(0, 2));
    BoardHarness::bubble(h.at(0, 0)).DestroySingle(&popped.gameObject());
    h.ms().bounceCounter = 3;
    h.ms().destroy(std::vector<eng::ObjRef>{&settled.gameObject(), &popped.gameObject(), nullptr});
    EXPECT_TRUE(settled.falling);
    EXPECT_FALSE(popped.falling);
    EXPECT_EQ(popped.gameObject().layer(), Layers::Destroying);
    EXPECT_EQ(h.ms().bounceCounter, 0);
}

// A shot that pops nothing starts the drop-down timer: the cells are re-assigned 0.5 s
// later, before the clean-up's own re-assignment at its end.
TEST(ScoringCleanup, MissReassignsTheCellsHalfASecondLater) {
    struct MissCase {
        const char* name;
        std::vector<std::string> rows;
        int r, c;
        BallColor color;
        bool miss;
    };
    const MissCase cases[] = {
        {"a miss", {"3 0 0 0 0 0 0 0 0 0 8"}, 1, 5, BallColor::green, true},
        {"a pop", {"3 3 0 0 0 0 0 0 0 0 8"}, 1, 0, BallColor::red, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        BoardHarness h(LevelText(kAnimals, tc.rows));
        ASSERT_TRUE(h.ok()) << h.error;
        // A bubble that sits on a cell the cell does not know of.
        eng::GameObject* loose = h.placeAt(h.cellPos(0, 7), BallColor::blue);
        Grid* cell = h.cell(0, 7)->getComponent<Grid>();
        ASSERT_EQ(cell->Busy(), nullptr);
        float t0 = h.land(h.place(tc.r, tc.c, tc.color));
        if (!tc.miss) {
            EXPECT_EQ(h.ms().dropDownTime, 0.0f);
            h.frames(34);  // 0.58 s: the clean-up has not re-assigned yet either
            EXPECT_EQ(cell->Busy(), nullptr);
            continue;
        }
        EXPECT_NEAR(h.ms().dropDownTime, t0 + 0.5f, 1e-4);
        EXPECT_EQ(h.ms().bounceCounter, 0);
        ASSERT_TRUE(h.runUntil([&] { return cell->Busy() == loose; }, 60));
        EXPECT_GT(h.time(), t0 + 0.5f);
        EXPECT_LE(h.time(), t0 + 0.5f + 1.5f / 60.0f);
        EXPECT_EQ(h.ms().dropDownTime, 0.0f);
        EXPECT_GT(h.ms().cleanupsRunning, 0) << "still waiting to clean up";
    }
}

// ---- the chicken rescue -----------------------------------------------------------------

std::vector<std::string> RoundRows(bool crowded) {
    // The chicken at map row 3, column 5. Crowded: all the other cells of rows 0-5 is red, 65
    // bubbles that the shot makes a group of 66; else just two reds beside the chicken.
    std::vector<std::string> rows;
    for (int r = 0; r < 6; ++r) {
        std::string line;
        for (int c = 0; c < 11; ++c) {
            int v = crowded ? 3 : 0;
            if (r == 3 && c == 5) v = 7;
            if (!crowded && r == 3 && (c == 4 || c == 6)) v = 3;
            line += (c ? " " : "") + std::to_string(v);
        }
        rows.push_back(line);
    }
    return rows;
}

TEST(ScoringChicken, RescueWaitsThenFreesTheChickenOnlyWhenNoColourIsLeft) {
    // With coloured bubbles left the state goes back to Playing after 1.5 s.
    {
        BoardHarness h(LevelText(kRounded, RoundRows(false)));
        ASSERT_TRUE(h.ok()) << h.error;
        eng::ObjRef chicken = h.scene().findFirstWithTag("chicken");
        float t0 = h.time();
        h.ms().CheckFreeChicken();
        EXPECT_EQ(Game(h.scene()).GamePlay.GameStatus(), GameState::WaitForChicken);
        ASSERT_TRUE(h.runUntil(
            [&] { return Game(h.scene()).GamePlay.GameStatus() == GameState::Playing; }, 200));
        EXPECT_NEAR(h.time() - t0, 1.5f, 1.5f / 60.0f);
        EXPECT_EQ(h.ms().TargetCounter, 0);
        EXPECT_TRUE(chicken);
    }
    // The last colour pops as one big group: its bubbles are still going when the rescue
    // looks, but they have left the board, so the chicken is freed and the level is won.
    {
        BoardHarness h(LevelText(kRounded, RoundRows(true)));
        ASSERT_TRUE(h.ok()) << h.error;
        eng::ObjRef chicken = h.scene().findFirstWithTag("chicken");
        h.land(h.place(6, 0, BallColor::red));
        ASSERT_EQ(h.ms().countOfPreparedToDestroy, 66);
        EXPECT_EQ(Game(h.scene()).GamePlay.GameStatus(), GameState::WaitForChicken);
        bool backToPlaying = false;
        ASSERT_TRUE(h.runUntil(
            [&] {
                backToPlaying |= Game(h.scene()).GamePlay.GameStatus() == GameState::Playing;
                return Game(h.scene()).GamePlay.GameStatus() == GameState::Win;
            },
            400));
        EXPECT_FALSE(backToPlaying);
        EXPECT_EQ(h.ms().TargetCounter, 1);
        EXPECT_TRUE(h.runUntil([&] { return !chicken; }, 60)) << "the chicken flies off and goes";
    }
}

}  // namespace
}  // namespace riverpop
