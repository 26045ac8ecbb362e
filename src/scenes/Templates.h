#pragma once
// The game's templates, registered by name with a scene: "ball", "cell", "bug",
// "Prefabs/TargetStar", "Particles/EffeArma", "PopupScore", "Prefabs/AimDot".
namespace eng {
class Scene;
}

namespace riverpop {

class Templates {
  public:
    static void RegisterAll(eng::Scene& scene);
};

}  // namespace riverpop
