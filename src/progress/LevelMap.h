#pragma once
// The scrolling level map: three recycled rows of level buttons on a river that winds up
// the screen. A drag moves the map with the finger and lets it glide on after a flick;
// the mouse wheel, the arrow keys and a gamepad's stick scroll it smoothly, and the focus
// of the keys and the D-pad steps from level to level along the river. It stops at row 0 (limit_y
// 0) and with the last level in the middle of the view, and opens on the furthest level the player
// can play.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace eng {
class Resources;
class Store;
class UiButton;
class UiFocusScope;
}  // namespace eng

namespace riverpop {

class LevelMapItem;

class LevelMap : public eng::Component {
  public:
    // Probing stops here; a folder with every one of these files has this many levels.
    static constexpr int kMaxLevelFiles = 49999;
    // Canvas units of pointer travel before a press counts as a drag (its click is off).
    static constexpr float kDragSlop = 24.0f;

    int levelNum = 0;
    std::string itemPrefab = "Prefabs/MapRow";
    std::vector<eng::Ref<LevelMapItem>> mapItemList;
    std::array<eng::Vec3, 3> vectList{};
    float limit_y = 0;
    // The glide's speed in canvas units per second (the frame rate changes nothing).
    float offer_y = 0;
    float verticalInput = 0;
    // The scene's own background, drawn only while the rows and their meadows leave some of
    // the view uncovered (a very wide window): hidden under them it held a screenful of
    // raster.
    eng::ObjRef scenery;

    // The number of level files "Levels/1", "Levels/2", ... before the first missing one,
    // probing at most `limit` of them.
    static int GetLastLevel(const eng::Resources& resources, int limit = kMaxLevelFiles);
    // Level 1 always; level n once level n - 1 has a stored score above 0.
    static bool IsOpen(const eng::Store& store, int level);
    // The highest open level of the first `levelNum` (1 when there are none).
    static int FurthestOpenLevel(const eng::Store& store, int levelNum);

    // The lowest scroll offset: the last level in the middle of the view.
    float MinLimit() const;
    // The scroll offset that puts the level's button in the middle of the view, in range.
    float LimitFor(int level) const;
    // Scrolls to a level's button: smoothly, or at once.
    void ScrollTo(int level, bool instant);
    // Puts the map at once on a level chosen elsewhere (the paged grid), with the focus of
    // the keys on it when it is open.
    void ShowLevel(int level);
    // True when the pointer has moved the map since it was pressed: that press is no click.
    bool WasDragged() const { return dragged_; }
    // True while a popup covers the map: it then takes no input.
    bool Blocked() const;
    int furthestLevel() const { return furthest_; }
    // The button showing the level, when its row is one of the three.
    eng::GameObject* ButtonFor(int level) const;

    void start() override;
    void update() override;

  private:
    void ReadInput(float dt);
    // Keys and a gamepad: the focus goes from level to level along the river, and the map
    // follows it; after a drag the focus moves onto a level in view.
    void FollowFocus();
    eng::UiFocusScope* Scope() const;
    // The open level's button nearest the middle of the view, when one is in view.
    eng::UiButton* NearestOpenButton() const;
    // The level a button of the map shows; 0 for any other button.
    int LevelOf(const eng::UiButton* button) const;
    void Layout();
    void Clamp();
    // Whether the rows and their meadows cover the whole screen.
    bool CoversView();
    std::vector<std::pair<float, float>> rowSpans_;  // top and bottom of each row on screen
    void ShowSceneryWhereUncovered();
    float PointerY() const;  // canvas units, y up
    float ViewHalfHeight() const;
    // A button's height (canvas units from the middle) where the player sees it.
    bool InView(float y) const;

    bool dragging_ = false;
    bool dragged_ = false;
    float pressY_ = 0;
    bool hasTarget_ = false;
    float target_ = 0;
    int furthest_ = 1;
    eng::Ref<eng::UiButton> lastFocus_;
    int lastFocusLevel_ = 0;
    int mapLevel_ = 0;  // the last level the focus stood on
};

}  // namespace riverpop
