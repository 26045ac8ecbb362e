/*
 * Lets JavaScript on the page drive and read the running game through three C functions that share
 * one state, reached through a pointer that is null until Attach runs. Clicks and queries act at
 * once, inside the call. Throws and swaps are only parsed and queued by the call; a hook at the
 * end of each frame takes at most one from the queue, and only while the launch gate is open.
 * Throws then become pointer input at a screen point, worked out on that frame, so a cell is aimed
 * at where it stands at that moment.
 */
#include "app/WebHooks.h"

#include <emscripten.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LaunchGate.h"
#include "app/ProfileCommand.h"
#include "app/SimCommand.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/GameTypes.h"
#include "level/JsonText.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {

// The page has one game, and JavaScript calls in without a handle to it.
struct Hooked {
    eng::Scene* scene = nullptr;
    eng::Store* store = nullptr;
    std::deque<SimShot> queue;
    // Counts throws whose pointer input was sent; swaps and throws with no screen point leave it
    // unchanged.
    int given = 0;
    // Owns the text behind the pointer the last query returned, so it must outlive that call.
    std::string reply;
};
Hooked* hooked = nullptr;

// The popups whose showing a script waits on.
const char* const kPopups[] = {"QuitGame",        "MenuPlay",     "PreTutorial", "Tutorial",
                               "MenuPreGameOver", "MenuGameOver", "MenuComplete"};

eng::GameObject* activeChild(eng::GameObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    eng::GameObject* c = parent->findChild(name);
    return c && c->activeInHierarchy() ? c : nullptr;
}

// Walks the tree depth first with its own stack and skips whole inactive branches. Children are
// pushed in order and popped from the back, so among several matches under one parent the last
// child wins. An object with the right name but no enabled button does not end the search.
eng::UiButton* activeButton(eng::GameObject* root, const std::string& name) {
    if (!root || !root->activeInHierarchy()) return nullptr;
    std::vector<eng::GameObject*> stack{root};
    while (!stack.empty()) {
        eng::GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (o->name() == name)
            if (auto* b = o->getComponent<eng::UiButton>(); b && b->isActiveAndEnabled()) return b;
        for (auto* c : o->children()) stack.push_back(c);
    }
    return nullptr;
}

// "Button" on the canvas, or "Popup/Button" inside that active popup of it.
eng::UiButton* buttonAt(const std::string& path) {
    std::string name = path;
    eng::GameObject* root = hooked->scene->find("Canvas");
    // Splits at the first slash only: "A/B/C" looks in popup "A" for a button named "B/C". A popup
    // that is not active leaves root null, which activeButton answers with null.
    if (size_t slash = name.find('/'); slash != std::string::npos) {
        root = activeChild(root, name.substr(0, slash));
        name = name.substr(slash + 1);
    }
    return activeButton(root, name);
}

// Where a throw's aim (a point, or a cell's centre) is on the screen; nothing when its
// cell or the camera is missing.
std::optional<eng::Vec2> shotOnScreen(eng::Scene& scene, const SimShot& shot) {
    eng::Vec3 aim{shot.x, shot.y, 0};
    if (shot.atCell) {
        eng::GameObject* cell =
            Game(scene).creatorBall.Instance
                ? Game(scene).creatorBall.Instance->GetSquare(shot.row, shot.col)
                : nullptr;
        if (!cell) return std::nullopt;
        aim = cell->position();
    }
    eng::Camera* cam = eng::Camera::main(scene);
    if (!cam) return std::nullopt;
    return cam->worldToScreen(aim);
}

// Where a button's centre, or a world point ("X,Y", "@R,C"), is on the logical screen, so
// that a test can put real mouse and touch events there; {} when there is no such thing.
std::string whereJson(eng::Scene& scene, const std::string& what) {
    eng::Vec2 at;
    // Buttons are tried first; the text is parsed as a point only when no active button matches.
    if (eng::UiButton* button = buttonAt(what)) {
        eng::ScreenRect r = button->screenRect();
        // The rectangle's origin is a corner: x 100 with w 40 gives 120.
        at = {r.x + r.w / 2, r.y + r.h / 2};
    } else {
        SimShot point;
        try {
            point = ParseShot(what);
        } catch (const UsageError&) {
            return "{}";
        }
        std::optional<eng::Vec2> screen = shotOnScreen(scene, point);
        if (!screen) return "{}";
        at = *screen;
    }
    nlohmann::ordered_json j;
    j["x"] = at.x;
    j["y"] = at.y;
    j["screen_w"] = scene.screenSize().x;
    j["screen_h"] = scene.screenSize().y;
    return JsonText::Line(j);
}

