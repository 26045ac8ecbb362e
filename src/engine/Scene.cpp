/*
 * Owns the game objects and drives them through each frame: interface input, fixed physics steps,
 * starts and updates, routines, timed calls, tweens, destroys and rendering. Objects live in
 * reusable slots addressed by index and generation, and the work lists keep such ids and look them
 * up again, because a callback may have destroyed the object meanwhile. Undelayed destroys and
 * scene loads asked for during a frame wait for set points in it or its end; outside a frame they
 * happen at once. Timed work runs on its owner's clock, so a pause holds it unless the owner runs
 * while paused.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <cstdio>

#include "engine/AudioOut.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Physics2D.h"
#include "engine/Renderable.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"

namespace eng {

Scene::Scene(SceneServices services) : physics_(std::make_unique<Physics2D>(*this)) {
    if (services.config) config_ = *services.config;
    setSortingLayers(config_.sortingLayers);
    // Services passed in stay the caller's and must outlive the scene; those left out are made and
    // owned here.
    if (!services.store) ownedStore_ = Store::openInMemory();
    if (!services.resources) ownedResources_ = std::make_unique<Resources>();
    if (!services.audio) ownedAudio_ = std::make_unique<RecordingAudioOut>();
    // The rest of the scene goes through these plain pointers and need not know who owns the
    // service.
    store_ = services.store ? services.store : ownedStore_.get();
    resources_ = services.resources ? services.resources : ownedResources_.get();
    audio_ = services.audio ? services.audio : ownedAudio_.get();
}

Scene::~Scene() {
    // Routine frames go before the objects they belong to.
    for (auto* list : {&waitFrame_, &waitEnd_, &waitFixed_}) {
        for (auto& w : *list) w.handle.destroy();
        list->clear();
    }
    // Newest first, and roots only, since destroyNow takes the children along. Ids that died
    // earlier give no object.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        GameObject* o = get(*it);
        if (o && !o->parent()) destroyNow(o);
    }
}

GameObject* Scene::createObject(std::string name, GameObject* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        // The most recently freed slot is used first. destroyNow has already moved its generation
        // on, so ids of the former object do not match the new one.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    ObjectId id{index, s.generation};
    s.object = std::make_unique<GameObject>(*this, id, std::move(name));
    s.used = true;
    s.layer = 0;
    // A reused slot may still hold the former object's call masks; this forces updateMask to work
    // them out afresh.
    s.callsKnown = false;
    GameObject* obj = s.object.get();
    // Updates run in creation order, so an object in a reused slot still goes to the end.
    order_.push_back(id);
    ++liveCount_;
    ++createdCount_;
    if (parent) obj->setParent(parent, false);
    return obj;
}

void Scene::registerTemplate(std::string name, TemplateBuilder builder) {
    templates_[std::move(name)] = std::move(builder);
}

bool Scene::hasTemplate(std::string_view name) const {
    return templates_.count(std::string(name)) != 0;
}

GameObject* Scene::instantiate(std::string_view templateName, Vec3 position, float rotation,
                               GameObject* parent) {
    auto it = templates_.find(std::string(templateName));
    if (it == templates_.end()) {
        std::fprintf(stderr, "%s: no template named %.*s\n", config_.messagePrefix.c_str(),
                     static_cast<int>(templateName.size()), templateName.data());
        return nullptr;
    }
    // Holds back every awake until the outermost creation ends. The parent, position and rotation
    // are set before that, so awake sees the object in its final place.
    beginCreation();
    GameObject* obj = it->second(*this);
    // A builder may return null; the creation is still closed below, or later awakes would stay
    // queued.
    if (obj) {
        if (parent) obj->setParent(parent, false);
        obj->setPosition(position);
        obj->setRotation(rotation);
    }
    endCreation();
    return obj;
}

// Every component made or removed is asked what it is: casts remembered per class.
void Scene::registerComponent(Component& c) {
    if (auto* r = GameObject::as<Renderable>(&c)) {
        // The marker value is replaced with this scene's default layer; a layer that was set
        // explicitly is kept.
        if (r->sortingLayer == Renderable::kDefaultLayer) r->sortingLayer = defaultSortingLayer_;
        addRenderable(r);
    }
    if (auto* u = GameObject::as<UiElement>(&c)) addUiElement(u);
    if (auto* cam = GameObject::as<Camera>(&c)) cameras_.push_back(cam);
    if (auto* cv = GameObject::as<Canvas>(&c)) {
        canvases_.push_back(cv);
        uiChanged();
    }
    if (auto* f = GameObject::as<UiFocusScope>(&c)) focusScopes_.push_back(f);
}

// Mirrors registerComponent list by list. A component left in one of them would be a dangling
// pointer once its object is freed.
void Scene::unregister(Component& c) {
    if (auto* r = GameObject::as<Renderable>(&c)) removeRenderable(r);
    if (auto* u = GameObject::as<UiElement>(&c)) removeUiElement(u);
    if (auto* cam = GameObject::as<Camera>(&c))
        cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), cam), cameras_.end());
    if (auto* cv = GameObject::as<Canvas>(&c)) {
        canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), cv), canvases_.end());
        uiChanged();
    }
    if (auto* f = GameObject::as<UiFocusScope>(&c))
        focusScopes_.erase(std::remove(focusScopes_.begin(), focusScopes_.end(), f),
                           focusScopes_.end());
}

// Awake of components made inside a template builder waits until the whole template is
// built, so it sees the fields the builder set.
void Scene::componentAttached(Component& c) {
    if (creationDepth_ > 0) {
        pendingAwake_.push_back(&c);
        return;
    }
    runAwake(c);
}

void Scene::runAwake(Component& c) {
    // An inactive object is skipped with awoken_ still false, so a later attempt can do it; once
    // set, the flag keeps awake from running twice.
    if (c.removed_ || c.awoken_ || !c.object_->activeInHierarchy()) return;
    c.awoken_ = true;
    // Makes the next runUpdates look for components to start.
    startMayBeDue();
    c.awake();
    // Looked at again because awake itself may have removed or disabled the component, deactivated
    // its object or already enabled it.
    if (!c.removed_ && c.enabled_ && !c.enabledCalled_ && c.object_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
}

void Scene::endCreation() {
    // Templates can build other templates: closing an inner one takes the depth from 2 to 1 and
    // returns, and only the outermost reaches 0 and runs the awakes.
    if (--creationDepth_ > 0) return;
    // Moved out first, since an awake may build a template of its own, which fills pendingAwake_
    // again.
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (Component* c : pending) runAwake(*c);
}

void Scene::destroy(GameObject* obj, float delay) {
    if (!obj || !alive(obj->id())) return;
    if (delay > 0) {
        // Due on the object's own clock: asked at 10 with a delay of 2, it goes at 12. The object
        // is not marked as requested until then, so find still returns it.
        delayedDestroy_.push_back({obj->id(), clockOf(*obj) + delay});
        return;
    }
    // A second request is dropped, so the id is queued once.
    if (obj->destroyRequested_) return;
    obj->destroyRequested_ = true;
    uiChanged();
    pendingDestroy_.push_back(obj->id());
    // During a frame the object stays until processDestroys, so callbacks still running on it keep
    // valid pointers.
    if (!inFrame_) processDestroys();
}

void Scene::processDestroys() {
    if (!delayedDestroy_.empty()) {
        for (size_t i = 0; i < delayedDestroy_.size();) {
            GameObject* o = get(delayedDestroy_[i].first);
            // An entry whose object went some other way is dropped as well.
            if (!o || delayedDestroy_[i].second <= clockOf(*o)) {
                if (o && !o->destroyRequested_) {
                    o->destroyRequested_ = true;
                    uiChanged();
                    pendingDestroy_.push_back(o->id());
                }
                // The last entry takes the free place and i stays put, so that entry is examined
                // next.
                delayedDestroy_[i] = delayedDestroy_.back();
                delayedDestroy_.pop_back();
            } else {
                ++i;
            }
        }
    }
    while (!pendingDestroy_.empty()) {
        // An onDestroy may ask for more destroys. They gather in the emptied list and form the
        // next batch, until none are left.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto id : batch)
            if (GameObject* o = get(id)) destroyNow(o);
    }
}

// Children go first, last one first. Each call takes the child out of its parent's list, which is
// what ends the loop.
void Scene::destroyNow(GameObject* obj) {
    while (!obj->children_.empty()) destroyNow(obj->children_.back());
    stopRoutines(*obj);
    // By index: an onDestroy may add components, which moves the list; those go too.
    for (size_t k = 0; k < obj->components_.size(); ++k) {
        Component* c = obj->components_[k].get();
        if (c->removed_) continue;
        if (c->enabledCalled_) {
            // Cleared before the callback, so the component cannot get onDisable a second time for
            // the same enable.
            c->enabledCalled_ = false;
            c->onDisable();
        }
        // A component that never awoke gets no onDestroy.
        if (c->awoken_) c->onDestroy();
        c->removed_ = true;
        ++obj->componentsRemoved_;
        obj->forgetLookups();
        unregister(*c);
    }
    physics_->objectDestroyed(*obj);
    if (obj->parent_) {
        obj->leaveParent();
        obj->parent_ = nullptr;
        activityChanged();
    }
    persistent_.erase(obj->id());
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [&](const Tween& t) { return t.target == obj->id(); }),
                  tweens_.end());
    ObjectId id = obj->id();
    Slot& s = slots_[id.index];
    s.used = false;
    // Generation skips 0 when it wraps, so an old handle never matches a new object.
    if (++s.generation == 0) s.generation = 1;
    // Taken out of the slot and freed last, so destructors run when the id is already dead and the
    // counts are settled.
    auto owned = std::move(s.object);
    freeSlots_.push_back(id.index);
    --liveCount_;
    ++orderHoles_;
    // Dead ids stay in order_ until they exceed both 64 and half the list, which spreads the cost
    // of compacting: with 200 entries, the 101st hole triggers it.
    if (orderHoles_ > 64 && orderHoles_ * 2 > order_.size()) {
        order_.erase(
            std::remove_if(order_.begin(), order_.end(), [&](ObjectId o) { return !alive(o); }),
            order_.end());
        orderHoles_ = 0;
    }
    owned.reset();
}

// Gives the oldest match. Inactive objects count too; those about to be destroyed do not.
GameObject* Scene::find(std::string_view name) const {
    for (auto id : order_)
        if (auto* o = get(id); o && o->name() == name && !o->destroyRequested_) return o;
    return nullptr;
}

// Unlike find, this passes over objects that are inactive in the hierarchy.
std::vector<GameObject*> Scene::findWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto id : order_)
        if (auto* o = get(id); o && o->tag() == tag && o->activeInHierarchy()) out.push_back(o);
    return out;
}

GameObject* Scene::findFirstWithTag(std::string_view tag) const {
    for (auto id : order_)
        if (auto* o = get(id); o && o->tag() == tag && o->activeInHierarchy()) return o;
    return nullptr;
}

// Lets a caller create and destroy objects while walking the result. Each id must be looked up
// again before use, since it may have died on the way.
std::vector<ObjectId> Scene::snapshot() const {
    std::vector<ObjectId> out;
    out.reserve(liveCount_);
    for (auto id : order_)
        if (alive(id)) out.push_back(id);
    return out;
}

// ---- frame ---------------------------------------------------------------------------

void Scene::frame(float dt) {
    if (dt < 0) dt = 0;
    inFrame_ = true;
    ++frameCount_;
    deltaTime_ = dt;
    realTime_ += dt;
    // Real time runs on through a pause and scene time stands still; clockOf chooses between the
    // two.
    if (!paused_) time_ += dt;

    // 1. Input: the backend has fed it; the interface takes its clicks and keys first.
    UiElement::processPointer(*this);
    UiFocusScope::processKeys(*this);

    // 2. Fixed steps while time is owed, capped so that a stall cannot snowball.
    if (!paused_) accumulator_ += dt;
    int steps = 0;
    // The small tolerance keeps rounding in the sum from pushing a due step into the next frame. A
    // frame shorter than the step may run none at all.
    while (accumulator_ + 1e-9 >= kFixedStep && steps < kMaxFixedStepsPerFrame) {
        accumulator_ -= kFixedStep;
        ++steps;
        runFixedStep();
    }
    // At the cap, time still owed beyond one step is thrown away: the simulation falls behind real
    // time instead of needing ever longer frames.
    if (steps == kMaxFixedStepsPerFrame && accumulator_ > kFixedStep) accumulator_ = 0;

    // 3. Start, then update, in object order.
    runUpdates();

    // 4. Routines waiting for the next frame or for their seconds; timed calls; tweens.
    resumeList(waitFrame_, true);
    runInvokes();
    runTweens();

    // 5. Deferred destroys.
    processDestroys();

    // 6. Rendering.
    if (renderHook_) renderHook_(*this);

    // 7. Routines waiting for the end of the frame.
    resumeList(waitEnd_, false);
    // Takes what the render hook and the end-of-frame routines asked to destroy.
    processDestroys();

    input_.endFrame();
    inFrame_ = false;
    // Only now, with inFrame_ false and no component of the old scene running, can its objects be
    // destroyed.
    if (!pendingScene_.empty()) performSceneLoad();
    if (frameEndHook_) frameEndHook_(*this);
}

int Scene::advance(double displaySeconds) {
    if (displaySeconds < 0) displaySeconds = 0;
    logicAccumulator_ += displaySeconds;
    int n = 0;
    while (logicAccumulator_ + 1e-9 >= kLogicStep && n < kMaxLogicFramesPerAdvance) {
        logicAccumulator_ -= kLogicStep;
        frame(static_cast<float>(kLogicStep));
        ++n;
    }
    if (n == kMaxLogicFramesPerAdvance && logicAccumulator_ > kLogicStep) logicAccumulator_ = 0;
    return n;
}

// Counts routines waiting for seconds, timed calls and delayed destroys. Waits of 0.5 and 0.2 give
// 0.2, an overdue one gives 0, and 1e9 means that nothing is due.
double Scene::secondsToNextTimedEvent() const {
    // Each wait is on its object's clock; what the pause holds is not due at all.
    double next = 1e9;
    auto consider = [&](ObjectId owner, double when) {
        const GameObject* o = get(owner);
        if (!o) {
            next = 0;  // dropped on the next frame
            return;
        }
        if (heldByPause(*o)) return;
        next = std::min(next, when - clockOf(*o));
    };
    // Routines waiting for the next frame carry a negative wake and have no time to report.
    for (const WaitingRoutine& w : waitFrame_)
        if (w.wake >= 0) consider(w.owner, w.wake);
    for (const Invocation& v : invokes_) consider(v.owner, v.when);
    for (const auto& d : delayedDestroy_) consider(d.first, d.second);
    return next >= 1e9 ? 1e9 : std::max(0.0, next);
}

void Scene::runFixedStep() {
    inFixedStep_ = true;
    fixedTime_ += kFixedStep;
    ++fixedSteps_;
    for (size_t i = 0; i < order_.size(); ++i) {
        if (knownIdle(order_[i], true)) continue;
        GameObject* o = get(order_[i]);
        if (!o || !updateMask(*o, true) || !o->activeInHierarchy()) continue;
        callEach(*o, true, [](Component* c) {
            if (c->enabled_ && !c->removed_ && c->started_ && c->hasFixedUpdate_) c->fixedUpdate();
            return true;
        });
    }
    // Forces set by the fixedUpdate calls above take part in this very step, and routines waiting
    // for a step resume after its contacts have been delivered.
    physics_->step(kFixedStep);
    physics_->deliverContacts();
    resumeList(waitFixed_, false);
    // Objects destroyed by a contact handler or routine go before the next step simulates them.
    processDestroys();
    inFixedStep_ = false;
}

// Which components of the object take update (or fixedUpdate): started, enabled and with
// a version of their own. Kept until a component may have come to want a call; one that
// no longer does only costs a look at its flags.
uint64_t Scene::updateMask(const GameObject& o, bool fixed) const {
    const Slot& slot = slots_[o.id().index];
    if (!slot.callsKnown) {
        uint64_t update = 0, fixedUpdate = 0;
        // A mask has 64 bits. With more components every bit is set, and the flag checks in the
        // callers' lambdas do the sorting out.
        if (o.components_.size() > 64) {
            update = fixedUpdate = ~uint64_t{0};
        } else {
            for (size_t k = 0; k < o.components_.size(); ++k) {
                const Component& c = *o.components_[k];
                if (!c.enabled_ || !c.started_ || c.removed_) continue;
                // Bit k stands for component k: if components 0 and 2 have an update, the mask is
                // 5.
                if (c.hasUpdate_) update |= uint64_t{1} << k;
                if (c.hasFixedUpdate_) fixedUpdate |= uint64_t{1} << k;
            }
        }
        slot.updateMask = update;
        slot.fixedUpdateMask = fixedUpdate;
        slot.callsKnown = true;
    }
    return fixed ? slot.fixedUpdateMask : slot.updateMask;
}

// Whether the object in this slot is known to take neither call, without reading it.
bool Scene::knownIdle(ObjectId id, bool fixed) const {
    const Slot& slot = slots_[id.index];
    return slot.callsKnown && (fixed ? slot.fixedUpdateMask : slot.updateMask) == 0;
}

// Needed whenever a component may newly want a call. Without it updateMask keeps its old answer
// and the component is passed over.
void Scene::callsChanged(const GameObject& o) { slots_[o.id().index].callsKnown = false; }

// Calls `call` on the object's components that take it, in their order, touching only
// those. A call that makes another component want one (enabling it, say) is seen at once,
// as when every component was looked at.

template <class Call>
void Scene::callEach(GameObject& o, bool fixed, Call call) {
    uint64_t mask = updateMask(o, fixed);
    const uint32_t slot = o.id().index;  // (by index: a call may make objects, moving slots_)
    for (size_t k = 0; k < o.components_.size(); ++k) {
        // Components from index 64 on are visited regardless, since shifting by 64 or more is
        // undefined.
        if (k < 64 && !((mask >> k) & 1)) {
            // If the masks are no longer known, an earlier call changed something, so they are
            // rebuilt and a later component can still join this pass.
            if (slots_[slot].callsKnown) continue;
            mask = updateMask(o, fixed);
            if (!((mask >> k) & 1)) continue;
        }
        if (!call(o.components_[k].get())) return;
    }
}

void Scene::runUpdates() {
    // Objects made by a start or update lie past n and wait for the next frame.
    size_t n = order_.size();
    // Cleared first: a component awoken or enabled by a start is caught by the next pass.
    if (startsDue_) {
        startsDue_ = false;
        bool held = false;
        for (size_t i = 0; i < n && i < order_.size(); ++i) {
            GameObject* o = get(order_[i]);
            if (!o || !o->activeInHierarchy()) continue;
            if (paused_ && !o->runsWhilePaused()) {
                held = true;
                continue;
            }
            for (size_t k = 0; k < o->components_.size(); ++k) {
                Component* c = o->components_[k].get();
                if (c->enabled_ && !c->removed_ && c->awoken_ && !c->started_) {
                    // Set before the call, so a start that leads back here cannot run twice.
                    c->started_ = true;
                    // Drops the cached masks, so the pass below already updates the component in
                    // the frame it starts.
                    callsChanged(*o);
                    c->start();
                }
            }
        }
        // Starts held by the pause run once it ends.
        if (held) startsDue_ = true;
    }
    for (size_t i = 0; i < n && i < order_.size(); ++i) {
        if (knownIdle(order_[i], false)) continue;
        GameObject* o = get(order_[i]);
        if (!o || !updateMask(*o, false) || !o->activeInHierarchy()) continue;
        // A held object is still walked, because single components may ask to update while paused.
        const bool held = paused_ && !o->runsWhilePaused();
        ObjectId id = order_[i];
        callEach(*o, false, [&](Component* c) {
            if (c->enabled_ && !c->removed_ && c->started_ && c->hasUpdate_ &&
                (!held || c->updatesWhilePaused_))
                c->update();
            // Ends the walk if the object is gone, since its component list went with it.
            return alive(id);
        });
    }
}

// ---- pause -----------------------------------------------------------------------------

void Scene::setPaused(bool paused) {
    paused_ = paused;
    // Stays set after the pause. From the first pause on the two clocks differ, and clockOf has to
    // ask which one an object follows.
    if (paused) everPaused_ = true;
}

double Scene::clockOf(const GameObject& obj) const {
    // Before the first pause real and scene time grow by the same amount each frame, so the
    // question can be skipped.
    if (everPaused_ && obj.runsWhilePaused()) return realTime_;
    return timeD();
}

bool Scene::heldByPause(const GameObject& obj) const { return paused_ && !obj.runsWhilePaused(); }

// ---- routines --------------------------------------------------------------------------

RoutineId Scene::startRoutine(GameObject& owner, Routine routine) {
    RoutineId id = ++routineCounter_;
    // The routine has already run up to its first wait. One that ended without waiting is freed
    // with the parameter, and its id stands for nothing scheduled.
    if (routine.finished()) return id;
    // From here the frame belongs to the scene's wait lists, and whoever takes it off a list
    // without putting it on another must destroy it.
    schedule(id, owner.id(), routine.release());
    return id;
}

void Scene::schedule(RoutineId id, ObjectId owner, Routine::Handle h) {
    auto& p = h.promise();
    WaitingRoutine w{id, owner, h, 0};
    switch (p.wait) {
        case WaitKind::Seconds:
            // Waiting 0.5 seconds at an owner's clock of 3.0 gives a wake of 3.5. The clock must
            // be the one resumeList compares with.
            if (GameObject* o = get(owner))
                w.wake = clockOf(*o) + p.seconds;
            else
                w.wake = timeD() + p.seconds;
            waitFrame_.push_back(w);
            break;
        case WaitKind::EndOfFrame:
            waitEnd_.push_back(w);
            break;
        case WaitKind::FixedStep:
            waitFixed_.push_back(w);
            break;
        case WaitKind::NextFrame:
        case WaitKind::None:
        default:
            // Earlier than any clock reading, so the next pass over waitFrame_ takes it; it also
            // marks the wait as untimed.
            w.wake = -1;
            waitFrame_.push_back(w);
            break;
    }
}

// Resumes the routines waiting in a list when it was taken; routines that wait again go
// to the list of their new wait, so nothing resumes twice in one pass.
void Scene::resumeList(std::vector<WaitingRoutine>& list, bool checkTime) {
    if (list.empty()) return;
    auto batch = std::move(list);
    list.clear();
    // stopRoutines searches the current batch for routines that are no longer in a list. The outer
    // batch is put back at the end, in case one pass runs inside another.
    auto* outer = currentBatch_;
    currentBatch_ = &batch;
    for (size_t i = 0; i < batch.size(); ++i) {
        WaitingRoutine w = batch[i];
        GameObject* owner = get(w.owner);
        // A stopped routine, or one whose owner is gone, is destroyed without being resumed.
        // Forgetting its id keeps the set from growing.
        if (stoppedRoutines_.count(w.id) || !owner) {
            stoppedRoutines_.erase(w.id);
            w.handle.destroy();
            continue;
        }
        // Not due yet or held by the pause: it goes back to the same list with its wake time
        // unchanged.
        if ((checkTime && w.wake > clockOf(*owner)) || heldByPause(*owner)) {
            list.push_back(w);
            continue;
        }
        w.handle.resume();
        // A finished coroutine stays suspended at its end, so its frame still exists and has to be
        // destroyed here.
        if (w.handle.promise().done || stoppedRoutines_.count(w.id)) {
            stoppedRoutines_.erase(w.id);
            w.handle.destroy();
        } else {
            schedule(w.id, w.owner, w.handle);
        }
    }
    currentBatch_ = outer;
}

// Only marks the id. The frame is destroyed when its list is next resumed or, for the routine now
// running, as soon as it waits again.
void Scene::stopRoutine(RoutineId id) { stoppedRoutines_.insert(id); }

void Scene::stopRoutines(const GameObject& owner) {
    for (auto* list : {&waitFrame_, &waitEnd_, &waitFixed_}) {
        auto& l = *list;
        l.erase(std::remove_if(l.begin(), l.end(),
                               [&](WaitingRoutine& w) {
                                   if (w.owner != owner.id()) return false;
                                   // Routines in the lists are suspended, so their frames can be
                                   // destroyed on the spot.
                                   w.handle.destroy();
                                   return true;
                               }),
                l.end());
    }
    // Routines of this owner in the batch being resumed, and the one running now, stop at
    // their next wait.
    if (currentBatch_)
        for (auto& w : *currentBatch_)
            if (w.owner == owner.id()) stoppedRoutines_.insert(w.id);
}

// Routines in a batch being resumed are not counted until they wait again.
size_t Scene::routineCount() const {
    return waitFrame_.size() + waitEnd_.size() + waitFixed_.size();
}

// ---- timed calls -----------------------------------------------------------------------

void Scene::invoke(Component& target, std::string_view name, float delay) {
    // A negative delay counts as none. The running number keeps calls due at the same time in the
    // order they were made.
    invokes_.push_back({target.gameObject().id(), &target, std::string(name),
                        clockOf(target.gameObject()) + std::max(0.0f, delay), ++invokeOrder_});
}

// An empty name cancels all of the component's waiting calls.
void Scene::cancelInvoke(Component& target, std::string_view name) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const Invocation& v) {
                                      return v.target == &target &&
                                             (name.empty() || v.name == name);
                                  }),
                   invokes_.end());
}

bool Scene::isInvoking(const Component& target, std::string_view name) const {
    for (auto& v : invokes_)
        if (v.target == &target && (name.empty() || v.name == name)) return true;
    return false;
}

void Scene::runInvokes() {
    if (invokes_.empty()) return;
    // Due calls are moved out before any is made, because the receiver may add or cancel calls and
    // so change invokes_.
    std::vector<Invocation> due;
    for (size_t i = 0; i < invokes_.size();) {
        GameObject* o = get(invokes_[i].owner);
        // A zero-delay call made this frame still waits for a later update.
        if (!o || (invokes_[i].when <= clockOf(*o) && !heldByPause(*o))) {
            due.push_back(std::move(invokes_[i]));
            invokes_.erase(invokes_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Calls due at 1.2, 1.0 and 1.0 run as the two at 1.0, in the order they were made, and then
    // the one at 1.2.
    std::sort(due.begin(), due.end(), [](const Invocation& a, const Invocation& b) {
        return a.when != b.when ? a.when < b.when : a.order < b.order;
    });
    for (auto& v : due) {
        // The owner is checked first: if it is gone, the target pointer dangles and must not be
        // read. An earlier call in this loop may have caused that.
        if (!alive(v.owner) || v.target->removed()) continue;
        v.target->receiveMessage(v.name);
    }
}

// ---- tweens ----------------------------------------------------------------------------

uint64_t Scene::addTween(GameObject& obj, Vec3 to, float duration, Ease ease,
                         std::string onComplete, bool local) {
    // The start position is taken now, in local or world space to match the target, so the move
    // begins wherever the object stands.
    Tween t{++tweenCounter_,
            obj.id(),
            local ? obj.localPosition() : obj.position(),
            to,
            clockOf(obj),
            duration,
            ease,
            local,
            std::move(onComplete)};
    tweens_.push_back(std::move(t));
    return tweenCounter_;
}

uint64_t Scene::tweenMove(GameObject& obj, Vec3 to, float duration, Ease ease,
                          std::string onComplete) {
    return addTween(obj, to, duration, ease, std::move(onComplete), false);
}

uint64_t Scene::tweenMoveLocal(GameObject& obj, Vec3 to, float duration, Ease ease,
                               std::string onComplete) {
    return addTween(obj, to, duration, ease, std::move(onComplete), true);
}

// Killed tweens send no completion message, and the object stays where the last step put it.
void Scene::killTweens(const GameObject& obj) {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [&](const Tween& t) { return t.target == obj.id(); }),
                  tweens_.end());
}

bool Scene::isTweening(const GameObject& obj) const {
    for (auto& t : tweens_)
        if (t.target == obj.id()) return true;
    return false;
}

void Scene::runTweens() {
    if (tweens_.empty()) return;
    // Messages go out after the loop, because a receiver may add or kill tweens, which would
    // invalidate t and the index.
    std::vector<std::pair<ObjectId, std::string>> completions;
    for (size_t i = 0; i < tweens_.size();) {
        Tween& t = tweens_[i];
        GameObject* o = get(t.target);
        if (!o) {
            tweens_.erase(tweens_.begin() + static_cast<long>(i));
            continue;
        }
        // The owner's clock stands still as well, so the move later goes on from where it stopped.
        if (heldByPause(*o)) {
            ++i;
            continue;
        }
        double now = clockOf(*o);
        // Started at 2 with a duration of 4, a tween at 3 is at 0.25. Without a positive duration
        // it is finished at once, which also avoids dividing by zero.
        float k = t.duration > 0 ? static_cast<float>((now - t.start) / t.duration) : 1.0f;
        Vec3 p = lerp(t.from, t.to, applyEase(t.ease, clamp01(k)));
        // Lands exactly on the target, whatever the easing and rounding gave.
        if (k >= 1) p = t.to;
        if (t.local)
            o->setLocalPosition(p);
        else
            o->setPosition(p);
        if (k >= 1) {
            if (!t.onComplete.empty()) completions.push_back({t.target, t.onComplete});
            tweens_.erase(tweens_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (auto& [id, name] : completions)
        if (GameObject* o = get(id)) o->sendMessage(name);
}

// ---- scenes ----------------------------------------------------------------------------

void Scene::registerScene(std::string name, SceneBuilder builder) {
    // Registering a name again swaps the builder in place, so the indexes sceneIndex reports do
    // not shift.
    for (auto& s : scenes_)
        if (s.first == name) {
            s.second = std::move(builder);
            return;
        }
    scenes_.push_back({std::move(name), std::move(builder)});
}

bool Scene::hasScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s.first == name) return true;
    return false;
}

int Scene::sceneIndex() const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].first == sceneName_) return static_cast<int>(i);
    return -1;
}

void Scene::loadScene(std::string_view name) {
    // Several requests in one frame leave only the last.
    pendingScene_ = std::string(name);
    if (!inFrame_) performSceneLoad();
}

void Scene::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    while (obj->parent()) obj = obj->parent();
    // The root is remembered, not the object itself, because a scene load looks only at roots and
    // takes their children along.
    persistent_.insert(obj->id());
}

void Scene::performSceneLoad() {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    SceneBuilder builder;
    for (auto& s : scenes_)
        if (s.first == name) builder = s.second;
    // With an unknown name nothing has been destroyed yet, so the current scene goes on.
    if (!builder) {
        std::fprintf(stderr, "%s: no scene named %s\n", config_.messagePrefix.c_str(),
                     name.c_str());
        return;
    }
    // Walks a copy, since destroyNow may compact order_ and an onDestroy may create objects.
    // Objects created on the way are not in the copy and survive.
    for (auto id : snapshot()) {
        GameObject* o = get(id);
        if (o && !o->parent() && !persistent_.count(id)) destroyNow(o);
    }
    // Calls owned by persistent objects carry on into the new scene.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const Invocation& v) { return !alive(v.owner); }),
                   invokes_.end());
    sceneName_ = name;
    ++scenesLoaded_;
    // A scene left while paused (a level quit from its pause menu) does not pass it on.
    paused_ = false;
    // As in instantiate, no awake runs until the builder has made the whole scene.
    beginCreation();
    builder(*this);
    endCreation();
}

void Scene::broadcastApplicationPause(bool paused) {
    for (auto id : snapshot())
        if (GameObject* o = get(id))
            for (size_t k = 0; k < o->components_.size(); ++k)
                if (!o->components_[k]->removed_) o->components_[k]->onApplicationPause(paused);
}

// ---- rendering registry ----------------------------------------------------------------

Camera* Scene::mainCamera() const { return Camera::main(*this); }

// An unknown name gives the default layer rather than an error.
int Scene::sortingLayer(std::string_view name) const {
    for (size_t i = 0; i < sortingLayers_.size(); ++i)
        if (sortingLayers_[i] == name) return static_cast<int>(i);
    return defaultSortingLayer_;
}

void Scene::setSortingLayers(std::vector<std::string> names) {
    sortingLayers_ = std::move(names);
    // The names Back, Default, Front make the default layer 1; without a "Default" it is 0.
    auto it = std::find(sortingLayers_.begin(), sortingLayers_.end(), "Default");
    defaultSortingLayer_ =
        it == sortingLayers_.end() ? 0 : static_cast<int>(it - sortingLayers_.begin());
}

// Swap-removal keeps destroying a full board cheap; the backend sorts for drawing anyway.
void Scene::addRenderable(Renderable* r) {
    // SIZE_MAX means not registered, so adding twice does no harm.
    if (r->registryIndex_ != SIZE_MAX) return;
    r->registryIndex_ = renderables_.size();
    renderables_.push_back(r);
}
void Scene::removeRenderable(Renderable* r) {
    size_t i = r->registryIndex_;
    // Makes sure the index really leads to this renderable before another is moved over it.
    if (i == SIZE_MAX || i >= renderables_.size() || renderables_[i] != r) return;
    // Removing index 1 of four moves the last one there and renumbers it. If r is itself the last,
    // it briefly gets its own index back, so SIZE_MAX must be written afterwards.
    renderables_[i] = renderables_.back();
    renderables_[i]->registryIndex_ = i;
    renderables_.pop_back();
    r->registryIndex_ = SIZE_MAX;
}
void Scene::addUiElement(UiElement* e) {
    uiElements_.push_back(e);
    uiChanged();
}
void Scene::removeUiElement(UiElement* e) {
    uiElements_.erase(std::remove(uiElements_.begin(), uiElements_.end(), e), uiElements_.end());
    uiChanged();
}

const std::vector<UiElement*>& Scene::uiDrawOrder() const {
    // When the epochs differ the loop below is skipped, which matters because uiRoots_ may then
    // point at objects that are gone.
    bool stale = uiListEpoch_ != uiEpoch_;
    // A canvas's order is a plain field: looked at each time (there are few canvases).
    for (size_t i = 0; !stale && i < uiRoots_.size(); ++i) {
        const Canvas* c = uiRoots_[i].second->getComponent<Canvas>();
        stale = !c || c->sortingOrder != uiRoots_[i].first;
    }
    if (stale) {
        UiElement::drawList(*this, uiList_, uiRoots_);
        // Records which state the list was built from, so later calls return it unchanged until
        // the interface changes.
        uiListEpoch_ = uiEpoch_;
    }
    return uiList_;
}

bool Scene::pointerOverUi() const { return pointerOverUi(input_.pointerPosition()); }

bool Scene::pointerOverUi(Vec2 screenPos) const {
    return UiElement::hitTest(*this, screenPos) != nullptr;
}

}  // namespace eng
