#include "level/GameContext.h"

#include "progress/FakeClock.h"

namespace riverpop {

GameContext::GameContext(const eng::Resources& resources, GameOptions options)
    : LevelData(&resources), clock_(std::move(options.clock)) {
    if (!clock_) clock_ = std::make_shared<FakeClock>();
    GamePlay.developmentKeys = options.developmentKeys;
}

GameContext& GameContext::Create(eng::Scene& scene, GameOptions options) {
    return scene.services().emplace<GameContext>(scene.resources(), std::move(options));
}

}  // namespace riverpop
