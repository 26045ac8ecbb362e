/*
 * Ties scene objects to a Box2D world. Colliders become fixtures on their rigid body, or on a
 * static body made for their own object. step() carries moved objects into the world, runs the
 * solver and writes the poses back; contacts that begin meanwhile wait in a queue until
 * deliverContacts() hands them to components, outside the solver. Moves of static objects are
 * queued too, and applied before the next step or query. Fixtures and bodies point back to their
 * components by raw user data, so these must be taken out of the world before they are freed.
 */
#include "engine/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/detail/CircleOverlap.h"

namespace eng {

namespace {

// Colliders are reached from fixtures through the user data pointer.
Collider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// A fixture carries its object's layer in the group index, which our own contact filter
// leaves unused: a query then skips other layers without visiting the collider or object.
int layerOf(const b2Fixture* f) { return f->GetFilterData().groupIndex; }
// SetFilterData also makes Box2D filter the fixture's existing contacts again, which
// ignoreCollision() relies on.
void setLayerOf(b2Fixture* f, int layer) {
    b2Filter filter = f->GetFilterData();
    filter.groupIndex = static_cast<int16>(layer);
    f->SetFilterData(filter);
}

// What is known of a contact at the moment it is seen. The ids and serials are there because a
// callback may destroy either side before the event's turn comes.
struct ContactEvent {
    Collider2D* a;
    Collider2D* b;
    ObjectId objA, objB;
    uint64_t serialA, serialB;
    Vec2 point, normal, relVel;
};

}  // namespace

// The world's listener and filter in one. Installing a filter replaces Box2D's default one, which
// would read the group index as a collision group and not as a layer.
struct Physics2D::Impl : public b2ContactListener, public b2ContactFilter {
    explicit Impl(Scene& s) : scene(s), world(b2Vec2(0, -9.81f)) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        for (auto& m : matrix) m = kAllLayers;
    }

    Scene& scene;
    b2World world;
    // Row a has bit b set when layers a and b collide. setLayerCollision() writes both rows, so
    // the filter needs to look at one direction only.
    uint32_t matrix[32];
    // Objects whose colliders have no rigid body up the chain: a static body of their own.
    std::unordered_map<ObjectId, b2Body*> staticBodies;
    // The rigid bodies that have a Box2D body now, not owned: addBody() appends and removeBody()
    // erases.
    std::vector<Rigidbody2D*> bodies;
    // Filled during the step and emptied by deliverContacts(); destroyFixture() removes the
    // entries of a collider that goes in between.
    std::vector<ContactEvent> begun;
    // Object pairs that pass through each other; few at a time, so a list.
    std::vector<std::pair<ObjectId, ObjectId>> ignored;

    bool ignoredPair(ObjectId a, ObjectId b) const {
        for (const auto& p : ignored)
            if ((p.first == a && p.second == b) || (p.first == b && p.second == a)) return true;
        return false;
    }

