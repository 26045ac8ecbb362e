#pragma once
// A scene object: name, tag, layer, active flag, a transform in a parent/child hierarchy,
// and the components attached to it.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ObjectId.h"

namespace eng {

class Scene;
class Renderable;
class UiElement;
class Camera;
class Canvas;
class UiFocusScope;
class Collider2D;
class Rigidbody2D;

class GameObject {
  public:
    GameObject(Scene& scene, ObjectId id, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    ObjectId id() const { return id_; }
    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    // Objects marked so (and their children) go on while the scene is paused: the
    // interface over a paused level.
    void setRunsWhilePaused(bool on) { runsWhilePaused_ = on; }
    bool runsWhilePaused() const;
    // Destroy has been requested; the object stays readable until the end of the phase.
    bool destroyRequested() const { return destroyRequested_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    void setParent(GameObject* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return children_[i]; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* findChild(std::string_view name) const;  // direct children, active or not
    bool isChildOf(const GameObject* ancestor) const;
    // Moves it after its siblings: drawn above them (a popup opened over another).
    void setAsLastSibling();

    // Transform. Rotation is in degrees about the view axis, counter-clockwise positive.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    float localRotation() const { return localRot_; }
    void setLocalRotation(float degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    // Inline while the world transform is up to date: searches read positions by the thousand.
    Vec3 position() const {
        if (worldDirty_) updateWorld();
        return worldPos_;
    }
    void setPosition(Vec3 p);
    float rotation() const {
        if (worldDirty_) updateWorld();
        return worldRot_;
    }
    void setRotation(float degrees);
    ZRotation rotationQ() const { return ZRotation::fromDegrees(rotation()); }
    Vec3 lossyScale() const {
        if (worldDirty_) updateWorld();
        return worldScale_;
    }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    void translate(Vec3 d) { setPosition(position() + d); }
    void rotate(float degrees) { setLocalRotation(localRot_ + degrees); }

    // Components.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        raw->kinds_ = kindsOf<T>();
        attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        // The board's searches ask a bubble for its components at every step; a remembered
        // answer spares the casts through all of them.
        const void* key = &LookupKey<T>::id;
        for (const Lookup& l : lookups_)
            if (l.key == key) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : components_)
            if (!c->removed_)
                if (auto* t = as<T>(c.get())) {
                    found = t;
                    break;
                }
        remember(key, found);
        return found;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->removed_)
                if (auto* t = as<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : children_)
            if (includeInactive || ch->activeInHierarchy())
                if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // How many components have been removed from it so far: a table that keeps one of them
    // can tell that it is still there without visiting it.
    uint32_t componentsRemoved() const { return componentsRemoved_; }
    // The component stops receiving callbacks at once; its memory lives until the object
    // goes, so references to it read as removed rather than dangling.
    void removeComponent(Component* c);

    // Calls the named operation on every component that has one.
    bool sendMessage(std::string_view name);

  private:
    friend class Scene;
    friend class Component;
    friend class Physics2D;
    void attach(std::unique_ptr<Component> c);
    void markTransformDirty();
    void touchTransform();
    void updateWorld() const;
    void propagateActive(bool wasActive);
    // Out of its parent's children, which keep their order.
    void leaveParent();
    // Answers of getComponent, forgotten whenever a component goes; one that comes (last)
    // can change only an answer of none.
    template <class T>
    struct LookupKey {
        static constexpr char id = 0;
    };
    struct Lookup {
        const void* key = nullptr;
        void* found = nullptr;
    };
    void remember(const void* key, void* found) const {
        lookups_[nextLookup_] = {key, found};
        nextLookup_ = static_cast<unsigned char>((nextLookup_ + 1) % kLookups);
    }
    // The engine classes that the scene and the physics keep lists of or look for among an
    // object's components, each time one comes or goes (a falling bubble gets a body and
    // changes its layer twice): a component knows from its addition which it is.
    template <class T>
    static constexpr uint8_t kindOf() {
        using K = std::remove_cv_t<T>;
        return std::is_same_v<K, Renderable>     ? 1
               : std::is_same_v<K, UiElement>    ? 2
               : std::is_same_v<K, Camera>       ? 4
               : std::is_same_v<K, Canvas>       ? 8
               : std::is_same_v<K, UiFocusScope> ? 16
               : std::is_same_v<K, Collider2D>   ? 32
               : std::is_same_v<K, Rigidbody2D>  ? 64
                                                 : 0;
    }
    template <class T>
    static constexpr uint8_t kindsOf() {
        return static_cast<uint8_t>(
            (std::is_base_of_v<Renderable, T> ? kindOf<Renderable>() : 0) |
            (std::is_base_of_v<UiElement, T> ? kindOf<UiElement>() : 0) |
            (std::is_base_of_v<Camera, T> ? kindOf<Camera>() : 0) |
            (std::is_base_of_v<Canvas, T> ? kindOf<Canvas>() : 0) |
            (std::is_base_of_v<UiFocusScope, T> ? kindOf<UiFocusScope>() : 0) |
            (std::is_base_of_v<Collider2D, T> ? kindOf<Collider2D>() : 0) |
            (std::is_base_of_v<Rigidbody2D, T> ? kindOf<Rigidbody2D>() : 0));
    }
    // dynamic_cast, with its answer remembered per class of component: a new bubble, a pop
    // or a fall asks a few classes the same questions again and again, and a cast that
    // fails walks the class's bases and compares their names.
    template <class T>
    static T* as(Component* c) {
        if constexpr (kindOf<T>() != 0) {
            return c->kinds_ & kindOf<T>() ? static_cast<T*>(c) : nullptr;
        } else if constexpr (std::is_base_of_v<Component, T>) {
            struct Answer {
                const std::type_info* type;
                bool is;
            };
            thread_local std::vector<Answer> answers;
            const std::type_info* type = &typeid(*c);
            for (const Answer& a : answers)
                if (a.type == type) return a.is ? static_cast<T*>(c) : nullptr;
            T* t = dynamic_cast<T*>(c);
            answers.push_back({type, t != nullptr});
            return t;
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    void forgetLookups() {
        lookups_ = {};
        nextLookup_ = 0;
    }
    void forgetMisses() {
        for (Lookup& l : lookups_)
            if (!l.found) l.key = nullptr;
    }
    static constexpr int kLookups = 4;

    // The board's passes read a few fields of each of hundreds of objects: what they read
    // lies together, first where it is and what it is (64 bytes), then its name and tag,
    // then its place in the hierarchy and its components.
    ObjectId id_;
    int layer_ = 0;
    uint32_t componentsRemoved_ = 0;
    Vec3 localPos_;
    mutable Vec3 worldPos_;
    mutable bool worldDirty_ = true;
    bool active_ = true;
    bool destroyRequested_ = false;
    mutable bool activeCached_ = false;
    bool physicsTracked_ = false;  // has a static body that follows it
    bool runsWhilePaused_ = false;
    mutable unsigned char nextLookup_ = 0;
    mutable uint64_t activeEpoch_ = 0;  // the scene's activity epoch of activeCached_
    Scene* scene_;

    std::string name_;
    std::string tag_ = "Untagged";

    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // Its place among its parent's children, or a place after it: children join at the end
    // and a sibling's leaving only moves it forward, so a search down from here finds it in
    // as many steps as siblings before it have left since (a falling bubble leaves a board
    // of hundreds).
    size_t siblingIndex_ = 0;

    mutable std::array<Lookup, kLookups> lookups_{};
    float localRot_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable float worldRot_ = 0;
    mutable Vec3 worldScale_{1, 1, 1};
};

}  // namespace eng
