/*
 * Carries a component's enabled state and passes its service calls on to the scene of its object.
 * The update and stay flags start out true; the base handlers clear them when reached, which marks
 * the class as having no handler of its own. Changes to the update flags are reported through
 * callsChanged(), because the answer is cached per object.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace eng {

Scene& Component::scene() const { return object_->scene(); }

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (object_) object_->scene().uiChanged();
    if (on && !started_) object_->scene().startMayBeDue();
    // Only a component known to take calls makes its object's cached answer stale; one
    // that has not started is counted when it starts.
    if (on && started_ && (hasUpdate_ || hasFixedUpdate_)) object_->scene().callsChanged(*object_);
    // A component that is removed, not yet awoken or on an inactive object keeps the new flag but
    // gets no callback here.
    if (removed_ || !awoken_ || !object_->activeInHierarchy()) return;
    if (on && !enabledCalled_) {
        // Set before the callback, so a nested setEnabled() inside it sees onEnable as already
        // run.
        enabledCalled_ = true;
        onEnable();
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

void Component::update() {
    // An override that calls this base version switches off its own updates as well.
    hasUpdate_ = false;
    object_->scene().callsChanged(*object_);
}

void Component::pauseUpdates() {
    if (!hasUpdate_) return;
    hasUpdate_ = false;
    // The object's cached answer goes too, so that the frame passes over it unread.
    if (object_) object_->scene().callsChanged(*object_);
}

void Component::resumeUpdates() {
    if (hasUpdate_) return;
    hasUpdate_ = true;
    object_->scene().callsChanged(*object_);
}

void Component::fixedUpdate() {
    hasFixedUpdate_ = false;
    object_->scene().callsChanged(*object_);
}

void Component::onCollisionStay(const Collision&) { hasCollisionStay_ = false; }
void Component::onTriggerStay(Collider2D&) { hasTriggerStay_ = false; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removed_ && object_->activeInHierarchy();
}

bool Component::receiveMessage(std::string_view) { return false; }

RoutineId Component::startRoutine(Routine routine) {
    return scene().startRoutine(*object_, std::move(routine));
}

void Component::stopAllRoutines() { scene().stopRoutines(*object_); }

void Component::invoke(std::string_view name, float delay) { scene().invoke(*this, name, delay); }

void Component::cancelInvoke(std::string_view name) { scene().cancelInvoke(*this, name); }

// Reads the clock of this object, while deltaTime() is one value for the whole scene.
float Component::time() const { return static_cast<float>(scene().clockOf(*object_)); }
float Component::deltaTime() const { return scene().deltaTime(); }
Random& Component::random() const { return scene().random(); }
Input& Component::input() const { return scene().input(); }
Store& Component::store() const { return scene().store(); }

}  // namespace eng
