/*
 * Keeps a plain copy of the board, one kind, target flag and anchor flag per cell, row by row, so
 * that throws can be tried without touching the game. Current fills it from the live scene; play
 * and after then both run settle on a copied list of kinds, one to report what a throw brings and
 * the other to give the board it leaves. Neighbours defines the hexagonal layout that settling and
 * goalDepth walk over. Cell numbers are not range-checked in set, play or after, so callers must
 * pass valid ones.
 */
#include "app/BoardModel.h"

#include <cmath>
#include <deque>

#include "bubbles/ball.h"
#include "engine/GameObject.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/GameTypes.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {

// Colours 1 to 5 keep their number as the kind, which lets settle compare a thrown colour with a
// cell directly. A tag that names no ball colour becomes kOther, which still fills its cell but
// never joins a group.
uint8_t BoardModel::KindOf(const std::string& tag) {
    auto c = BallColorFromName(tag);
    if (!c) return kOther;
    int v = static_cast<int>(*c);
    if (v >= 1 && v <= 5) return static_cast<uint8_t>(v);
    if (*c == BallColor::chicken) return kChicken;
    if (*c == BallColor::animal) return kAnimal;
    return kOther;
}

// A flat board starts with its top row as anchors; the second bound on c keeps this in range when
// there are no rows.
BoardModel::BoardModel(int rows, bool rounded) : rounded_(rounded) {
    size_t n = static_cast<size_t>(rows * kColumns);
    kind_.assign(n, kEmpty);
    target_.assign(n, 0);
    anchor_.assign(n, 0);
    if (!rounded)
        for (int c = 0; c < kColumns && c < static_cast<int>(n); ++c)
            anchor_[static_cast<size_t>(c)] = 1;
}

BoardModel BoardModel::Current(eng::Scene& scene) {
    GameContext& game = Game(scene);
    mainscript* ms = game.mainscript.Instance.get();
    creatorBall* cb = game.creatorBall.Instance.get();
    int rows = cb ? static_cast<int>(cb->squares.size()) / kColumns : 0;
    BoardModel m(rows, game.LevelData.mode == ModeGame::Rounded);
    m.readLevel(ms, cb);
    return m;
}

// Clears the constructor's anchors first, as the scene decides them. If a needed object is
// missing, it returns early and leaves a board with no bubbles and no anchors.
void BoardModel::readLevel(mainscript* ms, creatorBall* cb) {
    size_t n = kind_.size();
    std::fill(anchor_.begin(), anchor_.end(), 0);
    if (!ms || !cb || n < 2 * kColumns || !ms->Balls) return;
    eng::GameObject* c0 = cb->squares[0].get();
    eng::GameObject* c1 = cb->squares[1].get();
    eng::GameObject* c11 = cb->squares[kColumns].get();
    eng::GameObject* meshes = c0 ? c0->parent() : nullptr;
    if (!c0 || !c1 || !c11 || !meshes) return;
    // The grid in the board's own frame, so a turned round board reads the same.
    eng::Vec3 p0 = c0->localPosition();
    // Cell spacing is measured from three squares: the first two of the top row and the first of
    // the second row, hence the check for two full rows. Shift is how far odd rows are set
    // sideways. With pitchX 1 and shift 0.5, a bubble in row 1 lying 2.5 right of the first square
    // gets (2.5 - 0.5) / 1, column 2.
    float pitchX = c1->localPosition().x - p0.x;
    float pitchY = p0.y - c11->localPosition().y;
    float shift = c11->localPosition().x - p0.x;
    if (pitchX <= 0 || pitchY <= 0) return;
    int rows = static_cast<int>(n) / kColumns;
    auto cellAt = [&](eng::Vec3 world) {
        eng::Vec3 l = meshes->inverseTransformPoint(world);
        int r = static_cast<int>(std::lround((p0.y - l.y) / pitchY));
        if (r < 0 || r >= rows) return -1;
        int c = static_cast<int>(std::lround((l.x - p0.x - (r % 2 ? shift : 0.0f)) / pitchX));
        if (c < 0 || c >= kColumns) return -1;
        return r * kColumns + c;
    };
    for (auto* b : ms->Balls->children()) {
        if (b->layer() != Layers::Ball || b->destroyRequested()) continue;
        auto* bc = b->getComponent<ball>();
        if (!bc || bc->Destroyed() || bc->falling) continue;
        int i = cellAt(b->position());
        // The first bubble found in a cell keeps it; a later one rounding to the same cell is
        // ignored, as is one outside the grid.
        if (i < 0 || kind_[static_cast<size_t>(i)] != kEmpty) continue;
        kind_[static_cast<size_t>(i)] = KindOf(b->tag());
        target_[static_cast<size_t>(i)] = bc->isTarget ? 1 : 0;
    }
    if (rounded_) {
        for (size_t i = 0; i < n; ++i) anchor_[i] = kind_[i] == kChicken;
    } else if (eng::GameObject* top = ms->TopBorder.get()) {
        // A cell is anchored when it lies at most half of bei below the top border, or above it.
        // With bei 1, a cell 0.5 below holds and one 0.6 below does not.
        float limit = Game(*ms).GamePlay.bei * 0.5f;
        for (size_t i = 0; i < n; ++i)
            if (eng::GameObject* c = cb->squares[i].get())
                anchor_[i] = top->position().y - c->position().y <= limit;
    }
}

