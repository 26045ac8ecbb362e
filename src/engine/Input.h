#pragma once
// Input state of one frame, fed by the backend (or by a script in tests and the simulator)
// before the frame runs. Positions are screen pixels with y downwards, as devices report.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"

namespace eng {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

enum class Key : uint16_t {
    Unknown,
    Escape,
    Back,
    Left,
    Right,
    Up,
    Down,
    Space,
    Tab,
    Enter,
    F11,
    W,
    L,
    D,
    M,
    S,
    P,
    // Game controller buttons, fed by the backend like keys.
    PadA,
    PadB,
    PadX,
    PadY,
    PadStart,
    PadBack,
    PadUp,
    PadDown,
    PadLeft,
    PadRight
};

class Input {
  public:
    // Feeding, called by backends and scripts.
    void pointerMove(Vec2 screen);
    void pointerPress(Vec2 screen);
    void pointerRelease(Vec2 screen);
    void touch(Touch t);
    void keyDown(Key k);
    void keyUp(Key k);
    // The left stick of a game controller: x right, y up, each -1..1 (0, 0 when none).
    void padStick(Vec2 v) { stick_ = v; }
    // Takes a press of this frame away, so that nothing after the taker sees it.
    void consumeKey(Key k) { keysPressed_.erase(static_cast<uint16_t>(k)); }
    // Mouse wheel notches this frame, positive away from the player (scrolling up).
    void wheel(float notches) { wheel_ += notches; }

    // Reading, called by game code.
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return held_; }
    bool pointerPressedThisFrame() const { return pressed_; }
    bool pointerReleasedThisFrame() const { return released_; }
    const std::vector<Touch>& touches() const { return touches_; }
    bool key(Key k) const { return keysHeld_.count(static_cast<uint16_t>(k)) != 0; }
    bool keyPressed(Key k) const { return keysPressed_.count(static_cast<uint16_t>(k)) != 0; }
    bool backPressed() const {
        return keyPressed(Key::Back) || keyPressed(Key::Escape) || keyPressed(Key::PadB);
    }
    Vec2 stick() const { return stick_; }
    float wheelDelta() const { return wheel_; }
    // Set when a press or release this frame was consumed by the interface.
    bool consumedByUi() const { return consumedByUi_; }

  private:
    friend class Scene;
    friend class UiElement;
    // Called by the scene after a frame: per-frame flags go, held state stays.
    void endFrame();
    void setConsumedByUi(bool c) { consumedByUi_ = c; }

    Vec2 pointer_;
    Vec2 stick_;
    float wheel_ = 0;
    bool held_ = false, pressed_ = false, released_ = false, consumedByUi_ = false;
    std::vector<Touch> touches_;
    std::unordered_set<uint16_t> keysHeld_, keysPressed_;
};

}  // namespace eng
