// Object lifetime, handles, frame order and fixed steps of the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"

using namespace eng;

namespace {

std::vector<std::string>* gLog = nullptr;
void note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

class Recorder : public Component {
  public:
    std::string id;
    explicit Recorder(std::string name) : id(std::move(name)) {}
    void awake() override { note(id + ".awake"); }
    void onEnable() override { note(id + ".enable"); }
    void onDisable() override { note(id + ".disable"); }
    void start() override { note(id + ".start"); }
    void update() override { note(id + ".update"); }
    void fixedUpdate() override { note(id + ".fixed"); }
    void onDestroy() override { note(id + ".destroy"); }
    bool receiveMessage(std::string_view name) override {
        note(id + ".msg:" + std::string(name));
        return name == "Hide";
    }
};

struct LogScope {
    std::vector<std::string> log;
    LogScope() { gLog = &log; }
    ~LogScope() { gLog = nullptr; }
    void clear() { log.clear(); }
    bool has(const std::string& s) const {
        for (auto& l : log)
            if (l == s) return true;
        return false;
    }
    size_t index(const std::string& s) const {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == s) return i;
        return SIZE_MAX;
    }
};

}  // namespace

TEST(Scene, KeepsCreationOrderAndFindsByNameAndTag) {
    Scene s;
    auto* a = s.createObject("a");
    auto* b = s.createObject("b");
    auto* c = s.createObject("c");
    a->setTag("Mesh");
    c->setTag("Mesh");
    s.destroy(b);
    auto* d = s.createObject("d");
    d->setTag("Mesh");
    auto tagged = s.findWithTag("Mesh");
    ASSERT_EQ(tagged.size(), 3u);
    EXPECT_EQ(tagged[0], a);
    EXPECT_EQ(tagged[1], c);
    EXPECT_EQ(tagged[2], d);
    EXPECT_EQ(s.find("c"), c);
    EXPECT_EQ(s.find("b"), nullptr);
    c->setActive(false);
    EXPECT_EQ(s.findWithTag("Mesh").size(), 2u);  // inactive objects are not found by tag
    EXPECT_EQ(s.find("c"), c);                    // but are found by name
}

// The objects of one layer come in creation order, by the layer they have now.
TEST(Scene, ObjectsOfOneLayerInCreationOrder) {
    Scene s;
    auto* a = s.createObject("a");
    auto* b = s.createObject("b");
    auto* c = s.createObject("c");
    auto* d = s.createObject("d");
    for (auto* o : {a, b, c, d}) o->setLayer(9);
    b->setLayer(4);
    s.destroy(c);
    s.frame(0.016f);
    auto* e = s.createObject("e");  // takes c's slot
    e->setLayer(9);
    std::vector<std::string> names;
    s.forEachOnLayer(9, [&](GameObject& o) { names.push_back(o.name()); });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "d", "e"}));
    EXPECT_EQ(s.layerOf(b->id()), 4);
    EXPECT_EQ(s.layerOf(ObjectId{}), -1);
    ObjectId gone = d->id();
    s.destroy(d);
    s.frame(0.016f);
    EXPECT_EQ(s.layerOf(gone), -1);
    // With the gone objects' ids or without, the live ones in the same order; the gone
    // ones (c's slot now holds e) read as gone.
    std::vector<ObjectId> live = s.snapshot(), all;
    for (ObjectId id : s.snapshotWithGone())
        if (s.alive(id)) all.push_back(id);
    EXPECT_EQ(all, live);
    EXPECT_EQ(live, (std::vector<ObjectId>{a->id(), b->id(), e->id()}));
}