    // Box2D asks this when a pair's boxes first meet, and again after the filter data is set.
    // Colliders of one object never touch each other; the search through the ignored pairs comes
    // last, as the dearest test.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Collider2D* a = colliderOf(fa);
        Collider2D* b = colliderOf(fb);
        if (!a || !b) return false;
        if (&a->gameObject() == &b->gameObject()) return false;
        if ((matrix[layerOf(fa)] & layerBit(layerOf(fb))) == 0) return false;
        return ignored.empty() || !ignoredPair(a->gameObject().id(), b->gameObject().id());
    }

    // Serves both fresh and lasting contacts. Only the first contact point is kept, and the
    // velocities are those of the body centres, without the part that spin adds.
    ContactEvent makeEvent(b2Contact* c) {
        Collider2D* a = colliderOf(c->GetFixtureA());
        Collider2D* b = colliderOf(c->GetFixtureB());
        ContactEvent e{
            a, b, a->gameObject().id(), b->gameObject().id(), a->serial(), b->serial(), {}, {}, {}};
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // Sensor contacts have no manifold points, so for them the point keeps its initial value.
        if (c->GetManifold()->pointCount > 0) e.point = {wm.points[0].x, wm.points[0].y};
        e.normal = {wm.normal.x, wm.normal.y};
        b2Vec2 va = c->GetFixtureA()->GetBody()->GetLinearVelocity();
        b2Vec2 vb = c->GetFixtureB()->GetBody()->GetLinearVelocity();
        // B as seen from A; deliverContacts() negates it for the other side. From BeginContact
        // these are the speeds before the solver has answered the touch.
        e.relVel = {vb.x - va.x, vb.y - va.y};
        return e;
    }

    // Only noted here: the world is locked during the step, and a callback that made or destroyed
    // a body would break that.
    void BeginContact(b2Contact* c) override { begun.push_back(makeEvent(c)); }

    void PreSolve(b2Contact* c, const b2Manifold*) override {
        // A body that stops on contact loses its velocity inside the step, so neither the
        // discrete solver nor the time-of-impact solver moves it past the touch point.
        for (int side = 0; side < 2; ++side) {
            // Either side may be the one that stops, so the contact is looked at from both.
            b2Fixture* self = side == 0 ? c->GetFixtureA() : c->GetFixtureB();
            b2Fixture* other = side == 0 ? c->GetFixtureB() : c->GetFixtureA();
            b2Body* body = self->GetBody();
            auto* rb = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
            if (!rb || !rb->stopOnContactLayers() || other->IsSensor()) continue;
            if (!colliderOf(other) || !(rb->stopOnContactLayers() & layerBit(layerOf(other))))
                continue;
            body->SetLinearVelocity(b2Vec2(0, 0));
            body->SetAngularVelocity(0);
            // A moving partner could still bounce or drag the stopped body through this contact,
            // so both effects are taken out of it as well.
            c->SetRestitution(0);
            c->SetFriction(0);
        }
    }

    // Finds the body a collider belongs on, or makes a static one for its object. A rigid body
    // that has no Box2D body yet does not count; addBody() moves such colliders over later.
    b2Body* bodyFor(Collider2D& c) {
        if (Rigidbody2D* rb = c.attachedRigidbody(); rb && rb->body_) return rb->body_;
        GameObject& o = c.gameObject();
        auto it = staticBodies.find(o.id());
        if (it != staticBodies.end()) return it->second;
        b2BodyDef def;
        def.type = b2_staticBody;
        Vec3 p = o.position();
        def.position.Set(p.x, p.y);
        def.angle = o.rotation() * kDegToRad;
        b2Body* b = world.CreateBody(&def);
        staticBodies[o.id()] = b;
        // The flag goes with the map entry: destroyFixture() and objectDestroyed() clear it when
        // they drop the static body.
        o.physicsTracked_ = true;
        // Read the world transform now, so that the next move marks it dirty again.
        (void)o.position();
        return b;
    }

    // Expects a collider without a fixture; callers check this or destroy the old one first. Size,
    // offset, layer and material are read once here, so a later change to size or offset needs a
    // rebuild.
    void createFixture(Collider2D& c) {
        b2Body* body = bodyFor(c);
        GameObject& o = c.gameObject();
        Vec3 scale = o.lossyScale();
        // Offset from the body's origin, in the body's frame.
        Vec2 rel{0, 0};
        float relRot = 0;
        auto* rbObj = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
        // A collider on a child object shares its parent's body, so its place and angle are worked
        // out relative to that body's object. On its own object both stay zero.
        if (rbObj && &rbObj->gameObject() != &o) {
            GameObject& bo = rbObj->gameObject();
            // Box2D bodies have no scale, so the scale that the local point had divided out is
            // multiplied back. With a body object scaled by 2 and a child 3 units to its right,
            // the local x is 1.5 and the result 3.
            Vec3 lp = bo.inverseTransformPoint(o.position());
            Vec3 bs = bo.lossyScale();
            rel = {lp.x * bs.x, lp.y * bs.y};
            relRot = o.rotation() - bo.rotation();
        }
        Vec2 off{c.offset().x * scale.x, c.offset().y * scale.y};
        // The offset is scaled along the collider's own axes first and only then turned into the
        // body's frame. relRot is still in degrees here.
        off = rel + rotate(off, relRot);
        b2FixtureDef fd;
        b2PolygonShape box;
        b2CircleShape circle;
        if (c.shape() == Collider2D::Shape::Box) {
            Vec2 s = static_cast<BoxCollider2D&>(c).size();
            // A mirrored object has a negative scale, hence the absolute value: size 1 at scale
            // -0.5 gives a half width of 0.25. The lower limit keeps a flat box from becoming a
            // polygon without area.
            float hx = std::max(0.001f, std::fabs(s.x * scale.x) * 0.5f);
            float hy = std::max(0.001f, std::fabs(s.y * scale.y) * 0.5f);
            box.SetAsBox(hx, hy, b2Vec2(off.x, off.y), relRot * kDegToRad);
            fd.shape = &box;
        } else {
            // A circle cannot be stretched, so the larger axis decides: radius 0.5 at scale (2,
            // -3) gives 1.5.
            float r = static_cast<CircleCollider2D&>(c).radius() *
                      std::max(std::fabs(scale.x), std::fabs(scale.y));
            circle.m_radius = std::max(0.001f, r);
            circle.m_p.Set(off.x, off.y);
            fd.shape = &circle;
        }
        fd.isSensor = c.isTrigger();
        fd.friction = c.friction();
        fd.restitution = c.bounciness();
        // Impacts slower than this do not bounce, which lets bodies come to rest.
        fd.restitutionThreshold = 0.5f;
        fd.density = 1;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        fd.filter.groupIndex = static_cast<int16>(o.layer());
        c.fixture_ = body->CreateFixture(&fd);
        c.body_ = body;
        // step() compares this with the object's current scale to see when the fixture has to be
        // rebuilt.
        c.builtScale_ = scale;
        // Adding a fixture with a density makes Box2D work out the body's mass from its shapes, so
        // the configured mass has to be set again afterwards.
        if (rbObj) applyMass(*rbObj);
    }

    // Does nothing for a collider without a fixture, so callers need not check. A static body goes
    // with its last fixture, while a rigid body stays.
    void destroyFixture(Collider2D& c) {
        if (!c.fixture_) return;
        b2Body* body = c.body_;
        body->DestroyFixture(c.fixture_);
        c.fixture_ = nullptr;
        c.body_ = nullptr;
        // Undelivered events go with the fixture, so neither side hears of that touch. After a
        // rebuild, the new fixture begins its contacts afresh in the next step.
        begun.erase(std::remove_if(begun.begin(), begun.end(),
                                   [&](const ContactEvent& e) { return e.a == &c || e.b == &c; }),
                    begun.end());
        auto* rb = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
        if (rb) {
            // Removing a fixture resets the mass just as adding one does.
            applyMass(*rb);
        } else if (!body->GetFixtureList()) {
            // The body is its object's own: found by the object, not by a walk over every
            // static body (the grid switches 781 cell colliders off after each shot).
            auto it = staticBodies.find(c.gameObject().id());
            // Falls back to a search by body when the collider's object has no entry or its entry
            // names another body.
            if (it == staticBodies.end() || it->second != body)
                it = std::find_if(staticBodies.begin(), staticBodies.end(),
                                  [&](const auto& entry) { return entry.second == body; });
            if (it != staticBodies.end()) {
                // The object may be gone from the scene already; the body is still to be destroyed
                // then.
                if (GameObject* o = scene.get(it->first)) o->physicsTracked_ = false;
                staticBodies.erase(it);
            }
            world.DestroyBody(body);
        }
    }

    // Static and kinematic bodies have no mass to set. A mass of zero or less counts as 1, since a
    // dynamic body needs a positive one.
    static void applyMass(Rigidbody2D& rb) {
        if (!rb.body_ || rb.type_ != BodyType::Dynamic) return;
        b2MassData md;
        md.mass = rb.mass_ > 0 ? rb.mass_ : 1;
        // The centre of mass is the object's origin, wherever its colliders sit, so the body turns
        // about that point.
        md.center = b2Vec2(0, 0);
        // A disc's inertia for the body's mass; rotation matters little here.
        md.I = 0.5f * md.mass * 0.25f * 0.25f;
        rb.body_->SetMassData(&md);
    }

    // Colliders on this object and below that belong to it (stopping at other bodies).
    void collectColliders(GameObject& o, Rigidbody2D* owner, std::vector<Collider2D*>& out) {
        // Disabled colliders are collected too; callers look at fixture_ or isActiveAndEnabled()
        // themselves.
        for (auto& comp : o.components())
            if (!comp->removed())
                if (auto* c = GameObject::as<Collider2D>(comp.get())) out.push_back(c);
        for (auto* ch : o.children()) {
            // A child with a rigid body of its own ends the descent there: everything below it
            // belongs to that nearer body.
            auto* rb = ch->getComponent<Rigidbody2D>();
            if (rb && rb != owner) continue;
            collectColliders(*ch, owner, out);
        }
    }

    // Objects that reported a move since the last sync. An id may appear twice or have no static
    // body; the sync copes with both.
    std::vector<ObjectId> moved;
    void syncStaticBodies() {
        if (moved.empty()) return;
        // Taken out before the walk, so that an id queued meanwhile would land in a new list and
        // not in the one being read.
        auto list = std::move(moved);
        moved.clear();
        for (ObjectId id : list) {
            auto it = staticBodies.find(id);
            if (it == staticBodies.end()) continue;
            b2Body* body = it->second;
            GameObject* o = scene.get(id);
            if (!o) continue;
            Vec3 p = o->position();
            float a = o->rotation() * kDegToRad;
            // Setting a transform updates the body's fixtures in the broad phase, so it is spared
            // when nothing differs, as on an id's second appearance.
            const b2Vec2& bp = body->GetPosition();
            if (bp.x != p.x || bp.y != p.y || body->GetAngle() != a)
                body->SetTransform(b2Vec2(p.x, p.y), a);
        }
    }
};

