#pragma once
// The game scene's end-of-level interface: the banners and popups the win and lose flows
// and the pre-level picture show, built hidden under "Canvas", and the dark strip "Black"
// behind the pots under "CanvasPots". Each popup's own component fills it in when it is
// shown, so the flows only activate them.
#include <memory>
#include <string>

#include "engine/Math.h"

namespace eng {
class GameObject;
class Scene;
class Sprite;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

namespace riverpop {

class SoundBase;

class GamePopups {
  public:
    // Popups under canvas (created inactive), the strip under canvasPots (shown). Either
    // may be none; that part is then skipped.
    static void Build(eng::Scene& scene, eng::GameObject* canvas, eng::GameObject* canvasPots);

    // The sound registry of the running game, or none (tests, a scene without sounds).
    static SoundBase* Sounds(eng::Scene& scene);
    static void PlayClick(eng::Scene& scene);
    // The child of that name of the object "Canvas", or none.
    static eng::GameObject* CanvasChild(eng::Scene& scene, const char* name);
    // Starts a level the one way every start goes: the level is chosen (OnLevelClicked)
    // and its start menu opens, whose Play spends the life. Without a start menu in the
    // scene one life is spent and "game" loads at once; with no life left "LiveShop"
    // opens (or a hint says so) and false is returned.
    static bool StartLevel(eng::Scene& scene, int level);
    // The level being played: the level controller's, else the stored "OpenLevel".
    static int CurrentLevel(eng::Scene& scene);
    // Whether a level file of that number ships with the game.
    static bool LevelExists(eng::Scene& scene, int level);
    // Asks the application to end (the question on the title screen).
    static void RequestQuit(eng::Scene& scene);

    // Pieces shared by the popup builders.
    static constexpr unsigned kInk = 0x2E2340;
    static eng::UiText* AddText(eng::GameObject* parent, const char* name, const std::string& text,
                                float fontSize, eng::Vec3 pos, float width = 780);
    static eng::UiImage* AddImage(eng::GameObject* parent, const char* name, const char* sprite,
                                  eng::Vec2 size, eng::Vec3 pos);
    static eng::UiButton* AddButton(eng::GameObject* parent, const char* name, const char* sprite,
                                    const std::string& label, eng::Vec3 pos);
};

}  // namespace riverpop
