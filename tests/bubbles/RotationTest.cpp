#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/AppConfig.h"
#include "bubbles/LockLevelRounded.h"
#include "bubbles/SmoothMove.h"
#include "engine/AudioOut.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "scenes/GameScene.h"
#include "scenes/Templates.h"

namespace riverpop {
namespace {

constexpr float kFrame = 1.0f / 60;

// Degrees in (-180, 180].
float Wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

// A round board's pieces: the board "-Meshes" with its rotation component, the catapult
// cell the controller knows, the state machine and the sound registry.
class RoundBoard : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = std::make_unique<eng::Scene>(
            eng::SceneServices{nullptr, nullptr, &audio, &AppConfig()});
        SoundBase::Create(*scene);
        gamePlay = scene->createObject("GamePlay")->addComponent<GamePlay>();
        catapult = scene->createObject("boxCatapult");
        catapult->setPosition({0, -4.3f, 0});
        controller = scene->createObject("Main Camera")->addComponent<mainscript>();
        board = scene->createObject("-Meshes");
        board->setPosition(kCentre);
        wheel = board->addComponent<LockLevelRounded>();
        scene->frame(kFrame);
        gamePlay->gameStatus = GameState::Playing;
    }
    void TearDown() override { scene.reset(); }
    int creaks() const {
        int n = 0;
        for (const eng::AudioPlay& p : audio.plays) n += p.clip == "kreakWheel" ? 1 : 0;
        return n;
    }
    // The turn a landing at p asks for, worked out on its own: the angle between the way
    // in (catapult to p, reversed) and the radius out to p, a quarter of it, clockwise
    // (negative degrees) for a bubble left of the centre.
    float ExpectedTurnDegrees(eng::Vec3 p) const {
        eng::Vec3 c = catapult->position();
        float ax = c.x - p.x, ay = c.y - p.y;
        float bx = p.x - board->position().x, by = p.y - board->position().y;
        float unsignedDeg = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by)) * 57.29578f;
        float angle = unsignedDeg * 0.25f;
        return board->position().x < p.x ? angle : -angle;
    }

    static constexpr eng::Vec3 kCentre{0, 3, 0};
    eng::RecordingAudioOut audio;
    std::unique_ptr<eng::Scene> scene;
    GamePlay* gamePlay = nullptr;
    mainscript* controller = nullptr;
    eng::GameObject* catapult = nullptr;
    eng::GameObject* board = nullptr;
    LockLevelRounded* wheel = nullptr;
};

TEST_F(RoundBoard, LandingTurnsTheWheelByAQuarterOfTheAngle) {
    struct Row {
        const char* name;
        eng::Vec3 landing;
        float minAbs, maxAbs;  // bounds of the turn, degrees
    };
    const Row rows[] = {
        {"straight in through the centre", {0, 1.5f, 0}, 0, 0.001f},
        {"left of the centre", {-1.2f, 2.6f, 0}, 5, 45},
        {"right of the centre", {1.2f, 2.6f, 0}, 5, 45},
        {"beside the centre, left", {-1.5f, 3, 0}, 5, 45},
        {"grazing the far rim, left", {-0.4f, 5.5f, 0}, 35, 45},
        {"grazing the far rim, right", {0.4f, 5.5f, 0}, 35, 45},
        {"low on the right", {2.0f, 1.0f, 0}, 1, 45},
    };
    for (const Row& r : rows) {
        SetUp();
        board->setRotation(10);
        int before = creaks();
        wheel->Rotate({0, 1, 0}, r.landing);
        float expected = ExpectedTurnDegrees(r.landing);
        // Stored as a turn about (0, 0, -1): a positive angle turns clockwise.
        float asked = -wheel->angle;
        EXPECT_NEAR(asked, expected, 0.01f) << r.name;
        EXPECT_GE(std::fabs(wheel->angle), r.minAbs) << r.name;
        EXPECT_LE(std::fabs(wheel->angle), r.maxAbs) << r.name;
        EXPECT_NEAR(Wrap(wheel->newRot.degrees()), Wrap(10 + expected), 0.01f) << r.name;
        EXPECT_TRUE(wheel->addForce) << r.name;
        EXPECT_EQ(creaks() - before, 1) << r.name;
        // Only the frames after the landing turn the board.
        EXPECT_FLOAT_EQ(board->rotation(), 10) << r.name;
        TearDown();
    }
}

TEST_F(RoundBoard, BubbleLeftOfTheCentreTurnsItClockwise) {
    wheel->Rotate({}, {-1.0f, 3.0f, 0});
    EXPECT_GT(wheel->angle, 0);
    for (int i = 0; i < 240; ++i) scene->frame(kFrame);
    EXPECT_LT(board->rotation(), -5);  // clockwise as the player sees it

    SetUp();
    wheel->Rotate({}, {1.0f, 3.0f, 0});
    EXPECT_LT(wheel->angle, 0);
    for (int i = 0; i < 240; ++i) scene->frame(kFrame);
    EXPECT_GT(board->rotation(), 5);
}

