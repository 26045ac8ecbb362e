/*
 * Keeps the settings of a body in plain fields and passes them on to a Box2D body while there is
 * one. Without one, velocities and forces gather in the pending fields. Enabling the component
 * hands it to the scene's physics, and disabling or destroying it takes it out again.
 */
#include "engine/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/GameObject.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"

namespace eng {

void Rigidbody2D::awake() {}
void Rigidbody2D::onEnable() { scene().physics().addBody(*this); }
void Rigidbody2D::onDisable() { scene().physics().removeBody(*this); }
// An enabled component that is destroyed gets onDisable first, so removeBody is called twice for
// it.
void Rigidbody2D::onDestroy() { scene().physics().removeBody(*this); }

void Rigidbody2D::setBodyType(BodyType t) {
    type_ = t;
    if (!body_) return;
    body_->SetType(t == BodyType::Dynamic     ? b2_dynamicBody
                   : t == BodyType::Kinematic ? b2_kinematicBody
                                              : b2_staticBody);
    // setMass skips the Box2D body while it is not dynamic, so the stored mass is applied now.
    if (t == BodyType::Dynamic) setMass(mass_);
}

void Rigidbody2D::setGravityScale(float g) {
    gravityScale_ = g;
    if (!body_) return;
    body_->SetGravityScale(g);
    // Box2D leaves a resting body asleep here; a bubble at rest in the catapult that is
    // given gravity must fall.
    body_->SetAwake(true);
}

void Rigidbody2D::setMass(float m) {
    // Zero, negative and NaN masses become 1, which keeps the division in addForce defined.
    mass_ = m > 0 ? m : 1;
    if (!body_ || type_ != BodyType::Dynamic) return;
    b2MassData md;
    md.mass = mass_;
    md.center = b2Vec2(0, 0);
    // The inertia follows from the mass alone, whatever the colliders: mass 2 gives 0.5 * 2 *
    // 0.0625 = 0.0625.
    md.I = 0.5f * mass_ * 0.25f * 0.25f;
    body_->SetMassData(&md);
}

void Rigidbody2D::setFreezeRotation(bool f) {
    freezeRotation_ = f;
    if (body_) body_->SetFixedRotation(f);
}

void Rigidbody2D::setContinuous(bool c) {
    continuous_ = c;
    if (body_) body_->SetBullet(c);
}

Vec2 Rigidbody2D::velocity() const {
    if (!body_) return pendingVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    pendingVelocity_ = v;
    if (body_) body_->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
    // Callers use degrees per second and Box2D radians; the pending value is already in degrees.
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : pendingAngular_;
}

void Rigidbody2D::setAngularVelocity(float d) {
    pendingAngular_ = d;
    if (body_) body_->SetAngularVelocity(d * kDegToRad);
}

// Without a body an impulse changes the pending velocity at once, (2, 0) on mass 4 adding (0.5,
// 0), while forces add up unscaled.
void Rigidbody2D::addForce(Vec2 f, ForceMode mode) {
    if (!body_) {
        if (mode == ForceMode::Impulse)
            pendingVelocity_ += f / mass_;
        else
            pendingForce_ += f;
        return;
    }
    if (mode == ForceMode::Impulse)
        body_->ApplyLinearImpulseToCenter(b2Vec2(f.x, f.y), true);
    else
        body_->ApplyForceToCenter(b2Vec2(f.x, f.y), true);
}

}  // namespace eng
