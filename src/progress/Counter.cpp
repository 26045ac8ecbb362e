/*
 * Each frame the label's object name selects one profile number, and the text is rewritten when
 * that number differs from the last one shown.
 */
#include "progress/Counter.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/UiElement.h"
#include "extras/PlayRewards.h"
#include "level/GameContext.h"
#include "progress/InitScript.h"

namespace riverpop {

void Counter::update() {
    auto* label = gameObject().getComponent<eng::UiText>();
    if (!label) return;
    const std::string& name = gameObject().name();
    int value = 0;
    if (name == "Lifes")
        value = Game(*this).InitScript.Instance ? Game(*this).InitScript.Instance->GetLife()
                                                : Game(*this).InitScript.Lifes;
    else if (name == "Gems")
        value = Game(*this).InitScript.Gems;
    else if (name == "Rewards")
        value = PlayRewards::Held(store());
    else
        return;
    // shown_ starts at -1, so a first value of 0 is still written.
    if (value == shown_) return;
    shown_ = value;
    label->text = std::to_string(value);
}

}  // namespace riverpop