TEST_F(RoundBoard, TheDirectionArgumentChangesNothing) {
    eng::Vec3 p{-0.8f, 2.2f, 0};
    wheel->Rotate({0, 1, 0}, p);
    float first = wheel->newRot.degrees();
    wheel->newRot = eng::ZRotation{};
    wheel->Rotate({5, -3, 0}, p);
    EXPECT_FLOAT_EQ(wheel->newRot.degrees(), first);
}

TEST_F(RoundBoard, TheWayInStartsAtTheControllersCatapultCell) {
    // Straight through the centre from (0, -4.3), but not from a catapult moved aside.
    eng::Vec3 p{0, 1.5f, 0};
    catapult->setPosition({2, -4.3f, 0});
    wheel->Rotate({}, p);
    EXPECT_GT(std::fabs(wheel->angle), 1);
    EXPECT_NEAR(-wheel->angle, ExpectedTurnDegrees(p), 0.01f);
}

TEST_F(RoundBoard, SecondLandingTurnsFromWhereTheBoardIsNow) {
    eng::Vec3 first{-1.2f, 2.6f, 0}, second{-0.9f, 2.0f, 0};
    wheel->Rotate({}, first);
    float firstTarget = wheel->newRot.degrees();
    for (int i = 0; i < 12; ++i) scene->frame(kFrame);
    float now = board->rotation();
    ASSERT_LT(now, -0.5f);
    ASSERT_GT(now, firstTarget + 0.5f);  // the first turn is still on its way

    float turn = ExpectedTurnDegrees(second);
    wheel->Rotate({}, second);
    EXPECT_NEAR(Wrap(wheel->newRot.degrees()), Wrap(now + turn), 0.01f);
    EXPECT_GT(std::fabs(Wrap(wheel->newRot.degrees()) - Wrap(firstTarget + turn)), 0.5f);
}

TEST_F(RoundBoard, BoardAtItsTargetIsNotTouched) {
    uint64_t epoch = scene->transformEpoch();
    for (int i = 0; i < 10; ++i) scene->frame(kFrame);
    EXPECT_EQ(scene->transformEpoch(), epoch);
    EXPECT_FLOAT_EQ(board->rotation(), 0);

    // After a turn has settled, the board is left alone again.
    wheel->Rotate({}, {-1.0f, 3.0f, 0});
    for (int i = 0; i < 60 * 20; ++i) scene->frame(kFrame);
    epoch = scene->transformEpoch();
    float settled = board->rotation();
    for (int i = 0; i < 10; ++i) scene->frame(kFrame);
    EXPECT_EQ(scene->transformEpoch(), epoch);
    EXPECT_FLOAT_EQ(board->rotation(), settled);
    EXPECT_NEAR(Wrap(settled), Wrap(wheel->newRot.degrees()), 0.2f);
}

TEST_F(RoundBoard, EachFrameCoversItsTimeShareOfTheTurnLeft) {
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        SetUp();
        wheel->Rotate({}, {-1.5f, 3.0f, 0});
        float target = wheel->newRot.degrees();
        float left = target - board->rotation();
        ASSERT_GT(std::fabs(left), 10);
        // Each frame: the share dt of what is still to go.
        for (int i = 0; i < 5; ++i) {
            scene->frame(dt);
            float nowLeft = target - board->rotation();
            EXPECT_NEAR(1 - nowLeft / left, dt, dt * 0.05f) << "dt " << dt << " frame " << i;
            left = nowLeft;
        }
        // About 63 % of a turn in the first second, whatever the frame time.
        SetUp();
        wheel->Rotate({}, {-1.5f, 3.0f, 0});
        target = wheel->newRot.degrees();
        int frames = static_cast<int>(std::lround(1.0f / dt));
        for (int i = 0; i < frames; ++i) scene->frame(dt);
        EXPECT_NEAR(board->rotation() / target, 0.63f, 0.02f) << "dt " << dt;
    }
}

// ---- goal markers ----------------------------------------------------------------------

class GoalMarker : public RoundBoard {
  protected:
    void SetUp() override {
        RoundBoard::SetUp();
        Templates::RegisterAll(*scene);
        Game(*scene).GamePlay.ResetMetrics(1);
    }
    // A marker as the board makes one, in the given state; one frame lets it start.
    eng::GameObject* MakeMarker(GameState state, eng::Vec3 at) {
        gamePlay->gameStatus = state;
        eng::GameObject* holder = scene->instantiate("Prefabs/TargetStar", at);
        EXPECT_NE(holder, nullptr);
        eng::GameObject* marker = holder ? holder->findChild("TargetStar") : nullptr;
        EXPECT_NE(marker, nullptr);
        scene->frame(kFrame);
        return marker;
    }
};