// getComponent answers as the components are now: one added after a miss is found, a
// removed one is not, also to a component asking while its object is being destroyed.
TEST(Scene, GetComponentFollowsComponentsComingAndGoing) {
    struct Asker : Component {
        std::vector<bool>* sawSprite = nullptr;
        void onDestroy() override {
            sawSprite->push_back(gameObject().getComponent<SpriteRenderer>() != nullptr);
        }
    };
    Scene s;
    GameObject* a = s.createObject("a");
    auto* first = a->addComponent<Recorder>("first");
    EXPECT_EQ(a->getComponent<Recorder>(), first);
    EXPECT_EQ(a->getComponent<SpriteRenderer>(), nullptr);
    auto* sprite = a->addComponent<SpriteRenderer>();
    EXPECT_EQ(a->getComponent<SpriteRenderer>(), sprite);
    auto* second = a->addComponent<Recorder>("second");
    EXPECT_EQ(a->getComponent<Recorder>(), first);
    a->removeComponent(first);
    EXPECT_EQ(a->getComponent<Recorder>(), second);
    a->removeComponent(second);
    EXPECT_EQ(a->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(a->getComponent<Component>(), sprite);

    // The sprite goes before the asker, which must not see it any more.
    std::vector<bool> saw;
    GameObject* b = s.createObject("b");
    b->addComponent<SpriteRenderer>();
    b->addComponent<Asker>()->sawSprite = &saw;
    EXPECT_NE(b->getComponent<SpriteRenderer>(), nullptr);
    s.destroy(b);
    s.frame(0.016f);
    EXPECT_EQ(saw, std::vector<bool>{false});
}

// Whether a component is of a class is remembered per class of component: the remembered
// answers must find the same components as the casts, by their own class or a base, with
// the right address when the component's engine part is not its first base, and none of
// an unrelated class, on every object alike.
TEST(Scene, GetComponentByClassOrBaseOnEveryObject) {
    struct Tally {
        virtual ~Tally() = default;
        int count = 7;
    };
    struct Counted : Tally, Component {};
    Scene s;
    for (int i = 0; i < 3; ++i) {
        GameObject* o = s.createObject("o" + std::to_string(i));
        auto* recorder = o->addComponent<Recorder>("r");
        auto* counted = o->addComponent<Counted>();
        auto* sprite = o->addComponent<SpriteRenderer>();
        for (int ask = 0; ask < 2; ++ask) {
            SCOPED_TRACE("object " + std::to_string(i) + ", asked " + std::to_string(ask + 1));
            EXPECT_EQ(o->getComponent<Counted>(), counted);
            EXPECT_EQ(o->getComponent<Counted>()->count, 7);
            EXPECT_EQ(o->getComponent<Renderable>(), sprite);
            EXPECT_EQ(o->getComponent<SpriteRenderer>(), sprite);
            EXPECT_EQ(o->getComponent<Recorder>(), recorder);
            EXPECT_EQ(o->getComponent<Tally>(), counted);
            EXPECT_EQ(o->getComponent<Camera>(), nullptr);
            EXPECT_EQ(o->getComponents<Component>().size(), 3u);
        }
    }
}

// A component that adds others while its object goes: the list they grow is read safely
// and what was added is destroyed with the object.
TEST(Scene, ComponentsAddedDuringDestructionGoWithTheObject) {
    struct Spawner : Component {
        void onDestroy() override {
            for (int i = 0; i < 16; ++i) gameObject().addComponent<Recorder>("late");
        }
    };
    LogScope logs;
    Scene s;
    GameObject* a = s.createObject("a");
    a->addComponent<Spawner>();
    a->addComponent<Recorder>("early");
    ObjRef ref = a;
    s.destroy(a);
    s.frame(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(logs.has("early.destroy"));
    int lateDestroyed = 0;
    for (auto& l : logs.log) lateDestroyed += l == "late.destroy";
    EXPECT_EQ(lateDestroyed, 16);
}

TEST(Scene, HandlesReadEmptyAfterDeferredDestroyAndSlotReuse) {
    Scene s;
    auto* a = s.createObject("a");
    ObjRef ref = a;
    auto* rec = a->addComponent<Recorder>("r");
    Ref<Recorder> rref = rec;
    bool readableInPhase = false;
    struct Destroyer : Component {
        ObjRef target;
        bool* readable;
        void update() override {
            scene().destroy(target.get());
            *readable = target.get() != nullptr;  // still readable until the phase ends
        }
    };
    auto* killer = s.createObject("killer")->addComponent<Destroyer>();
    killer->target = a;
    killer->readable = &readableInPhase;
    s.frame(0.016f);
    EXPECT_TRUE(readableInPhase);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rref);
    EXPECT_TRUE(ref == nullptr);
    // The freed slot is reused by a new object; the old handle must not see it.
    auto* b = s.createObject("b");
    EXPECT_FALSE(ref);
    EXPECT_NE(ref.get(), b);
    ObjRef empty;
    EXPECT_TRUE(ref == empty);  // a destroyed reference equals an empty one
}

// A component removed from a live object: references to it read empty at once and stay
// so, while the object and its other components read as before; a component of the same
// type added later is not what the old reference reads.
TEST(Scene, RefToARemovedComponentReadsEmpty) {
    Scene s;
    GameObject* a = s.createObject("a");
    auto* gone = a->addComponent<Recorder>("gone");
    auto* kept = a->addComponent<Recorder>("kept");
    Ref<Recorder> goneRef = gone, keptRef = kept;
    ObjRef objectRef = a;
    s.frame(0.016f);
    a->removeComponent(gone);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "at once" : "a frame later");
        EXPECT_FALSE(goneRef);
        EXPECT_EQ(goneRef.get(), nullptr);
        EXPECT_TRUE(goneRef == nullptr);
        EXPECT_TRUE(goneRef.id().empty());
        EXPECT_EQ(keptRef.get(), kept);
        EXPECT_EQ(objectRef.get(), a);
        EXPECT_EQ(a->getComponent<Recorder>(), kept);
        s.frame(0.016f);
    }
    auto* again = a->addComponent<Recorder>("again");
    EXPECT_EQ(goneRef.get(), nullptr);
    EXPECT_EQ(Ref<Recorder>(again).get(), again);
}

