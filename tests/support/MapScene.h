#pragma once
// The map scene as the game builds it, over a folder of copies of a shipped level. A
// header only: it drives the game, which the support library does not link.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioOut.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "scenes/GameScene.h"
#include "support/TempDir.h"

namespace riverpop::support {

// A folder of level files with these numbers, each a copy of shipped level 1.
inline void WriteLevels(const std::string& dir, const std::vector<int>& numbers) {
    std::ifstream in(std::string(RIVERPOP_SOURCE_ASSETS) + "/Levels/1.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int n : numbers) std::ofstream(dir + "/" + std::to_string(n) + ".txt") << text;
}

inline std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int n = from; n <= to; ++n) v.push_back(n);
    return v;
}

class MapScene : public ::testing::Test {
  protected:
    // Loads the map over `levels` level files with a launched profile and full lives;
    // prepare(store) runs before the scene reads the store. No frame has run yet.
    void LoadMap(int levels, const std::function<void(eng::Store&)>& prepare = {}) {
        scene.reset();
        levelsDir = std::make_unique<TempDir>("riverpop-map");
        WriteLevels(levelsDir->path(), Range(1, levels));
        resources = std::make_unique<eng::Resources>(RIVERPOP_SOURCE_ASSETS);
        resources->setFolder("Levels", levelsDir->path());
        scene = std::make_unique<eng::Scene>(eng::SceneServices{nullptr, resources.get(), &audio});
        GameScene::RegisterAll(*scene);
        scene->store().setInt("Lauched", 1);
        scene->store().setInt("Lifes", 5);
        if (prepare) prepare(scene->store());
        scene->loadScene("map");
    }
    void TearDown() override { scene.reset(); }

    eng::RecordingAudioOut audio;
    std::unique_ptr<TempDir> levelsDir;
    std::unique_ptr<eng::Resources> resources;
    std::unique_ptr<eng::Scene> scene;
};

}  // namespace riverpop::support