Physics2D::Physics2D(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Physics2D::~Physics2D() = default;

b2World& Physics2D::world() { return impl_->world; }
size_t Physics2D::bodyCount() const { return static_cast<size_t>(impl_->world.GetBodyCount()); }

Vec2 Physics2D::gravity() const {
    b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}
void Physics2D::setGravity(Vec2 g) { impl_->world.SetGravity(b2Vec2(g.x, g.y)); }

// A layer number outside 0 to 31 is ignored. Contacts that exist already keep their state until
// their fixtures are filtered again. For example, (3, 5, false) clears bit 5 of row 3 and bit 3 of
// row 5.
void Physics2D::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (collide) {
        impl_->matrix[a] |= layerBit(b);
        impl_->matrix[b] |= layerBit(a);
    } else {
        impl_->matrix[a] &= ~layerBit(b);
        impl_->matrix[b] &= ~layerBit(a);
    }
}

// Both numbers must lie in 0 to 31, as one indexes the matrix and the other picks a bit.
bool Physics2D::layersCollide(int a, int b) const { return (impl_->matrix[a] & layerBit(b)) != 0; }

// Returns early when nothing changes, so a pair is listed at most once. Refiltering a alone is
// enough, since any contact of the pair has one of its fixtures.
void Physics2D::ignoreCollision(GameObject& a, GameObject& b, bool ignore) {
    if (&a == &b || collisionIgnored(a, b) == ignore) return;
    auto& list = impl_->ignored;
    if (ignore) {
        list.push_back({a.id(), b.id()});
    } else {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::pair<ObjectId, ObjectId>& p) {
                                      return (p.first == a.id() && p.second == b.id()) ||
                                             (p.first == b.id() && p.second == a.id());
                                  }),
                   list.end());
    }
    // Contacts the pair already has are looked at again in the next step.
    layerChanged(a);
}

