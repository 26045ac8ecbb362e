/*
 * Computes where interface elements lie on the screen, lists them in draw order and sends them the
 * pointer. The hit test reads the draw order backwards, so what is drawn last is hit first. A
 * press is remembered in the scene's uiPress until the release, and drags and the release go to
 * that element wherever the pointer is by then. The slider's value and the growing-in animation
 * are worked out here too.
 */
#include "engine/UiElement.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Easing.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace eng {

Canvas* UiElement::canvas() const {
    // Starts at the element's own object, so the nearest canvas wins when canvases are nested.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

float UiElement::screenScale() const {
    Canvas* c = canvas();
    const Scene& s = gameObject().scene();
    if (c && c->worldSpace) {
        Camera* cam = s.mainCamera();
        return cam ? cam->pixelsPerUnit() : 1.0f;
    }
    Vec2 screen = s.screenSize();
    // The smaller ratio keeps the whole reference area visible: a screen 2 times as wide and 1.5
    // times as high as the reference gives 1.5.
    return std::min(screen.x / Canvas::kReferenceWidth, screen.y / Canvas::kReferenceHeight);
}

// Multiplies the x scales of the running animations up the tree: two nested ones at 0.5 give 0.25.
float UiElement::appearingScale() const {
    float k = 1;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (const UiAppear* a = o->getComponent<UiAppear>(); a && a->running())
            k *= std::fabs(o->localScale().x);
    return k;
}

ScreenRect UiElement::screenRect() const {
    const GameObject& o = gameObject();
    const Scene& s = o.scene();
    Vec3 p = o.position();
    Vec3 sc = o.lossyScale();
    float k = screenScale();
    Vec2 centre;
    Canvas* c = canvas();
    if (c && c->worldSpace) {
        Camera* cam = s.mainCamera();
        centre = cam ? cam->worldToScreen(p) : Vec2{p.x, p.y};
    } else {
        Vec2 screen = s.screenSize();
        // Object y points up and screen y down, hence the minus. On a 1000 by 800 screen with k
        // 0.5, position (100, 60) lands at (550, 370).
        centre = {screen.x * 0.5f + p.x * k, screen.y * 0.5f - p.y * k};
    }
    // Absolute scales keep the rectangle positive for a mirrored object, which contains() relies
    // on.
    float w = size.x * std::fabs(sc.x) * k, h = size.y * std::fabs(sc.y) * k;
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

namespace {
// Adds a parent before its children, so children draw over it. An inactive object cuts off its
// whole subtree, but a disabled element drops only itself.
void collect(const GameObject& o, std::vector<UiElement*>& out) {
    if (!o.activeSelf()) return;
    for (auto& c : o.components())
        if (!c->removed())
            if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->enabled()) out.push_back(e);
    for (auto* ch : o.children()) collect(*ch, out);
}
}  // namespace

void UiElement::drawList(const Scene& scene, std::vector<UiElement*>& out,
                         std::vector<std::pair<int, const GameObject*>>& roots) {
    roots.clear();
    out.clear();
    // The scene keeps its canvases: no walk over every object to find them.
    for (Canvas* c : scene.canvases()) {
        const GameObject& o = c->gameObject();
        if (c->removed() || o.destroyRequested() || !o.activeInHierarchy()) continue;
        if (o.getComponent<Canvas>() != c) continue;  // a second canvas on one object
        bool nested = false;
        for (GameObject* a = o.parent(); a && !nested; a = a->parent())
            nested = a->getComponent<Canvas>() != nullptr;
        // A nested canvas is reached by the walk from its outer one; as a root too, its elements
        // would be listed twice. Its own sortingOrder therefore plays no part here.
        if (!nested) roots.push_back({c->sortingOrder, &o});
    }
    // Stable insertion sort: few canvases, and no allocation in a steady frame.
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && roots[j].first < roots[j - 1].first; --j)
            std::swap(roots[j], roots[j - 1]);
    for (auto& r : roots) collect(*r.second, out);
}

