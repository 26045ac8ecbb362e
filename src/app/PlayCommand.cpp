#include "app/PlayCommand.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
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
#include "app/ScratchDir.h"
#include "app/SimRunner.h"
#include "engine/Camera.h"
#include "engine/MainLoop.h"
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

#ifdef __EMSCRIPTEN__
#include "app/WebHooks.h"
#endif

namespace riverpop {

namespace {
// This very program, to start again as the window's OpenGL probe.
std::string SelfPath(const std::string& argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.string();
    return argv0.find('/') != std::string::npos ? argv0 : std::string();
}

// A replay's own profile folder, removed at the end (after the store has closed it).

// Everything a game in a window needs, owned by the main loop: in a browser the loop runs
// on after RunPlayCommand has returned. Members go in reverse order: the window first.
struct PlaySession {
    ScratchDir temp;
    std::string dataDir;
    std::unique_ptr<eng::Store> store;
    std::unique_ptr<eng::Resources> resources;
    std::unique_ptr<eng::SdlAudioOut> audio;
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<ReplayFeeder> feeder;
    std::unique_ptr<eng::SdlWindow> window;
    // The journal of the level in play: the revision written, for which play, where.
    uint64_t journalWritten = 0, journalPlays = 0, journalWrites = 0;
    std::string journalPath;
    bool journalFailed = false;
    uint64_t persisted = 0;  // the data folder's changes already made lasting
    uint64_t loopCalls = 0;
};

}  // namespace

int RunPlayCommand(const std::string& argv0, const std::vector<std::string>& args, std::ostream&,
                   std::ostream& err, const SimOptions* replay) {
    const uint64_t started = SDL_GetPerformanceCounter();
    int level = 0;
    std::string dataDir, assets, levelsDir;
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
        else if (a == "--levels")
            levelsDir = cl.value(a);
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
    auto s = std::make_shared<PlaySession>();
    // A replay plays on a profile of its own, so that the player's is never touched.
    if (replay) {
        level = replay->level;
        seed = replay->seed;
        assets = replay->assetsDir;
        dataDir = replay->dataDir;
        if (dataDir.empty()) {
            if (!s->temp.make("riverpop-replay")) {
                err << "riverpop: replay: cannot make a temporary data directory\n";
                return 1;
            }
            dataDir = s->temp.path();
        }
    }
    if (dataDir.empty()) dataDir = eng::Store::defaultDataDir(config.dataFolder);
    s->dataDir = dataDir;
    s->store = eng::Store::open(dataDir, err);
    s->resources = std::make_unique<eng::Resources>(
        eng::Resources::locateAssets(argv0, assets, config.dataFolder));
    if (!levelsDir.empty()) s->resources->setFolder("Levels", levelsDir);
    // Opened once the first picture is up (see frame below).
    s->audio = std::make_unique<eng::SdlAudioOut>(config, nullptr, false);
    s->scene = std::make_unique<eng::Scene>(
        eng::SceneServices{s->store.get(), s->resources.get(), s->audio.get(), &config});
    eng::Scene& scene = *s->scene;
    GameOptions game;
    // The development keys (W, L, D, M) are for the developer's own window only.
    game.developmentKeys = std::getenv("RIVERPOP_DEV") != nullptr;
    game.clock = std::make_shared<SystemClock>();
    GameContext::Create(scene, game);
    scene.random().setSeed(seed);
    // Every level seeded at its load (the first with this seed) and journalled.
    Game(scene).Journal.recording = true;
    Game(scene).Journal.firstSeed = seed;
    if (replay) {
        eng::Scene* sc = &scene;
        s->feeder = std::make_unique<ReplayFeeder>(replay->shots, replay->startAt,
                                                   replay->continues, [sc](eng::Vec3 aim) {
                                                       eng::Camera* cam = eng::Camera::main(*sc);
                                                       if (!cam) return;
                                                       eng::Vec2 p = cam->worldToScreen(aim);
                                                       sc->input().pointerPress(p);
                                                       sc->input().pointerRelease(p);
                                                   });
        // The recorded level only: what the player plays after it is theirs.
        ReplayFeeder* feeder = s->feeder.get();
        scene.setFrameEndHook([feeder, play = uint64_t{0}](eng::Scene& at) mutable {
            if (at.sceneName() != "game") return;
            if (!play) play = Game(at).Journal.plays;
            if (Game(at).Journal.plays != play) return;
            feeder->handlePopups(at);
            feeder->afterFrame(at);
        });
    }
    GameScene::RegisterAll(scene);
    eng::SdlWindow::setGlProbeProgram(SelfPath(argv0));
    s->window = std::make_unique<eng::SdlWindow>(scene);
    std::string error;
    if (!s->window->open(win, &error)) {
        err << "riverpop: " << error << "\n";
        return 1;
    }
#ifdef __EMSCRIPTEN__
    // The page's hooks for scripted play.
    WebHooks::Attach(scene, *s->store);
#endif
    if (level > 0) {
        s->store->setInt("OpenLevel", level);
        scene.loadScene("game");
    } else {
        scene.loadScene("menu");
    }
    // The music asked for by the scene is being made; the effects follow behind it.
    std::vector<std::shared_ptr<const eng::AudioClip>> clips;
    for (const std::string& name : SoundSynth::ClipNames())
        clips.push_back(s->resources->clip(name));
    s->audio->prepareInBackground(std::move(clips));
    // For bench/window.sh: what the window did, written when it closes. The first frame
    // counts from the launch when the bench says when that was (the clock's milliseconds),
    // so that starting the program and loading its libraries count too.
    const char* statsFile = std::getenv("RIVERPOP_WINDOW_STATS");
    const char* launched = std::getenv("RIVERPOP_LAUNCHED_MS");
    const double launchedMs = launched ? std::strtod(launched, nullptr) : 0;
    auto writeStats = [s, statsFile, started, launchedMs] {
        if (!statsFile || !*statsFile) return;
        std::ofstream f(statsFile);
        const eng::SdlWindow& window = *s->window;
        const auto& st = window.renderer()->stats();
        const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
        const uint64_t firstAt = window.firstPresentCounter();
        double firstMs = firstAt ? double(firstAt - started) / perMs : -1.0;
        if (firstAt && launchedMs > 0) {
            double nowMs = std::chrono::duration<double, std::milli>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
            firstMs = nowMs - double(SDL_GetPerformanceCounter() - firstAt) / perMs - launchedMs;
        }
        f << "{\"frames\": " << window.framesRun()
          << ", \"presented\": " << window.framesPresented()
          << ", \"partial\": " << st.partialFrames << ", \"unchanged\": " << st.unchangedFrames
          << ", \"game_frames\": " << s->scene->frameCount()
          << ", \"redrawn_share\": " << st.redrawnShares / double(std::max<uint64_t>(1, st.frames))
          << ", \"operations\": " << st.operationsRun
          << ", \"rasterized\": " << st.spritesRasterized << ", \"texts\": " << st.textsRendered
          << ", \"resampled\": " << st.picturesResampled
          << ", \"sprite_MB\": " << st.spriteBytes / 1048576.0
          << ", \"text_MB\": " << st.textBytes / 1048576.0 << ", \"first_frame_ms\": " << firstMs
          << "}\n";
    };
    // The loop may outlive this call (a browser): the stream is the program's own.
    std::ostream* log = &err;
    auto writeJournal = [s, replaying = replay != nullptr, log] {
        const Journal& journal = Game(*s->scene).Journal;
        if (replaying || journal.level <= 0 || journal.revision == s->journalWritten ||
            s->journalFailed)
            return;
        bool fresh = journal.plays != s->journalPlays;
        if (fresh) {
            s->journalPlays = journal.plays;
            s->journalPath = JournalFiles::NewPath(s->dataDir, journal.level, s->journalPlays);
        }
        std::string problem;
        if (!JournalFiles::Write(s->journalPath, journal.Text(), &problem)) {
            // Said once; the game goes on without its journal.
            *log << "riverpop: " << problem << "\n";
            s->journalFailed = true;
            return;
        }
        if (fresh) JournalFiles::Prune(s->dataDir);
        s->journalWritten = journal.revision;
        ++s->journalWrites;
    };
    auto frame = [s, statsFile, writeStats, writeJournal] {
        if (!s->window->runFrame()) return false;
        // The sound system can take a tenth of a second to answer: the first picture goes
        // first (a window started hidden waits a moment instead).
        ++s->loopCalls;
        if (s->window->framesPresented() > 0 || s->loopCalls > 30) s->audio->open();
        writeJournal();
        s->audio->pump();
        eng::persistDataFolder(s->store->fileChanges() + s->journalWrites, s->persisted);
        eng::Scene& sc = *s->scene;
        // Escape and the back key belong to the game (pause, the map, the question
        // before leaving); the question's "Leave" ends the loop. A page cannot be closed
        // by the game: there leaving goes back to a fresh title screen, the question gone.
        if (Game(sc).mainscript.requestQuit) {
            if (eng::programCanQuit()) return false;
            Game(sc).mainscript.requestQuit = false;
            sc.loadScene("menu");
        }
        if (statsFile && s->window->framesRun() % 30 == 0) writeStats();
        return true;
    };
    eng::runMainLoop(frame, [writeStats, writeJournal] {
        writeStats();
        writeJournal();
    });
    return 0;
}

}  // namespace riverpop
