#pragma once
// The title screen and the level selection grid.
namespace eng {
class Scene;
}

namespace riverpop {

class MenuScreens {
  public:
    static void BuildTitle(eng::Scene& scene);
    static void BuildMap(eng::Scene& scene);
    static constexpr int kLevelsPerPage = 20;
    static constexpr int kLevelCount = 48;
};

}  // namespace riverpop
