/*
 * Builds the popup as a tree: a dark shade at the root, a panel on it, and one card for each entry
 * of the item table. The Shop component is added to the root early, so that its text references
 * can be filled in as the labels are made. Buttons hold no rules of their own; each passes its
 * item's tag to that component. The root is returned switched off and shows only once something
 * activates it.
 */
#include "progress/ShopPopup.h"

#include <string>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"
#include "extras/PlayRewards.h"
#include "progress/GamePopups.h"
#include "progress/MenuPopups.h"
#include "progress/Shop.h"
#include "progress/ShopItems.h"

namespace riverpop {

namespace {

const eng::Color kNote = eng::Color::fromHex(0x6B4029);

void Section(eng::GameObject* panel, const char* name, const char* text, float y) {
    eng::UiText* t = GamePopups::AddText(panel, name, text, 44, {0, y, 0}, 900);
    t->color = kNote;
}

// Starts empty: the pointer goes back to Build, which stores it in the shop so that the text can
// be set later.
eng::UiText* Note(eng::GameObject* card, eng::Vec3 pos) {
    eng::UiText* t = GamePopups::AddText(card, "Note", "", 26, pos, 310);
    t->color = kNote;
    return t;
}

}  // namespace

eng::GameObject* ShopPopup::Build(eng::Scene& scene, eng::GameObject* canvas) {
    eng::GameObject* root = scene.createObject("Shop", canvas);
    // Switched off before any component is added, so the popup stays hidden while it is put
    // together.
    root->setActive(false);
    auto* shade = root->addComponent<eng::UiImage>();
    // Over the whole window, whatever its ratio.
    shade->size = {eng::Canvas::kReferenceWidth * 5, eng::Canvas::kReferenceHeight * 3};
    shade->color = {0.08f, 0.05f, 0.12f, 0.6f};
    shade->raycastTarget = true;
    auto* shop = root->addComponent<Shop>();
    shop->popup = true;

    eng::UiImage* panel = GamePopups::AddImage(root, "Image", "panel", {1020, 1720}, {0, 0, 0});
    // Lets the art stretch to the exact size given instead of keeping the picture's own ratio.
    panel->preserveAspect = false;
    eng::GameObject* p = &panel->gameObject();
    p->addComponent<eng::UiAppear>();
    GamePopups::AddText(p, "Title", "Shop", 84, {0, 760, 0});

    // Balances, and where rewards come from.
    GamePopups::AddImage(p, "GemIcon", "icon_gem", {80, 80}, {-330, 645, 0});
    shop->gemsText = GamePopups::AddText(p, "Gems", "0", 60, {-200, 645, 0}, 180);
    GamePopups::AddImage(p, "RewardIcon", "icon_reward", {84, 84}, {90, 645, 0});
    shop->rewardsText = GamePopups::AddText(p, "Rewards", "0", 60, {190, 645, 0}, 120);
    // Made from the constant, so the label follows a change of the cap.
    GamePopups::AddText(p, "RewardsCap", "of " + std::to_string(PlayRewards::kCap), 40,
                        {300, 640, 0}, 120);
    eng::UiText* how = GamePopups::AddText(p, "HowToEarn",
                                           "Rewards come from play: one for each level won for "
                                           "the first time, and one for each new star.",
                                           31, {0, 560, 0}, 920);
    how->size.y = 90;
    how->color = kNote;

    // The button handlers outlive this function, so they hold a Ref and test it before each call
    // instead of keeping a bare pointer.
    eng::Ref<Shop> ref(shop);
    Section(p, "ForGems", "For gems", 478);
    Section(p, "ForRewards", "For a reward", 150);
    // Counted separately, so gem and reward items may be mixed in the table without leaving holes
    // in either layout.
    int gemIndex = 0, rewardIndex = 0;
    eng::UiButton* first = nullptr;
    for (const ShopItem& item : ShopItems::All()) {
        bool gems = item.pay == ShopItem::Pay::Gems;
        eng::UiImage* card;
        eng::Vec3 icon, title, note, button;
        eng::Vec2 buttonSize;
        std::string name = std::string("Item_") + item.tag;
        if (gems) {
            // Three narrow cards in a row.
            float x = -330.0f + 330.0f * static_cast<float>(gemIndex++);
            // Indexes 0, 1 and 2 give x = -330, 0 and 330. A fourth gem item would land at 660,
            // outside the panel, whose half width is 510.
            card = GamePopups::AddImage(p, name.c_str(), "panel_small", {310, 250}, {x, 305, 0});
            card->color = eng::Color::fromHex(0xFFF4DC);
            // The title sits clear of the focus ring around the button.
            icon = {0, 68, 0};
            title = {0, 0, 0};
            button = {0, -80, 0};
            buttonSize = {230, 76};
        } else {
            // Two columns of wide cards.
            int i = rewardIndex++;
            // The remainder picks the column and the whole division the row: i = 5 gives x = 240,
            // y = 25 - 430 = -405. The eight reward items end at y = -620; a ninth would sit at
            // -835 and hang over the panel's lower edge at -860.
            float x = i % 2 ? 240.0f : -240.0f, y = 25.0f - 215.0f * static_cast<float>(i / 2);
            card = GamePopups::AddImage(p, name.c_str(), "panel_small", {460, 195}, {x, y, 0});
            card->color = eng::Color::fromHex(0xE6F6FF);
            icon = {-160, 0, 0};
            title = {60, 48, 0};
            // Set for reward cards only, so an item that gets a Note below has to be a reward
            // item.
            note = {60, 8, 0};
            button = {60, -48, 0};
            buttonSize = {250, 80};
        }
        card->preserveAspect = false;
        eng::GameObject* c = &card->gameObject();
        GamePopups::AddImage(c, "Icon", item.icon, {gems ? 86.0f : 110.0f, gems ? 86.0f : 110.0f},
                             icon);
        eng::UiText* t = GamePopups::AddText(c, "Title", item.title, gems ? 31.0f : 34.0f, title,
                                             gems ? 290.0f : 300.0f);
        t->size.y = 50;
        if (item.gift == ShopItem::Gift::DailyPack) shop->dailyText = Note(c, note);
        if (item.gift == ShopItem::Gift::InfiniteLife) {
            shop->infiniteText = Note(c, note);
            // The whole card is kept, not just its note, so the shop can reach the offer as one
            // object.
            shop->infinite_life_obj = c;
        }
        std::string buyName = std::string(ButtonPrefix()) + item.tag;
        eng::UiButton* buy = GamePopups::AddButton(c, buyName.c_str(), "button_green",
                                                   std::to_string(item.price), button);
        buy->size = buttonSize;
        // The first item in the table supplies the button handed to the focus scope at the end.
        if (!first) first = buy;
        if (eng::GameObject* label = buy->gameObject().findChild("Text")) {
            auto* lt = label->getComponent<eng::UiText>();
            lt->fontSize = 46;
            lt->size = {120, 64};
            // Shifted right to make room for the coin: the coin covers x from -88 to -32, and the
            // label's box, 120 wide around 28, begins at -32.
            label->setLocalPosition({28, 4, 0});
        }
        GamePopups::AddImage(&buy->gameObject(), "Coin", gems ? "icon_gem" : "icon_reward",
                             {56, 56}, {-60, 2, 0});
        // Each handler captures its own copy of the tag, since the loop's variables are gone by
        // the time a button is pressed.
        std::string tag = item.tag;
        buy->onClick = [ref, tag] {
            if (ref) ref->OnClick(tag);
        };
    }

    eng::UiButton* x = GamePopups::AddButton(p, "Close", "icon_close", "", {440, 775, 0});
    x->size = {110, 110};
    // Shared by the close button and the focus scope, so both ways out run the same CloseMenu.
    auto close = [ref] {
        if (ref) ref->CloseMenu();
    };
    x->onClick = close;
    MenuPopups::AddScope(root, first, close);
    return root;
}

}  // namespace riverpop
