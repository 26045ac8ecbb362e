#include "app/PlayCommand.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/AppConfig.h"
#include "app/CommandLine.h"
#include "app/JournalFiles.h"
#include "app/ReplayFeeder.h"
#include "app/SimRunner.h"
#include "engine/Camera.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SdlAudioOut.h"
#include "engine/SdlRenderer.h"
#include "engine/SdlWindow.h"
#include "engine/Store.h"
#include "extras/SoundSynth.h"
#include "level/GameContext.h"
#include "level/mainscript.h"
#include "progress/SystemClock.h"
#include "scenes/GameScene.h"

namespace riverpop {

namespace {
// This very program, to start again as the window's OpenGL probe.
std::string SelfPath(const std::string& argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.string();
    return argv0.find('/') != std::string::npos ? argv0 : std::string();
}
}  // namespace

int RunPlayCommand(const std::string& argv0, const std::vector<std::string>& args, std::ostream&,
                   std::ostream& err, const SimOptions* replay) {
    const uint64_t started = SDL_GetPerformanceCounter();
    int level = 0;
    std::string dataDir, assets;
    uint64_t seed = static_cast<uint64_t>(SDL_GetPerformanceCounter());
    eng::WindowOptions win;
    win.iconSprite = "game_icon";
    CommandLine cl(args);
    while (!cl.done()) {
        std::string a = cl.next();
        if (a == "--level")
            level = CommandLine::parseInt(a, cl.value(a), 1, 1000000);
        else if (a == "--data-dir")
            dataDir = cl.value(a);
        else if (a == "--assets")
            assets = cl.value(a);
        else if (a == "--seed")
            seed = CommandLine::parseSeed(a, cl.value(a));
        else if (a == "--size")
            CommandLine::parseSize(a, cl.value(a), win.width, win.height);
        else if (a == "--fullscreen")
            win.fullscreen = true;
        else
            throw UsageError{"unknown option '" + a + "' (try --help)"};
    }
    const eng::EngineConfig& config = AppConfig();
    // A replay plays on a profile of its own, so that the player's is never touched.
    std::string tempDir;
    if (replay) {
        level = replay->level;
        seed = replay->seed;
        assets = replay->assetsDir;
        dataDir = replay->dataDir;
        if (dataDir.empty()) {
            char templ[] = "/tmp/riverpop-replay-XXXXXX";
            if (!mkdtemp(templ)) {
                err << "riverpop: replay: cannot make a temporary data directory\n";
                return 1;
            }
            tempDir = dataDir = templ;
        }
    }
    struct RemoveTemp {
        std::string dir;
        ~RemoveTemp() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } removeTemp{tempDir};
    if (dataDir.empty()) dataDir = eng::Store::defaultDataDir(config.dataFolder);
    auto store = eng::Store::open(dataDir, err);
    eng::Resources resources(eng::Resources::locateAssets(argv0, assets, config.dataFolder));
    eng::SdlAudioOut audio(config);
    eng::Scene scene(eng::SceneServices{store.get(), &resources, &audio, &config});
    GameOptions game;
    // The development keys (W, L, D, M) are for the developer's own window only.
    game.developmentKeys = std::getenv("RIVERPOP_DEV") != nullptr;
    game.clock = std::make_shared<SystemClock>();
    GameContext::Create(scene, game);
    scene.random().setSeed(seed);
    // Every level seeded at its load (the first with this seed) and journalled.
    Journal& journal = Game(scene).Journal;
    journal.recording = true;
    journal.firstSeed = seed;
    std::unique_ptr<ReplayFeeder> feeder;
    if (replay) {
        feeder = std::make_unique<ReplayFeeder>(replay->shots, replay->startAt, replay->continues,
                                                [&scene](eng::Vec3 aim) {
                                                    eng::Camera* cam = eng::Camera::main(scene);
                                                    if (!cam) return;
                                                    eng::Vec2 p = cam->worldToScreen(aim);
                                                    scene.input().pointerPress(p);
                                                    scene.input().pointerRelease(p);
                                                });
        // The recorded level only: what the player plays after it is theirs.
        scene.setFrameEndHook([&feeder, play = uint64_t{0}](eng::Scene& s) mutable {
            if (s.sceneName() != "game") return;
            if (!play) play = Game(s).Journal.plays;
            if (Game(s).Journal.plays != play) return;
            feeder->handlePopups(s);
            feeder->afterFrame(s);
        });
    }
    GameScene::RegisterAll(scene);
    eng::SdlWindow::setGlProbeProgram(SelfPath(argv0));
    eng::SdlWindow window(scene);
    std::string error;
    if (!window.open(win, &error)) {
        err << "riverpop: " << error << "\n";
        return 1;
    }
    if (level > 0) {
        store->setInt("OpenLevel", level);
        scene.loadScene("game");
    } else {
        scene.loadScene("menu");
    }
    // The music asked for by the scene is being made; the effects follow behind it.
    std::vector<std::shared_ptr<const eng::AudioClip>> clips;
    for (const std::string& name : SoundSynth::ClipNames()) clips.push_back(resources.clip(name));
    audio.prepareInBackground(std::move(clips));
    // For bench/window.sh: what the window did, written when it closes.
    const char* statsFile = std::getenv("RIVERPOP_WINDOW_STATS");
    auto writeStats = [&] {
        if (!statsFile || !*statsFile) return;
        std::ofstream f(statsFile);
        const auto& st = window.renderer()->stats();
        f << "{\"frames\": " << window.framesRun()
          << ", \"presented\": " << window.framesPresented()
          << ", \"partial\": " << st.partialFrames << ", \"unchanged\": " << st.unchangedFrames
          << ", \"game_frames\": " << scene.frameCount()
          << ", \"sprite_MB\": " << st.spriteBytes / 1048576.0
          << ", \"text_MB\": " << st.textBytes / 1048576.0 << ", \"first_frame_ms\": "
          << (window.firstPresentCounter() ? double(window.firstPresentCounter() - started) *
                                                 1000.0 / double(SDL_GetPerformanceFrequency())
                                           : -1.0)
          << "}\n";
    };
    uint64_t written = 0, plays = 0;
    std::string journalPath;
    bool journalFailed = false;
    auto writeJournal = [&] {
        if (replay || journal.level <= 0 || journal.revision == written || journalFailed) return;
        bool fresh = journal.plays != plays;
        if (fresh) {
            plays = journal.plays;
            journalPath = JournalFiles::NewPath(dataDir, journal.level, plays);
        }
        std::string problem;
        if (!JournalFiles::Write(journalPath, journal.Text(), &problem)) {
            // Said once; the game goes on without its journal.
            err << "riverpop: " << problem << "\n";
            journalFailed = true;
            return;
        }
        if (fresh) JournalFiles::Prune(dataDir);
        written = journal.revision;
    };
    while (window.runFrame()) {
        writeJournal();
        // Escape and the back key belong to the game (pause, the map, the question
        // before leaving); the question's "Leave" ends the loop.
        if (Game(scene).mainscript.requestQuit) break;
        if (statsFile && window.framesRun() % 30 == 0) writeStats();
    }
    writeStats();
    writeJournal();
    return 0;
}

}  // namespace riverpop
