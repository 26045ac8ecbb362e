#include "extras/LinePoint.h"

#include "engine/SpriteRenderer.h"
#include "extras/DrawLine.h"
#include "level/GameContext.h"

namespace riverpop {

void LinePoint::start() {
    eng::GameObject& self = gameObject();
    self.setPosition({Game(*this).DrawLine.waypoints[0], self.position().z});
}

void LinePoint::update() {
    eng::GameObject& self = gameObject();
    // The last dot of a run has nowhere to flow to.
    if (startPoint == nextPoint)
        if (auto* sr = self.getComponent<eng::SpriteRenderer>()) sr->setEnabled(false);
    eng::Vec3 here = self.position();
    eng::Vec3 to{nextPoint, here.z};
    eng::Vec3 moved = eng::moveTowards(here, to, speed * deltaTime());
    if (moved == to) moved = {startPoint, here.z};
    self.setPosition(moved);
}

}  // namespace riverpop