void BoardModel::set(int cell, uint8_t kind, bool target) {
    kind_[static_cast<size_t>(cell)] = kind;
    target_[static_cast<size_t>(cell)] = target ? 1 : 0;
    // On a round board the anchor follows the kind; on a flat one it belongs to the place and
    // stays.
    if (rounded_) anchor_[static_cast<size_t>(cell)] = kind == kChicken;
}

int BoardModel::neighbours(int cell, int out[6]) const {
    int r = cell / kColumns, c = cell % kColumns, rows = cellCount() / kColumns;
    int n = 0;
    auto add = [&](int rr, int cc) {
        if (rr >= 0 && rr < rows && cc >= 0 && cc < kColumns) out[n++] = rr * kColumns + cc;
    };
    add(r, c - 1);
    add(r, c + 1);
    // Odd rows sit half a cell to the right, so row 3, column 3 touches columns 3 and 4 above and
    // below, while row 2, column 3 touches columns 2 and 3.
    int lo = r % 2 ? c : c - 1;
    for (int rr : {r - 1, r + 1}) {
        add(rr, lo);
        add(rr, lo + 1);
    }
    return n;
}

int BoardModel::bubbles() const {
    int n = 0;
    for (uint8_t k : kind_) n += k != kEmpty;
    return n;
}

bool BoardModel::hasColour(uint8_t colour) const {
    for (uint8_t k : kind_)
        if (k == colour) return true;
    return false;
}

// Works on the caller's kinds but reads targets and anchors from this board, so those must
// describe the position before the throw. Neighbours are counted before anything pops.
void BoardModel::settle(int cell, uint8_t colour, std::vector<uint8_t>& kinds, Outcome* out) const {
    size_t n = kinds.size();
    kinds[static_cast<size_t>(cell)] = colour;
    int nb[6];
    for (int k = 0, m = neighbours(cell, nb); k < m; ++k) {
        uint8_t o = kinds[static_cast<size_t>(nb[k])];
        if (o == colour)
            ++out->sameNeighbours;
        else if (o != kEmpty)
            ++out->otherNeighbours;
    }
    // The group: same colour, neighbour to neighbour.
    std::vector<int> group{cell};
    std::vector<uint8_t> seen(n, 0);
    seen[static_cast<size_t>(cell)] = 1;
    // The group list is its own work queue, growing while it is walked, and seen keeps a cell from
    // entering twice. Other kinds stay a group of one and so never pop.
    if (colour >= 1 && colour <= 5)
        for (size_t g = 0; g < group.size(); ++g)
            for (int k = 0, m = neighbours(group[g], nb); k < m; ++k) {
                size_t j = static_cast<size_t>(nb[k]);
                if (!seen[j] && kinds[j] == colour) {
                    seen[j] = 1;
                    group.push_back(nb[k]);
                }
            }
    out->group = static_cast<int>(group.size());
    if (group.size() >= 3) {
        out->popped = out->group;
        // Three bubbles give 5 * 3 * 4 = 60 points, four give 100.
        out->points = 5 * out->popped * (out->popped + 1);
        for (int g : group) {
            if (target_[static_cast<size_t>(g)]) ++out->targets;
            kinds[static_cast<size_t>(g)] = kEmpty;
        }
        // What no longer hangs from the top (or the chicken) falls.
        std::vector<int> queue;
        std::fill(seen.begin(), seen.end(), 0);
        // Runs only after a pop, so bubbles already hanging loose stay put on a throw that pops
        // nothing. With no anchor left, everything remaining falls.
        for (size_t i = 0; i < n; ++i)
            if (kinds[i] != kEmpty && anchor_[i] && (!rounded_ || kinds[i] == kChicken)) {
                seen[i] = 1;
                queue.push_back(static_cast<int>(i));
            }
        for (size_t q = 0; q < queue.size(); ++q)
            for (int k = 0, m = neighbours(queue[q], nb); k < m; ++k) {
                size_t j = static_cast<size_t>(nb[k]);
                if (!seen[j] && kinds[j] != kEmpty) {
                    seen[j] = 1;
                    queue.push_back(nb[k]);
                }
            }
        for (size_t i = 0; i < n; ++i)
            if (kinds[i] != kEmpty && !seen[i]) {
                ++out->dropped;
                if (target_[i]) ++out->targets;
                // Animals count only here, since a popped group holds nothing but colours; targets
                // count both ways.
                if (kinds[i] == kAnimal) ++out->animals;
                kinds[i] = kEmpty;
            }
    }
    for (uint8_t k : kinds) out->remaining += k != kEmpty;
}

