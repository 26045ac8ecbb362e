#include "extras/DrawLine.h"

#include <cstdio>
#include <vector>

#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Input.h"
#include "engine/LineRenderer.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/LinePoint.h"
#include "level/GameContext.h"
#include "level/Layers.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {

// The dots carry the preview; the polyline under them is only a faint guide.
constexpr eng::Color kGuideColor{1, 1, 1, 0.15f};
constexpr float kGuideWidth = 0.03f;
constexpr float kDotsPerUnit = 1.5f;

// Lays one run of dots along a polyline, `perUnit` dots per unit from its start, each
// flowing to the next shown one; the last shown keeps its own home and hides itself.
template <size_t N>
void layRun(std::array<eng::ObjRef, N>& dots, const std::vector<eng::Vec2>& points, float perUnit,
            eng::Color col) {
    if (points.size() < 2) return;
    LinePoint* previous = nullptr;
    size_t piece = 0;
    float pieceStart = 0;  // path length at points[piece]
    for (size_t i = 0; i < N; ++i) {
        float along = static_cast<float>(i) / perUnit;
        // Find the piece of the polyline this distance falls on.
        while (piece + 1 < points.size() &&
               along >= pieceStart + (points[piece + 1] - points[piece]).length()) {
            pieceStart += (points[piece + 1] - points[piece]).length();
            ++piece;
        }
        if (piece + 1 >= points.size()) break;
        eng::GameObject* dot = dots[i].get();
        if (!dot) {
            previous = nullptr;
            continue;
        }
        eng::Vec2 seg = points[piece + 1] - points[piece];
        eng::Vec2 at = points[piece] + seg.normalized() * (along - pieceStart);
        dot->setPosition({at.x, at.y, dot->position().z});
        if (auto* sr = dot->getComponent<eng::SpriteRenderer>()) {
            sr->setEnabled(true);
            sr->color = col;
        }
        auto* lp = dot->getComponent<LinePoint>();
        if (lp) {
            lp->startPoint = lp->nextPoint = at;
            lp->Resume();
        }
        if (previous) previous->nextPoint = at;
        previous = lp;
    }
}

template <size_t N>
void hideRun(std::array<eng::ObjRef, N>& dots) {
    for (auto& ref : dots)
        if (eng::GameObject* dot = ref.get())
            if (auto* sr = dot->getComponent<eng::SpriteRenderer>()) sr->setEnabled(false);
}

}  // namespace

void DrawLine::awake() {
    // A pause under a held pointer must take the line away: a release then throws nothing.
    gameObject().setRunsWhilePaused(true);
    line = gameObject().getComponent<eng::LineRenderer>();
    if (!line) {
        auto* made = gameObject().addComponent<eng::LineRenderer>();
        made->color = kGuideColor;
        made->width = kGuideWidth;
        made->setEnabled(false);
        line = made;
    }
    if (line->positionCount() < 3) line->setPositionCount(3);
    laid_ = false;
}

void DrawLine::start() {
    GeneratePoints();
    GeneratePositionsPoints();
    HidePoints();
    eng::Vec2 at = gameObject().position().xy();
    Game(*this).DrawLine.waypoints[0] = at;
    Game(*this).DrawLine.waypoints[1] = at + eng::Vec2{0, 5};
}

void DrawLine::GeneratePoints() {
    eng::Scene& s = scene();
    if (!s.hasTemplate(pointer)) {
        std::fprintf(stderr, "riverpop: aiming line: no dot template named '%s'; no dots shown\n",
                     pointer.c_str());
        return;
    }
    eng::GameObject& self = gameObject();
    eng::Vec3 at = self.position();
    float rotation = self.rotation();
    for (auto& dot : pointers) dot = s.instantiate(pointer, at, rotation, &self);
    for (auto& dot : pointers2) dot = s.instantiate(pointer, at, rotation, &self);
}

void DrawLine::updateColor() {
    mainscript* controller = Game(*this).mainscript.Instance.get();
    if (!controller) return;
    eng::GameObject* catapult = controller->boxCatapult.get();
    if (!catapult) return;
    auto* cell = catapult->getComponent<Grid>();
    if (!cell) return;
    eng::GameObject* bubble = cell->busy.get();
    if (!bubble) return;
    auto* sr = bubble->getComponent<eng::SpriteRenderer>();
    if (!sr || !sr->sprite) return;
    eng::Color c = sr->sprite->sampleColor(0.6f, 0.6f);
    c.a = 1;
    col = c;
}

