#pragma once
// The title screen and the level map.
namespace eng {
class Scene;
}

namespace riverpop {

class MenuScreens {
  public:
    static void BuildTitle(eng::Scene& scene);
    static void BuildMap(eng::Scene& scene);
};

}  // namespace riverpop