bool Physics2D::collisionIgnored(const GameObject& a, const GameObject& b) const {
    return impl_->ignoredPair(a.id(), b.id());
}

// Three stages in a fixed order: the scene's changes go into the world, the world steps, and the
// results go back to the objects. No component contact callbacks run here; deliverContacts() is
// called for those.
void Physics2D::step(float dt) {
    Impl& m = *impl_;
    m.syncStaticBodies();
    for (Rigidbody2D* rb : m.bodies) {
        if (!rb->body_) continue;
        GameObject& o = rb->gameObject();
        Vec3 p = o.position();
        float r = o.rotation();
        // The object was moved by game code since the last step: the body follows.
        if (p.x != rb->lastPos_.x || p.y != rb->lastPos_.y || r != rb->lastRot_)
            rb->body_->SetTransform(b2Vec2(p.x, p.y), r * kDegToRad);
        // Colliders whose object was rescaled are rebuilt at the new size.
        std::vector<Collider2D*> cols;
        // Gathered anew each step, as children may have been added or rescaled since the last one.
        m.collectColliders(o, rb, cols);
        for (Collider2D* c : cols)
            if (c->fixture_ && c->builtScale_ != c->gameObject().lossyScale()) {
                m.destroyFixture(*c);
                m.createFixture(*c);
            }
    }
    // Eight velocity and three position iterations. ShouldCollide(), BeginContact() and PreSolve()
    // are called from inside this.
    m.world.Step(dt, 8, 3);
    for (Rigidbody2D* rb : m.bodies) {
        if (!rb->body_ || rb->type_ == BodyType::Static) continue;
        GameObject& o = rb->gameObject();
        if (rb->movedByOwner_) {
            // Back where its owner put it; the velocity the step gave it stays.
            Vec3 p = o.position();
            rb->body_->SetTransform(b2Vec2(p.x, p.y), o.rotation() * kDegToRad);
            rb->lastPos_ = p;
            rb->lastRot_ = o.rotation();
            continue;
        }
        const b2Vec2& bp = rb->body_->GetPosition();
        // The world is flat, so the object's own depth is kept.
        Vec3 cur = o.position();
        o.setPosition({bp.x, bp.y, cur.z});
        if (!rb->freezeRotation_) o.setRotation(rb->body_->GetAngle() * kRadToDeg);
        // Read back from the object and not taken from the body: passing through the object's
        // transform can round the value, and the exact comparison in the next step would take that
        // for a move by game code.
        rb->lastPos_ = o.position();
        rb->lastRot_ = o.rotation();
    }
}

