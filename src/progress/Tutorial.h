#pragma once
// The tutorial popup ("Tutorial"). In a level it shows the page of that level, if it has
// one, once the pre-level picture is closed; on the title and the map (the "Info"
// button) it shows every page, one after another.
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace riverpop {

class Tutorial : public eng::Component {
  public:
    eng::Ref<eng::UiText> label;
    eng::Ref<eng::UiImage> picture;
    eng::Ref<eng::UiText> pageText;  // "3 / 10" when browsing
    std::vector<std::string> labels;
    std::vector<std::shared_ptr<eng::Sprite>> pictures;
    // Every page with Prev and Next (title and map) instead of the level's own.
    bool browse = false;
    int page = 0;

    // The page of a level, or -1 when it has none.
    static int EntryForLevel(int level);
    // The number of pages there are: both tables must have the entry.
    int PageCount() const;
    // Whether the level being played has a page of its own.
    bool HasPage(int level) const;

    void onEnable() override;
    void ShowPage(int entry);
    void NextPage();
    void PrevPage();
};

}  // namespace riverpop
