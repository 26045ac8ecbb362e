/*
 * Keeps an object's world transform and effective activity as cached answers, worked out when
 * asked for. Transform setters store local values and mark the subtree dirty; a later read brings
 * the ancestors up to date first. An activity answer holds for one epoch of the scene, so a change
 * of flag or parent tells the scene, then walks the subtree with the earlier answer to pair
 * onEnable with onDisable. Removed components stay in their list, which is why the loops over it
 * skip them.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Physics2D.h"
#include "engine/Scene.h"

namespace eng {

GameObject::GameObject(Scene& scene, ObjectId id, std::string name)
    : id_(id), scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    // The scene's slot holds its own copy in eight bits, so the two agree only for layers 0 to
    // 255. Both are set before the physics hears of the change.
    scene_->slots_[id_.index].layer = static_cast<uint8_t>(layer);
    scene_->physics().layerChanged(*this);
}

bool GameObject::activeInHierarchy() const {
    uint64_t epoch = scene_->activityEpoch();
    if (activeEpoch_ == epoch) return activeCached_;
    bool active = true;
    for (const GameObject* o = this; o && active; o = o->parent_) active = o->active_;
    activeEpoch_ = epoch;
    activeCached_ = active;
    return active;
}

void GameObject::setActive(bool active) {
    if (active == active_) return;
    // Read before the flag changes. Under an inactive parent the answer is false before and after,
    // so switching the flag there runs no callbacks.
    bool was = activeInHierarchy();
    active_ = active;
    scene_->activityChanged();
    propagateActive(was);
}

// Calls onEnable/onDisable down the subtree whose effective activity changed.
void GameObject::propagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    if (now) scene_->startMayBeDue();
    for (auto& c : components_) {
        if (c->removed_) continue;
        if (now) {
            // A component that has not awoken goes through the scene instead. For the others
            // enabledCalled_ changes before the handler runs, so a handler that switches the
            // object again meets the new state.
            if (!c->awoken_)
                scene_->componentAttached(*c);
            else if (c->enabled_ && !c->enabledCalled_) {
                c->enabledCalled_ = true;
                c->onEnable();
            }
        } else if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->onDisable();
        }
    }
    // A child whose own flag is on was as active as its parent, so wasActive serves it too; one
    // switched off was inactive before and stays so.
    for (size_t i = 0; i < children_.size(); ++i) {
        GameObject* ch = children_[i];
        if (ch->active_) ch->propagateActive(wasActive);
    }
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    // A descendant as parent would close a loop that the walks up the hierarchy never leave.
    if (parent && parent->isChildOf(this)) return;
    bool was = activeInHierarchy();
    // World values depend on the old parent, so they are taken before leaving it. Reading them
    // also cleans this object, which lets touchTransform below mark the subtree.
    Vec3 wp = position();
    float wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) leaveParent();
    parent_ = parent;
    scene_->activityChanged();
    if (parent_) {
        siblingIndex_ = parent_->children_.size();
        parent_->children_.push_back(this);
    }
    if (worldPositionStays) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        float pr = parent_ ? parent_->rotation() : 0;
        // World rotation 90 under a parent at 30 gives 60; world scale 2 under a parent's 4 gives
        // 0.5. Where the parent's scale is 0, the world scale is kept undivided.
        localRot_ = wr - pr;
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
        localPos_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
    }
    scene_->transformChanged();
    touchTransform();
    propagateActive(was);
    // By index: a handler may add components.
    for (size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->removed_) components_[i]->onParentChanged();
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (auto* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void GameObject::setAsLastSibling() {
    if (!parent_ || parent_->children_.back() == this) return;
    leaveParent();
    siblingIndex_ = parent_->children_.size();
    parent_->children_.push_back(this);
    scene_->activityChanged();
}

void GameObject::leaveParent() {
    auto& sib = parent_->children_;
    // With siblingIndex_ 5 in a list of 8, two earlier siblings leaving puts this object at 3 of
    // 6: the search tries 5, 4, 3. parent_ itself is left for the caller to change.
    for (size_t i = std::min(siblingIndex_ + 1, sib.size()); i-- > 0;)
        if (sib[i] == this) {
            sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

bool GameObject::runsWhilePaused() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o->runsWhilePaused_) return true;
    return false;
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// A dirty object has only dirty descendants, all of them already told to the physics, so
// touching an object that is dirty already needs nothing more.
void GameObject::touchTransform() {
    if (!worldDirty_) markTransformDirty();
}

// Invariant: a dirty object has only dirty descendants, so marking can stop early.
void GameObject::markTransformDirty() {
    if (worldDirty_) return;
    worldDirty_ = true;
    // Objects with a static body of their own tell the physics, which then syncs only
    // what moved.
    if (physicsTracked_) scene_->physics().objectMoved(id_);
    for (auto* c : children_) c->markTransformDirty();
}

void GameObject::updateWorld() const {
    if (!worldDirty_) return;
    if (!parent_) {
        worldPos_ = localPos_;
        worldRot_ = localRot_;
        worldScale_ = localScale_;
    } else {
        parent_->updateWorld();
        Vec3 ps = parent_->worldScale_;
        // Scale, then rotate, then move: local (1, 0) under a parent at (5, 5) with scale 2 and
        // rotation 90 becomes (2, 0), (0, 2), then (5, 7).
        Vec2 scaled{localPos_.x * ps.x, localPos_.y * ps.y};
        Vec2 r = eng::rotate(scaled, parent_->worldRot_);
        worldPos_ = {parent_->worldPos_.x + r.x, parent_->worldPos_.y + r.y,
                     parent_->worldPos_.z + localPos_.z * ps.z};
        worldRot_ = parent_->worldRot_ + localRot_;
        worldScale_ = {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
    }
    worldDirty_ = false;
}

void GameObject::setLocalPosition(Vec3 p) {
    scene_->transformChanged();
    localPos_ = p;
    touchTransform();
}

void GameObject::setLocalRotation(float degrees) {
    scene_->transformChanged();
    localRot_ = degrees;
    touchTransform();
}

void GameObject::setLocalScale(Vec3 s) {
    scene_->transformChanged();
    localScale_ = s;
    touchTransform();
}

void GameObject::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void GameObject::setRotation(float degrees) {
    setLocalRotation(parent_ ? degrees - parent_->rotation() : degrees);
}

Vec3 GameObject::transformPoint(Vec3 local) const {
    updateWorld();
    Vec2 scaled{local.x * worldScale_.x, local.y * worldScale_.y};
    Vec2 r = eng::rotate(scaled, worldRot_);
    return {worldPos_.x + r.x, worldPos_.y + r.y, worldPos_.z + local.z * worldScale_.z};
}

Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
    updateWorld();
    Vec2 d{world.x - worldPos_.x, world.y - worldPos_.y};
    Vec2 r = eng::rotate(d, -worldRot_);
    // Undoes transformPoint's steps in reverse. An axis scaled to 0 has no inverse, so its offset
    // is passed on undivided.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    return {div(r.x, worldScale_.x), div(r.y, worldScale_.y),
            div(world.z - worldPos_.z, worldScale_.z)};
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    ref.serial_ = scene_->nextSerial();
    components_.push_back(std::move(c));
    // Remembered misses go before the scene is told, so a lookup made from there on can find the
    // new component.
    forgetMisses();
    scene_->registerComponent(ref);
    scene_->componentAttached(ref);
}

void GameObject::removeComponent(Component* c) {
    if (!c || c->removed_ || &c->gameObject() != this) return;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
    }
    c->onDestroy();
    // Marked only after both handlers, which can therefore still find the component by lookup;
    // forgetLookups then drops whatever they made it remember.
    c->removed_ = true;
    ++componentsRemoved_;
    forgetLookups();
    scene_->unregister(*c);
}

bool GameObject::sendMessage(std::string_view name) {
    bool any = false;
    // Index loop: a receiver may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->removed_ && c->receiveMessage(name)) any = true;
    }
    return any;
}

}  // namespace eng