// Sends enter callbacks for the touches queued by the step, then stay callbacks for older ones.
// Callbacks may destroy objects, so both sides are checked before each delivery.
void Physics2D::deliverContacts() {
    Impl& m = *impl_;
    // Moved out first, because a callback that removes a collider makes destroyFixture() erase
    // from begun, which must not be the list being walked.
    auto events = std::move(m.begun);
    m.begun.clear();
    // The object is looked up by id first, so the collider of a dead object is not read. The
    // serial tells the collider from another one.
    auto stillThere = [&](Collider2D* c, ObjectId id, uint64_t serial) {
        return m.scene.alive(id) && !c->removed() && c->serial() == serial;
    };
    auto deliver = [&](GameObject& self, Collider2D& own, Collider2D& other, bool trigger,
                       bool enter, const ContactEvent& e, bool selfIsA) {
        // Each side gets the collision from its own point of view: the normal and relative
        // velocity are stored for A and turned round for B.
        Collision col{&other,
                      &own,
                      &other.gameObject(),
                      e.point,
                      selfIsA ? e.normal : -e.normal,
                      selfIsA ? e.relVel : -e.relVel};
        // Index loop: a callback may add components.
        for (size_t i = 0; i < self.components().size(); ++i) {
            // Fetched by index each time, since the list may have moved in memory after the last
            // callback.
            Component* comp = self.components()[i].get();
            if (comp->removed()) continue;
            if (trigger) {
                if (enter)
                    comp->onTriggerEnter(other);
                else
                    comp->onTriggerStay(other);
            } else {
                if (enter)
                    comp->onCollisionEnter(col);
                else
                    comp->onCollisionStay(col);
            }
        }
    };
    auto dispatch = [&](const ContactEvent& e, bool enter) {
        if (!stillThere(e.a, e.objA, e.serialA) || !stillThere(e.b, e.objB, e.serialB)) return;
        // One trigger is enough to make it a trigger event for both sides.
        bool trigger = e.a->isTrigger() || e.b->isTrigger();
        GameObject& ga = e.a->gameObject();
        GameObject& gb = e.b->gameObject();
        if (!ga.activeInHierarchy() || !gb.activeInHierarchy()) return;
        deliver(ga, *e.a, *e.b, trigger, enter, e, true);
        // The first side's callbacks may have destroyed either collider, so both are checked again
        // before the second side hears of it.
        if (stillThere(e.a, e.objA, e.serialA) && stillThere(e.b, e.objB, e.serialB))
            deliver(gb, *e.b, *e.a, trigger, enter, e, false);
    };
    std::vector<std::pair<const b2Fixture*, const b2Fixture*>> fresh;
    for (auto& e : events) {
        // Noted before the dispatch, as a callback may remove a collider and clear its fixture.
        // The pointers serve for comparison only.
        if (e.a->fixture_ && e.b->fixture_) fresh.push_back({e.a->fixture_, e.b->fixture_});
        dispatch(e, true);
    }
    // Stay: every touching pair that did not begin in this step, unless neither object has
    // a component that handles it (most pairs: a board's sensors, falling bubbles).
    auto wantsStay = [](const GameObject& o, bool trigger) {
        for (auto& comp : o.components())
            if (!comp->removed() && comp->takesStay(trigger)) return true;
        return false;
    };
    // Gathered first and dispatched after the walk, because a callback that destroys a fixture
    // would take contacts out of the list under the loop.
    std::vector<ContactEvent> stays;
    for (b2Contact* c = m.world.GetContactList(); c; c = c->GetNext()) {
        // The list also holds pairs whose boxes overlap while their shapes do not touch.
        if (!c->IsTouching()) continue;
        bool isFresh = false;
        for (auto& f : fresh)
            if ((f.first == c->GetFixtureA() && f.second == c->GetFixtureB()) ||
                (f.first == c->GetFixtureB() && f.second == c->GetFixtureA()))
                isFresh = true;
        if (isFresh) continue;
        Collider2D* a = colliderOf(c->GetFixtureA());
        Collider2D* b = colliderOf(c->GetFixtureB());
        bool trigger = a->isTrigger() || b->isTrigger();
        // One interested side is enough to make the event; both sides are then called.
        if (wantsStay(a->gameObject(), trigger) || wantsStay(b->gameObject(), trigger))
            stays.push_back(m.makeEvent(c));
    }
    for (auto& e : stays) dispatch(e, false);
}