std::vector<UiElement*> UiElement::drawList(const Scene& scene) {
    std::vector<UiElement*> out;
    std::vector<std::pair<int, const GameObject*>> roots;
    drawList(scene, out, roots);
    return out;
}

UiElement* UiElement::hitTest(const Scene& scene, Vec2 screenPos) {
    if (scene.uiElements().empty()) return nullptr;
    const auto& list = scene.uiDrawOrder();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->screenRect().contains(screenPos)) return *it;
    return nullptr;
}

namespace {
// Finds the pressed element again by object id and component serial instead of keeping a pointer,
// which would dangle if the element went away during the press. Null when it is gone.
UiElement* pressedElement(Scene& s, ObjectId object, uint64_t serial) {
    GameObject* o = s.get(object);
    if (!o) return nullptr;
    for (auto& c : o->components())
        if (c->serial() == serial && !c->removed()) return dynamic_cast<UiElement*>(c.get());
    return nullptr;
}
}  // namespace

void UiElement::processPointer(Scene& scene) {
    Input& in = scene.input();
    if (!in.pointerPressedThisFrame() && !in.pointerReleasedThisFrame() && !in.pointerHeld())
        return;
    Vec2 p = in.pointerPosition();
    if (in.pointerPressedThisFrame()) {
        UiElement* hit = hitTest(scene, p);
        // Forgets any earlier press, so a press on empty space leaves no element to drag or
        // release.
        scene.uiPress = {};
        if (hit) {
            // Recorded before pointerDown runs; the element is looked up again afterwards in case
            // that call removed it.
            scene.uiPress = {hit->gameObject().id(), hit->serial()};
            in.setConsumedByUi(true);
            hit->pointerDown();
        }
    }
    UiElement* pressed = pressedElement(scene, scene.uiPress.object, scene.uiPress.serial);
    if (pressed && in.pointerHeld()) pressed->pointerDrag(p);
    if (in.pointerReleasedThisFrame()) {
        // A release over an element is consumed even if the press began elsewhere, and the release
        // of an interface press is consumed even outside it.
        if (hitTest(scene, p)) in.setConsumedByUi(true);
        if (pressed) {
            in.setConsumedByUi(true);
            // Cleared before pointerUp, because a click there can run game code that changes the
            // interface.
            scene.uiPress = {};
            // An element disabled or hidden while held still gets its release, but as outside, so
            // a button resets without clicking.
            pressed->pointerUp(pressed->isActiveAndEnabled() && pressed->screenRect().contains(p));
        }
    }
}

void UiSlider::setValue(float v) {
    // Clamping before the comparison means that dragging past an end, say 1.3 when value is
    // already 1, does not call back again.
    v = clamp01(v);
    if (v == value) return;
    value = v;
    if (onValueChanged) onValueChanged(value);
}

void UiSlider::pointerDrag(Vec2 screenPos) {
    if (!dragging_) return;
    ScreenRect r = screenRect();
    // With the slider at x 100 and 200 wide, a pointer at 150 gives 0.25. A zero width would
    // divide by zero.
    if (r.w > 0) setValue((screenPos.x - r.x) / r.w);
}

// Runs on each enabling, so an object that is hidden and shown again grows in again.
void UiAppear::onEnable() {
    start_ = time();
    finished_ = false;
    running_ = true;
    gameObject().setLocalScale({0.01f, 0.01f, 1});
}

void UiAppear::update() {
    if (!running_) return;
    // A duration of zero or less finishes on the first update. t stays unclamped for the end test
    // below; only the easing gets the clamped value, and OutBack overshoots 1 before settling.
    float t = duration > 0 ? (time() - start_) / duration : 1.0f;
    float k = applyEase(Ease::OutBack, clamp01(t));
    gameObject().setLocalScale({std::max(0.01f, k), std::max(0.01f, k), 1});
    if (t >= 1) {
        gameObject().setLocalScale({1, 1, 1});
        // The flags change before the callback, so code called from it already sees the animation
        // as finished.
        running_ = false;
        finished_ = true;
        if (onAppeared) onAppeared();
    }
}

}  // namespace eng
