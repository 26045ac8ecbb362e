#pragma once
// The scene: every live object in kept creation order, the frame loop with its fixed
// order, scene time, routines, timed calls, tweens, the physics world and the services
// (random source, input, store, resources, audio) that components reach through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Easing.h"
#include "engine/EngineConfig.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/ObjectId.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Services.h"

namespace eng {

class Physics2D;
class Store;
class Resources;
class AudioOut;
class Renderable;
class Camera;
class UiElement;
class SdlRenderer;
class Canvas;
class UiFocusScope;

using SceneBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<GameObject*(Scene&)>;

struct SceneServices {
    Store* store = nullptr;                // none: an in-memory store owned by the scene
    Resources* resources = nullptr;        // none: the source tree's assets
    AudioOut* audio = nullptr;             // none: a recording (silent) output
    const EngineConfig* config = nullptr;  // none: the engine's neutral names; copied
};

class Scene {
  public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr int kMaxFixedStepsPerFrame = 8;

    explicit Scene(SceneServices services = {});
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // Objects.
    GameObject* createObject(std::string name = "GameObject", GameObject* parent = nullptr);
    // Copies a registered template ("Prefabs/TargetStar") at a world position.
    GameObject* instantiate(std::string_view templateName, Vec3 position, float rotation = 0,
                            GameObject* parent = nullptr);
    void registerTemplate(std::string name, TemplateBuilder builder);
    bool hasTemplate(std::string_view name) const;
    // Deferred: the object stays readable until the end of the current phase.
    void destroy(GameObject* obj, float delay = 0);
    // Inline: every reference to an object asks, thousands of times in a board's search.
    GameObject* get(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return (s.used && s.generation == id.generation) ? s.object.get() : nullptr;
    }
    bool alive(ObjectId id) const { return get(id) != nullptr; }
    // The layer of a live object, -1 for none: read from the slot table, so a pass over
    // many objects for one layer does not visit the others.
    int layerOf(ObjectId id) const {
        if (id.index >= slots_.size()) return -1;
        const Slot& s = slots_[id.index];
        return s.used && s.generation == id.generation ? s.layer : -1;
    }
    // First object of that name in creation order (active or not).
    GameObject* find(std::string_view name) const;
    // Active objects with that tag, in creation order.
    std::vector<GameObject*> findWithTag(std::string_view tag) const;
    GameObject* findFirstWithTag(std::string_view tag) const;
    template <class F>
    void forEachObject(F&& f) const {
        for (auto id : order_)
            if (auto* o = get(id)) f(*o);
    }
    // The live objects on one layer (0 to 31), in creation order.
    template <class F>
    void forEachOnLayer(int layer, F&& f) const {
        if (layer >= 0 && layer < 32) forEachOnLayers(1u << layer, std::forward<F>(f));
    }
    // The live objects on any of the layers in the mask (bit n for layer n), in creation
    // order: other objects are passed over in the slot table, without visiting them.
    template <class F>
    void forEachOnLayers(uint32_t layerMask, F&& f) const {
        for (auto id : order_) {
            int layer = layerOf(id);
            if (layer >= 0 && layer < 32 && (layerMask >> layer) & 1u) f(*slots_[id.index].object);
        }
    }
    // A copy of all live objects in creation order.
    std::vector<ObjectId> snapshot() const;
    // The same with the ids of objects gone since their creation (they read as gone): for a
    // walk that asks after each id anyway, a plain copy without a look at each slot.
    std::vector<ObjectId> snapshotWithGone() const { return order_; }
    size_t objectCount() const { return liveCount_; }
    uint64_t objectsEverCreated() const { return createdCount_; }

    // Time.
    float time() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
    double timeD() const { return inFixedStep_ ? fixedTime_ : time_; }
    float deltaTime() const { return inFixedStep_ ? kFixedStep : deltaTime_; }
    uint64_t frameCount() const { return frameCount_; }
    // Inside frame(): the phases of a frame are running.
    bool inFrame() const { return inFrame_; }
    uint64_t fixedStepCount() const { return fixedSteps_; }

    // Pause: the scene's clock stops, physics does not step, and objects neither update
    // nor resume routines, timed calls, tweens or delayed destroys; only objects marked
    // to run while paused (and their children) go on, on a clock of their own that never
    // stops. Everything held resumes exactly where it was.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Seconds of frames run, paused or not: the clock of objects that run while paused.
    double unpausedTimeD() const { return realTime_; }
    // The clock the object lives on: unpausedTimeD() for objects that run while paused,
    // timeD() for the rest. The two are equal until the scene is first paused.
    double clockOf(const GameObject& obj) const;
    // The object waits while the scene is paused.
    bool heldByPause(const GameObject& obj) const;

