#pragma once
// One row of the level map: a screen-high stretch of the river with L level buttons on
// it. The map keeps three rows and hands a row that scrolls out of view the row index
// three further on, so the buttons are made once, whatever the number of levels.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace eng {
class Sprite;
class UiButton;
class UiImage;
}  // namespace eng

namespace riverpop {

class LevelMap;

class LevelMapItem : public eng::Component {
  public:
    static constexpr int kButtonsPerRow = 8;
    // Height of a row in canvas units: one reference screen, so that three rows always
    // cover a view of any height.
    static constexpr float kRowHeight = 1920.0f;

    int mapIndex = 0;
    // The row's buttons, each with the children "num", "lock" and "Star1" to "Star3".
    std::vector<eng::ObjRef> btnObjArray;
    // The open and locked faces of a button, the earned and missing star, the river.
    std::shared_ptr<eng::Sprite> openSprite, lockedSprite, starOn, starOff;
    std::shared_ptr<eng::Sprite> riverSprites[2];
    // The meadow a wide screen shows beside the river (left, right, far left, far right)
    // and its two pictures, dealt so that no picture meets itself across or along the map.
    std::vector<eng::Ref<eng::UiImage>> meadows;
    std::shared_ptr<eng::Sprite> meadowSprites[2];
    eng::Ref<LevelMap> map;

    // Shows row `index` of a map of `levelNum` levels: buttons past the last level (and
    // in rows before the first) hidden, open ones with their stars and clickable, locked
    // ones with their number and a lock.
    void SetMapInfo(int index, int levelNum);
    void clickStartLevel(int index);
    // The level shown by button i (1-based); 0 or less for rows before the first.
    int LevelAt(int i) const { return mapIndex * kButtonsPerRow + i + 1; }

    // Where button i sits in any row: on the river's centre line, which the tiles draw
    // with the same formula (scripts/map-tiles.py). Rows alternate the river's sway.
    static eng::Vec2 ButtonPlace(int rowIndex, int i);
};

}  // namespace riverpop
