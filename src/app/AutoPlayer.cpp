#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/BoardModel.h"
#include "app/ShotPredictor.h"
#include "app/SimRunner.h"
#include "bubbles/Grid.h"
#include "bubbles/LockLevelRounded.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {

// One place a throw can settle, and the steadiest aim that puts it there.
struct Option {
    int cell = -1;
    int tiedCell = -1;  // the landing search may take this one instead
    float angle = 90;
    int width = 0;  // neighbouring aims in the fan that settle there too
    int bounces = 0;
};

struct Goal {
    ModeGame mode = ModeGame::Vertical;
    int needed = 0;    // targets or animals still to collect
    int depth = 0;     // how deep they lie now
    int chickens = 0;  // round board: what is left when it is cleared
};

// The worth of one bubble of `colour` settling in `cell`; a won level outweighs all.
double CellValue(const BoardModel& board, const Goal& goal, int cell, uint8_t colour,
                 const AutoPlayer::Habits& habits) {
    BoardModel::Outcome o = board.play(cell, colour);
    bool won = false;
    double v = 3.0 * o.popped + 4.0 * o.dropped;
    switch (goal.mode) {
        case ModeGame::Vertical:
            won = o.targets >= goal.needed;
            v += 100.0 * o.targets;
            break;
        case ModeGame::Animals:
            won = o.animals >= goal.needed;
            v += 100.0 * o.animals;
            break;
        case ModeGame::Rounded:
            won = o.popped > 0 && o.remaining <= goal.chickens;
            break;
    }
    if (won) return v + 100000;
    if (o.popped == 0) {
        // Nothing pops: best beside its own colour, where the next one of it can pop them.
        v -= 4.0;
        if (habits.setsUp) v += 2.0 * o.sameNeighbours - 1.0 * o.otherNeighbours;
    } else if (goal.mode != ModeGame::Rounded && habits.digs) {
        // A pop that digs towards the goal is worth more than its bubbles.
        v += 2.0 * (goal.depth - board.after(cell, colour).goalDepth());
    }
    return v;
}

double Value(const BoardModel& board, const Goal& goal, const Option& option, uint8_t colour,
             const AutoPlayer::Habits& habits) {
    double v = CellValue(board, goal, option.cell, colour, habits);
    if (option.tiedCell >= 0)
        v = 0.5 * (v + CellValue(board, goal, option.tiedCell, colour, habits));
    // A narrow opening may be missed by a hair; count what a miss would be worth instead.
    double sure = option.width >= 3 ? 1.0 : option.width == 2 ? 0.85 : 0.6;
    if (habits.judgedAimError > 0) {
        // The share of throws aimed at the middle of the run that stay inside it.
        double half = 0.5 * AutoPlayer::kAngleStep * option.width;
        sure = std::erf(half / (habits.judgedAimError * std::sqrt(2.0)));
    }
    v = sure * v + (1 - sure) * -4.0;
    v -= habits.bankCost * option.bounces;
    if (habits.valueNoise > 0 && habits.random)
        v += habits.valueNoise * AutoPlayer::Gaussian(*habits.random);
    return v;
}

}  // namespace

double AutoPlayer::Gaussian(eng::Random& random) {
    // Box-Muller; the first draw is kept away from 0 so that the logarithm stays finite.
    double u = std::max(1e-9, static_cast<double>(random.value()));
    double w = static_cast<double>(random.value());
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.141592653589793 * w);
}

eng::Vec2 AutoPlayer::Direction(float degrees) {
    float a = degrees * eng::kDegToRad;
    return {std::cos(a), std::sin(a)};
}

eng::Vec3 AutoPlayer::Throw(SimRunner& sim, float degrees, bool swap) {
    // Any point along the line will do; keep it above the launch gate. The line starts at
    // the catapult bubble of now, before a swap puts the next one there.
    eng::Vec2 origin = ShotPredictor(sim.scene()).origin();
    eng::Vec2 d = Direction(degrees);
    float reach = 6.0f / std::max(d.y, 0.1f);
    if (swap) sim.pressSwap();
    return eng::Vec3{origin + d * reach, 0};
}

std::optional<eng::Vec3> AutoPlayer::ChooseShot(SimRunner& sim) {
    std::optional<Choice> c = Choose(sim, Habits{});
    if (!c) return std::nullopt;
    return Throw(sim, c->angle, c->swap);
}

