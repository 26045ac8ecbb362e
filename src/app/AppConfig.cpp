/*
 * Builds the engine's settings on the first call and returns that same object ever after.
 */
#include "app/AppConfig.h"

namespace riverpop {

const eng::EngineConfig& AppConfig() {
    static const eng::EngineConfig config{
        "riverpop",
        "Riverpop",
        "riverpop",
        {"Background", "Default", "Board", "Ball", "Effects", "UI layer", "Overlay"},
    };
    return config;
}

}  // namespace riverpop
