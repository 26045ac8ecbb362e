#pragma once
// Interface elements: images, texts, buttons and sliders under a Canvas. An element's
// object position is its centre in the canvas's units; size is its rectangle there.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Sprite.h"
#include "engine/TextRenderer.h"

namespace eng {

class Canvas;
class GameObject;

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  // logical screen pixels, y down
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

enum class UiKind { Image, Text, Button, Slider };

class UiElement : public Component {
  public:
    virtual UiKind uiKind() const = 0;
    Vec2 size{100, 100};
    Color color = Color::white();
    bool raycastTarget = false;  // takes the pointer (blocks throws under it)

    Canvas* canvas() const;
    // The element's rectangle on the logical screen, including the object's scale.
    ScreenRect screenRect() const;
    // Pixels per canvas unit on the logical screen.
    float screenScale() const;
    // The scale that the element's growing-in (a running UiAppear on it or above it) puts
    // on it now: 1 once it has settled.
    float appearingScale() const;

    virtual void pointerDown() {}
    virtual void pointerUp(bool inside) { (void)inside; }
    virtual void pointerDrag(Vec2 screenPos) { (void)screenPos; }

  private:
    // Engine internals, reached by the scene and the renderer.
    friend class Scene;
    friend class SdlRenderer;
    // Elements in draw order: canvases by order, each tree depth first in child order.
    static std::vector<UiElement*> drawList(const Scene& scene);
    // The same into the caller's buffers, kept between frames.
    static void drawList(const Scene& scene, std::vector<UiElement*>& out,
                         std::vector<std::pair<int, const GameObject*>>& roots);
    // Topmost active element under the point that takes the pointer.
    static UiElement* hitTest(const Scene& scene, Vec2 screenPos);
    // Called by the scene at the start of a frame: presses and releases go to buttons.
    static void processPointer(Scene& scene);
};

class UiImage : public UiElement {
  public:
    UiKind uiKind() const override { return UiKind::Image; }
    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = true;
    float fillAmount = 1.0f;  // horizontal fill from the left, for bars
    void setNativeSize() {
        if (sprite) size = sprite->pixelSize();
    }
};

class UiText : public UiElement {
  public:
    UiKind uiKind() const override { return UiKind::Text; }
    std::string text;
    float fontSize = 48;  // canvas units
    TextAlign align = TextAlign::Center;
    bool bold = true;
    Color outline{0, 0, 0, 0};
};

class UiButton : public UiElement {
  public:
    UiButton() { raycastTarget = true; }
    UiKind uiKind() const override { return UiKind::Button; }
    std::shared_ptr<Sprite> sprite;
    std::function<void()> onClick;
    bool interactable = true;
    bool pressed() const { return pressed_; }
    // Clicks from code or scripts behave like a player's click.
    void click() {
        if (interactable && isActiveAndEnabled() && onClick) onClick();
    }
    void pointerDown() override { pressed_ = true; }
    void pointerUp(bool inside) override {
        pressed_ = false;
        if (inside) click();
    }

  private:
    bool pressed_ = false;
};

class UiSlider : public UiElement {
  public:
    UiSlider() { raycastTarget = true; }
    UiKind uiKind() const override { return UiKind::Slider; }
    float value = 1.0f;
    std::function<void(float)> onValueChanged;
    void setValue(float v);
    void pointerDown() override { dragging_ = true; }
    void pointerUp(bool) override { dragging_ = false; }
    void pointerDrag(Vec2 screenPos) override;

  private:
    bool dragging_ = false;
};

// Makes its object grow in when enabled, then calls back.
class UiAppear : public Component {
  public:
    float duration = 0.35f;
    std::function<void()> onAppeared;
    bool finished() const { return finished_; }
    bool running() const { return running_; }
    void onEnable() override;
    void update() override;

  private:
    float start_ = 0;
    bool finished_ = false;
    bool running_ = false;
};

}  // namespace eng
