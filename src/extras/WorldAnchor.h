#pragma once
// Keeps a group of a screen canvas over a point of the world: the group is laid out at 150
// canvas units a world unit (the reference view) around its origin, and is moved and
// scaled so that it stays over `world` whatever view the camera's fit gives (one grown
// for a round board shows the world smaller).
#include "engine/Component.h"
#include "engine/Math.h"

namespace riverpop {

class WorldAnchor : public eng::Component {
  public:
    // Canvas units a world unit in the reference view.
    static constexpr float kReferenceScale = 150.0f;
    eng::Vec3 world;

    WorldAnchor() { updateWhilePaused(); }
    void start() override { Place(); }
    void update() override { Place(); }
    void Place();
};

}  // namespace riverpop
