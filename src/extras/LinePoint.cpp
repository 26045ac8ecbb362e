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
    auto* sr = self.getComponent<eng::SpriteRenderer>();
    // Where a hidden dot glides nobody sees, and the line lays it at its home before it
    // shows it again: it rests until then (the line keeps some forty, hidden between aims).
    if (sr && !sr->enabled()) {
        pauseUpdates();
        return;
    }
    // The last dot of a run has nowhere to flow to.
    if (startPoint == nextPoint && sr) sr->setEnabled(false);
    eng::Vec3 here = self.position();
    eng::Vec3 to{nextPoint, here.z};
    eng::Vec3 moved = eng::moveTowards(here, to, speed * deltaTime());
    if (moved == to) moved = {startPoint, here.z};
    self.setPosition(moved);
}

}  // namespace riverpop
