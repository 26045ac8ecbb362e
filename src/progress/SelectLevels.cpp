#include "progress/SelectLevels.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"
#include "progress/Level.h"
#include "progress/LevelMap.h"

namespace riverpop {

namespace {

eng::UiFocusScope* ScopeAbove(eng::GameObject* o) {
    for (; o; o = o->parent())
        if (auto* scope = o->getComponent<eng::UiFocusScope>()) return scope;
    return nullptr;
}

}  // namespace

int SelectLevels::PageSize() const { return std::max(0, countInRow) * std::max(0, countInColumn); }

int SelectLevels::GetLastLevel() const { return LevelMap::GetLastLevel(scene().resources()); }

void SelectLevels::start() {
    // The page the player will most likely want: the one with the furthest open level.
    int furthest = LevelMap::FurthestOpenLevel(store(), GetLastLevel());
    int page = PageSize() > 0 ? (furthest - 1) / PageSize() : 0;
    GenerateGrid(page * PageSize());
    // The keys may have picked a focus before the buttons were made.
    if (eng::UiFocusScope* scope = ScopeAbove(&gameObject()); scope && scope->first)
        scope->focus(scope->first.get());
}

void SelectLevels::ClearLevels() {
    std::vector<eng::GameObject*> old(gameObject().children().begin(),
                                      gameObject().children().end());
    for (eng::GameObject* c : old) {
        // Gone at the end of the frame; hidden now, so the keys' focus passes them by.
        c->setActive(false);
        scene().destroy(c);
    }
}

void SelectLevels::GenerateGrid(int genfrom) {
    ClearLevels();
    genfrom = std::max(0, genfrom);
    firstShownLevelInGrid = genfrom;
    latestFile = GetLastLevel();
    int placed = 0;
    const int perRow = std::max(1, countInRow);
    // Keys and a gamepad start on the furthest open level when the page has it, else on
    // the page's first level (a page that loses the button in focus goes there too).
    const int furthest = LevelMap::FurthestOpenLevel(store(), latestFile);
    Level* focusButton = nullptr;
    for (int j = 0; genfrom + j < latestFile && j < PageSize(); ++j) {
        eng::GameObject* o = scene().instantiate(levelPrefab, {0, 0, 0}, 0, &gameObject());
        if (!o) break;
        o->setLocalScale({1, 1, 1});
        o->setLocalPosition({startPosition.x + static_cast<float>(j % perRow) * offset.x,
                             startPosition.y - static_cast<float>(j / perRow) * offset.y,
                             startPosition.z});
        if (auto* level = o->getComponent<Level>()) {
            level->number = genfrom + j + 1;
            level->grid = this;
            level->Show();
            if (!focusButton || level->number == furthest) focusButton = level;
        }
        ++placed;
    }
    if (eng::UiButton* b = backButton.get()) b->gameObject().setActive(genfrom > 0);
    if (eng::UiButton* b = nextButton.get())
        b->gameObject().setActive(placed > 0 && genfrom + placed < latestFile);
    if (eng::UiFocusScope* scope = ScopeAbove(&gameObject()); scope && focusButton)
        scope->first = focusButton->gameObject().getComponent<eng::UiButton>();
}

void SelectLevels::Next() { GenerateGrid(firstShownLevelInGrid + PageSize()); }

void SelectLevels::Back() { GenerateGrid(firstShownLevelInGrid - PageSize()); }

}  // namespace riverpop
