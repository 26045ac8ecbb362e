/*
 * Moves a button focus by keys and marks it with a ring. Each frame processKeys picks the scope
 * enabled last, lets it act on the pressed keys, then picks again and updates the ring of each
 * scope. The focus is only a reference that may go stale, so ensureFocus checks it against the
 * reachable buttons before it is used.
 */
#include "engine/UiFocus.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"

namespace eng {

namespace {

// Added once to the ring's width and height, so 15 units a side: a 200 by 80 button gets a 230 by
// 110 ring.
constexpr float kRingMargin = 30.0f;  // canvas units around the button

void collect(const GameObject& o, const GameObject& root, std::vector<UiButton*>& out) {
    if (!o.activeSelf()) return;
    // The root carries a scope itself and must not stop the walk; another scope below it keeps its
    // buttons to itself.
    if (&o != &root && o.getComponent<UiFocusScope>()) return;
    if (auto* b = o.getComponent<UiButton>(); b && b->interactable && b->enabled())
        out.push_back(b);
    for (GameObject* c : o.children()) collect(*c, root, out);
}

Vec2 centre(const UiElement& e) {
    ScreenRect r = e.screenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Goes through the whole list without stopping early, so Enter and the A button pressed in one
// frame are both consumed and count as one press.
bool pressedAny(Input& in, std::initializer_list<Key> keys) {
    bool any = false;
    for (Key k : keys)
        if (in.keyPressed(k)) {
            in.consumeKey(k);
            any = true;
        }
    return any;
}

}  // namespace

std::vector<UiButton*> UiFocusScope::buttons() const {
    std::vector<UiButton*> out;
    // The walk checks activeSelf only from the scope downwards, so inactive parents above it are
    // ruled out here.
    if (gameObject().activeInHierarchy()) collect(gameObject(), gameObject(), out);
    return out;
}

UiButton* UiFocusScope::focused() {
    ensureFocus();
    return focused_.get();
}

// Takes the button unchecked; if it is not reachable, the next ensureFocus replaces it.
void UiFocusScope::focus(UiButton* button) { focused_ = button; }

// Keeps the current focus while it is reachable, else falls back to first, else to the first
// button in tree order, else to none.
void UiFocusScope::ensureFocus() {
    std::vector<UiButton*> all = buttons();
    auto reachable = [&](UiButton* b) {
        for (UiButton* c : all)
            if (c == b) return true;
        return false;
    };
    if (UiButton* f = focused_.get(); f && reachable(f)) return;
    if (UiButton* f = first.get(); f && reachable(f)) {
        focused_ = f;
        return;
    }
    focused_ = all.empty() ? nullptr : all.front();
}

bool UiFocusScope::moveFocus(Vec2 direction) {
    ensureFocus();
    UiButton* from = focused_.get();
    if (!from) return false;
    Vec2 c = centre(*from);
    Vec2 d = direction.normalized();
    UiButton* best = nullptr;
    float bestScore = 0;
    for (UiButton* b : buttons()) {
        if (b == from) continue;
        Vec2 off = centre(*b) - c;
        float along = off.x * d.x + off.y * d.y;
        // Skips buttons behind or level with the current one; less than a pixel ahead does not
        // count.
        if (along < 1.0f) continue;
        // The distance off the line of travel. Moving right, a button at offset (100, 0) scores
        // 100 and beats a closer one at (60, 30), which scores 60 + 2 * 30 = 120.
        float across = std::fabs(off.x * d.y - off.y * d.x);
        // Straight ahead first: a button off to the side counts as further away.
        float score = along + across * 2.0f;
        // Near ties go to the first in tree order, so the choice never hangs on rounding.
        if (!best || score < bestScore - 0.5f) {
            best = b;
            bestScore = score;
        }
    }
    if (!best) return false;
    focused_ = best;
    return true;
}

// openedAt_ is a serial taken at each enabling, so a popup opened over a screen wins, and the
// screen takes over again when the popup closes.
UiFocusScope* UiFocusScope::top(const Scene& scene) {
    UiFocusScope* best = nullptr;
    for (UiFocusScope* f : scene.focusScopes())
        if (f->isActiveAndEnabled() && !f->gameObject().destroyRequested() &&
            (!best || f->openedAt_ > best->openedAt_))
            best = f;
    return best;
}

void UiFocusScope::processKeys(Scene& scene) {
    if (scene.focusScopes().empty()) return;
    Input& in = scene.input();
    if (UiFocusScope* t = top(scene)) {
        if (t->navigates) {
            // Settles the focus first, so that Enter has a button to click even before an arrow
            // was pressed.
            t->ensureFocus();
            if (pressedAny(in, {Key::Up, Key::PadUp})) t->moveFocus({0, -1});
            if (pressedAny(in, {Key::Down, Key::PadDown})) t->moveFocus({0, 1});
            if (pressedAny(in, {Key::Left, Key::PadLeft})) t->moveFocus({-1, 0});
            if (pressedAny(in, {Key::Right, Key::PadRight})) t->moveFocus({1, 0});
            if (pressedAny(in, {Key::Enter, Key::Space, Key::PadA}))
                if (UiButton* b = t->focused_.get()) b->click();
        }
        // Outside the navigates test, so back works during play too. The keys are consumed even
        // when no onBack is set.
        if (pressedAny(in, {Key::Escape, Key::Back, Key::PadB}) && t->onBack) t->onBack();
    }
    // What a press did (a popup opened or closed) shows at once.
    UiFocusScope* now = top(scene);
    for (UiFocusScope* f : scene.focusScopes()) {
        if (f == now && f->navigates) f->ensureFocus();
        // Called on the other scopes as well, so one that has just lost the keys hides its ring in
        // the same frame.
        f->placeRing(f == now && f->navigates);
    }
}

void UiFocusScope::placeRing(bool visible) {
    UiButton* b = visible ? focused_.get() : nullptr;
    if (!b || !ringSprite) {
        // Hidden, not destroyed: the same ring object is used again later.
        if (GameObject* r = ring_.get()) r->setActive(false);
        return;
    }
    GameObject* r = ring_.get();
    if (!r) {
        // Made on first need as a child of the button, so it moves and scales with it. The image
        // keeps raycastTarget false, so it does not take the pointer from the button. Sprite and
        // colour are set only here.
        r = scene().createObject("FocusRing", &b->gameObject());
        auto* img = r->addComponent<UiImage>();
        img->sprite = ringSprite;
        img->preserveAspect = false;
        img->color = ringColor;
        ring_ = r;
    }
    if (r->parent() != &b->gameObject()) r->setParent(&b->gameObject(), false);
    r->setActive(true);
    r->setLocalPosition({0, 0, 0});
    if (auto* img = r->getComponent<UiImage>())
        img->size = {b->size.x + kRingMargin, b->size.y + kRingMargin};
    // Two slow pulses draw the eye to a new focus without hiding the button's own look;
    // then the ring rests, so that a still screen can sleep.
    double now = scene().unpausedTimeD();
    // A new focus restarts the pulses; an unchanged one leaves the start time alone, so the ring
    // comes to rest.
    if (b != ringOn_.get()) {
        ringOn_ = b;
        pulseFrom_ = now;
    }
    constexpr double kRate = 5.0, kPulses = 2.0;
    double t = now - pulseFrom_;
    float k = 1.0f;
    // Two full sine periods last 4 * pi / 5, about 2.5 seconds, with the scale between 0.975 and
    // 1.025. The sine ends at zero, so the ring settles at 1 without a jump.
    if (t < kPulses * 2.0 * 3.14159265358979 / kRate)
        k += 0.025f * static_cast<float>(std::sin(t * kRate));
    r->setLocalScale({k, k, 1});
}

void UiFocusScope::onEnable() {
    openedAt_ = scene().nextSerial();
    // Reopening starts from first again, and clearing ringOn_ makes the ring pulse even if it
    // lands on the same button.
    focused_ = nullptr;
    ringOn_ = nullptr;
}

void UiFocusScope::onDisable() {
    // The ring hangs on a button, which can stay visible when only the scope is disabled.
    if (GameObject* r = ring_.get()) r->setActive(false);
}

}  // namespace eng