std::optional<AutoPlayer::Choice> AutoPlayer::Choose(SimRunner& sim, const Habits& habits) {
    mainscript* ms = Game(sim.scene()).mainscript.Instance.get();
    if (!ms || !ms->boxCatapult) return std::nullopt;
    Grid* cat = ms->boxCatapult->getComponent<Grid>();
    if (!cat || !cat->Busy()) return std::nullopt;
    Grid* sec = ms->boxSecond ? ms->boxSecond->getComponent<Grid>() : nullptr;

    // A round board eases into its new angle after every hit; aim once it has (nearly)
    // come to rest, as a player would.
    if (LockLevelRounded* wheel = Game(sim.scene()).LockLevelRounded.Instance.get()) {
        float left = std::fabs(
            std::remainder(wheel->newRot.degrees() - wheel->gameObject().rotation(), 360.0f));
        if (left > kSettledWheel) {
            sim.holdThrow();
            return std::nullopt;
        }
    }

    ShotPredictor predictor(sim.scene());
    if (!predictor.ready()) return Choice{};

    BoardModel board = BoardModel::Current(sim.scene());
    uint8_t current = BoardModel::KindOf(cat->Busy()->tag());
    uint8_t next = sec && sec->Busy() ? BoardModel::KindOf(sec->Busy()->tag()) : BoardModel::kEmpty;
    // The catapult bubble is recoloured while its colour is off the board, so only a next
    // bubble whose colour is on the board is worth swapping in.
    bool canSwap = habits.swaps && next != current && next >= 1 && next <= 5 &&
                   board.hasColour(next) &&
                   Game(sim.scene()).GamePlay.GameStatus() == GameState::Playing &&
                   !Game(sim.scene()).Grid.waitForAnim;

    // The fan of aims: where each settles (and the cell it may take instead), and off how
    // many walls; a path with more bounces than the player follows is not seen at all.
    struct Landing {
        int cell = -1, tied = -1, bounces = 0;
        bool operator==(const Landing& o) const {
            return cell == o.cell && tied == o.tied && bounces == o.bounces;
        }
    };
    int count = static_cast<int>((kMaxAngle - kMinAngle) / kAngleStep) + 1;
    std::vector<Landing> landing(static_cast<size_t>(count));
    auto predict = [&](int k) {
        ShotPath p = predictor.predict(Direction(kMinAngle + kAngleStep * static_cast<float>(k)));
        if (!p.lost && p.bounces <= habits.maxBounces)
            landing[static_cast<size_t>(k)] = {p.cell, p.tiedCell, p.bounces};
    };
    // Every other aim first; the ones between only where their neighbours differ.
    for (int k = 0; k < count; k += 2) predict(k);
    for (int k = 1; k < count; k += 2) {
        if (k + 1 < count &&
            landing[static_cast<size_t>(k - 1)] == landing[static_cast<size_t>(k + 1)])
            landing[static_cast<size_t>(k)] = landing[static_cast<size_t>(k - 1)];
        else
            predict(k);
    }
    // Runs of neighbouring aims that settle alike; each place keeps its widest run, aimed
    // at its middle.
    std::vector<Option> options;
    for (int k = 0; k < count;) {
        int end = k;
        while (end + 1 < count &&
               landing[static_cast<size_t>(end + 1)] == landing[static_cast<size_t>(k)])
            ++end;
        // Named copies: lambdas may not capture structured bindings in clang 14 (browser).
        const auto& landed = landing[static_cast<size_t>(k)];
        const int cell = landed.cell, tied = landed.tied, bounces = landed.bounces;
        bool usable =
            cell >= 0 && cell < board.cellCount() && board.at(cell) == BoardModel::kEmpty &&
            (tied < 0 || (tied < board.cellCount() && board.at(tied) == BoardModel::kEmpty));
        if (usable) {
            Option o{cell, tied, kMinAngle + kAngleStep * static_cast<float>(k + end) * 0.5f,
                     end - k + 1, bounces};
            auto same = std::find_if(options.begin(), options.end(), [&](const Option& x) {
                return x.cell == cell && x.tiedCell == tied && x.bounces == bounces;
            });
            if (same == options.end())
                options.push_back(o);
            else if (o.width > same->width)
                *same = o;
        }
        k = end + 1;
    }

    Goal goal;
    goal.mode = Game(sim.scene()).LevelData.mode;
    goal.needed = goal.mode == ModeGame::Vertical ? 6 - ms->TargetCounter
                                                  : ms->TotalTargets - ms->TargetCounter;
    if (goal.mode != ModeGame::Rounded) goal.depth = board.goalDepth();
    for (int i = 0; i < board.cellCount(); ++i)
        goal.chickens += board.at(i) == BoardModel::kChicken;

    double best = -1e18;
    const Option* chosen = nullptr;
    bool swap = false;
    for (const Option& o : options) {
        double v = Value(board, goal, o, current, habits);
        if (v > best) {
            best = v;
            chosen = &o;
            swap = false;
        }
        if (canSwap) {
            double w = Value(board, goal, o, next, habits);
            if (w > best) {
                best = w;
                chosen = &o;
                swap = true;
            }
        }
    }
    if (!chosen) return Choice{};
    return Choice{chosen->angle, swap};
}

}  // namespace riverpop
