#pragma once
// The paged level grid: countInRow x countInColumn level buttons a page, with back and next
// buttons to the pages before and after. It counts the level files as the map does and
// opens on the page of the furthest open level.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace eng {
class UiButton;
}

namespace riverpop {

class SelectLevels : public eng::Component {
  public:
    int latestFile = 0;
    std::string levelPrefab = "Prefabs/GridLevel";
    eng::Vec3 startPosition{};
    // Spacing to the right (x) and downwards (y).
    eng::Vec2 offset{};
    int countInRow = 4;
    int countInColumn = 4;
    eng::Ref<eng::UiButton> backButton, nextButton;
    int firstShownLevelInGrid = 0;
    // Told when an open level's button is clicked, before its start menu opens.
    std::function<void(int)> onLevelChosen;

    void start() override;
    // Shows the page whose first level has the 0-based index `genfrom`.
    void GenerateGrid(int genfrom);
    void ClearLevels();
    void Next();
    void Back();
    int GetLastLevel() const;
    int PageSize() const;
};

}  // namespace riverpop
