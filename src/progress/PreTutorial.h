#pragma once
// The pre-level picture ("PreTutorial"): the level's goal as an icon and a line of text,
// closed by its button before play starts.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "level/GameTypes.h"

namespace eng {
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace riverpop {

class PreTutorial : public eng::Component {
  public:
    // One picture per level mode (Vertical, Rounded, Animals).
    std::vector<std::shared_ptr<eng::Sprite>> pictures;
    eng::Ref<eng::UiImage> picture;
    eng::Ref<eng::UiText> goalText;
    // The level that brings each special bubble in shows it beside the goal, with a line
    // that says what it does (scene data: level number to special).
    std::map<int, BallColor> introductions;
    std::map<BallColor, std::shared_ptr<eng::Sprite>> specialPictures;
    eng::Ref<eng::UiImage> specialPicture;
    eng::Ref<eng::UiText> specialText;
    // What a special does, in one or two short lines; empty for anything else.
    static std::string SpecialHint(BallColor special);

    void onEnable() override;
    // The close button ("Close").
    void Stop();
};

}  // namespace riverpop
