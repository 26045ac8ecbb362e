/*
 * Instantiates the template and sets the side at once, because butterfly::start() reads it to
 * choose where to enter.
 */
#include "extras/creatorButterFly.h"

#include "engine/Scene.h"
#include "extras/butterfly.h"

namespace riverpop {

void creatorButterFly::awake() { thePrefab = butterFly_hd; }

eng::GameObject* creatorButterFly::createButterFly(int revertButterFly) {
    // Covers a request that comes before awake() has run.
    if (thePrefab.empty()) thePrefab = butterFly_hd;
    eng::GameObject* o = scene().instantiate(thePrefab, templatePosition, gameObject().rotation());
    if (!o) return nullptr;
    if (auto* b = o->getComponent<butterfly>()) b->revertButterFly = revertButterFly;
    return o;
}

}  // namespace riverpop
