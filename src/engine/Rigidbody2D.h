#pragma once
// A simulated body. Dynamic bodies move by forces and gravity; kinematic ones only by the
// velocity they are given. The object follows the body after every physics step; moving
// the object moves the body.
#include <cstdint>

#include "engine/Component.h"

class b2Body;

namespace eng {

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

class Rigidbody2D : public Component {
  public:
    BodyType bodyType() const { return type_; }
    void setBodyType(BodyType t);
    bool isKinematic() const { return type_ == BodyType::Kinematic; }
    void setKinematic(bool k) { setBodyType(k ? BodyType::Kinematic : BodyType::Dynamic); }
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float g);
    float mass() const { return mass_; }
    void setMass(float m);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool f);
    // Continuous collision: a fast body never passes through a solid collider.
    bool continuous() const { return continuous_; }
    void setContinuous(bool c);
    // Solid contacts with colliders on these layers stop the body dead inside the step
    // (no bounce, no slide); the contact is still reported.
    uint32_t stopOnContactLayers() const { return stopMask_; }
    void setStopOnContactLayers(uint32_t mask) { stopMask_ = mask; }
    // Moved by its owner: the step still applies forces to its velocity and reports its
    // contacts where it stands, but leaves its position to the owner.
    bool movedByOwner() const { return movedByOwner_; }
    void setMovedByOwner(bool m) { movedByOwner_ = m; }

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;
    void setAngularVelocity(float degPerSecond);
    // Force: applied over the next physics step (dv = F / m * dt). Impulse: at once.
    void addForce(Vec2 f, ForceMode mode = ForceMode::Force);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Physics2D;
    BodyType type_ = BodyType::Dynamic;
    float gravityScale_ = 1, mass_ = 1;
    bool freezeRotation_ = false, continuous_ = false;
    uint32_t stopMask_ = 0;
    bool movedByOwner_ = false;
    Vec2 pendingVelocity_;
    float pendingAngular_ = 0;
    Vec2 pendingForce_;
    b2Body* body_ = nullptr;
    Vec3 lastPos_;
    float lastRot_ = 0;
};

}  // namespace eng
