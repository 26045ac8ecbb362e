#include "progress/ProgressBarScript.h"

#include "engine/UiElement.h"
#include "level/GameContext.h"

namespace riverpop {

void ProgressBarScript::awake() { Game(*this).ProgressBarScript.Instance = this; }

void ProgressBarScript::onDestroy() {
    if (Game(*this).ProgressBarScript.Instance.get() == this)
        Game(*this).ProgressBarScript.Instance = nullptr;
}

void ProgressBarScript::UpdateDisplay(float progress) {
    value = eng::clamp01(progress);
    if (fill) fill->fillAmount = value;
}

}  // namespace riverpop
