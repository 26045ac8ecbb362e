#pragma once
// The state of one game: every value that lives as long as the game rather than as long
// as a component, under the names of the classes it belongs to (`mainscript.Instance`,
// `LevelData.mode`, `InitScript.Gems`, `GamePlay.bei`, ...). It lives in the scene's
// service registry, so it survives scene loads and goes with the scene; two scenes are
// two games, which may run side by side on two threads. A fresh context is the reset.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "extras/AdsService.h"
#include "level/GameTypes.h"
#include "level/Journal.h"
#include "level/LevelData.h"
#include "progress/Clock.h"

namespace riverpop {

class mainscript;
class GamePlay;
class InitScript;
class creatorBall;
class SoundBase;
class LockLevelRounded;
class ProgressBarScript;
class AdsManager;

// What the application decides for a game before it starts.
struct GameOptions {
    // Development keys (W, L, D, M) act only when the app says so (RIVERPOP_DEV).
    bool developmentKeys = false;
    // Wall-clock time for the lives and the exit time; none gives a fake clock that stands
    // at a fixed moment, so only the app's own game reads the device's clock.
    std::shared_ptr<riverpop::Clock> clock;
    // What answers the rewarded items of the shops; none gives the rewards earned by play.
    std::shared_ptr<riverpop::AdsService> ads;
};

class GameContext {
  public:
    struct MainscriptState {
        eng::Ref<riverpop::mainscript> Instance;
        int score = 0;
        bool StopControl = false;
        eng::Vec3 lastBall;
        int doubleScore = 1;
        bool ElectricBoost = false;
        std::map<int, BallColor> colorsDict;
        // The question on the title screen asks the application to quit; its loop reads it.
        bool requestQuit = false;
        int Score() const { return score; }
        void SetScore(int v) { score = v; }
    };
    struct GamePlayState {
        eng::Ref<riverpop::GamePlay> Instance;
        // Board metrics; multiplied by the screen fitting of the play field.
        float x_size = kBaseSize, y_size = kBaseSize, bei = kBaseBei;
        static constexpr float kBaseSize = 0.65f, kBaseBei = 1.28f;
        bool developmentKeys = false;
        // Every level starts again from the base values, so repeated levels never compound.
        void ResetMetrics(float fitScale);
        // The live state machine's state; BlockedGame when there is none.
        GameState GameStatus() const;
        void SetGameStatus(GameState requested);
    };
    struct InitScriptState {
        eng::Ref<riverpop::InitScript> Instance;
        int Lifes = 0;
        int CapOfLife = 5;
        int Gems = 0;
        float RestLifeTimer = 0;
        std::string DateOfExit;
        // The clock's moment at which RestLifeTimer was true; negative until a lives
        // display has caught up on the time since DateOfExit.
        double RestLifeTimerAt = -1;
    };
    struct GridState {
        bool waitForAnim = false;
    };
    struct DrawLineState {
        // [0] start, [1] end of the first segment, [2] far end of the second. Shared with
        // the dots, and kept from one level to the next.
        std::array<eng::Vec2, 3> waypoints{};
    };
    template <class T>
    struct Handle {
        eng::Ref<T> Instance;
    };
    struct EffeArmaState {
        // Hit effects playing now, oldest first (their number is capped).
        std::vector<eng::ObjRef> playing;
    };

    // Level files are read from the resources of the scene that owns the context.
    explicit GameContext(const eng::Resources& resources, GameOptions options = {});
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // Makes the scene's context afresh (the app, at the start of a game).
    static GameContext& Create(eng::Scene& scene, GameOptions options = {});
    // The scene's context; a scene that has none yet gets a default one.
    static GameContext& Of(eng::Scene& scene) {
        if (GameContext* g = scene.services().find<GameContext>()) return *g;
        return Create(scene);
    }

    MainscriptState mainscript;
    riverpop::LevelData LevelData;
    GamePlayState GamePlay;
    InitScriptState InitScript;
    GridState Grid;
    DrawLineState DrawLine;
    riverpop::Journal Journal;
    Handle<riverpop::creatorBall> creatorBall;
    Handle<riverpop::SoundBase> SoundBase;
    Handle<riverpop::LockLevelRounded> LockLevelRounded;
    Handle<riverpop::ProgressBarScript> ProgressBarScript;
    Handle<riverpop::AdsManager> AdsManager;
    EffeArmaState EffeArma;

    riverpop::Clock& clock() const { return *clock_; }
    riverpop::AdsService& ads() const { return *ads_; }

  private:
    std::shared_ptr<riverpop::Clock> clock_;
    std::shared_ptr<riverpop::AdsService> ads_;
};

// The game a scene, an object or a component belongs to.
inline GameContext& Game(eng::Scene& scene) { return GameContext::Of(scene); }
inline GameContext& Game(const eng::GameObject& obj) { return GameContext::Of(obj.scene()); }
inline GameContext& Game(const eng::Component& c) { return GameContext::Of(c.scene()); }

}  // namespace riverpop