BoardModel::Outcome BoardModel::play(int cell, uint8_t colour) const {
    Outcome out;
    std::vector<uint8_t> kinds = kind_;
    settle(cell, colour, kinds, &out);
    return out;
}

BoardModel BoardModel::after(int cell, uint8_t colour) const {
    BoardModel next = *this;
    Outcome out;
    settle(cell, colour, next.kind_, &out);
    // The thrown bubble is no target, whatever the cell was marked before; emptied cells lose
    // their mark below, so goalDepth won't count them.
    next.target_[static_cast<size_t>(cell)] = 0;
    for (size_t i = 0; i < next.kind_.size(); ++i) {
        if (next.kind_[i] == kEmpty) next.target_[i] = 0;
        if (rounded_) next.anchor_[i] = next.kind_[i] == kChicken;
    }
    return next;
}

int BoardModel::goalDepth() const {
    size_t n = kind_.size();
    if (n == 0) return 0;
    // Open cells: empty cells that a throw can reach, found from the bottom row up
    // through empty cells. From them, the fewest bubbles to pass to reach each goal.
    constexpr int kFar = 1 << 20;
    std::vector<int> dist(n, kFar);
    std::deque<int> queue;
    int rows = cellCount() / kColumns;
    for (int c = 0; c < kColumns; ++c) {
        int i = (rows - 1) * kColumns + c;
        if (kind_[static_cast<size_t>(i)] == kEmpty) {
            dist[static_cast<size_t>(i)] = 0;
            queue.push_back(i);
        }
    }
    int nb[6];
    while (!queue.empty()) {
        int i = queue.front();
        queue.pop_front();
        int d = dist[static_cast<size_t>(i)];
        for (int k = 0, m = neighbours(i, nb); k < m; ++k) {
            size_t j = static_cast<size_t>(nb[k]);
            int w = kind_[j] == kEmpty ? 0 : 1;
            if (d + w < dist[j]) {
                dist[j] = d + w;
                // Free steps go to the front and steps onto a bubble to the back, which keeps the
                // queue ordered by distance, so cells are taken nearest first.
                if (w == 0)
                    queue.push_front(nb[k]);
                else
                    queue.push_back(nb[k]);
            }
        }
    }
    // The goal bubble itself is not counted: one bordering open space has distance 1 and adds 0,
    // one behind a single bubble adds 1. The cap makes an unreachable goal add 59, as when the
    // bottom row is full and the search never starts.
    int total = 0;
    for (size_t i = 0; i < n; ++i)
        if (kind_[i] != kEmpty && (target_[i] || kind_[i] == kAnimal))
            total += std::min(dist[i], 60) - 1;
    return total;
}

}  // namespace riverpop
