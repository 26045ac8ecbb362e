#pragma once
// The popups of the menus: one component on each popup root, whose name chooses what it
// does when shown and what its buttons do ("MenuPlay", "MenuPause", "Settings",
// "LiveShop", "PlayMain", "Tutorial", "QuitGame", ...). Buttons call its operations.
#include <string>

#include "engine/Component.h"
#include "level/GameTypes.h"

namespace eng {
class GameObject;
}

namespace riverpop {

class AnimationManager : public eng::Component {
  public:
    // Play the appear sound when shown.
    bool PlayOnEnable = true;

    void onEnable() override;
    // The appear animation has ended.
    void OnFinished();

    void PlaySoundButton();
    void Play();
    void CloseMenu();
    void Next();
    void ShowGameOver();
    void PlayTutorial();
    void BuyGems();
    void BuyLifeShop();
    // The life shop's refill to the cap for that many gems (the price comes from the
    // shop's table, never from a label).
    void BuyLife(int price);
    void ShowSettings(eng::GameObject* menuSettings);
    void SoundOff(eng::GameObject* Off);
    void MusicOff(eng::GameObject* Off);
    void Info();
    void Quit();

    // Opens a popup of the scene's "Canvas" above every other one; false when the scene
    // has none of that name.
    static bool ShowPopup(eng::Scene& scene, const char* name);

  private:
    bool Is(const char* name) const;
    void ShowMenuPlayStars();
    void ShowSwitches();
};

}  // namespace riverpop
