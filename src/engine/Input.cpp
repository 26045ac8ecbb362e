/*
 * Collects device events into the state that game code reads during a frame. Events set the
 * pointer, touches and keys before the frame runs; endFrame then clears what belongs to that frame
 * alone and leaves held state standing.
 */
#include "engine/Input.h"

#include <algorithm>

namespace eng {

void Input::endFrame() {
    pressed_ = released_ = consumedByUi_ = false;
    wheel_ = 0;
    keysPressed_.clear();
    // Ended touches are reported for one frame only; the rest become stationary.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;
}

void Input::pointerMove(Vec2 screen) { pointer_ = screen; }

void Input::pointerPress(Vec2 screen) {
    pointer_ = screen;
    held_ = true;
    pressed_ = true;
}

void Input::pointerRelease(Vec2 screen) {
    pointer_ = screen;
    held_ = false;
    released_ = true;
}

void Input::touch(Touch t) {
    // The first finger drives the primary pointer, as on phones.
    bool primary = touches_.empty() || touches_.front().id == t.id;
    // A known finger's entry is replaced whole: Began then Moved in one frame reads as Moved, yet
    // pressed_ stays set. Once the first finger's entry is erased, the next one in the list drives
    // the pointer.
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& o) { return o.id == t.id; });
    if (it == touches_.end())
        touches_.push_back(t);
    else
        *it = t;
    if (!primary) return;
    switch (t.phase) {
        case TouchPhase::Began:
            pointerPress(t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            pointerMove(t.position);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            pointerRelease(t.position);
            break;
    }
}

void Input::keyDown(Key k) {
    auto code = static_cast<uint16_t>(k);
    // Repeated key-down events for a held key do not count as new presses.
    if (!keysHeld_.count(code)) keysPressed_.insert(code);
    keysHeld_.insert(code);
}

// keysPressed_ is left alone, so a key pressed and let go within one frame is still seen as
// pressed.
void Input::keyUp(Key k) { keysHeld_.erase(static_cast<uint16_t>(k)); }

}  // namespace eng
