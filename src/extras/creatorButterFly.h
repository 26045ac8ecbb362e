#pragma once
// The butterfly spawner on "Creator": makes one butterfly from its template on request.
#include <string>

#include "engine/Component.h"

namespace eng {
class GameObject;
}

namespace riverpop {

class creatorButterFly : public eng::Component {
  public:
    std::string butterFly_hd = "Prefabs/Butterfly", butterFly_ld = "Prefabs/Butterfly";
    std::string thePrefab;
    // Where the template stands; the butterfly places itself before its first frame.
    eng::Vec3 templatePosition{0, 0, -20};

    eng::GameObject* createButterFly(int revertButterFly);
    void awake() override;
};

}  // namespace riverpop
