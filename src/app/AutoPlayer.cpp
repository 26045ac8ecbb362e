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
};

struct Goal {
    ModeGame mode = ModeGame::Vertical;
    int needed = 0;    // targets or animals still to collect
    int depth = 0;     // how deep they lie now
    int chickens = 0;  // round board: what is left when it is cleared
};

// The worth of one bubble of `colour` settling in `cell`; a won level outweighs all.
double CellValue(const BoardModel& board, const Goal& goal, int cell, uint8_t colour) {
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
        v += 2.0 * o.sameNeighbours - 1.0 * o.otherNeighbours - 4.0;
    } else if (goal.mode != ModeGame::Rounded) {
        // A pop that digs towards the goal is worth more than its bubbles.
        v += 2.0 * (goal.depth - board.after(cell, colour).goalDepth());
    }
    return v;
}

double Value(const BoardModel& board, const Goal& goal, const Option& option, uint8_t colour) {
    double v = CellValue(board, goal, option.cell, colour);
    if (option.tiedCell >= 0) v = 0.5 * (v + CellValue(board, goal, option.tiedCell, colour));
    // A narrow opening may be missed by a hair; count what a miss would be worth instead.
    double sure = option.width >= 3 ? 1.0 : option.width == 2 ? 0.85 : 0.6;
    return sure * v + (1 - sure) * -4.0;
}

}  // namespace

eng::Vec2 AutoPlayer::Direction(float degrees) {
    float a = degrees * eng::kDegToRad;
    return {std::cos(a), std::sin(a)};
}

std::optional<eng::Vec3> AutoPlayer::ChooseShot(SimRunner& sim) {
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
    eng::Vec2 origin = predictor.origin();
    auto aimAt = [&](float degrees) {
        // Any point along the line will do; keep it above the launch gate.
        eng::Vec2 d = Direction(degrees);
        float reach = 6.0f / std::max(d.y, 0.1f);
        return eng::Vec3{origin + d * reach, 0};
    };
    if (!predictor.ready()) return aimAt(90);

    BoardModel board = BoardModel::Current(sim.scene());
    uint8_t current = BoardModel::KindOf(cat->Busy()->tag());
    uint8_t next = sec && sec->Busy() ? BoardModel::KindOf(sec->Busy()->tag()) : BoardModel::kEmpty;
    // The catapult bubble is recoloured while its colour is off the board, so only a next
    // bubble whose colour is on the board is worth swapping in.
    bool canSwap = next != current && next >= 1 && next <= 5 && board.hasColour(next) &&
                   Game(sim.scene()).GamePlay.GameStatus() == GameState::Playing &&
                   !Game(sim.scene()).Grid.waitForAnim;

    // The fan of aims: where each settles (and the cell it may take instead).
    int count = static_cast<int>((kMaxAngle - kMinAngle) / kAngleStep) + 1;
    std::vector<std::pair<int, int>> landing(static_cast<size_t>(count), {-1, -1});
    auto predict = [&](int k) {
        ShotPath p = predictor.predict(Direction(kMinAngle + kAngleStep * static_cast<float>(k)));
        if (!p.lost) landing[static_cast<size_t>(k)] = {p.cell, p.tiedCell};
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
        auto [cell, tied] = landing[static_cast<size_t>(k)];
        bool usable =
            cell >= 0 && cell < board.cellCount() && board.at(cell) == BoardModel::kEmpty &&
            (tied < 0 || (tied < board.cellCount() && board.at(tied) == BoardModel::kEmpty));
        if (usable) {
            Option o{cell, tied, kMinAngle + kAngleStep * static_cast<float>(k + end) * 0.5f,
                     end - k + 1};
            auto same = std::find_if(options.begin(), options.end(), [&](const Option& x) {
                return x.cell == cell && x.tiedCell == tied;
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
        double v = Value(board, goal, o, current);
        if (v > best) {
            best = v;
            chosen = &o;
            swap = false;
        }
        if (canSwap) {
            double w = Value(board, goal, o, next);
            if (w > best) {
                best = w;
                chosen = &o;
                swap = true;
            }
        }
    }
    if (!chosen) return aimAt(90);
    if (swap) sim.pressSwap();
    return aimAt(chosen->angle);
}

}  // namespace riverpop