void Physics2D::syncMoved() { impl_->syncStaticBodies(); }

// Only queues the id, so several moves between two steps cost one update of the body.
void Physics2D::objectMoved(ObjectId id) { impl_->moved.push_back(id); }

void Physics2D::layerChanged(GameObject& obj) {
    for (auto& comp : obj.components())
        if (auto* c = GameObject::as<Collider2D>(comp.get()); c && c->fixture_)
            setLayerOf(c->fixture_, obj.layer());  // and the fixture's contacts are filtered again
}

// Undoes everything the world holds for an object: its ignored pairs, its fixtures, its rigid body
// and any static body left over. Colliders of living child objects on that rigid body may get
// static bodies of their own through removeBody().
void Physics2D::objectDestroyed(GameObject& obj) {
    auto& list = impl_->ignored;
    if (!list.empty())
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::pair<ObjectId, ObjectId>& p) {
                                      return p.first == obj.id() || p.second == obj.id();
                                  }),
                   list.end());
    for (auto& comp : obj.components()) {
        if (auto* c = GameObject::as<Collider2D>(comp.get())) impl_->destroyFixture(*c);
        if (auto* rb = GameObject::as<Rigidbody2D>(comp.get())) removeBody(*rb);
    }
    // destroyFixture() already drops a static body along with its last fixture; this catches one
    // that is still listed.
    auto it = impl_->staticBodies.find(obj.id());
    if (it != impl_->staticBodies.end()) {
        impl_->world.DestroyBody(it->second);
        impl_->staticBodies.erase(it);
        obj.physicsTracked_ = false;
    }
}

