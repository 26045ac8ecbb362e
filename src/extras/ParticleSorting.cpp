/*
 * When the object starts, puts its particle system, if it has one, on "UI layer" at the
 * component's order.
 */
#include "extras/ParticleSorting.h"

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"

namespace riverpop {

void ParticleSorting::start() {
    if (auto* ps = gameObject().getComponent<eng::ParticleSystem>()) {
        ps->setSortingLayer("UI layer");
        ps->sortingOrder = sortingOrder;
    }
}

}  // namespace riverpop
