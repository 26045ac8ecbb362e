#include "extras/RemainLine.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/Scene.h"

namespace riverpop {

void RemainLine::awake() {
    line = gameObject().getComponent<eng::LineRenderer>();
    if (!line) line = gameObject().addComponent<eng::LineRenderer>();
    if (line->positionCount() < 2) line->setPositionCount(2);
}

void RemainLine::start() {
    // Heights fitted to the two view sizes the line was laid out for.
    if (eng::Camera* camera = eng::Camera::main(scene())) {
        if (camera->orthographicSize == 5.0f)
            gameObject().setPosition({0, 5.8f, 0});
        else if (camera->orthographicSize == 6.0f)
            gameObject().setPosition({0, 6.7f, 0});
    }
    ResetLine();
}

void RemainLine::UpdateLine(float step) {
    if (!line) return;
    // Between the full width and a point: past 16 the ends would cross and grow again.
    step = std::isfinite(step) ? std::clamp(step, 0.0f, 2 * kHalfWidth) : 0.0f;
    float y = gameObject().position().y;
    line->setPosition(0, {-kHalfWidth + step / 2, y, 0});
    line->setPosition(1, {kHalfWidth - step / 2, y, 0});
}

void RemainLine::ResetLine() { UpdateLine(0); }

bool RemainLine::receiveMessage(std::string_view name) {
    if (name != "ResetLine") return false;
    ResetLine();
    return true;
}

}  // namespace riverpop