namespace eng {
struct SceneTestHook {
    static void setGeneration(Scene& s, uint32_t index, uint32_t generation) {
        s.slots_.at(index).generation = generation;
    }
};
}  // namespace eng

// A slot whose generation wraps skips 0, the empty handle's generation: the next object in
// it has a handle that is not empty, the empty handle still reads nothing, and the handle
// of the object before the wrap does not read the new one.
TEST(Scene, SlotGenerationSkipsZeroWhenItWraps) {
    Scene s;
    GameObject* first = s.createObject("first");
    ASSERT_EQ(first->id().index, 0u);
    s.destroy(first);
    SceneTestHook::setGeneration(s, 0, UINT32_MAX);
    GameObject* last = s.createObject("last");
    ASSERT_EQ(last->id(), (ObjectId{0, UINT32_MAX}));
    ObjRef lastRef = last;
    s.destroy(last);
    EXPECT_FALSE(lastRef);

    GameObject* next = s.createObject("next");
    ASSERT_EQ(next->id().index, 0u) << "the freed slot is reused";
    EXPECT_NE(next->id().generation, 0u);
    EXPECT_FALSE(next->id().empty());
    EXPECT_EQ(s.get(ObjectId{}), nullptr);
    EXPECT_FALSE(ObjRef());
    EXPECT_FALSE(lastRef);
    ObjRef nextRef = next;
    EXPECT_EQ(nextRef.get(), next);
    EXPECT_FALSE(nextRef == ObjRef()) << "a live object's handle is not the empty one";
}

TEST(Scene, DelayedDestroyHappensAfterItsTime) {
    Scene s;
    auto* a = s.createObject("a");
    ObjRef ref = a;
    s.destroy(a, 0.5f);
    for (int i = 0; i < 29; ++i) s.frame(1.0f / 60);
    EXPECT_TRUE(ref);
    for (int i = 0; i < 3; ++i) s.frame(1.0f / 60);
    EXPECT_FALSE(ref);
}

TEST(Scene, DestroyingParentDestroysChildren) {
    Scene s;
    auto* p = s.createObject("p");
    auto* ch = s.createObject("ch", p);
    ObjRef cref = ch;
    s.destroy(p);
    EXPECT_FALSE(cref);
}

