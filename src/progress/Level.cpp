/*
 * Show works out the button's look from the stored progress each time it runs, so calling it again
 * picks up a newly saved score. StartLevel checks the store anew instead of relying on what Show
 * last drew, then passes the level on.
 */
#include "progress/Level.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "progress/InitScript.h"
#include "progress/LevelMap.h"
#include "progress/SelectLevels.h"

namespace riverpop {

namespace {
const eng::Color kLockedInk = eng::Color::fromHex(0x6B5D50);
}  // namespace

void Level::start() { Show(); }

void Level::Show() {
    const eng::Store& st = store();
    bool open = LevelMap::IsOpen(st, number);
    if (auto* button = gameObject().getComponent<eng::UiButton>()) {
        // A locked level cannot be started from here either.
        button->interactable = open;
        // Both faces must be set, or the sprite stays as it was in either state.
        if (openSprite && lockedSprite) button->sprite = open ? openSprite : lockedSprite;
    }
    if (eng::GameObject* lock = lockimage.get()) lock->setActive(!open);
    // Locked levels keep their number too, as on the map.
    if (eng::UiText* t = label.get()) {
        t->text = std::to_string(number);
        t->color = open ? eng::Color::white() : kLockedInk;
        t->outline = open ? eng::Color::fromHex(0x2e2340) : eng::Color{0, 0, 0, 0};
    }
    // With 2 stored stars, j = 1 and 2 get starOn and j = 3 gets starOff.
    int stars = open ? InitScript::StoredStars(st, number) : 0;
    for (int j = 1; j <= 3; ++j) {
        eng::GameObject* star = gameObject().findChild("Star" + std::to_string(j));
        if (!star) continue;
        star->setActive(open);
        if (auto* img = star->getComponent<eng::UiImage>())
            if (starOn && starOff) img->sprite = stars >= j ? starOn : starOff;
    }
}

void Level::StartLevel() {
    if (!LevelMap::IsOpen(store(), number)) return;
    // The grid is told first; without a profile, its callback is all that happens.
    if (SelectLevels* g = grid.get(); g && g->onLevelChosen) g->onLevelChosen(number);
    if (InitScript* profile = Game(*this).InitScript.Instance.get())
        profile->OnLevelClicked(number);
}

}  // namespace riverpop
