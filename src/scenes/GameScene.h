#pragma once
// Builders of the three scenes, registered by name in the order "menu", "map", "game".
namespace eng {
class Scene;
}

namespace riverpop {

class GameScene {
  public:
    // Registers the scenes and the templates with the scene. Call once per scene object.
    static void RegisterAll(eng::Scene& scene);
    static void BuildGame(eng::Scene& scene);
    static void BuildMenu(eng::Scene& scene);
    static void BuildMap(eng::Scene& scene);
    // The survivors of scene loads: the sound registry and the music.
    static void EnsurePersistent(eng::Scene& scene);
};

}  // namespace riverpop
