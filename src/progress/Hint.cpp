/*
 * Builds a panel with a text label under the scene's canvas and schedules its removal at once, so
 * the caller has nothing to clean up.
 */
#include "progress/Hint.h"

#include "engine/Canvas.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"

namespace riverpop {

eng::GameObject* Hint::BuildHint(eng::Scene& scene, const std::string& text, float seconds) {
    eng::GameObject* canvas = scene.find("Canvas");
    // A canvas made here is not removed with the hint, so a later call can reuse it.
    if (!canvas) {
        canvas = scene.createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
    }
    eng::GameObject* hint = scene.createObject("Hint", canvas);
    hint->setLocalPosition({0, 420, 0});
    auto* bg = hint->addComponent<eng::UiImage>();
    bg->sprite = scene.resources().sprite("panel_small");
    bg->size = {940, 170};
    bg->preserveAspect = false;
    bg->color = {1, 1, 1, 0.95f};
    auto* label = scene.createObject("HintText", hint)->addComponent<eng::UiText>();
    label->text = text;
    label->fontSize = 48;
    label->size = {900, 150};
    label->color = eng::Color::fromHex(0x4a2c17);
    hint->addComponent<eng::UiAppear>()->duration = 0.2f;
    // The returned pointer is only good until this delay runs out.
    scene.destroy(hint, seconds);
    return hint;
}

}  // namespace riverpop
