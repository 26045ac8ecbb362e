#pragma once
// The pre-level picture ("PreTutorial"): the level's goal as an icon and a line of text,
// closed by its button before play starts.
#include <memory>
#include <vector>

#include "engine/Ref.h"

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

    void onEnable() override;
    // The close button ("Close").
    void Stop();
};

}  // namespace riverpop
