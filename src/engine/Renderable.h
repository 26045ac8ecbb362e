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
    int sortingLayer = 1;  // index into the scene's sorting layers ("Default")
    int sortingOrder = 0;
    void setSortingLayer(std::string_view name);

  private:
    friend class Scene;
    size_t registryIndex_ = SIZE_MAX;
};

}  // namespace eng