TEST(Scene, CallbacksFollowTheFrameOrder) {
    LogScope log;
    Scene s;
    struct Waiter : Component {
        Routine r() {
            note("routine.begin");
            co_await fixedStep();
            note("routine.afterFixed");
            co_await nextFrame();
            note("routine.nextFrame");
            co_await endOfFrame();
            note("routine.endOfFrame");
        }
        void start() override { startRoutine(r()); }
    };
    auto* o = s.createObject("o");
    o->addComponent<Recorder>("A");
    o->addComponent<Waiter>();
    s.setRenderHook([](Scene&) { note("render"); });
    EXPECT_TRUE(log.has("A.awake"));
    EXPECT_LT(log.index("A.awake"), log.index("A.enable"));
    log.clear();
    s.frame(0.02f);  // one fixed step is owed
    // Fixed step comes before start/update; the new component has not started yet so it
    // gets no fixedUpdate in this frame.
    EXPECT_FALSE(log.has("A.fixed"));
    EXPECT_LT(log.index("A.start"), log.index("A.update"));
    EXPECT_LT(log.index("A.update"), log.index("render"));
    EXPECT_TRUE(log.has("routine.begin"));  // runs at once when started
    log.clear();
    s.frame(0.02f);
    EXPECT_LT(log.index("A.fixed"), log.index("routine.afterFixed"));
    EXPECT_LT(log.index("routine.afterFixed"), log.index("A.update"));
    // A wait for the next frame made during the physics step resumes after this frame's
    // update, the next update round.
    EXPECT_LT(log.index("A.update"), log.index("routine.nextFrame"));
    EXPECT_LT(log.index("routine.nextFrame"), log.index("render"));
    EXPECT_LT(log.index("render"), log.index("routine.endOfFrame"));
}

TEST(Scene, FixedStepsAreCappedAfterAStall) {
    Scene s;
    s.frame(5.0f);  // a five second stall
    EXPECT_EQ(s.fixedStepCount(), static_cast<uint64_t>(Scene::kMaxFixedStepsPerFrame));
    uint64_t before = s.fixedStepCount();
    s.frame(0.02f);
    // The owed time was dropped, not carried into the next frames.
    EXPECT_LE(s.fixedStepCount() - before, 2u);
}

TEST(Scene, FixedStepCountFollowsSceneTimeAtAnyFrameRate) {
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        Scene s;
        int frames = static_cast<int>(fps * 2);
        for (int i = 0; i < frames; ++i) s.frame(1.0f / fps);
        EXPECT_NEAR(static_cast<double>(s.fixedStepCount()), 100.0, 1.0) << fps;
    }
}

TEST(Scene, TimedCallsByNameAndDisabledComponents) {
    LogScope log;
    Scene s;
    auto* o = s.createObject("o");
    auto* r = o->addComponent<Recorder>("R");
    r->invoke("Hide", 0.1f);
    r->setEnabled(false);  // a disabled component still receives its timed calls
    s.frame(0.05f);
    EXPECT_FALSE(log.has("R.msg:Hide"));
    EXPECT_FALSE(log.has("R.update"));
    s.frame(0.06f);
    EXPECT_TRUE(log.has("R.msg:Hide"));
}

TEST(Scene, TweenMovesAndSendsItsCompletionCall) {
    LogScope log;
    Scene s;
    auto* o = s.createObject("o");
    o->addComponent<Recorder>("R");
    s.tweenMove(*o, {3, 0, 0}, 0.3f, Ease::Linear, "newBall");
    s.frame(0.15f);
    EXPECT_NEAR(o->position().x, 1.5f, 1e-4f);
    EXPECT_FALSE(log.has("R.msg:newBall"));
    s.frame(0.2f);
    EXPECT_FLOAT_EQ(o->position().x, 3.0f);
    EXPECT_TRUE(log.has("R.msg:newBall"));
}