// A second call for the same collider changes nothing, so there is never more than one fixture for
// it.
void Physics2D::addCollider(Collider2D& c) {
    if (c.fixture_ || c.removed()) return;
    impl_->createFixture(c);
}

void Physics2D::removeCollider(Collider2D& c) { impl_->destroyFixture(c); }

// A collider without a fixture stays without one, so changing the settings of a disabled collider
// does not switch it on.
void Physics2D::rebuildCollider(Collider2D& c) {
    if (!c.fixture_) return;
    impl_->destroyFixture(c);
    impl_->createFixture(c);
}

// Does nothing if the body exists. The order matters: old fixtures go first, then body_ is set,
// and only then are fixtures made, because bodyFor() picks the new body through body_.
void Physics2D::addBody(Rigidbody2D& rb) {
    Impl& m = *impl_;
    if (rb.body_) return;
    GameObject& o = rb.gameObject();
    // Colliders that sat on a static body of their own move over to the new body.
    std::vector<Collider2D*> cols;
    m.collectColliders(o, &rb, cols);
    for (Collider2D* c : cols) m.destroyFixture(*c);
    b2BodyDef def;
    def.type = rb.type_ == BodyType::Dynamic     ? b2_dynamicBody
               : rb.type_ == BodyType::Kinematic ? b2_kinematicBody
                                                 : b2_staticBody;
    Vec3 p = o.position();
    def.position.Set(p.x, p.y);
    def.angle = o.rotation() * kDegToRad;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation_;
    def.bullet = rb.continuous_;
    // Velocity set before the body existed, or saved by removeBody(), takes effect here, so linear
    // motion survives removing and adding the body again.
    def.linearVelocity.Set(rb.pendingVelocity_.x, rb.pendingVelocity_.y);
    def.angularVelocity = rb.pendingAngular_ * kDegToRad;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = m.world.CreateBody(&def);
    // Starting from the present pose, the first step does not mistake it for a move by game code.
    rb.lastPos_ = p;
    rb.lastRot_ = o.rotation();
    m.bodies.push_back(&rb);
    for (Collider2D* c : cols)
        if (c->isActiveAndEnabled()) m.createFixture(*c);
    // Needed for a body without active colliders, where no createFixture() call has set the mass.
    Impl::applyMass(rb);
    if (rb.pendingForce_.x != 0 || rb.pendingForce_.y != 0) {
        // A force given before the body existed acts once, in the next step, and is then
        // forgotten.
        rb.body_->ApplyForceToCenter(b2Vec2(rb.pendingForce_.x, rb.pendingForce_.y), true);
        rb.pendingForce_ = {};
    }
}

void Physics2D::removeBody(Rigidbody2D& rb) {
    Impl& m = *impl_;
    if (!rb.body_) return;
    b2Vec2 v = rb.body_->GetLinearVelocity();
    rb.pendingVelocity_ = {v.x, v.y};
    // Copied out first, since destroying fixtures changes the list that is being followed.
    std::vector<Collider2D*> cols;
    for (b2Fixture* f = rb.body_->GetFixtureList(); f; f = f->GetNext())
        cols.push_back(colliderOf(f));
    for (Collider2D* c : cols) m.destroyFixture(*c);
    m.world.DestroyBody(rb.body_);
    // Must be cleared before the fixtures are made again: bodyFor() would otherwise return the
    // destroyed body.
    rb.body_ = nullptr;
    m.bodies.erase(std::remove(m.bodies.begin(), m.bodies.end(), &rb), m.bodies.end());
    // The colliders fall back to a static body of their own objects.
    for (Collider2D* c : cols)
        if (c && !c->removed() && c->isActiveAndEnabled() && m.scene.alive(c->gameObject().id()) &&
            !c->gameObject().destroyRequested())
            m.createFixture(*c);
}

