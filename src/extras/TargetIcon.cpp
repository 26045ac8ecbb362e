/*
 * Uses the level's mode as an index into the sprites at start; a mode without an entry leaves the
 * image as it was.
 */
#include "extras/TargetIcon.h"

#include "engine/GameObject.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"

namespace riverpop {

void TargetIcon::start() {
    size_t mode = static_cast<size_t>(Game(*this).LevelData.mode);
    if (mode >= targets.size()) return;
    if (auto* img = gameObject().getComponent<eng::UiImage>()) img->sprite = targets[mode];
}

}  // namespace riverpop
