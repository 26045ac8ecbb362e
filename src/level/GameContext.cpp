/*
 * Builds a game's state inside the scene's service registry, with default services for whatever
 * the options leave out.
 */
#include "level/GameContext.h"

#include "extras/PlayRewards.h"
#include "progress/FakeClock.h"

namespace riverpop {

GameContext::GameContext(const eng::Resources& resources, GameOptions options)
    : LevelData(&resources), clock_(std::move(options.clock)), ads_(std::move(options.ads)) {
    // clock() and ads() dereference these pointers unchecked, so both must be filled before the
    // constructor ends.
    if (!clock_) clock_ = std::make_shared<FakeClock>();
    if (!ads_) ads_ = std::make_shared<PlayRewards>();
    GamePlay.developmentKeys = options.developmentKeys;
}

GameContext& GameContext::Create(eng::Scene& scene, GameOptions options) {
    return scene.services().emplace<GameContext>(scene.resources(), std::move(options));
}

}  // namespace riverpop
