#pragma once
// One button of the paged level grid: the level's number, a lock while it is locked and the
// stars it has earned. Only an open level can be chosen.
#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace eng {
class Sprite;
class UiText;
}  // namespace eng

namespace riverpop {

class SelectLevels;

class Level : public eng::Component {
  public:
    int number = 0;
    eng::Ref<eng::UiText> label;
    eng::ObjRef lockimage;
    // The open and locked faces of the button, the earned and missing star.
    std::shared_ptr<eng::Sprite> openSprite, lockedSprite, starOn, starOff;
    // The grid that placed the button: told when its level is chosen.
    eng::Ref<SelectLevels> grid;

    void start() override;
    // Shows `number` as open or locked, with its stars: before the first frame, and at once
    // by a grid that has just made the button (so no frame shows the template's look).
    void Show();
    // The button's click: the level's start menu opens.
    void StartLevel();
};

}  // namespace riverpop
