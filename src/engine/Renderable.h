#pragma once
// Base of everything the backend draws in the world: sprites, polylines, world text and
// particles. Drawn by sorting layer, then order, then creation.
#include <cstdint>

#include "engine/Component.h"

namespace eng {

enum class RenderKind { Sprite, Line, Text, Particles };

class Renderable : public Component {
  public:
    virtual RenderKind kind() const = 0;
    // Not chosen yet: the scene puts the renderable on its "Default" layer when attached.
    static constexpr int kDefaultLayer = -1;
    int sortingLayer = kDefaultLayer;  // index into the scene's sorting layers
    int sortingOrder = 0;
    void setSortingLayer(std::string_view name);

  private:
    friend class Scene;
    size_t registryIndex_ = SIZE_MAX;
};

}  // namespace eng
