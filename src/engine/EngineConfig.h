#pragma once
// What the app tells the engine about itself. The engine names no game: its messages,
// window, folders and drawing layers take these.
#include <string>
#include <vector>

namespace eng {

struct EngineConfig {
    // Starts the engine's messages on stderr: "<prefix>: no scene named x".
    std::string messagePrefix = "engine";
    std::string windowTitle = "Game";
    // The app's folder: $XDG_DATA_HOME/<dataFolder> for the store, share/<dataFolder> for
    // installed assets.
    std::string dataFolder = "game";
    // Sorting layers, back to front. Renderables start on "Default" (the first layer when
    // there is none of that name); unknown names give the same layer.
    std::vector<std::string> sortingLayers{"Default"};
};

}  // namespace eng
