#pragma once
// Builds the thrower (an otter) from its sprite parts, with its armature animations.
namespace eng {
class Scene;
class GameObject;
}  // namespace eng

namespace riverpop {

class ThrowerRig {
  public:
    // Makes "otterCanvas" with the child "otter" (armature and animation binding).
    static eng::GameObject* Build(eng::Scene& scene);
};

}  // namespace riverpop
