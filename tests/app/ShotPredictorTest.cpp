// Where the built-in player expects a throw to settle, against where the game puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "app/AutoPlayer.h"
#include "app/ShotPredictor.h"
#include "app/SimRunner.h"
#include "bubbles/Grid.h"
#include "bubbles/LockLevelRounded.h"
#include "bubbles/ball.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {
namespace {

// A throw may be aimed only when the runner's gate is open and, on a round board, the wheel has
// come to rest; a board with no wheel needs the gate alone.
bool Ready(SimRunner& sim) {
    if (!sim.gateOpen()) return false;
    // A round board still easing into its angle would move the target under the throw.
    LockLevelRounded* wheel = Game(sim.scene()).LockLevelRounded.Instance.get();
    // The remainder folds the difference into -180 to 180, so angles a full turn apart count as
    // equal. A target of 359 with a rotation of 1 gives 358, which folds to -2.
    return !wheel ||
           std::fabs(std::remainder(wheel->newRot.degrees() - wheel->gameObject().rotation(),
                                    360.0f)) < AutoPlayer::kSettledWheel;
}

// The index is the cell's place in creatorBall's squares, the numbering in which the predicted
// cells are compared; -1 means the cell is not among them.
int CellIndex(eng::GameObject* cell) {
    const auto& squares = Game(*cell).creatorBall.Instance->squares;
    for (size_t i = 0; i < squares.size(); ++i)
        if (squares[i].get() == cell) return static_cast<int>(i);
    return -1;
}

struct Throws {
    int level;
    int count;
};
void PrintTo(const Throws& t, std::ostream* os) {
    *os << t.count << " throws on level " << t.level;
}

class ShotPredictorTest : public ::testing::TestWithParam<Throws> {};

// A fan of throws straight and off the walls, on a board that changes with every one:
// the predicted cell is the one the bubble settles in (the player reads the flight's own
// path).
TEST_P(ShotPredictorTest, PredictsTheCellAThrowSettlesIn) {
    SimOptions o;
    o.level = GetParam().level;
    o.levelsDir = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/autoplay/roomy";
    o.seed = 7;
    o.maxFrames = 100000;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    int hits = 0, throws = 0;
    std::ostringstream misses;
    for (int shot = 0; shot < GetParam().count; ++shot) {
        // The level's end also ends the wait, so a finished level leaves the loop at once instead
        // of using up the limit.
        if (!sim.runUntil([&] { return Ready(sim) || sim.levelOver(); }, 3000) || sim.levelOver())
            break;
        // Angles stay from 15 up to 165: shot 1 gives 52.3, shot 4 gives 164.2 and shot 5 wraps
        // round to 51.5. No angle repeats within the 40 throws.
        float angle = 15 + std::fmod(static_cast<float>(shot) * 37.3f, 150.0f);
        eng::Vec2 d = AutoPlayer::Direction(angle);
        // The prediction must come before the throw, because the landing changes the board it is
        // read from.
        ShotPredictor predictor(sim.scene());
        ShotPath path = predictor.predict(d);
        // The catapult's bubble is noted before it is fired, so that the wait below follows this
        // bubble and not the next one loaded.
        eng::ObjRef thrown =
            Game(sim.scene()).mainscript.Instance->boxCatapult->getComponent<Grid>()->Busy();
        // The aim point lies on the predicted direction, 6 units above the origin: a d.y of 0.5
        // gives a factor of 12. The floor of 0.1 caps the factor at 60 and avoids a division by
        // zero.
        sim.fire(eng::Vec3{predictor.origin() + d * (6.0f / std::max(d.y, 0.1f)), 0});
        eng::GameObject* cell = nullptr;
        sim.runUntil(
            [&] {
                eng::GameObject* t = thrown.get();
                if (!t) return true;
                auto* b = t->getComponent<ball>();
                // A mesh alone is not enough: the cell is read only once setTarget and stopedBall
                // are both clear.
                if (b->setTarget || b->stopedBall || !b->mesh) return false;
                cell = b->mesh.get();
                return true;
            },
            1000);
        int actual = CellIndex(cell);
        ++throws;
        if (actual >= 0 && (actual == path.cell || actual == path.tiedCell))
            ++hits;
        else
            misses << " angle " << angle << ": predicted " << path.cell << " (or " << path.tiedCell
                   << "), settled in " << actual << ";";
    }
    // The loop can stop early, and no hits out of no throws would pass the next check, so at least
    // half the throws must have been made.
    ASSERT_GE(throws, GetParam().count / 2);
    EXPECT_EQ(hits, throws) << hits << " of " << throws << " predicted;" << misses.str();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShotPredictorTest,
                         ::testing::Values(Throws{17, 40}, Throws{9, 30}, Throws{16, 30}),
                         [](const ::testing::TestParamInfo<Throws>& i) {
                             return "Level" + std::to_string(i.param.level);
                         });

}  // namespace
}  // namespace riverpop