namespace {

// Box2D reports each fixture whose fat box meets the query box, so the exact circle test is still
// needed. Layer and collider are checked before it because they cost less.
class OverlapQuery : public b2QueryCallback {
  public:
    OverlapQuery(Vec2 c, float r, uint32_t mask) : mask_(mask) {
        circle_.m_radius = r;
        circle_.m_p.Set(0, 0);
        xf_.Set(b2Vec2(c.x, c.y), 0);
    }
    bool ReportFixture(b2Fixture* f) override {
        if (!(mask_ & layerBit(layerOf(f)))) return true;
        Collider2D* c = colliderOf(f);
        if (!c) return true;
        if (detail::fixtureOverlapsCircle(*f, circle_, xf_)) {
            hits.push_back(c);
            // Returning false ends the walk through the tree.
            if (firstOnly) return false;
        }
        return true;
    }
    std::vector<Collider2D*> hits;
    bool firstOnly = false;

  private:
    uint32_t mask_;
    b2CircleShape circle_;
    b2Transform xf_;
};

// Collects every hit along a segment. Returning -1 passes a fixture over without shortening the
// ray, and returning 1 leaves the ray at full length after a hit.
class CastQuery : public b2RayCastCallback {
  public:
    explicit CastQuery(uint32_t mask) : mask_(mask) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        if (!(mask_ & layerBit(layerOf(f)))) return -1;
        Collider2D* c = colliderOf(f);
        if (!c) return -1;
        // The distance stays 0 here; linecastAll() fills it in once it knows the segment's length.
        hits.push_back({c, {p.x, p.y}, {n.x, n.y}, fraction, 0});
        return 1;  // keep going: we want every hit
    }
    std::vector<RaycastHit2D> hits;

  private:
    uint32_t mask_;
};

}  // namespace

// Hits come in the order of the tree walk, not by distance, and OverlapIndex reproduces that
// order.
std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 c, float r, uint32_t mask) {
    OverlapQuery q(c, r, mask);
    q.hits.reserve(8);  // a bubble's neighbourhood in one allocation
    b2AABB box;
    box.lowerBound.Set(c.x - r, c.y - r);
    box.upperBound.Set(c.x + r, c.y + r);
    impl_->syncStaticBodies();
    impl_->world.QueryAABB(&q, box);
    // A member of a local object is not moved on return by itself; without std::move the list
    // would be copied.
    return std::move(q.hits);
}

// Gives the first hit of the tree walk, which need not be the nearest, or null when there is none.
Collider2D* Physics2D::overlapCircle(Vec2 c, float r, uint32_t mask) {
    OverlapQuery q(c, r, mask);
    q.firstOnly = true;
    b2AABB box;
    box.lowerBound.Set(c.x - r, c.y - r);
    box.upperBound.Set(c.x + r, c.y + r);
    impl_->syncStaticBodies();
    impl_->world.QueryAABB(&q, box);
    return q.hits.empty() ? nullptr : q.hits.front();
}

std::vector<RaycastHit2D> Physics2D::linecastAll(Vec2 from, Vec2 to, uint32_t mask) {
    CastQuery q(mask);
    // Box2D needs a ray with a direction, so segments shorter than about 1e-6 units return no
    // hits.
    if ((to - from).sqrLength() < 1e-12f) return {};
    impl_->syncStaticBodies();
    impl_->world.RayCast(&q, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
    float len = distance(from, to);
    // One hit per collider (a fixture reports once), nearest first.
    std::stable_sort(
        q.hits.begin(), q.hits.end(),
        [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    // The fraction runs from 0 at the start to 1 at the end: 0.25 on a segment of length 4 is a
    // distance of 1.
    for (auto& h : q.hits) h.distance = h.fraction * len;
    return std::move(q.hits);
}

}  // namespace eng
