#pragma once
// Base of every behaviour attached to a scene object. The scene calls the callbacks at the
// fixed moments of its frame; everything else is direct calls between components.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Routine.h"

namespace eng {

class GameObject;
class Scene;
class Collider2D;
class Random;
class Input;
class Store;
class Resources;

// What a component is told about a solid contact.
struct Collision {
    Collider2D* collider = nullptr;       // the other object's collider
    Collider2D* otherCollider = nullptr;  // our own collider in the contact
    GameObject* gameObject = nullptr;     // the other object
    Vec2 point;
    Vec2 normal;
    Vec2 relativeVelocity;
};

using RoutineId = uint64_t;

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *object_; }
    Scene& scene() const;
    bool enabled() const { return enabled_; }
    // A disabled component gets no update, but its operations can still be called.
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool removed() const { return removed_; }
    uint64_t serial() const { return serial_; }

    // Named operations callable by timed calls, tween completions and sendMessage.
    // Returns true when the name is one of this component's operations.
    virtual bool receiveMessage(std::string_view name);

    RoutineId startRoutine(Routine routine);
    void stopAllRoutines();
    void invoke(std::string_view name, float delay);
    void cancelInvoke(std::string_view name = {});

    // Shortcuts to scene services.
    float time() const;
    float deltaTime() const;
    Random& random() const;
    Input& input() const;
    Store& store() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // Reaching these base versions means the class has none of its own: the scene stops
    // calling them on this component (most components of a board have neither).
    virtual void update();
    virtual void fixedUpdate();
    virtual void onCollisionEnter(const Collision&) {}
    // Like update: the base versions mark the component as having no stay handler, and
    // the physics stops preparing stay contacts that nothing would receive.
    virtual void onCollisionStay(const Collision&);
    virtual void onTriggerEnter(Collider2D&) {}
    virtual void onTriggerStay(Collider2D&);
    virtual void onApplicationPause(bool) {}
    // The object was given another parent (or none).
    virtual void onParentChanged() {}
    virtual void onDestroy() {}

  protected:
    // For a component whose update has nothing to do: the scene stops calling it until
    // resumeUpdates() (a board's thousand-odd resting cells and bubbles are most of a
    // frame otherwise).
    void pauseUpdates();
    void resumeUpdates();
    // For a component whose update must go on while the scene is paused although its
    // object waits (screen fitting: a window resized under a pause menu).
    void updateWhilePaused() { updatesWhilePaused_ = true; }

  private:
    friend class GameObject;
    friend class Scene;
    friend class Physics2D;
    // Whether a stay contact may reach a handler of this component.
    bool takesStay(bool trigger) const { return trigger ? hasTriggerStay_ : hasCollisionStay_; }

    GameObject* object_ = nullptr;
    uint64_t serial_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool removed_ = false;
    bool enabledCalled_ = false;  // onEnable has run without a matching onDisable
    bool hasUpdate_ = true, hasFixedUpdate_ = true;
    bool updatesWhilePaused_ = false;
    bool hasTriggerStay_ = true, hasCollisionStay_ = true;
    uint8_t kinds_ = 0;  // the engine classes it is, known when it was added
};

}  // namespace eng
