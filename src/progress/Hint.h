#pragma once
// A floating message over the game for a moment.
#include <string>

namespace eng {
class Scene;
class GameObject;
}  // namespace eng

namespace riverpop {

class Hint {
  public:
    // Shows text near the top of the screen for the given seconds.
    static eng::GameObject* BuildHint(eng::Scene& scene, const std::string& text,
                                      float seconds = 1.0f);
};

}  // namespace riverpop
