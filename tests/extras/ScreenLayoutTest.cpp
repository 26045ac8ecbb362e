// Every scene and popup on the screens players have, from tall phones to wide desktops:
// nothing of the interface off screen, a round board clear of the top bar, the scenery
// beside a wide layout its own (no picture twice, no camera colour), the fitting going on
// under a pause menu, and the interface over the world it points at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "bubbles/SmoothMove.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiElement.h"
#include "extras/RoundViewFit.h"
#include "level/GameContext.h"
#include "progress/AnimationManager.h"
#include "progress/BoostShop.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"
#include "progress/MenuPopups.h"

namespace riverpop {
namespace {

struct Screen {
    int w, h;
};
// Tall phones, the 9:16 layout, a square window and landscape desktops.
const Screen kScreens[] = {{1080, 2400}, {720, 1600}, {1080, 1920}, {546, 972},
                           {1000, 1000}, {1600, 900}, {1920, 1080}, {2560, 1080}};

std::string name(const Screen& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

struct Fitted {
    explicit Fitted(const Screen& sc, const char* sceneName = "game", int level = 1) {
        SimOptions o;
        o.level = level;
        sim = std::make_unique<SimRunner>(o);
        std::string error;
        ok = sim->start(&error);
        EXPECT_TRUE(ok) << error;
        if (!ok) return;
        scene().setScreenSize({float(sc.w), float(sc.h)});
        if (std::string(sceneName) != "game") scene().loadScene(sceneName);
        for (int i = 0; i < 60; ++i) sim->frame();
    }
    eng::Scene& scene() const { return sim->scene(); }
    std::unique_ptr<SimRunner> sim;
    bool ok = false;
};

// Each level fitted to each screen in turn; `check` may use ASSERT_ to end one case.
template <class Check>
void ForEachLevelOnEveryScreen(std::initializer_list<int> levels, Check check) {
    for (int level : levels)
        for (const Screen& sc : kScreens) {
            SCOPED_TRACE(name(sc) + " level " + std::to_string(level));
            Fitted f(sc, "game", level);
            if (!f.ok) return;
            check(f.scene(), sc);
        }
}

bool under(const eng::GameObject* o, const eng::GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// The interface elements drawn under `root` (the whole interface when null) that reach
// outside the screen, skipping those under `skip` (a scrolling map, a popup's shade).
std::vector<std::string> offScreen(const eng::Scene& s, const eng::GameObject* root,
                                   const std::vector<const eng::GameObject*>& skip) {
    std::vector<std::string> out;
    eng::Vec2 screen = s.screenSize();
    const float tol = 2;
    std::vector<const eng::UiElement*> shown;
    s.forEachObject([&](eng::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const eng::UiElement* e : o.getComponents<eng::UiElement>())
            if (e->enabled() && e->canvas() && !e->canvas()->worldSpace) shown.push_back(e);
    });
    for (const eng::UiElement* e : shown) {
        const eng::GameObject& o = e->gameObject();
        if (root && !under(&o, root)) continue;
        if (std::any_of(skip.begin(), skip.end(),
                        [&](const eng::GameObject* k) { return k && under(&o, k); }))
            continue;
        if (auto* img = dynamic_cast<const eng::UiImage*>(e); img && !img->sprite) continue;
        if (auto* t = dynamic_cast<const eng::UiText*>(e); t && t->text.empty()) continue;
        eng::ScreenRect r = e->screenRect();
        if (r.x < -tol || r.y < -tol || r.x + r.w > screen.x + tol || r.y + r.h > screen.y + tol)
            out.push_back(o.name() + " at " + std::to_string(int(r.x)) + "," +
                          std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
                          std::to_string(int(r.h)));
    }
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += "\n  " + x;
    return s;
}

bool openPopup(eng::Scene& s, const std::string& popup) {
    if (popup == "MenuPause") {
        MenuPopups::OpenPause(s);
    } else if (popup == "BoostShop") {
        eng::GameObject* p = GamePopups::CanvasChild(s, "BoostShop");
        if (!p || !p->getComponent<BoostShop>()) return false;
        p->getComponent<BoostShop>()->SetBoost(BoostType::ColorBallBoost);
    } else if (popup == "MenuPlay") {
        if (!Game(s).InitScript.Instance) return false;
        Game(s).InitScript.Instance->OnLevelClicked(1);
    } else if (!AnimationManager::ShowPopup(s, popup.c_str())) {
        return false;
    }
    for (int i = 0; i < 40; ++i) s.frame(1.0f / 60);  // grown in
    return true;
}

TEST(ScreenLayout, NothingOfTheInterfaceLiesOffScreenInAnySceneOrPopup) {
    struct Case {
        const char* scene;
        int level;
        std::vector<std::string> popups;
    } cases[] = {
        {"menu", 1, {"Settings", "LiveShop", "Tutorial", "QuitGame", "Shop"}},
        {"map", 1, {"LevelGrid", "MenuPlay", "LiveShop", "Shop"}},
        {"game",
         1,
         {"MenuPause", "MenuPreGameOver", "MenuGameOver", "MenuComplete", "PreTutorial",
          "BoostShop", "Tutorial", "Shop", "LiveShop", "LevelCleared", "OutOfMoves"}},
        {"game", 4, {}},
        {"game", 6, {}},
    };
    for (const Screen& sc : kScreens)
        for (const Case& c : cases) {
            SCOPED_TRACE(name(sc) + " " + c.scene + " " + std::to_string(c.level));
            Fitted f(sc, c.scene, c.level);
            if (!f.ok) return;
            eng::Scene& s = f.scene();
            // The map's rows scroll past the edges by design.
            std::vector<const eng::GameObject*> skip{s.find("LevelMap")};
            EXPECT_EQ(joined(offScreen(s, nullptr, skip)), "");
            f.sim->keepPopups();
            for (const std::string& p : c.popups) {
                SCOPED_TRACE(p);
                eng::GameObject* canvas = s.find("Canvas");
                ASSERT_TRUE(openPopup(s, p));
                eng::GameObject* root = canvas ? canvas->findChild(p) : nullptr;
                ASSERT_NE(root, nullptr);
                EXPECT_TRUE(root->activeInHierarchy());
                // Its shade covers any screen on purpose; what it holds must be on it.
                std::vector<const eng::GameObject*> inner;
                for (const eng::GameObject* ch : root->children()) inner.push_back(ch);
                std::vector<std::string> bad;
                for (const eng::GameObject* ch : inner)
                    for (const std::string& b : offScreen(s, ch, {})) bad.push_back(b);
                EXPECT_EQ(joined(bad), "");
                root->setActive(false);
                s.setPaused(false);
                for (int i = 0; i < 5; ++i) s.frame(1.0f / 60);
            }
        }
}

// The wheel of a round level, as built, lies below the top bar and inside the view on
// every screen: on 9:16 and wider the view grows upwards for it.
TEST(ScreenLayout, ARoundBoardStaysClearOfTheTopBar) {
    ForEachLevelOnEveryScreen({6, 38}, [](eng::Scene& s, const Screen& sc) {
        eng::Camera* cam = s.mainCamera();
        eng::GameObject* bar = s.find("hudBar");
        eng::GameObject* balls = s.find("-Ball");
        ASSERT_TRUE(cam && bar && balls);
        float barBottom = bar->getComponent<eng::UiImage>()->screenRect().y +
                          bar->getComponent<eng::UiImage>()->screenRect().h;
        eng::Vec2 view = cam->viewSizeWorld();
        EXPECT_GE(view.x, 7.2f - 1e-3f);
        eng::Vec3 c = cam->gameObject().position();
        // The launcher's bottom edge stays where the layout has it.
        EXPECT_LE(c.y - view.y * 0.5f, -6.4f + 1e-3f);
        int hidden = 0;
        for (const eng::GameObject* b : balls->children()) {
            eng::Vec2 top = cam->worldToScreen(b->position() + eng::Vec3{0, 0.32f, 0});
            if (top.y < barBottom) ++hidden;
        }
        EXPECT_EQ(hidden, 0) << "bubbles under the top bar";
        // The board keeps most of its size: the view grows no more than it must.
        EXPECT_LE(view.y, 12.8f * 1.2f * std::max(1.0f, (float(sc.h) / sc.w) / (16.0f / 9)));
    });
}

TEST(ScreenLayout, AViewGrownForTheWheelKeepsItsBottomAndClearsTheBar) {
    struct Case {
        float fitted, reach, barPx, screenH, size, centre;
    } cases[] = {
        // 9:16: the bar takes 220 of 1920 pixels; the wheel reaches 5.56.
        {6.4f, 5.56f, 220, 1920, (5.56f + 6.4f) / (2 * (1 - 220.0f / 1920)), 0},
        // A tall phone: its view already clears the wheel.
        {8.0f, 5.56f, 220, 1600, 8.0f, 0},
        // Low enough already: nothing changes.
        {6.4f, 4.0f, 220, 1920, 6.4f, 0},
    };
    for (const Case& c : cases) {
        eng::Vec2 v = RoundViewFit::Fit(c.fitted, 0, c.reach, c.barPx, c.screenH);
        EXPECT_NEAR(v.x, c.size, 1e-4f);
        EXPECT_NEAR(v.y - v.x, -c.fitted, 1e-4f) << "the bottom edge moved";
        float barBottom = v.y + v.x - 2 * v.x * c.barPx / c.screenH;
        EXPECT_GE(barBottom, c.reach - 1e-4f);
    }
}

// Beside a wide layout: the scene's own scenery, switched on only as far as the view
// reaches, no picture twice, and no camera colour anywhere on the screen's edges.
TEST(ScreenLayout, WideScreensShowSceneryOfTheirOwnBesideTheLayout) {
    for (const char* sceneName : {"menu", "map", "game"})
        for (const Screen& sc : kScreens) {
            SCOPED_TRACE(name(sc) + " " + sceneName);
            Fitted f(sc, sceneName);
            if (!f.ok) return;
            eng::Scene& s = f.scene();
            eng::Camera* cam = s.mainCamera();
            eng::GameObject* bg = s.find("Background");
            ASSERT_TRUE(cam && bg);
            float halfView = cam->viewSizeWorld().x * 0.5f;
            std::set<const eng::Sprite*> shown{
                bg->getComponent<eng::SpriteRenderer>()->sprite.get()};
            int sides = 0;
            for (const eng::GameObject* side : bg->children()) {
                auto* sr = side->getComponent<eng::SpriteRenderer>();
                float half = sr->drawSize().x * std::fabs(side->lossyScale().x) * 0.5f;
                bool reached = std::fabs(side->position().x) - half < halfView;
                EXPECT_EQ(side->activeSelf(), reached);
                if (!side->activeSelf()) continue;
                ++sides;
                EXPECT_TRUE(shown.insert(sr->sprite.get()).second) << "a picture twice";
            }
            if (sc.w * 16 <= sc.h * 9) {
                EXPECT_EQ(sides, 0) << "portrait draws no scenery beside";
                // Nor the meadow beside the map: its edge tucked under the river is no
                // reason for a screenful of raster.
                int meadows = 0;
                s.forEachObject([&](const eng::GameObject& o) {
                    if (o.name() == "Meadow" && o.activeInHierarchy()) ++meadows;
                });
                EXPECT_EQ(meadows, 0) << "meadow on a portrait screen";
            }
            std::vector<uint32_t> px;
            std::string error;
            int W = sc.w / 4, H = sc.h / 4;
            ASSERT_TRUE(eng::renderScenePixels(s, W, H, px, &error)) << error;
            uint32_t camColour = 0xff000000u | (uint32_t(cam->background.r * 255 + 0.5f) << 16) |
                                 (uint32_t(cam->background.g * 255 + 0.5f) << 8) |
                                 uint32_t(cam->background.b * 255 + 0.5f);
            int plain = 0;
            for (int y = 0; y < H; y += 3)
                for (int x : {0, W - 1})
                    if ((px[size_t(y) * W + x] | 0xff000000u) == camColour) ++plain;
            EXPECT_EQ(plain, 0) << "camera colour at the edges";
            if (std::string(sceneName) == "map" && sc.w * 9 > sc.h * 16) {
                // Meadow beside the river, not the title's sky: green over red and blue.
                int sky = 0;
                for (int y = 0; y < H; y += 7) {
                    uint32_t p = px[size_t(y) * W + 2];
                    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                    if (!(g > r && g > b)) ++sky;
                }
                EXPECT_EQ(sky, 0) << "not meadow beside the map";
            }
        }
}

// The map's rows and their meadows cover the scene's own background on every screen of the
// table (it is then not drawn, nor rasterised); a window wider still shows it beside them.
TEST(ScreenLayout, TheMapCoversTheScenesBackgroundUnlessTheViewReachesPastIt) {
    std::vector<Screen> screens(std::begin(kScreens), std::end(kScreens));
    screens.push_back({4400, 900});
    for (const Screen& sc : screens) {
        SCOPED_TRACE(name(sc));
        Fitted f(sc, "map");
        if (!f.ok) return;
        eng::Scene& s = f.scene();
        eng::GameObject* bg = s.find("Background");
        ASSERT_NE(bg, nullptr);
        const bool wider = sc.w * 900 > sc.h * 4000;
        EXPECT_EQ(bg->getComponent<eng::SpriteRenderer>()->enabled(), wider);
        for (const eng::GameObject* side : bg->children())
            EXPECT_EQ(side->getComponent<eng::SpriteRenderer>()->enabled(), wider);
        // Resized to the design's screen, the map covers it again.
        s.setScreenSize({1080, 1920});
        f.sim->frame();
        EXPECT_FALSE(bg->getComponent<eng::SpriteRenderer>()->enabled());
    }
}

// The map's rows are made during a frame: a meadow piece left on until the fill's first
// look is drawn in that frame, two screenfuls of raster on a portrait screen.
TEST(ScreenLayout, APortraitMapDrawsNoMeadowFromItsFirstFrame) {
    SimOptions o;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    sim.scene().setScreenSize({1080, 1920});
    sim.scene().loadScene("map");
    for (int frame = 0; frame < 5; ++frame) {
        sim.frame();
        int meadows = 0, rows = 0;
        sim.scene().forEachObject([&](const eng::GameObject& g) {
            if (g.name() == "MapRow" && g.activeInHierarchy()) ++rows;
            if (g.name() == "Meadow" && g.activeInHierarchy()) ++meadows;
        });
        EXPECT_EQ(meadows, 0) << "frame " << frame << ", " << rows << " rows";
    }
}

// A window resized under the pause menu is fitted at once: the whole board in view, the
// picture covering it.
TEST(ScreenLayout, AResizeUnderThePauseMenuFitsAtOnce) {
    Fitted f({1600, 900});
    if (!f.ok) return;
    eng::Scene& s = f.scene();
    f.sim->keepPopups();
    MenuPopups::OpenPause(s);
    for (int i = 0; i < 5; ++i) s.frame(1.0f / 60);
    ASSERT_TRUE(s.paused());
    for (const Screen& sc : kScreens) {
        SCOPED_TRACE(name(sc));
        s.setScreenSize({float(sc.w), float(sc.h)});
        s.frame(1.0f / 60);
        eng::Camera* cam = s.mainCamera();
        eng::Vec2 view = cam->viewSizeWorld();
        EXPECT_GE(view.x, 7.2f - 1e-3f);
        EXPECT_GE(view.y, 12.8f - 1e-3f);
        // (Within a tenth of a pixel: the camera rounds its view to whole reference pixels.)
        EXPECT_GE(12.8f * s.find("Background")->localScale().x, view.y - 5e-3f);
        eng::ScreenRect bar = s.find("hudBar")->getComponent<eng::UiImage>()->screenRect();
        EXPECT_NEAR(bar.y, 0.0f, sc.h * 0.004f);
    }
}

// The swap and boost buttons sit over the launcher, and a goal marker flies to the goal
// icon, whatever the view (a round board's grown one included).
TEST(ScreenLayout, TheInterfaceStaysOverTheWorldItPointsAt) {
    ForEachLevelOnEveryScreen({1, 6}, [](eng::Scene& s, const Screen&) {
        eng::Camera* cam = s.mainCamera();
        eng::GameObject* change = s.find("Change");
        eng::GameObject* next = s.find("boxSecond");
        ASSERT_TRUE(cam && change && next);
        eng::Vec2 want = cam->worldToScreen(next->position());
        eng::Vec3 p = change->position();
        eng::Vec2 screen = s.screenSize();
        float k = std::min(screen.x / 1080.0f, screen.y / 1920.0f);
        EXPECT_NEAR(screen.x * 0.5f + p.x * k, want.x, 1.5f);
        EXPECT_NEAR(screen.y * 0.5f - p.y * k, want.y, 1.5f);
        // A goal marker made now aims at the icon.
        eng::GameObject* star = s.instantiate("Prefabs/TargetStar", {0, 0, 0});
        ASSERT_NE(star, nullptr);
        s.frame(1.0f / 60);
        auto* move = star->getComponentInChildren<SmoothMove>();
        ASSERT_NE(move, nullptr);
        eng::ScreenRect icon = s.find("goalIcon")->getComponent<eng::UiImage>()->screenRect();
        eng::Vec2 at = cam->worldToScreen(move->targetPos);
        EXPECT_NEAR(at.x, icon.x + icon.w * 0.5f, 1.5f);
        EXPECT_NEAR(at.y, icon.y + icon.h * 0.5f, 1.5f);
    });
}

}  // namespace
}  // namespace riverpop
