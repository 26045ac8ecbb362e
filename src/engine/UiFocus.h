#pragma once
// Keyboard and game-controller use of the interface. Each screen and popup root carries a
// focus scope; the newest active one takes the keys: the arrows and the D-pad move the
// focus to the nearest button that way, Enter, Space and the A button press the focused
// one, and Escape, the back key and the B button call the scope's back action. The
// focused button wears a ring, so a player always sees where a press goes.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace eng {

class Scene;
class UiButton;

class UiFocusScope : public Component {
  public:
    // Where the focus starts each time the scope opens; none: its first button.
    Ref<UiButton> first;
    std::function<void()> onBack;
    // False where the keys have another use (a level in play aims and throws with them):
    // the scope then takes only the back keys and shows no focus.
    bool navigates = true;
    std::shared_ptr<Sprite> ringSprite;
    Color ringColor = Color::white();

    // The focused button (the starting one until a key moves it).
    UiButton* focused();
    void focus(UiButton* button);
    // Moves the focus to the nearest button in a screen direction (y down); false when
    // there is none that way.
    bool moveFocus(Vec2 direction);
    // The buttons the focus can reach, in tree order: active, interactable, and not inside
    // a nested scope.
    std::vector<UiButton*> buttons() const;
    // The scope that takes the keys now: the active one opened last.
    static UiFocusScope* top(const Scene& scene);
    // Called by the scene at the start of a frame, after the pointer.
    static void processKeys(Scene& scene);

    void onEnable() override;
    void onDisable() override;

  private:
    void ensureFocus();
    void placeRing(bool visible);
    Ref<UiButton> focused_;
    ObjRef ring_;
    Ref<UiButton> ringOn_;  // the button the ring last pulsed for
    double pulseFrom_ = 0;
    uint64_t openedAt_ = 0;
};

}  // namespace eng
