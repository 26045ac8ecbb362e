#pragma once
// The popups of the menus, built hidden under a scene's "Canvas": the level's start menu
// ("MenuPlay"), the pause menu ("MenuPause"), the settings ("Settings"), the life shop
// ("LiveShop"), the tutorial pages ("Tutorial"), the question before leaving the game
// ("QuitGame"), the paged level grid of the map ("LevelGrid"). Every popup and screen has
// a focus scope, so keys and a gamepad reach it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class GameObject;
class Resources;
class Scene;
class Sprite;
class UiButton;
class UiFocusScope;
}  // namespace eng

namespace riverpop {

class MenuPopups {
  public:
    static constexpr const char* kLiveShopText =
        "Up to 5 lives. One comes back every 15 minutes, even while the game is closed, and "
        "one with every level won.";

    static void BuildMenuPlay(eng::Scene& scene, eng::GameObject* canvas);
    static void BuildPause(eng::Scene& scene, eng::GameObject* canvas);
    static void BuildSettings(eng::Scene& scene, eng::GameObject* canvas);
    static void BuildLiveShop(eng::Scene& scene, eng::GameObject* canvas);
    // browse: every page with Prev and Next (title, map); else the level's own page.
    static void BuildTutorial(eng::Scene& scene, eng::GameObject* canvas, bool browse);
    static void BuildQuitGame(eng::Scene& scene, eng::GameObject* canvas);
    // Every level on pages of 16, to jump along the map: a level chosen closes the grid,
    // is told to `chosen` and opens its start menu.
    static void BuildLevelGrid(eng::Scene& scene, eng::GameObject* canvas,
                               std::function<void(int)> chosen = {});

    // A focus scope on root that starts on first and goes back with onBack.
    static eng::UiFocusScope* AddScope(eng::GameObject* root, eng::UiButton* first,
                                       std::function<void()> onBack);
    // The pause menu over a level in play; nothing when a menu is already open.
    static void OpenPause(eng::Scene& scene);

    static std::vector<std::string> TutorialLabels();
    static std::vector<std::shared_ptr<eng::Sprite>> TutorialPictures(eng::Resources& res);
};

}  // namespace riverpop
