#pragma once
// A level played through the same path as `riverpop sim`, from a level text written for one
// test, with helpers to place bubbles in cells, hand a "landed shot" to the controller and
// step game frames. Shared by the matching and scoring tests.
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "bubbles/bouncer.h"
#include "engine/AudioOut.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"
#include "support/TempDir.h"

namespace riverpop::support {

// A level file: the mode digit, the map rows (11 digits each, blank-separated), and fixed
// keywords. Stars default far out of reach so they never interfere.
inline std::string LevelText(int mode, const std::vector<std::string>& rows, int moves = 30,
                             const std::string& stars = "100000/200000/300000") {
    std::string t = "MODE " + std::to_string(mode) + "\nSIZE 11/" + std::to_string(rows.size()) +
                    "\nLIMIT 0/" + std::to_string(moves) + "\nCOLOR LIMIT 3\nSTARS " + stars + "\n";
    for (const auto& r : rows) t += r + "\n";
    return t;
}

// An Animals level whose one animal is never freed, so the level stays in play for as long
// as a test needs: the ground for the creatures' and pots' tests.
inline std::string QuietLevel() { return LevelText(2, {"1 1 0 0 0 0 0 0 0 0 8"}); }

// A run of n - 1 red bubbles in reading order from (0, 0), and the free cell after it where
// the n-th, the shot, goes. The animal at (0, 10) keeps an Animals level open (its goal is
// never met) and is of no colour.
struct RedRun {
    std::vector<std::string> rows;
    int shotRow = 0, shotCol = 0;
    std::vector<std::pair<int, int>> reds;
};

inline RedRun RedRunOf(int n) {
    RedRun run;
    std::vector<std::vector<int>> grid;
    int placed = 0;
    for (int r = 0;; ++r) {
        grid.emplace_back(11, 0);
        if (r == 0) grid[0][10] = 8;
        for (int c = 0; c < 11; ++c) {
            if (r == 0 && c == 10) continue;
            if (placed == n - 1) {
                run.shotRow = r;
                run.shotCol = c;
                for (auto& row : grid) {
                    std::string line;
                    for (int v : row) line += (line.empty() ? "" : " ") + std::to_string(v);
                    run.rows.push_back(line);
                }
                return run;
            }
            grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = 3;
            run.reds.push_back({r, c});
            ++placed;
        }
    }
}

class BoardHarness {
  public:
    // Writes the level as file 1 of a fresh folder and plays it until the board is idle.
    explicit BoardHarness(const std::string& levelText, uint64_t seed = 1)
        : dir_("riverpop-board") {
        if (dir_.path().empty()) {
            error = "cannot make a temporary folder";
            return;
        }
        std::ofstream(dir_.file("1.txt")) << levelText;
        SimOptions o;
        o.level = 1;
        o.seed = seed;
        o.levelsDir = dir_.path();
        o.maxFrames = 100000;
        sim_ = std::make_unique<SimRunner>(o);
        if (!sim_->start(&error)) return;
        if (!runUntil([&] { return sim_->idle(); }, 3000)) {
            error = "the level never became idle";
            return;
        }
        ok_ = true;
    }
    BoardHarness(const BoardHarness&) = delete;
    BoardHarness& operator=(const BoardHarness&) = delete;

    bool ok() const { return ok_; }
    std::string error;

    SimRunner& sim() { return *sim_; }
    eng::Scene& scene() { return sim_->scene(); }
    mainscript& ms() { return *Game(scene()).mainscript.Instance.get(); }
    creatorBall& creator() { return *Game(scene()).creatorBall.Instance.get(); }
    float time() { return scene().time(); }

    // The cell of map row r (a round board's map starts four grid rows down).
    eng::GameObject* cell(int r, int c) {
        return creator().GetSquare(Game(scene()).LevelData.mode == ModeGame::Rounded ? r + 4 : r,
                                   c);
    }
    eng::Vec3 cellPos(int r, int c) { return cell(r, c)->position(); }
    // The settled bubble in map cell (r, c), or none.
    eng::GameObject* at(int r, int c) {
        eng::GameObject* cl = cell(r, c);
        Grid* g = cl ? cl->getComponent<Grid>() : nullptr;
        eng::GameObject* b = g ? g->Busy() : nullptr;
        return b && b->layer() == Layers::Ball ? b : nullptr;
    }
    static ball& bubble(eng::GameObject* o) { return *o->getComponent<ball>(); }

    // A settled bubble in map cell (r, c), as the board builder makes them.
    eng::GameObject* place(int r, int c, BallColor color) {
        eng::GameObject* cl = cell(r, c);
        eng::GameObject* o = creator().createBall(cl->position(), color, false, r);
        Grid* g = cl->getComponent<Grid>();
        g->SetBusy(o);
        o->getComponent<bouncer>()->offset = g->offset;
        return o;
    }
    // A settled bubble anywhere (off the grid), without a cell.
    eng::GameObject* placeAt(eng::Vec3 world, BallColor color) {
        return creator().createBall(world, color, false, 1);
    }

    // A bubble let go at a world point, falling straight down (no sideways push).
    eng::ObjRef drop(eng::Vec3 at) {
        eng::GameObject* o = placeAt(at, BallColor::blue);
        o->setParent(nullptr, true);
        bubble(o).StartFall();
        if (auto* rb = o->getComponent<eng::Rigidbody2D>()) rb->setVelocity({0, 0});
        return o;
    }

    // The controller takes the bubble as a thrown bubble that has come to rest, in the next
    // frame, exactly as after a snap. Returns the scene time of that frame.
    float land(eng::GameObject* shot) {
        ms().connectNearBallsGlobal();
        ms().checkBall = shot;
        frames(1);
        return time();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) sim_->frame();
    }
    bool runUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            sim_->frame();
        }
        return done();
    }
    bool cleanupOver() { return ms().cleanupsRunning == 0 && ms().chickenRescuesRunning == 0; }

    eng::RecordingAudioOut& audio() {
        return dynamic_cast<eng::RecordingAudioOut&>(scene().audio());
    }
    size_t playMark() { return audio().plays.size(); }
    std::vector<std::string> clipsSince(size_t mark) {
        std::vector<std::string> out;
        for (size_t i = mark; i < audio().plays.size(); ++i) out.push_back(audio().plays[i].clip);
        return out;
    }

    // Settled bubbles still on the board (layer 9, not popped).
    std::vector<eng::GameObject*> settled() {
        std::vector<eng::GameObject*> out;
        if (eng::GameObject* holder = ms().Balls.get())
            for (auto* o : holder->children())
                if (auto* b = o->getComponent<ball>();
                    b && o->layer() == Layers::Ball && !b->Destroyed())
                    out.push_back(o);
        return out;
    }

  private:
    TempDir dir_;  // outlives the run that reads from it
    std::unique_ptr<SimRunner> sim_;
    bool ok_ = false;
};

}  // namespace riverpop::support
