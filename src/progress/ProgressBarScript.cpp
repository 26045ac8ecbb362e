/*
 * Registers itself as the scene's bar, fills the image by the clamped progress and spaces the star
 * marks by the level's thresholds, moving them again when a threshold changes.
 */
#include "progress/ProgressBarScript.h"

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/LevelData.h"

namespace riverpop {

void ProgressBarScript::awake() { Game(*this).ProgressBarScript.Instance = this; }

void ProgressBarScript::onDestroy() {
    // A bar that has since taken the place stays registered.
    if (Game(*this).ProgressBarScript.Instance.get() == this)
        Game(*this).ProgressBarScript.Instance = nullptr;
}

void ProgressBarScript::start() { PrepareStars(); }

void ProgressBarScript::PrepareStars() {
    const LevelData& level = Game(*this).LevelData;
    preparedFor_[0] = level.star1;
    preparedFor_[1] = level.star2;
    preparedFor_[2] = level.star3;
    float w = fill ? fill->size.x : 0;
    const int thresholds[2] = {level.star1, level.star2};
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* mark = gameObject().findChild("Star" + std::to_string(i + 1));
        if (!mark) continue;
        int64_t k = 100;
        // The 64-bit product cannot overflow, and a zero star3 gives 0 instead of a division by
        // zero. With star1 1000 and star3 3000, k is 33.
        if (i < 2)
            k = level.star3 == 0 ? 0 : static_cast<int64_t>(thresholds[i]) * 100 / level.star3;
        eng::Vec3 p = mark->localPosition();
        // Positions count from the bar's centre: width 300 and k 33 give 99 - 150 = -51.
        mark->setLocalPosition({w * static_cast<float>(k) / 100.0f - w / 2, p.y, 0});
    }
}

void ProgressBarScript::UpdateDisplay(float progress) {
    // The level's thresholds are read after the bar starts: the marks follow them.
    const LevelData& level = Game(*this).LevelData;
    if (preparedFor_[0] != level.star1 || preparedFor_[1] != level.star2 ||
        preparedFor_[2] != level.star3)
        PrepareStars();
    value = eng::clamp01(progress);
    if (fill) fill->fillAmount = value;
}

}  // namespace riverpop