void DrawLine::GeneratePositionsPoints() {
    updateColor();
    HidePoints();
    // The first run to the first wall, the second from there to the rest place.
    const std::vector<eng::Vec2>& pts = promise.points;
    if (pts.size() < 2) return;
    layRun(pointers, {pts[0], pts[1]}, kDotsPerUnit, col);
    if (pts.size() > 2)
        layRun(pointers2, std::vector<eng::Vec2>(pts.begin() + 1, pts.end()), kDotsPerUnit, col);
}

void DrawLine::HidePoints() {
    hideRun(pointers);
    hideRun(pointers2);
}

void DrawLine::hideAll() {
    // Only this line shows its dots, guide and ghost: hidden once, they stay hidden.
    if (hidden_) return;
    hidden_ = true;
    HidePoints();
    if (line) line->setEnabled(false);
    if (eng::GameObject* g = ghost.get()) g->setActive(false);
    promise = {};
    laid_ = false;
}

void DrawLine::update() {
    eng::Input& in = input();
    bool pressed = in.pointerPressedThisFrame(), released = in.pointerReleasedThisFrame();
    // A tap inside one frame brings both: whichever came last decides.
    if (pressed && released)
        draw = in.pointerHeld();
    else if (pressed)
        draw = true;
    else if (released)
        draw = false;
    if (!draw) {
        hideAll();
        return;
    }
    eng::Camera* camera = eng::Camera::main(scene());
    if (!camera) return;
    eng::Vec2 p = camera->screenToWorld(in.pointerPosition()).xy();
    // Where a release would throw nothing, nothing is promised.
    ball* thrown = ball::InCatapult(scene());
    if (!thrown || scene().pointerOverUi() || !thrown->WouldLaunchAt({p.x, p.y, 0})) {
        hideAll();
        return;
    }

    eng::Vec3 mouse{p.x, p.y, 0};
    startAnim = lastMousePos == mouse;
    lastMousePos = mouse;

    hidden_ = false;
    eng::Vec3 at = gameObject().position();
    FlightPath::Promise now = FlightPath::Trace(scene(), thrown->gameObject(), p);
    // The board turns or scrolls under a pointer at rest: the dots follow it.
    bool moved = now.points != promise.points;
    promise = std::move(now);
    auto& w = Game(*this).DrawLine.waypoints;
    w[0] = promise.points.empty() ? at.xy() : promise.points.front();
    w[1] = promise.points.size() > 2 ? promise.points[1] : promise.stop;
    w[2] = promise.stop;
    if (line) {
        line->setEnabled(true);
        line->setPositionCount(promise.points.size());
        for (size_t i = 0; i < promise.points.size(); ++i)
            line->setPosition(i, {promise.points[i], 0});
    }
    showGhost();
    if (!startAnim || !laid_ || moved) {
        GeneratePositionsPoints();
        laid_ = true;
    }
}

void DrawLine::showGhost() {
    eng::GameObject* cell = promise.cell.get();
    // A fire ball burns out where it stops: it never stays in a cell.
    if (!cell || promise.fireBall || promise.lost) {
        if (eng::GameObject* g = ghost.get()) g->setActive(false);
        return;
    }
    ball* thrown = ball::InCatapult(scene());
    auto* from = thrown ? thrown->gameObject().getComponent<eng::SpriteRenderer>() : nullptr;
    eng::GameObject* g = ghost.get();
    if (!g) {
        eng::Scene& s = scene();
        g = s.hasTemplate(ghostTemplate) ? s.instantiate(ghostTemplate, cell->position())
                                         : s.createObject("AimGhost");
        if (!g->getComponent<eng::SpriteRenderer>()) g->addComponent<eng::SpriteRenderer>();
        ghost = g;
    }
    auto* sr = g->getComponent<eng::SpriteRenderer>();
    if (from) {
        sr->sprite = from->sprite;
        sr->size = from->drawSize();
        sr->sortingLayer = from->sortingLayer;
        sr->sortingOrder = from->sortingOrder - 1;
    }
    sr->color = {1, 1, 1, kGhostAlpha};
    // The ring takes the dots' colour: the end of the line, not another bubble.
    if (eng::GameObject* ring = g->findChild("ring"))
        if (auto* rs = ring->getComponent<eng::SpriteRenderer>())
            rs->color = {col.r, col.g, col.b, kRingAlpha};
    eng::Vec3 c = cell->position();
    g->setPosition({c.x, c.y, c.z});
    g->setActive(true);
}

}  // namespace riverpop
