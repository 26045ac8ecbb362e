/*
 * Builds the object that holds the effect clips, and the looping music object. Create reuses a
 * live registry if it finds one; otherwise it registers the clips, makes the object and fills the
 * fields from the scene's resources. The component publishes itself through the game context in
 * awake and withdraws in onDestroy, and other code reaches the clips and Play through that shared
 * instance.
 */
#include "extras/SoundBase.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "extras/SoundSynth.h"
#include "level/GameContext.h"

namespace riverpop {

namespace {

constexpr const char* kFieldClips[] = {
    "click",      "combo0",     "combo1",   "combo2",       "combo3",      "combo4",  "combo5",
    "swish0",     "swish1",     "bug",      "bugDissapier", "pops",        "boiling", "hit",
    "kreakWheel", "spark",      "winSound", "gameOver",     "scoringStar", "scoring", "alert",
    "aplauds",    "OutOfMoves", "Boom",     "black_hole",
};

void ensureClip(eng::Resources& res, const char* name) {
    // A clip already registered under the name wins, so the synthesiser is asked only for names
    // the resources lack.
    if (!res.clip(name)) res.registerClip(name, SoundSynth::Deferred(name));
}

// The stored switch as a volume; before the first launch has written it, on.
float storedVolume(eng::Scene& scene, const char* key) {
    eng::Store& store = scene.store();
    // The stored integer is used directly as the gain: 0 mutes and 1 is full volume.
    return store.hasKey(key) ? static_cast<float>(store.getInt(key, 1)) : 1.0f;
}

}  // namespace

std::vector<const char*> SoundBase::FieldClipNames() {
    return std::vector<const char*>(std::begin(kFieldClips), std::end(kFieldClips));
}

void SoundBase::awake() {
    scene().dontDestroyOnLoad(&gameObject());
    Game(*this).SoundBase.Instance = this;
}

void SoundBase::onDestroy() {
    // The comparison keeps a registry that is going away from clearing the pointer when another
    // one has already taken its place.
    if (Game(*this).SoundBase.Instance.get() == this) Game(*this).SoundBase.Instance = nullptr;
}

eng::AudioSource* SoundBase::source() const {
    return gameObject().getComponent<eng::AudioSource>();
}

void SoundBase::Play(const Clip& clip) {
    if (!clip) return;
    if (eng::AudioSource* s = source()) s->playOneShot(clip);
}

void SoundBase::fill(const eng::Resources& res) {
    click = res.clip("click");
    // Sizing the array here makes the indexed writes below valid whatever size it had before.
    combo.assign(6, nullptr);
    for (int i = 0; i < 6; ++i) combo[i] = res.clip("combo" + std::to_string(i));
    swish.assign(2, nullptr);
    for (int i = 0; i < 2; ++i) swish[i] = res.clip("swish" + std::to_string(i));
    bug = res.clip("bug");
    bugDissapier = res.clip("bugDissapier");
    pops = res.clip("pops");
    boiling = res.clip("boiling");
    hit = res.clip("hit");
    kreakWheel = res.clip("kreakWheel");
    spark = res.clip("spark");
    winSound = res.clip("winSound");
    gameOver = res.clip("gameOver");
    scoringStar = res.clip("scoringStar");
    scoring = res.clip("scoring");
    alert = res.clip("alert");
    aplauds = res.clip("aplauds");
    OutOfMoves = res.clip("OutOfMoves");
    Boom = res.clip("Boom");
    black_hole = res.clip("black_hole");
}

eng::GameObject* SoundBase::Create(eng::Scene& scene) {
    // Scene builders call this on every load; the registry already kept alive is the one.
    if (SoundBase* live = Game(scene).SoundBase.Instance.get();
        live && &live->scene() == &scene && !live->gameObject().destroyRequested())
        return &live->gameObject();
    // Reached when the shared instance is empty, belongs to another scene or is being destroyed.
    // An object that merely has the name but lacks the component does not count.
    if (eng::GameObject* named = scene.find("SoundBase"))
        if (named->getComponent<SoundBase>() && !named->destroyRequested()) return named;

    eng::Resources& res = scene.resources();
    // Must run before fill, which only looks names up and would leave a field empty for a clip not
    // yet registered.
    for (const char* name : kFieldClips) ensureClip(res, name);
    eng::GameObject* obj = scene.createObject("SoundBase");
    auto* src = obj->addComponent<eng::AudioSource>();
    src->setVolume(storedVolume(scene, "Sound"));
    auto* registry = obj->addComponent<SoundBase>();
    registry->fill(res);
    return obj;
}

eng::GameObject* SoundBase::CreateMusic(eng::Scene& scene) {
    if (eng::GameObject* existing = scene.find("Music"))
        if (auto* src = existing->getComponent<eng::AudioSource>();
            src && !existing->destroyRequested()) {
            // Music that has stopped is started again, while music still playing is left alone so
            // that a scene load does not restart it.
            if (!src->isPlaying()) src->play();
            return existing;
        }
    eng::Resources& res = scene.resources();
    ensureClip(res, "music");
    eng::GameObject* obj = scene.createObject("Music");
    auto* src = obj->addComponent<eng::AudioSource>();
    src->setClip(res.clip("music"));
    src->setLoop(true);
    src->setVolume(storedVolume(scene, "Music"));
    scene.dontDestroyOnLoad(obj);
    src->play();
    return obj;
}

}  // namespace riverpop
