#pragma once
// Box and circle colliders. A collider belongs to the nearest rigid body up its parent
// chain, otherwise to a static body of its own object that follows the object's moves.
// Disabling a collider takes it out of the world (no contacts, no queries).
#include "engine/Component.h"

class b2Fixture;
class b2Body;

namespace eng {

class Rigidbody2D;

class Collider2D : public Component {
  public:
    enum class Shape { Box, Circle };
    virtual Shape shape() const = 0;

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool t);
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o);
    float friction() const { return friction_; }
    float bounciness() const { return bounciness_; }
    void setMaterial(float friction, float bounciness);
    // The rigid body this collider moves with, if any.
    Rigidbody2D* attachedRigidbody() const;
    bool inWorld() const { return fixture_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    void shapeChanged();

  private:
    friend class Physics2D;
    bool trigger_ = false;
    Vec2 offset_;
    float friction_ = 0, bounciness_ = 0;
    b2Fixture* fixture_ = nullptr;
    b2Body* body_ = nullptr;
    Vec3 builtScale_{1, 1, 1};
};

class BoxCollider2D : public Collider2D {
  public:
    Shape shape() const override { return Shape::Box; }
    Vec2 size() const { return size_; }
    void setSize(Vec2 s);

  private:
    Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
  public:
    Shape shape() const override { return Shape::Circle; }
    float radius() const { return radius_; }
    void setRadius(float r);

  private:
    float radius_ = 0.5f;
};

}  // namespace eng
