#include "progress/LevelMapItem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "progress/InitScript.h"
#include "progress/LevelMap.h"

namespace riverpop {

namespace {

// The river's centre line in a tile (scripts/map-tiles.py): 300 px either side of the
// middle, one and a half waves per tile, swaying the other way in every other row.
constexpr float kAmplitude = 300.0f;
constexpr float kWaves = 1.5f;
constexpr float kPi = 3.14159265358979f;
const eng::Color kLockedInk = eng::Color::fromHex(0x6B5D50);

}  // namespace

eng::Vec2 LevelMapItem::ButtonPlace(int rowIndex, int i) {
    // Each button (and its stars) whole inside its own row: the row above is drawn over it.
    float t = 0.0625f + 0.125f * static_cast<float>(i);
    float side = rowIndex % 2 == 0 ? 1.0f : -1.0f;
    float x = side * kAmplitude * std::sin(2 * kPi * kWaves * t);
    return {x, kRowHeight * (t - 0.5f)};
}

void LevelMapItem::SetMapInfo(int index, int levelNum) {
    mapIndex = index;
    if (auto* art = gameObject().getComponent<eng::UiImage>()) {
        // Even rows sway right first, odd rows left, row -1 included.
        art->sprite = riverSprites[(index % 2 + 2) % 2];
    }
    for (size_t i = 0; i < meadows.size(); ++i)
        if (eng::UiImage* m = meadows[i].get())
            m->sprite = meadowSprites[((i == 0 || i == 3) ? 1 : 0) ^ ((index % 2 + 2) % 2)];
    const eng::Store& st = store();
    for (size_t i = 0; i < btnObjArray.size(); ++i) {
        eng::GameObject* b = btnObjArray[i].get();
        if (!b) continue;
        int level = LevelAt(static_cast<int>(i));
        bool shown = level >= 1 && level <= levelNum;
        b->setActive(shown);
        if (!shown) continue;
        b->setName("level" + std::to_string(level));
        eng::Vec2 place = ButtonPlace(index, static_cast<int>(i));
        b->setLocalPosition({place.x, place.y, 0});
        b->setLocalScale({1, 1, 1});
        bool open = LevelMap::IsOpen(st, level);
        auto* button = b->getComponent<eng::UiButton>();
        if (button) {
            button->interactable = open;
            button->sprite = open ? openSprite : lockedSprite;
        }
        // Locked levels keep their number: the player sees how far the river goes.
        if (eng::GameObject* num = b->findChild("num"))
            if (auto* t = num->getComponent<eng::UiText>()) {
                t->text = std::to_string(level);
                t->color = open ? eng::Color::white() : kLockedInk;
                t->outline = open ? eng::Color::fromHex(0x2e2340) : eng::Color{0, 0, 0, 0};
            }
        if (eng::GameObject* lock = b->findChild("lock")) lock->setActive(!open);
        int stars = open ? InitScript::StoredStars(st, level) : 0;
        for (int j = 1; j <= 3; ++j) {
            eng::GameObject* star = b->findChild("Star" + std::to_string(j));
            if (!star) continue;
            star->setActive(open);
            if (auto* img = star->getComponent<eng::UiImage>())
                img->sprite = stars >= j ? starOn : starOff;
        }
    }
}

void LevelMapItem::clickStartLevel(int index) {
    LevelMap* m = map.get();
    // The end of a drag over a button is no choice of that level.
    if (m && m->WasDragged()) return;
    int level = LevelAt(index);
    if (level < 1 || (m && level > m->levelNum)) return;
    eng::Scene& s = scene();
    if (SoundBase* sounds = Game(s).SoundBase.Instance.get()) sounds->Play(sounds->click);
    InitScript* profile = Game(s).InitScript.Instance.get();
    if (!profile) return;
    // The start menu opens; its Play spends the life.
    profile->OnLevelClicked(level);
}

}  // namespace riverpop
