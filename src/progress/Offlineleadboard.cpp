/*
 * Shows the stored score of the level named by "OpenLevel", polling that key every frame but
 * rewriting the text only when the number differs from shownLevel_.
 */
#include "progress/Offlineleadboard.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Store.h"
#include "progress/InitScript.h"

namespace riverpop {

void Offlineleadboard::awake() { FindLabel(); }

void Offlineleadboard::FindLabel() {
    // A label already set is kept, so repeated calls cost no search.
    if (label) return;
    if (eng::GameObject* slot = gameObject().findChild("Slot"))
        if (eng::GameObject* score = slot->findChild("Score"))
            label = score->getComponent<eng::UiText>();
}

void Offlineleadboard::onEnable() { Show(); }

void Offlineleadboard::onDisable() {
    shownLevel_ = -1;
    if (eng::UiText* t = label.get()) t->text.clear();
}

void Offlineleadboard::update() {
    if (store().getInt("OpenLevel", 0) != shownLevel_) Show();
}

void Offlineleadboard::Show() {
    // Searches again in case awake found no label.
    FindLabel();
    shownLevel_ = store().getInt("OpenLevel", 0);
    if (eng::UiText* t = label.get())
        t->text = std::to_string(InitScript::StoredScore(store(), shownLevel_));
}

}  // namespace riverpop
