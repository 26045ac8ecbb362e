#include "progress/ProgressBarScript.h"

#include "engine/UiElement.h"

namespace riverpop {

eng::Ref<ProgressBarScript> ProgressBarScript::Instance;

void ProgressBarScript::awake() { Instance = this; }

void ProgressBarScript::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void ProgressBarScript::UpdateDisplay(float progress) {
    value = eng::clamp01(progress);
    if (fill) fill->fillAmount = value;
}

}  // namespace riverpop
