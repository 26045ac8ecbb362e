#pragma once
// Puts the particle system on its object in the interface's sorting layer, at an order of
// its own, so an effect draws over the bubbles and creatures it bursts from.
#include "engine/Component.h"

namespace riverpop {

class ParticleSorting : public eng::Component {
  public:
    int sortingOrder = 1;
    void start() override;
};

}  // namespace riverpop
