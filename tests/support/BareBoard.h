#pragma once
// A scene with the game's templates and the board's holders ("-Meshes" > "-Ball") but no
// level, for tests of single bubbles and cells laid out by hand. A header only: it drives
// the game, which the support library does not link.
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "scenes/Layout.h"
#include "scenes/Templates.h"

namespace riverpop::support {

// Fits the board's measures, registers the templates and returns "-Ball", where the
// bubbles go.
inline eng::GameObject* BareBoard(eng::Scene& scene) {
    Game(scene).GamePlay.ResetMetrics(layout::kFitScale);
    Templates::RegisterAll(scene);
    return scene.createObject("-Ball", scene.createObject("-Meshes"));
}

}  // namespace riverpop::support
