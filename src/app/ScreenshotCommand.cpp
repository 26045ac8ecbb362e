/*
 * Renders one picture of the game to a PNG file without a window. The options are read first, then
 * a SimRunner starts the level, and the requested scene, throws, extra frames, popup and purchases
 * are applied in that fixed order before the render. Bad options throw UsageError, a failed start
 * returns 2, a failed render returns 1, and on success the picture's path is printed.
 */
#include "app/ScreenshotCommand.h"

#include <iostream>

#include "app/AppConfig.h"
#include "app/CommandLine.h"
#include "app/SimCommand.h"
#include "app/SimRunner.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "level/GameContext.h"
#include "progress/AnimationManager.h"
#include "progress/BoostShop.h"
#include "progress/GamePopups.h"
#include "progress/InitScript.h"
#include "progress/MenuPopups.h"

namespace riverpop {

int RunScreenshotCommand(const std::string& argv0, const std::vector<std::string>& args,
                         std::ostream& out, std::ostream& err) {
    SimOptions o;
    std::string outPath, sceneName = "game", assets, popup;
    // Bought in the open shop just before the picture, so that its message shows.
    std::vector<std::string> buys;
    // Defaults: 150 settling frames and a portrait picture of 1080 by 1920, each replaced by its
    // option.
    int frames = 150, w = 1080, h = 1920;
    CommandLine cl(args);
    while (!cl.done()) {
        std::string a = cl.next();
        if (a == "--level")
            o.level = CommandLine::parseInt(a, cl.value(a), 1, 1000000);
        else if (a == "--out")
            outPath = cl.value(a);
        else if (a == "--frames")
            frames = CommandLine::parseInt(a, cl.value(a), 0, 100000);
        else if (a == "--size")
            CommandLine::parseSize(a, cl.value(a), w, h);
        else if (a == "--scene") {
            sceneName = cl.value(a);
            // Checked here because the name goes straight to loadScene further down.
            if (sceneName != "menu" && sceneName != "map" && sceneName != "game")
                throw UsageError{"--scene: expected menu, map or game, got '" + sceneName + "'"};
        } else if (a == "--seed")
            o.seed = CommandLine::parseSeed(a, cl.value(a));
        else if (a == "--data-dir")
            o.dataDir = cl.value(a);
        else if (a == "--levels")
            o.levelsDir = cl.value(a);
        else if (a == "--assets")
            assets = cl.value(a);
        else if (a == "--popup")
            popup = cl.value(a);
        else if (a == "--shot")
            o.shots.push_back(ParseShot(cl.value(a)));
        else if (a == "--buy")
            buys.push_back(cl.value(a));
        else if (a == "--gems")
            o.gems = CommandLine::parseInt(a, cl.value(a), 0, 1000000000);
        else if (a == "--rewards")
            o.rewards = CommandLine::parseInt(a, cl.value(a), 0, 1000);
        else
            throw UsageError{"screenshot: unknown option '" + a + "'"};
    }
    // Refused before the simulator is built, so a missing output name costs no level load.
    if (outPath.empty()) throw UsageError{"screenshot: --out FILE.png is required"};
    o.assetsDir = eng::Resources::locateAssets(argv0, assets, AppConfig().dataFolder);
    SimRunner sim(o);
    std::string error;
    if (!sim.start(&error)) {
        err << "riverpop: " << error << "\n";
        return 2;
    }
    // The scene fits itself to the picture's ratio, as it does to a window's.
    sim.scene().setScreenSize({static_cast<float>(w), static_cast<float>(h)});
    // start() has already loaded the game scene, so only the other scenes need a load here.
    if (sceneName != "game") sim.scene().loadScene(sceneName);
    // Plays the throws to their end first; the frames below are counted from there, not from the
    // start of the level.
    if (!o.shots.empty()) sim.run();
    for (int i = 0; i < frames; ++i) sim.frame();
    if (!popup.empty()) {
        // Opened as the game opens it: the pause menu pauses the level under it.
        eng::Scene& s = sim.scene();
        // Has to come before the popup opens: the simulator's frame hook answers popups after each
        // game frame, and would click away the very one the picture is meant to show.
        sim.keepPopups();
        // Some popups need more than being shown: the pause menu goes through OpenPause, the boost
        // shop needs a boost chosen and the play menu needs a level, with level 1 standing in when
        // none was given. Other names go to ShowPopup, whose failure is reported as a usage error.
        if (popup == "MenuPause")
            MenuPopups::OpenPause(s);
        else if (eng::GameObject* p =
                     popup == "BoostShop" ? GamePopups::CanvasChild(s, popup.c_str()) : nullptr;
                 p && p->getComponent<BoostShop>())
            p->getComponent<BoostShop>()->SetBoost(BoostType::ColorBallBoost);
        else if (popup == "MenuPlay" && Game(s).InitScript.Instance)
            Game(s).InitScript.Instance->OnLevelClicked(o.level > 0 ? o.level : 1);
        else if (!AnimationManager::ShowPopup(s, popup.c_str()))
            throw UsageError{"--popup: the " + s.sceneName() + " scene has no popup '" + popup +
                             "'"};
        // Long enough for the popup to grow in.
        for (int i = 0; i < 40; ++i) s.frame(1.0f / 60);
    }
    // The second argument leaves the shop open, since closing it would take the message out of the
    // picture.
    for (const std::string& tag : buys) sim.buy(tag, true);
    // A few frames let the message appear; without purchases the scene is rendered as it stands.
    if (!buys.empty())
        for (int i = 0; i < 15; ++i) sim.frame();
    if (!eng::renderSceneToPng(sim.scene(), w, h, outPath, &error)) {
        err << "riverpop: " << error << "\n";
        return 1;
    }
    out << outPath << "\n";
    return 0;
}

}  // namespace riverpop
