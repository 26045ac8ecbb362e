#pragma once
// A fixture level played through the simulator's path, waiting at its launch gate: the
// harness of the shooting tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/SimRunner.h"
#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/mainscript.h"

namespace riverpop::shots {

inline const std::string kBoards = std::string(RIVERPOP_TEST_FIXTURES) + "/levels/board/";
constexpr float kEps = 1e-3f;

inline ball* ballOf(eng::GameObject* o) { return o ? o->getComponent<ball>() : nullptr; }

// Level 1 of a fixture folder, through the simulator's path, waiting at its launch gate.
class ShotLevel {
  public:
    explicit ShotLevel(const std::string& folder, uint64_t seed = 1) : sim(Options(folder, seed)) {
        std::string error;
        started = sim.start(&error);
        EXPECT_TRUE(started) << folder << ": " << error;
    }
    static SimOptions Options(const std::string& folder, uint64_t seed) {
        SimOptions o;
        o.levelsDir = kBoards + folder;
        o.seed = seed;
        return o;
    }

    eng::Scene& scene() { return sim.scene(); }
    mainscript* ms() { return Game(sim.scene()).mainscript.Instance.get(); }
    Grid* cell(const char* name) { return scene().find(name)->getComponent<Grid>(); }
    eng::GameObject* inCatapult() { return cell("boxCatapult")->Busy(); }
    eng::GameObject* inSecond() { return cell("boxSecond")->Busy(); }
    bool waitGate(int frames = 3000) {
        return sim.runUntil([this] { return sim.gateOpen(); }, frames);
    }
    // One game frame (the simulator runs at 60 frames per second).
    void frame() { sim.frame(); }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) frame();
    }
    // A press and release at a world point; the frame that reads it has run on return.
    void release(eng::Vec3 world) { sim.fire(world); }
    // Runs until the bubble has snapped into its cell (its ball component turns off);
    // false when it is gone instead.
    bool waitSnap(eng::GameObject* bubble, int frames = 600) {
        eng::ObjRef ref = bubble;
        sim.runUntil([&] { return !ref || !ref->getComponent<ball>()->enabled(); }, frames);
        return ref && !ref->getComponent<ball>()->enabled();
    }

    SimRunner sim;
    bool started = false;
};

}  // namespace riverpop::shots
