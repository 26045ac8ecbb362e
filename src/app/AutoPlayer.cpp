#include "app/AutoPlayer.h"

#include <cmath>

#include "app/SimRunner.h"
#include "bubbles/Grid.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/Layers.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {

// Whether a straight throw from the catapult reaches the point without touching a bubble
// on the way (a disc of the flying bubble's radius, sampled along the line).
bool clearPath(eng::Scene& s, eng::Vec3 from, eng::Vec3 to, float radius) {
    eng::Vec2 a = from.xy(), b = to.xy();
    float len = eng::distance(a, b);
    int steps = static_cast<int>(len / (radius * 0.5f)) + 1;
    for (int i = 1; i < steps; ++i) {
        eng::Vec2 p = eng::lerp(a, b, static_cast<float>(i) / static_cast<float>(steps));
        if (eng::distance(p, b) < radius * 2.2f) break;
        if (s.physics().overlapCircle(p, radius, Layers::bit(Layers::Ball))) return false;
    }
    return true;
}

}  // namespace

std::optional<eng::Vec3> AutoPlayer::ChooseShot(SimRunner& sim) {
    eng::Scene& s = sim.scene();
    mainscript* ms = mainscript::Instance.get();
    creatorBall* cb = creatorBall::Instance.get();
    if (!ms || !cb || !ms->boxCatapult) return std::nullopt;
    Grid* cat = ms->boxCatapult->getComponent<Grid>();
    if (!cat || !cat->Busy()) return std::nullopt;
    std::string colour = cat->Busy()->tag();
    eng::Vec3 origin = ms->boxCatapult->position();
    float neighbour = GamePlay::bei * 0.9f;

    float bestScore = -1e9f;
    std::optional<eng::Vec3> best;
    for (size_t i = 0; i < cb->squares.size(); ++i) {
        eng::GameObject* cell = cb->squares[i].get();
        if (!cell) continue;
        Grid* g = cell->getComponent<Grid>();
        if (!g || g->Busy()) continue;
        eng::Vec3 p = cell->position();
        if (p.y < -1.5f || p.y > 5.0f || std::fabs(p.x) > 3.4f) continue;
        // A free cell next to the board (or in the top row) is a place a bubble can stop.
        int same = 0, touching = 0;
        for (auto* col : s.physics().overlapCircleAll(p.xy(), neighbour, Layers::bit(Layers::Ball))) {
            eng::GameObject& o = col->gameObject();
            if (eng::distance(o.position(), p) > neighbour) continue;
            ++touching;
            if (o.tag() == colour) ++same;
        }
        bool topRow = static_cast<int>(i) < 11 && LevelData::mode != ModeGame::Rounded;
        if (touching == 0 && !topRow) continue;
        if (!clearPath(s, origin, p, 0.26f)) continue;
        float score = static_cast<float>(same) * 10.0f - static_cast<float>(touching - same) * 1.5f + p.y * 0.3f;
        if (same >= 2) score += 25;
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    if (!best) return eng::Vec3{origin.x + 0.3f, 3.0f, 0};
    return best;
}

}  // namespace riverpop
