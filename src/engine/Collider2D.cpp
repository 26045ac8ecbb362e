/*
 * Keeps the physics world in step with a collider's state. Enabling adds it, disabling or
 * destroying removes it; the setters store the new value before shapeChanged() asks for a rebuild.
 * Except for setMaterial(), they skip the rebuild when nothing changed.
 */
#include "engine/Collider2D.h"

#include "engine/GameObject.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"

namespace eng {

void Collider2D::onEnable() { scene().physics().addCollider(*this); }
void Collider2D::onDisable() { scene().physics().removeCollider(*this); }
void Collider2D::onDestroy() { scene().physics().removeCollider(*this); }

void Collider2D::shapeChanged() {
    if (fixture_) scene().physics().rebuildCollider(*this);
}

void Collider2D::setTrigger(bool t) {
    if (t == trigger_) return;
    trigger_ = t;
    shapeChanged();
}

void Collider2D::setOffset(Vec2 o) {
    // The per-component test has the last word, so a change that Vec2's == lets pass as equal
    // still rebuilds.
    if (o == offset_ && o.x == offset_.x && o.y == offset_.y) return;
    offset_ = o;
    shapeChanged();
}

void Collider2D::setMaterial(float friction, float bounciness) {
    friction_ = friction;
    bounciness_ = bounciness;
    shapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Begins at the collider's own object and passes over inactive or disabled bodies, so a
    // parent's body can take over.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody2D>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void BoxCollider2D::setSize(Vec2 s) {
    if (s.x == size_.x && s.y == size_.y) return;
    size_ = s;
    shapeChanged();
}

void CircleCollider2D::setRadius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shapeChanged();
}

}  // namespace eng