// At the end of a game frame, as the simulator gives its throws.
void giveQueuedShot(eng::Scene& scene) {
    if (!hooked || hooked->queue.empty() || !LaunchGateOpen(scene)) return;
    SimShot shot = hooked->queue.front();
    // The step leaves the queue before it is tried, so one that cannot be made is dropped and does
    // not hold up those behind it. The copy above is needed because popping destroys the front
    // element.
    hooked->queue.pop_front();
    if (shot.swap) {
        if (eng::UiButton* swap = activeButton(scene.find("Canvas"), "Change")) swap->click();
        return;
    }
    std::optional<eng::Vec2> p = shotOnScreen(scene, shot);
    if (!p) return;
    scene.input().pointerPress(*p);
    scene.input().pointerRelease(*p);
    ++hooked->given;
}

std::string stateJson(eng::Scene& scene) {
    nlohmann::ordered_json s;
    s["scene"] = scene.sceneName();
    s["frames"] = scene.frameCount();
    // Outside the "game" scene these keys are absent, not zero, so a reader must check "scene"
    // first.
    if (scene.sceneName() == "game") {
        mainscript* ms = Game(scene).mainscript.Instance.get();
        s["level"] = hooked->store->getInt("OpenLevel", 0);
        s["state"] = GameStateName(Game(scene).GamePlay.GameStatus());
        s["score"] = Game(scene).mainscript.score;
        s["stars"] = ms ? ms->stars : 0;
        s["moves_left"] = static_cast<int>(Game(scene).LevelData.LimitAmount());
        s["gate_open"] = LaunchGateOpen(scene);
    }
    s["shots_queued"] = hooked->queue.size();
    s["shots_given"] = hooked->given;
    nlohmann::ordered_json popups = nlohmann::ordered_json::array();
    eng::GameObject* canvas = scene.find("Canvas");
    for (const char* name : kPopups)
        if (activeChild(canvas, name)) popups.push_back(name);
    s["popups"] = popups;
    return JsonText::Line(s);
}

}  // namespace

void WebHooks::Attach(eng::Scene& scene, eng::Store& store) {
    // Static, so the pointer and the frame hook stay valid after Attach returns. A second call
    // would switch scene and store but keep the queue and the count.
    static Hooked state;
    state.scene = &scene;
    state.store = &store;
    hooked = &state;
    scene.setFrameEndHook(giveQueuedShot);
}

}  // namespace riverpop

extern "C" {

EMSCRIPTEN_KEEPALIVE int riverpop_shot(const char* text) {
    using namespace riverpop;
    if (!hooked || !text) return 2;
    try {
        SimShot swap;
        swap.swap = true;
        // "swap" is tested first and never reaches ParseShot. When parsing throws, nothing has
        // been queued, and the catch keeps the error from crossing into JavaScript.
        hooked->queue.push_back(std::string(text) == "swap" ? swap : ParseShot(text));
    } catch (const UsageError&) {
        return 2;
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE int riverpop_click(const char* path) {
    using namespace riverpop;
    if (!hooked || !path) return 1;
    eng::UiButton* button = buttonAt(path);
    if (!button) return 1;
    button->click();
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* riverpop_query(const char* what) {
    using namespace riverpop;
    if (!hooked || !what) return "{}";
    const std::string w = what;
    if (w == "state")
        hooked->reply = stateJson(*hooked->scene);
    else if (w == "profile")
        hooked->reply = ProfileJson(*hooked->store);
    else if (w.rfind("where ", 0) == 0)
        hooked->reply = whereJson(*hooked->scene, w.substr(6));
    else
        hooked->reply = "{}";
    // Valid only until the next query overwrites reply; the caller must copy the text before
    // asking again.
    return hooked->reply.c_str();
}

}  // extern "C"
