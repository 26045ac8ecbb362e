/*
 * Turns a layer name into an index through the owning object's scene.
 */
#include "engine/Renderable.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace eng {

void Renderable::setSortingLayer(std::string_view name) {
    sortingLayer = gameObject().scene().sortingLayer(name);
}

}  // namespace eng