    // Runs one frame of dt seconds in the fixed order of phases.
    void frame(float dt);
    // Game frames run at a fixed rate whatever the display does: advance() runs as many
    // frames of kLogicStep as the elapsed display time owes (capped after a stall), so a
    // 30, 60 or 144 Hz display sees exactly the same game. Returns the frames run.
    static constexpr double kLogicStep = 1.0 / 60.0;
    static constexpr int kMaxLogicFramesPerAdvance = 6;
    int advance(double displaySeconds);
    // Seconds of scene time until the next routine wait, timed call or delayed destroy
    // falls due (a large number when none is waiting): how long a still window may sleep.
    double secondsToNextTimedEvent() const;
    // Called after every game frame (tests and the simulator script input there).
    void setFrameEndHook(std::function<void(Scene&)> hook) { frameEndHook_ = std::move(hook); }
    // Called between the destroy phase and the end-of-frame routines.
    void setRenderHook(std::function<void(Scene&)> hook) { renderHook_ = std::move(hook); }

    // Routines and timed calls.
    RoutineId startRoutine(GameObject& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutines(const GameObject& owner);
    size_t routineCount() const;
    void invoke(Component& target, std::string_view name, float delay);
    void cancelInvoke(Component& target, std::string_view name);
    bool isInvoking(const Component& target, std::string_view name) const;

    // Tweens: moves an object's world position; sends onComplete to it at the end.
    uint64_t tweenMove(GameObject& obj, Vec3 to, float duration, Ease ease = Ease::Linear,
                       std::string onComplete = {});
    uint64_t tweenMoveLocal(GameObject& obj, Vec3 to, float duration, Ease ease = Ease::Linear,
                            std::string onComplete = {});
    void killTweens(const GameObject& obj);
    bool isTweening(const GameObject& obj) const;

    // Scenes by name.
    void registerScene(std::string name, SceneBuilder builder);
    // Takes effect at the end of the current frame (immediately outside a frame).
    void loadScene(std::string_view name);
    const std::string& sceneName() const { return sceneName_; }
    // How many scenes were loaded so far: a renderer lets go of the last one's pictures.
    uint64_t scenesLoaded() const { return scenesLoaded_; }
    int sceneIndex() const;
    bool hasScene(std::string_view name) const;
    void dontDestroyOnLoad(GameObject* obj);
    void broadcastApplicationPause(bool paused);

    // Services.
    Random& random() { return random_; }
    Input& input() { return input_; }
    Physics2D& physics() { return *physics_; }
    Store& store() { return *store_; }
    Resources& resources() { return *resources_; }
    AudioOut& audio() { return *audio_; }
    // Values the game keeps per scene (its state), by type; they outlive every object.
    Services& services() { return services_; }
    // The app's names for messages, window and folders, and its sorting layers.
    const EngineConfig& config() const { return config_; }

    // Rendering and view.
    Camera* mainCamera() const;
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 px) { screen_ = px; }
    // The layer's index; a name the scene does not know gives the "Default" layer.
    int sortingLayer(std::string_view name) const;
    // Replaces the layers the config gave; renderables made earlier keep their indices.
    void setSortingLayers(std::vector<std::string> names);
    // True when the pointer is over an active interface element that takes the pointer.
    bool pointerOverUi() const;
    bool pointerOverUi(Vec2 screenPos) const;

    // Raised by every transform change; lets the physics skip syncing when nothing moved.
    uint64_t transformEpoch() const { return transformEpoch_; }

  private:
    // Engine internals: the registries and caches the engine's own classes keep up to
    // date. Game code never calls these; the classes below reach them as friends.
    friend class Component;
    friend class GameObject;
    friend class Camera;
    friend class UiElement;
    friend class SdlRenderer;
    friend class UiFocusScope;

    const std::vector<Renderable*>& renderables() const { return renderables_; }
    const std::vector<UiElement*>& uiElements() const { return uiElements_; }
    // Every camera component of the scene, active or not.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // Interface elements in draw order (UiElement::drawList), kept until an object's
    // activity or parent, an element, a canvas, its order or an enabled flag changes.
    const std::vector<UiElement*>& uiDrawOrder() const;
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    void uiChanged() { ++uiEpoch_; }
    // Every focus scope of the interface (UiFocusScope), active or not.
    const std::vector<UiFocusScope*>& focusScopes() const { return focusScopes_; }
    void addRenderable(Renderable* r);
    void removeRenderable(Renderable* r);
    void addUiElement(UiElement* e);
    void removeUiElement(UiElement* e);
    uint64_t nextSerial() { return ++serialCounter_; }
    void transformChanged() { ++transformEpoch_; }
    // Raised whenever an object's activity or parent changes; objects cache whether they
    // are active in the hierarchy until it moves.
    uint64_t activityEpoch() const { return activityEpoch_; }
    void activityChanged() {
        ++activityEpoch_;
        ++uiEpoch_;
    }
    // A component may now be waiting for its start (awoken, enabled, or its object made
    // active); the frame looks for such components only after one of these.
    void startMayBeDue() { startsDue_ = true; }
    // Raised when a component of `o` may have come to want its update or fixed update
    // (enabled, started) or no longer does: the object's cached answer is looked at again.
    void callsChanged(const GameObject& o);
    void componentAttached(Component& c);
    void registerComponent(Component& c);
    void unregister(Component& c);
    bool creating() const { return creationDepth_ > 0; }
    // The interface element under the last press, for its release.
    struct UiPress {
        ObjectId object;
        uint64_t serial = 0;
    } uiPress;

