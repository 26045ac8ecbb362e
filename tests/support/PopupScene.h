#pragma once
// A headless game scene without a board, holding what the level's flows and popups talk
// to: the two canvases, the state machine and the profile, and the popups built as the
// game scene builds them. A header only: it drives the game, which the support library
// does not link.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/AudioOut.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "level/GamePlay.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"

namespace riverpop::support {

class PopupScene : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60;

    // A new scene; prepare(store) runs before any component reads the store or the level.
    void Build(const std::function<void(eng::Store&)>& prepare = {}) {
        scene.reset();
        scene = std::make_unique<eng::Scene>(eng::SceneServices{nullptr, nullptr, &audio});
        if (prepare) prepare(scene->store());
        canvas = scene->createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
        pots = scene->createObject("CanvasPots");
        pots->addComponent<eng::Canvas>();
        gamePlay = scene->createObject("GamePlay")->addComponent<GamePlay>();
        profile = scene->createObject("Profile")->addComponent<InitScript>();
        GamePopups::Build(*scene, canvas, pots);
    }
    void TearDown() override { scene.reset(); }

    eng::GameObject* popup(const char* name) const { return canvas->findChild(name); }
    bool shown(const char* name) const {
        eng::GameObject* p = popup(name);
        return p && p->activeSelf();
    }
    // A named object inside a popup (button, text, star).
    eng::GameObject* inside(const char* popupName, const char* name) const {
        eng::GameObject* p = popup(popupName);
        return p ? Find(p, name) : nullptr;
    }
    static eng::GameObject* Find(eng::GameObject* root, const char* name) {
        for (eng::GameObject* c : root->children()) {
            if (c->name() == name) return c;
            if (eng::GameObject* f = Find(c, name)) return f;
        }
        return nullptr;
    }
    void click(const char* popupName, const char* button) {
        ASSERT_NE(popup(popupName), nullptr) << popupName;
        eng::GameObject* b = inside(popupName, button);
        ASSERT_NE(b, nullptr) << button;
        ASSERT_NE(b->getComponent<eng::UiButton>(), nullptr) << button;
        b->getComponent<eng::UiButton>()->click();
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) scene->frame(kFrame);
    }

    eng::RecordingAudioOut audio;
    std::unique_ptr<eng::Scene> scene;
    eng::GameObject* canvas = nullptr;
    eng::GameObject* pots = nullptr;
    GamePlay* gamePlay = nullptr;
    InitScript* profile = nullptr;
};

}  // namespace riverpop::support
