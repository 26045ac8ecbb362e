#include "level/GameContext.h"

namespace riverpop {

GameContext::GameContext(const eng::Resources& resources, GameOptions options)
    : LevelData(&resources) {
    GamePlay.developmentKeys = options.developmentKeys;
}

GameContext& GameContext::Create(eng::Scene& scene, GameOptions options) {
    return scene.services().emplace<GameContext>(scene.resources(), options);
}

}  // namespace riverpop
