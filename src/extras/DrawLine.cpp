#include "extras/DrawLine.h"

#include <cstdio>
#include <vector>

#include "bubbles/Grid.h"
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
// Reach of the second run of dots.
constexpr float kSecondRunLength = (DrawLine::kSecondRun - 1) * 0.5f;

bool passedThrough(const eng::GameObject& o) {
    return o.name() == "GameOverBorder" || o.name() == "borderForRoundedLevels";
}

// Lays one run of dots from `from` towards `to`, `perUnit` dots per unit, each flowing
// to the next shown one; the last shown keeps its own home and hides itself.
template <size_t N>
void layRun(std::array<eng::ObjRef, N>& dots, eng::Vec2 from, eng::Vec2 to, float perUnit,
            eng::Color col) {
    eng::Vec2 seg = to - from;
    float length = seg.length();
    eng::Vec2 d = seg.normalized();
    LinePoint* previous = nullptr;
    for (size_t i = 0; i < N; ++i) {
        float along = static_cast<float>(i) / perUnit;
        if (!(along < length)) break;
        eng::GameObject* dot = dots[i].get();
        if (!dot) {
            previous = nullptr;
            continue;
        }
        eng::Vec2 at = from + d * along;
        dot->setPosition({at.x, at.y, dot->position().z});
        if (auto* sr = dot->getComponent<eng::SpriteRenderer>()) {
            sr->setEnabled(true);
            sr->color = col;
        }
        auto* lp = dot->getComponent<LinePoint>();
        if (lp) lp->startPoint = lp->nextPoint = at;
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
    line = gameObject().getComponent<eng::LineRenderer>();
    if (!line) {
        auto* made = gameObject().addComponent<eng::LineRenderer>();
        made->color = kGuideColor;
        made->width = kGuideWidth;
        made->setEnabled(false);
        line = made;
    }
    if (line->positionCount() < 3) line->setPositionCount(3);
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
    layRun(pointers, Game(*this).DrawLine.waypoints[0], Game(*this).DrawLine.waypoints[1], 1.5f,
           col);
    layRun(pointers2, Game(*this).DrawLine.waypoints[1], Game(*this).DrawLine.waypoints[2], 2.0f,
           col);
}

void DrawLine::HidePoints() {
    hideRun(pointers);
    hideRun(pointers2);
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
    if (line) line->setEnabled(draw);
    if (!draw) {
        HidePoints();
        laid_ = false;
        return;
    }
    eng::Camera* camera = eng::Camera::main(scene());
    if (!camera) return;
    eng::Vec2 p = camera->screenToWorld(in.pointerPosition()).xy();
    if (Game(*this).mainscript.StopControl) return;

    eng::Vec3 mouse{p.x, p.y, 0};
    startAnim = lastMousePos == mouse;
    lastMousePos = mouse;

    eng::Vec3 at = gameObject().position();
    Game(*this).DrawLine.waypoints[0] = at.xy();
    if (line) line->setPosition(0, at);
    if (castPath(p) && line) {
        // The guide ends where the dots do: a second segment running on across the board
        // would pass through bubbles that stop the shot.
        eng::Vec2 after = Game(*this).DrawLine.waypoints[2] - Game(*this).DrawLine.waypoints[1];
        if (after.length() > kSecondRunLength) after = after.normalized() * kSecondRunLength;
        line->setPosition(1, {Game(*this).DrawLine.waypoints[1], 0});
        line->setPosition(2, {Game(*this).DrawLine.waypoints[1] + after, 0});
    }
    if (!startAnim || !laid_) {
        GeneratePositionsPoints();
        laid_ = true;
    }
}

bool DrawLine::castPath(eng::Vec2 p) {
    eng::Vec2 from = Game(*this).DrawLine.waypoints[0];
    eng::Vec2 dir = (p - from).normalized();
    eng::Vec2 end = from + dir * kCastLength;
    std::vector<eng::RaycastHit2D> hits = scene().physics().linecastAll(from, end);
    for (const eng::RaycastHit2D& hit : hits) {
        if (!hit.collider) continue;
        const eng::GameObject& o = hit.collider->gameObject();
        addAngle = hit.point.x < 0 ? 0.0f : 180.0f;
        if (o.layer() == Layers::Border && !passedThrough(o)) {
            Game(*this).DrawLine.waypoints[1] = hit.point;
            eng::Vec2 back = Game(*this).DrawLine.waypoints[0] - Game(*this).DrawLine.waypoints[1];
            eng::Vec2 reference =
                Game(*this).DrawLine.waypoints[1].x <= 0 ? eng::Vec2{0, -100} : eng::Vec2{0, 100};
            float a = eng::angleBetween(back, reference);
            // The incoming direction mirrored across the vertical, taken from the bounce
            // point so that the second run leaves the wall at the incoming angle.
            eng::Vec2 out = eng::rotate({0, 100}, -(a + addAngle));
            Game(*this).DrawLine.waypoints[2] = Game(*this).DrawLine.waypoints[1] + out;
            return true;
        }
        if (o.layer() == Layers::Ball) {
            Game(*this).DrawLine.waypoints[1] = Game(*this).DrawLine.waypoints[2] = hit.point;
            return true;
        }
        Game(*this).DrawLine.waypoints[1] = Game(*this).DrawLine.waypoints[2] = end;
    }
    return !hits.empty();
}

}  // namespace riverpop
