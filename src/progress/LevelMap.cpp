#include "progress/LevelMap.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "progress/AnimationManager.h"
#include "progress/InitScript.h"
#include "progress/LevelMapItem.h"

namespace riverpop {

namespace {

constexpr float kRowHeight = LevelMapItem::kRowHeight;
constexpr int kPerRow = LevelMapItem::kButtonsPerRow;
// The glide loses 5 % per 1/60 s and stops below one unit per such frame.
constexpr float kGlideKeep = 0.95f;
constexpr float kGlideStop = 60.0f;
// Wheel notches and arrow keys move the map by about one button step, eased.
constexpr float kWheelStep = 240.0f;
constexpr float kEase = 12.0f;  // 1/s: the share of the way to the target made per second

// A gamepad's stick, fully tilted, scrolls this many canvas units a second.
constexpr float kStickSpeed = 1800.0f;
constexpr float kStickDeadZone = 0.25f;
// Screen pixels: art that fits the screen exactly lands a rounding error either side of it.
constexpr float kCoverSlack = 0.01f;
// A focused button this close to the view's bottom edge (behind the buttons there), or
// under the bar at the top, counts as out of view.
constexpr float kFocusMarginBottom = 230.0f;
constexpr float kFocusMarginTop = 260.0f;

}  // namespace

int LevelMap::GetLastLevel(const eng::Resources& resources, int limit) {
    for (int n = 1; n <= limit; ++n)
        if (!resources.hasText("Levels/" + std::to_string(n))) return n - 1;
    // Every probe found a file: they are all levels (not none, as stopping at the first
    // gap would have it when the gap is never found).
    return std::max(0, limit);
}

bool LevelMap::IsOpen(const eng::Store& store, int level) {
    if (level == 1) return true;
    return level > 1 && InitScript::StoredScore(store, level - 1) > 0;
}

int LevelMap::FurthestOpenLevel(const eng::Store& store, int levelNum) {
    for (int n = levelNum; n > 1; --n)
        if (IsOpen(store, n)) return n;
    return 1;
}

namespace {
// The map's height of a level's button above the middle of row 0.
float LevelY(int level) {
    int k = std::max(0, level - 1);
    int row = k / kPerRow;
    return static_cast<float>(row) * kRowHeight + LevelMapItem::ButtonPlace(row, k % kPerRow).y;
}
}  // namespace

float LevelMap::MinLimit() const { return std::min(0.0f, -LevelY(levelNum)); }

float LevelMap::LimitFor(int level) const { return std::clamp(-LevelY(level), MinLimit(), 0.0f); }

void LevelMap::ShowLevel(int level) {
    ScrollTo(level, true);
    eng::UiFocusScope* scope = Scope();
    eng::GameObject* b = ButtonFor(level);
    auto* button = b && b->activeSelf() ? b->getComponent<eng::UiButton>() : nullptr;
    if (!scope || !button || !button->interactable) return;
    scope->focus(button);
    lastFocus_ = button;
    lastFocusLevel_ = level;
}

void LevelMap::ScrollTo(int level, bool instant) {
    offer_y = 0;
    if (instant) {
        hasTarget_ = false;
        limit_y = LimitFor(level);
        Layout();
        return;
    }
    hasTarget_ = true;
    target_ = LimitFor(level);
}

bool LevelMap::Blocked() const {
    eng::GameObject* canvas = gameObject().parent();
    if (!canvas) return false;
    // Every popup of the scene is a child of the canvas with an AnimationManager.
    for (eng::GameObject* c : canvas->children())
        if (c->activeSelf() && c->getComponent<AnimationManager>()) return true;
    return false;
}

eng::UiFocusScope* LevelMap::Scope() const {
    eng::GameObject* canvas = gameObject().parent();
    return canvas ? canvas->getComponent<eng::UiFocusScope>() : nullptr;
}

int LevelMap::LevelOf(const eng::UiButton* button) const {
    if (!button) return 0;
    const eng::GameObject* o = &button->gameObject();
    for (const auto& ref : mapItemList)
        if (LevelMapItem* item = ref.get())
            for (size_t i = 0; i < item->btnObjArray.size(); ++i)
                if (item->btnObjArray[i].get() == o) return item->LevelAt(static_cast<int>(i));
    return 0;
}

eng::UiButton* LevelMap::NearestOpenButton() const {
    eng::UiButton* best = nullptr;
    float bestY = 0;
    for (const auto& ref : mapItemList)
        if (LevelMapItem* item = ref.get())
            for (const auto& b : item->btnObjArray) {
                eng::GameObject* o = b.get();
                auto* button = o && o->activeSelf() ? o->getComponent<eng::UiButton>() : nullptr;
                if (!button || !button->interactable) continue;
                // Nearest the map's middle, which a scroll to a level puts it on.
                float y = std::fabs(o->position().y - gameObject().position().y);
                if (InView(o->position().y) && (!best || y < bestY)) {
                    best = button;
                    bestY = y;
                }
            }
    return best;
}

void LevelMap::FollowFocus() {
    eng::UiFocusScope* scope = Scope();
    if (!scope || eng::UiFocusScope::top(scene()) != scope || !scope->navigates) return;
    eng::UiButton* now = scope->focused();
    int level = LevelOf(now);
    if (now && now == lastFocus_.get()) {
        // A drag, the wheel or the stick took the focused level out of view (or its row
        // now shows other levels): the focus comes onto the open level nearest the
        // middle, without moving the map.
        bool away = level > 0 && !InView(now->gameObject().position().y);
        if (level != lastFocusLevel_ || away)
            if (eng::UiButton* best = NearestOpenButton()) {
                scope->focus(best);
                now = best;
                level = LevelOf(best);
            }
    } else if (level > 0) {
        // The focus moved. Between two levels it moves by one, along the river: the
        // nearest button on the screen may be two levels on where the river bends.
        int from = lastFocus_.get() ? lastFocusLevel_ : 0;
        if (from == 0 && mapLevel_ > 0 && mapLevel_ != level) {
            // Back onto the map from the bar or the bottom buttons: to the level the keys
            // left, when it is still in view, not the one that happens to be nearest.
            eng::GameObject* o = ButtonFor(mapLevel_);
            auto* button = o && o->activeSelf() ? o->getComponent<eng::UiButton>() : nullptr;
            if (button && button->interactable && InView(o->position().y)) {
                scope->focus(button);
                now = button;
                level = mapLevel_;
            }
        } else if (from > 0 && level != from) {
            int step = level > from ? from + 1 : from - 1;
            eng::GameObject* o = ButtonFor(step);
            auto* button = o && o->activeSelf() ? o->getComponent<eng::UiButton>() : nullptr;
            if (button && button->interactable) {
                scope->focus(button);
                now = button;
                level = step;
            }
        }
        ScrollTo(level, false);
    }
    lastFocus_ = now;
    lastFocusLevel_ = level;
    if (level > 0) mapLevel_ = level;
}

eng::GameObject* LevelMap::ButtonFor(int level) const {
    if (level < 1 || level > levelNum) return nullptr;
    int row = (level - 1) / kPerRow;
    size_t i = static_cast<size_t>((level - 1) % kPerRow);
    for (const auto& ref : mapItemList)
        if (LevelMapItem* item = ref.get(); item && item->mapIndex == row)
            if (i < item->btnObjArray.size()) return item->btnObjArray[i].get();
    return nullptr;
}

void LevelMap::start() {
    eng::Scene& s = scene();
    for (int index = 0; index < 3; ++index) {
        eng::GameObject* row = s.instantiate(itemPrefab, {0, 0, 0}, 0, &gameObject());
        LevelMapItem* item = row ? row->getComponent<LevelMapItem>() : nullptr;
        if (!item) continue;
        item->map = this;
        item->SetMapInfo(index, levelNum);
        row->setLocalScale({1, 1, 1});
        vectList[static_cast<size_t>(index)] = {0, kRowHeight * static_cast<float>(index), 0};
        row->setLocalPosition(vectList[static_cast<size_t>(index)]);
        mapItemList.push_back(item);
    }
    furthest_ = FurthestOpenLevel(store(), levelNum);
    ScrollTo(furthest_, true);
    // Before the first frame draws the scenery under the rows.
    Layout();
    ShowSceneryWhereUncovered();
    // Keys and a gamepad start on the level the player most likely wants.
    if (eng::UiFocusScope* scope = Scope())
        if (eng::GameObject* b = ButtonFor(furthest_)) {
            scope->first = b->getComponent<eng::UiButton>();
            scope->focus(scope->first.get());
            lastFocus_ = scope->first;
            lastFocusLevel_ = furthest_;
        }
}

float LevelMap::ViewHalfHeight() const {
    eng::Vec2 screen = scene().screenSize();
    float k =
        std::min(screen.x / eng::Canvas::kReferenceWidth, screen.y / eng::Canvas::kReferenceHeight);
    return k > 0 ? screen.y * 0.5f / k : eng::Canvas::kReferenceHeight * 0.5f;
}

bool LevelMap::InView(float y) const {
    return y > -ViewHalfHeight() + kFocusMarginBottom && y < ViewHalfHeight() - kFocusMarginTop;
}

float LevelMap::PointerY() const {
    eng::Scene& s = scene();
    // The canvas's scale: the 1080 x 1920 layout fitted into the screen.
    eng::Vec2 screen = s.screenSize();
    float k =
        std::min(screen.x / eng::Canvas::kReferenceWidth, screen.y / eng::Canvas::kReferenceHeight);
    if (!(k > 0)) k = 1;
    return (screen.y * 0.5f - s.input().pointerPosition().y) / k;
}

void LevelMap::ReadInput(float dt) {
    eng::Input& in = scene().input();
    bool blocked = Blocked();
    // A second finger (a pinch) is no drag.
    if (in.touches().size() > 1) blocked = true;
    if (in.pointerPressedThisFrame() && !blocked) {
        dragging_ = true;
        dragged_ = false;
        hasTarget_ = false;
        offer_y = 0;  // a touch stops the glide
        verticalInput = pressY_ = PointerY();
    }
    if (dragging_ && (in.pointerHeld() || in.pointerReleasedThisFrame())) {
        float y = PointerY();
        float delta = y - verticalInput;
        verticalInput = y;
        if (std::fabs(y - pressY_) > kDragSlop) dragged_ = true;
        limit_y += delta;
        // The speed of the last frames, so that a finger at rest before its release
        // leaves no glide behind.
        if (dt > 0) offer_y = 0.5f * offer_y + 0.5f * delta / dt;
    }
    if (dragging_ && (!in.pointerHeld() || blocked)) {
        dragging_ = false;
        if (blocked) offer_y = 0;
    }
    // The release's click has been decided by now (buttons take the pointer before the
    // map's update): the next press, or a key, is a click again.
    if (!dragging_) dragged_ = false;
    if (blocked) return;
    // Wheel up (away from the player) and the up arrow climb the river to higher levels.
    float steps = in.wheelDelta();
    if (in.keyPressed(eng::Key::Up)) steps += 1;
    if (in.keyPressed(eng::Key::Down)) steps -= 1;
    if (steps != 0) {
        offer_y = 0;
        float from = hasTarget_ ? target_ : limit_y;
        hasTarget_ = true;
        target_ = std::clamp(from - steps * kWheelStep, MinLimit(), 0.0f);
    }
    // The stick pushed up climbs the river, as the wheel does.
    float stick = in.stick().y;
    if (std::fabs(stick) > kStickDeadZone && !dragging_) {
        hasTarget_ = false;
        offer_y = 0;
        limit_y -= stick * kStickSpeed * dt;
    }
}

void LevelMap::Clamp() {
    if (limit_y >= 0) {
        limit_y = 0;
        if (offer_y > 0) offer_y = 0;
    }
    if (limit_y <= MinLimit()) {
        limit_y = MinLimit();
        if (offer_y < 0) offer_y = 0;
    }
}

void LevelMap::update() {
    float dt = scene().deltaTime();
    ReadInput(dt);
    if (!Blocked()) FollowFocus();
    if (!dragging_) {
        if (hasTarget_) {
            float step = 1.0f - std::exp(-kEase * dt);
            limit_y += (target_ - limit_y) * step;
            if (std::fabs(target_ - limit_y) < 0.5f) {
                limit_y = target_;
                hasTarget_ = false;
            }
        } else if (offer_y != 0) {
            limit_y += offer_y * dt;
            offer_y *= std::pow(kGlideKeep, dt * 60.0f);
            if (std::fabs(offer_y) <= kGlideStop) offer_y = 0;
        }
    }
    Clamp();
    Layout();
    ShowSceneryWhereUncovered();
    // The level to play next breathes a little, so that the eye finds it.
    if (eng::GameObject* b = ButtonFor(furthest_)) {
        float k = 1.0f + 0.04f * std::sin(scene().time() * 4.0f);
        b->setLocalScale({k, k, 1});
    }
}

bool LevelMap::CoversView() {
    const eng::Vec2 screen = scene().screenSize();
    std::vector<std::pair<float, float>>& rows = rowSpans_;
    rows.clear();
    for (const eng::Ref<LevelMapItem>& ref : mapItemList) {
        const LevelMapItem* item = ref.get();
        const auto* art = item ? item->gameObject().getComponent<eng::UiImage>() : nullptr;
        if (!art || !art->isActiveAndEnabled()) return false;
        eng::ScreenRect r = art->screenRect();
        float left = r.x, right = r.x + r.w;
        // The meadows beside a row are switched on as soon as the view reaches them.
        for (const eng::Ref<eng::UiImage>& m : item->meadows)
            if (const eng::UiImage* meadow = m.get()) {
                eng::ScreenRect q = meadow->screenRect();
                left = std::min(left, q.x);
                right = std::max(right, q.x + q.w);
            }
        if (left > kCoverSlack || right < screen.x - kCoverSlack) return false;
        rows.emplace_back(r.y, r.y + r.h);
    }
    std::sort(rows.begin(), rows.end());
    float reach = 0;
    for (const auto& [top, bottom] : rows) {
        if (top > reach + kCoverSlack) return false;
        reach = std::max(reach, bottom);
    }
    return reach >= screen.y - kCoverSlack;
}

void LevelMap::ShowSceneryWhereUncovered() {
    eng::GameObject* bg = scenery.get();
    if (!bg) return;
    const bool shown = !CoversView();
    auto show = [shown](eng::GameObject& o) {
        if (auto* sr = o.getComponent<eng::SpriteRenderer>(); sr && sr->enabled() != shown)
            sr->setEnabled(shown);
    };
    show(*bg);
    for (eng::GameObject* piece : bg->children()) show(*piece);
}

void LevelMap::Layout() {
    const float h = kRowHeight;
    for (size_t i = 0; i < mapItemList.size() && i < vectList.size(); ++i) {
        LevelMapItem* item = mapItemList[i].get();
        if (!item) continue;
        float y = vectList[i].y;
        int index = item->mapIndex;
        // A jump (a map opened far up, a key to the end) may pass several rows at once.
        while (y + limit_y >= 1.5f * h) {
            y -= 3 * h;
            index -= 3;
        }
        while (y + limit_y <= -1.5f * h) {
            y += 3 * h;
            index += 3;
        }
        vectList[i] = {0, y, 0};
        if (index != item->mapIndex) item->SetMapInfo(index, levelNum);
        item->gameObject().setLocalPosition({0, y + limit_y, 0});
    }
}

}  // namespace riverpop