    // Lets the engine's tests set a slot's generation, to reach its wrap without making
    // four billion objects.
    friend struct SceneTestHook;

    struct Slot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 1;
        bool used = false;
        uint8_t layer = 0;  // the object's, kept by setLayer
        // Which of the object's components take update and fixedUpdate (bit k for
        // component k; every bit past 64 components), while callsKnown (callsChanged
        // clears it).
        // Kept here, beside the slot, so the frame passes over objects without reading
        // the objects that take neither.
        mutable bool callsKnown = false;
        mutable uint64_t updateMask = 0, fixedUpdateMask = 0;
    };
    struct WaitingRoutine {
        RoutineId id;
        ObjectId owner;
        Routine::Handle handle;
        double wake = 0;
    };
    struct Invocation {
        ObjectId owner;
        Component* target;
        std::string name;
        double when;
        uint64_t order;
    };
    struct Tween {
        uint64_t id;
        ObjectId target;
        Vec3 from, to;
        double start;
        float duration;
        Ease ease;
        bool local;
        std::string onComplete;
    };

    void beginCreation() { ++creationDepth_; }
    void endCreation();
    void runAwake(Component& c);
    void schedule(RoutineId id, ObjectId owner, Routine::Handle h);
    void resumeList(std::vector<WaitingRoutine>& list, bool checkTime);
    void processDestroys();
    void destroyNow(GameObject* obj);
    void runFixedStep();
    uint64_t updateMask(const GameObject& o, bool fixed) const;
    bool knownIdle(ObjectId id, bool fixed) const;
    template <class Call>
    void callEach(GameObject& o, bool fixed, Call call);
    void runUpdates();
    void runInvokes();
    void runTweens();
    void performSceneLoad();
    uint64_t addTween(GameObject& obj, Vec3 to, float duration, Ease ease, std::string onComplete,
                      bool local);

    // First, so that it goes last: objects' onDestroy may still read it.
    Services services_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<ObjectId> order_;
    size_t orderHoles_ = 0;
    size_t liveCount_ = 0;
    uint64_t createdCount_ = 0;
    uint64_t serialCounter_ = 0;
    uint64_t transformEpoch_ = 0;
    uint64_t activityEpoch_ = 1;
    bool startsDue_ = true;
    int creationDepth_ = 0;
    std::vector<Component*> pendingAwake_;

    double time_ = 0, fixedTime_ = 0, accumulator_ = 0;
    double realTime_ = 0;
    bool paused_ = false;
    bool everPaused_ = false;  // until then every object's clock is timeD()
    float deltaTime_ = 0;
    bool inFixedStep_ = false;
    bool inFrame_ = false;
    uint64_t frameCount_ = 0, fixedSteps_ = 0;

    RoutineId routineCounter_ = 0;
    std::vector<WaitingRoutine> waitFrame_, waitEnd_, waitFixed_;
    std::unordered_set<RoutineId> stoppedRoutines_;
    std::vector<WaitingRoutine>* currentBatch_ = nullptr;

    std::vector<Invocation> invokes_;
    uint64_t invokeOrder_ = 0;
    std::vector<Tween> tweens_;
    uint64_t tweenCounter_ = 0;

    std::vector<ObjectId> pendingDestroy_;
    std::vector<std::pair<ObjectId, double>> delayedDestroy_;

    std::unordered_map<std::string, TemplateBuilder> templates_;
    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::string sceneName_;
    uint64_t scenesLoaded_ = 0;
    std::string pendingScene_;
    std::unordered_set<ObjectId> persistent_;

    std::vector<Renderable*> renderables_;
    std::vector<UiElement*> uiElements_;
    std::vector<Canvas*> canvases_;
    uint64_t uiEpoch_ = 1;
    mutable uint64_t uiListEpoch_ = 0;
    mutable std::vector<UiElement*> uiList_;
    mutable std::vector<std::pair<int, const GameObject*>> uiRoots_;
    std::vector<Camera*> cameras_;
    std::vector<UiFocusScope*> focusScopes_;
    EngineConfig config_;
    std::vector<std::string> sortingLayers_;
    int defaultSortingLayer_ = 0;
    Vec2 screen_{1080, 1920};
    std::function<void(Scene&)> renderHook_;
    std::function<void(Scene&)> frameEndHook_;
    double logicAccumulator_ = 0;

    Random random_;
    Input input_;
    std::unique_ptr<Physics2D> physics_;
    std::unique_ptr<Store> ownedStore_;
    std::unique_ptr<Resources> ownedResources_;
    std::unique_ptr<AudioOut> ownedAudio_;
    Store* store_;
    Resources* resources_;
    AudioOut* audio_;
};

}  // namespace eng