TEST_F(GoalMarker, OutsidePlayItCountsOnceAndStaysOnTheBoard) {
    for (GameState state : {GameState::BlockedGame, GameState::PreTutorial, GameState::Pause,
                            GameState::WaitForChicken}) {
        SetUp();
        eng::Vec3 at{1.0f, 4.3f, 0};
        eng::ObjRef marker = MakeMarker(state, at);
        ASSERT_TRUE(marker);
        const char* name = GameStateName(state);
        EXPECT_EQ(controller->TargetCounter, 1) << name;
        ASSERT_NE(marker->parent(), nullptr);
        EXPECT_EQ(marker->parent()->parent(), board) << name;

        // Play starting later sets no flight off and counts nothing more.
        gamePlay->gameStatus = GameState::Playing;
        for (int i = 0; i < 60 * 5; ++i) scene->frame(kFrame);
        ASSERT_TRUE(marker) << name;
        EXPECT_EQ(controller->TargetCounter, 1) << name;
        EXPECT_NEAR(marker->position().x, at.x, 1e-4f) << name;
        EXPECT_NEAR(marker->position().y, at.y, 1e-4f) << name;
        // It rides with the board.
        board->translate({0, 1, 0});
        EXPECT_NEAR(marker->position().y, at.y + 1, 1e-4f) << name;
        TearDown();
    }
}

TEST_F(GoalMarker, DuringPlayItCountsAtTheStartOfItsFlightAndGoesAtTheEnd) {
    eng::Vec3 at{-1.0f, 4.3f, 0};
    gamePlay->gameStatus = GameState::Playing;
    eng::GameObject* holder = scene->instantiate("Prefabs/TargetStar", at);
    eng::ObjRef holderRef = holder;
    eng::ObjRef marker = holder->findChild("TargetStar");
    ASSERT_TRUE(marker);
    EXPECT_EQ(controller->TargetCounter, 0);  // nothing before its first frame
    float start = scene->time();
    scene->frame(kFrame);
    EXPECT_EQ(controller->TargetCounter, 1);
    auto* sprite = marker->getComponent<eng::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sortingLayer, scene->sortingLayer("UI layer"));

    SmoothMove* move = marker->getComponent<SmoothMove>();
    eng::Vec3 target = move->targetPos;
    float lowest = at.y, arrivedAt = -1, goneAt = -1;
    for (int i = 0; i < 60 * 5 && goneAt < 0; ++i) {
        scene->frame(kFrame);
        if (!marker) {
            goneAt = scene->time() - start;
            break;
        }
        eng::Vec3 p = marker->position();
        lowest = std::min(lowest, p.y);
        if (arrivedAt < 0 && std::fabs(p.x - target.x) < 1e-3f && std::fabs(p.y - target.y) < 1e-3f)
            arrivedAt = scene->time() - start;
    }
    EXPECT_EQ(controller->TargetCounter, 1);
    // It dips about 4 below its start, then swings up to the goal display.
    EXPECT_LT(lowest, at.y - 3.5f);
    ASSERT_GT(arrivedAt, 0);
    EXPECT_GE(arrivedAt, 0.5f / 0.6f - 2 * kFrame);
    EXPECT_LE(arrivedAt, 0.5f / 0.4f + 2 * kFrame);
    // Gone once its progress reaches bei (1.28 here): after 2.1 to 3.2 s.
    ASSERT_GT(goneAt, 0);
    EXPECT_GE(goneAt, Game(*scene).GamePlay.bei / 0.6f);
    EXPECT_LE(goneAt, Game(*scene).GamePlay.bei / 0.4f + 3 * kFrame);
    // Arrival at progress 0.5 and the end at progress bei share one speed.
    EXPECT_NEAR(goneAt / arrivedAt, Game(*scene).GamePlay.bei / 0.5f, 0.15f);
    // Its holder goes with it: each goal of a level once left an empty one on the board.
    EXPECT_FALSE(holderRef);
}

TEST_F(GoalMarker, EveryMarkerCountsOnce) {
    gamePlay->gameStatus = GameState::Playing;
    scene->instantiate("Prefabs/TargetStar", {-1, 4.3f, 0});
    scene->instantiate("Prefabs/TargetStar", {0, 4.3f, 0});
    scene->frame(kFrame);
    gamePlay->gameStatus = GameState::BlockedGame;
    scene->instantiate("Prefabs/TargetStar", {1, 4.3f, 0});
    for (int i = 0; i < 60 * 4; ++i) scene->frame(kFrame);
    EXPECT_EQ(controller->TargetCounter, 3);
}

}  // namespace
}  // namespace riverpop
