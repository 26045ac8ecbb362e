#pragma once
// The one physics world of a scene (Box2D), with a layer collision matrix, contacts
// gathered during the step and delivered after it, and circle and line queries.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/ObjectId.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

class Scene;
class GameObject;
class Collider2D;
class Rigidbody2D;

constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t layerBit(int layer) { return 1u << static_cast<unsigned>(layer); }

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float fraction = 0;  // along the cast, 0 at its start
    float distance = 0;
};

class Physics2D {
  public:
    explicit Physics2D(Scene& scene);
    ~Physics2D();

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    // Which layers make contacts with which; all pairs collide by default.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    // The colliders of the two objects pass through each other (or collide again), as
    // long as both exist; the layers' rule still holds for every other pair.
    void ignoreCollision(GameObject& a, GameObject& b, bool ignore = true);
    bool collisionIgnored(const GameObject& a, const GameObject& b) const;

    // Colliders overlapping the circle, in the world's query order.
    std::vector<Collider2D*> overlapCircleAll(Vec2 centre, float radius,
                                              uint32_t layerMask = kAllLayers);
    Collider2D* overlapCircle(Vec2 centre, float radius, uint32_t layerMask = kAllLayers);
    // Every collider the segment crosses, nearest first. Casts starting inside a collider
    // do not report it.
    std::vector<RaycastHit2D> linecastAll(Vec2 from, Vec2 to, uint32_t layerMask = kAllLayers);

  private:
    // Engine internals: the scene steps the world, objects and physics components keep it
    // in step with themselves.
    friend class Scene;
    friend class GameObject;
    friend class Collider2D;
    friend class Rigidbody2D;
    friend class OverlapIndex;
    void step(float dt);
    // What every query does first: static bodies follow their objects' moves.
    void syncMoved();
    void deliverContacts();
    void layerChanged(GameObject& obj);
    // An object with a static body of its own moved (or one of its ancestors did).
    void objectMoved(ObjectId id);
    void objectDestroyed(GameObject& obj);
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c);
    void rebuildCollider(Collider2D& c);
    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb);
    b2World& world();
    size_t bodyCount() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
