#pragma once
// The best-score board of the start menu: the best score of the chosen level ("OpenLevel")
// while it is shown, "0" for a level never won; empty while hidden.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/UiElement.h"

namespace riverpop {

class Offlineleadboard : public eng::Component {
  public:
    // The text "Score" under the child "Slot", found when none is set.
    eng::Ref<eng::UiText> label;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    // A new level chosen while the board is up shows that level's score.
    void update() override;

  private:
    void FindLabel();
    void Show();
    int shownLevel_ = -1;
};

}  // namespace riverpop