TEST(Scene, TransformHierarchyKeepsWorldPositionOnReparent) {
    Scene s;
    auto* board = s.createObject("board");
    board->setPosition({1, 2, 0});
    board->setLocalRotation(90);
    auto* cell = s.createObject("cell", board);
    cell->setLocalPosition({1, 0, 0});
    EXPECT_NEAR(cell->position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(cell->position().y, 3.0f, 1e-5f);
    board->setPosition({0, 0, 0});
    EXPECT_NEAR(cell->position().y, 1.0f, 1e-5f);
    cell->setParent(nullptr);
    EXPECT_NEAR(cell->position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(cell->rotation(), 90.0f, 1e-4f);
}

// Children are drawn, updated and walked in their order: whichever way one leaves (moved
// away, moved last, destroyed, from the front, the middle or the end, many in a row), the
// others keep theirs and newcomers come last.
TEST(Scene, ChildrenKeepTheirOrderAsSiblingsComeAndGo) {
    Scene s;
    auto* board = s.createObject("board");
    auto* other = s.createObject("other");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 12; ++i) kids.push_back(s.createObject("k" + std::to_string(i), board));
    auto names = [&] {
        std::string out;
        for (auto* c : board->children()) out += c->name() + " ";
        return out;
    };
    kids[5]->setParent(other);
    kids[0]->setParent(nullptr);
    kids[11]->setParent(other);
    kids[6]->setParent(nullptr);
    kids[3]->setAsLastSibling();
    EXPECT_EQ(names(), "k1 k2 k4 k7 k8 k9 k10 k3 ");
    s.destroy(kids[7]);
    s.destroy(kids[2]);
    s.frame(0.016f);
    kids[5]->setParent(board);
    kids[9]->setParent(nullptr);
    kids[10]->setAsLastSibling();
    EXPECT_EQ(names(), "k1 k4 k8 k3 k5 k10 ");
    for (GameObject* k : {kids[1], kids[4], kids[8], kids[3], kids[5], kids[10]})
        k->setParent(other);
    EXPECT_EQ(board->childCount(), 0u);
    ASSERT_EQ(other->childCount(), 7u);
    EXPECT_EQ(other->child(0), kids[11]);
    EXPECT_EQ(other->child(6), kids[10]);
}

TEST(Scene, SceneLoadKeepsOnlySurvivors) {
    Scene s;
    int built = 0;
    s.registerScene("menu", [&](Scene& sc) {
        ++built;
        sc.createObject("menuThing");
    });
    s.registerScene("game", [&](Scene& sc) { sc.createObject("gameThing"); });
    s.loadScene("menu");
    auto* keeper = s.createObject("SoundBase");
    s.dontDestroyOnLoad(keeper);
    ObjRef k = keeper;
    s.loadScene("game");
    EXPECT_TRUE(k);
    EXPECT_EQ(s.find("menuThing"), nullptr);
    EXPECT_NE(s.find("gameThing"), nullptr);
    EXPECT_EQ(s.sceneName(), "game");
    EXPECT_EQ(s.sceneIndex(), 1);
    EXPECT_EQ(built, 1);
}

// The app names the sorting layers and the messages; without a config the engine has one
// layer and a neutral prefix, never a game's.
TEST(Scene, SortingLayersAndMessagesComeFromTheConfig) {
    EngineConfig config;
    config.messagePrefix = "somegame";
    config.sortingLayers = {"Back", "Middle", "Default", "Front"};
    struct Case {
        const EngineConfig* config;
        std::string prefix;
        int defaultLayer, frontLayer;
    };
    for (const Case& c : {Case{&config, "somegame", 2, 3}, Case{nullptr, "engine", 0, 0}}) {
        Scene s(SceneServices{nullptr, nullptr, nullptr, c.config});
        EXPECT_EQ(s.sortingLayer("Default"), c.defaultLayer);
        EXPECT_EQ(s.sortingLayer("Front"), c.frontLayer);
        EXPECT_EQ(s.sortingLayer("no such layer"), c.defaultLayer);
        auto* sr = s.createObject("s")->addComponent<SpriteRenderer>();
        EXPECT_EQ(sr->sortingLayer, c.defaultLayer) << "a renderable starts on Default";
        sr->setSortingLayer("Front");
        EXPECT_EQ(sr->sortingLayer, c.frontLayer);

        testing::internal::CaptureStderr();
        EXPECT_EQ(s.instantiate("Prefabs/None", {}), nullptr);
        s.loadScene("nowhere");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.prefix + ": no template named Prefabs/None\n" + c.prefix +
                           ": no scene named nowhere\n");
    }
    // A layer list without "Default" puts new renderables on its first layer.
    Scene s;
    s.setSortingLayers({"Under", "Over"});
    EXPECT_EQ(s.createObject("s")->addComponent<SpriteRenderer>()->sortingLayer, 0);
    EXPECT_EQ(s.sortingLayer("Over"), 1);
}
