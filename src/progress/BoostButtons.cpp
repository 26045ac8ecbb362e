/*
 * Turns boost presses into spending or shopping and keeps the buttons in step with the game. A
 * press goes to the profile when the boost is in stock, otherwise to the boost popup. It leaves
 * the labels alone: update polls stock and game status and touches the widgets only when a value
 * differs from the last one shown.
 */
#include "progress/BoostButtons.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "progress/BoostShop.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"

namespace riverpop {

void BoostButtons::Press(BoostType boost) {
    if (Game(*this).GamePlay.GameStatus() != GameState::Playing) return;
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    InitScript* profile = Game(*this).InitScript.Instance.get();
    if (!profile) return;
    // The stored stock decides, not a copy that something else may have left stale.
    if (profile->StoredBoost(boost) >= 1) {
        profile->SpendBoost(boost);
        // Indexed by the enum's value, so the order must follow BoostType.
        static const char* const kNames[] = {"moves", "bomb", "fire"};
        Game(*this).Journal.Add(s, "--boost", kNames[static_cast<int>(boost)]);
        return;
    }
    OpenBoostShop(boost);
}

void BoostButtons::OpenBoostShop(BoostType boost) {
    eng::Scene& s = scene();
    GamePopups::PlayClick(s);
    eng::GameObject* popup = GamePopups::CanvasChild(s, "BoostShop");
    // SetBoost both shows the popup and pauses the level; without a popup, play simply goes on.
    if (BoostShop* shop = popup ? popup->getComponent<BoostShop>() : nullptr) shop->SetBoost(boost);
}

std::string BoostButtons::GetPlus(int boostCount) {
    return boostCount <= 0 ? "+" : std::to_string(boostCount);
}

void BoostButtons::SetPlus(eng::UiText& label) {
    bool plus = label.text == "+";
    eng::GameObject& o = label.gameObject();
    o.setActive(!plus);
    if (eng::GameObject* parent = o.parent())
        if (eng::GameObject* sibling = parent->findChild("plus")) sibling->setActive(plus);
}

void BoostButtons::update() {
    InitScript* profile = Game(*this).InitScript.Instance.get();
    for (size_t i = 0; i < labels.size(); ++i) {
        eng::UiText* label = labels[i].get();
        if (!label) continue;
        // Read from the store every frame, so every change shows at once.
        int stock = profile ? profile->StoredBoost(static_cast<BoostType>(i)) : 0;
        // shown_ starts at -2, so even a stock of 0 differs on the first pass and gets its "+"
        // drawn.
        if (stock == shown_[i]) continue;
        shown_[i] = stock;
        label->text = GetPlus(stock);
        SetPlus(*label);
    }
    // Buttons are rewritten only when play starts or stops, not every frame.
    bool playing = Game(*this).GamePlay.GameStatus() == GameState::Playing;
    if (playing != shownPlaying_) {
        shownPlaying_ = playing;
        for (auto& b : buttons)
            if (b) b->interactable = playing;
    }
}

}  // namespace riverpop
