/*
 * Shows one page at a time from two parallel tables, labels and pictures. Enabling picks the page:
 * the remembered one when browsing, otherwise the level's own. Every page change goes through
 * ShowPage, which limits the index, stores it and fills whichever widgets are set. A level without
 * a page hides the popup at once.
 */
#include "progress/Tutorial.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "progress/GamePopups.h"

namespace riverpop {

int Tutorial::EntryForLevel(int level) {
    // Entries run on without gaps while levels skip: level 8 gives 7, level 9 gives -1, level 11
    // gives 8.
    if (level >= 1 && level <= 8) return level - 1;
    switch (level) {
        case 11:
            return 8;
        case 15:
            return 9;
        case 17:
            return 10;
        case 26:
            return 11;
        case 41:
            return 12;
        default:
            return -1;
    }
}

int Tutorial::PageCount() const {
    // The shorter table decides: 13 labels with 10 pictures make 10 pages.
    return static_cast<int>(labels.size() < pictures.size() ? labels.size() : pictures.size());
}

bool Tutorial::HasPage(int level) const {
    int e = EntryForLevel(level);
    // A table shorter than the levels it names is never read past its end.
    return e >= 0 && e < PageCount();
}

void Tutorial::onEnable() {
    if (browse) {
        ShowPage(page);
        return;
    }
    int level = GamePopups::CurrentLevel(scene());
    if (HasPage(level)) {
        ShowPage(EntryForLevel(level));
        return;
    }
    // No page for this level: play starts, unless the level is still setting up.
    GameState st = Game(*this).GamePlay.GameStatus();
    // Any other state is left as it is.
    if (st == GameState::PreTutorial || st == GameState::Tutorial)
        Game(*this).GamePlay.SetGameStatus(GameState::Playing);
    gameObject().setActive(false);
}

void Tutorial::ShowPage(int entry) {
    int n = PageCount();
    if (n == 0) return;
    if (entry < 0) entry = 0;
    if (entry >= n) entry = n - 1;
    page = entry;
    size_t i = static_cast<size_t>(entry);
    if (label) label->text = labels[i];
    if (picture) picture->sprite = pictures[i];
    if (pageText) pageText->text = std::to_string(entry + 1) + " / " + std::to_string(n);
}

void Tutorial::NextPage() {
    GamePopups::PlayClick(scene());
    ShowPage(page + 1 < PageCount() ? page + 1 : 0);
}

void Tutorial::PrevPage() {
    GamePopups::PlayClick(scene());
    // Wraps from the first page to the last; with no pages this passes -1, and ShowPage returns
    // before using it.
    ShowPage(page > 0 ? page - 1 : PageCount() - 1);
}

}  // namespace riverpop
