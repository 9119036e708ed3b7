/*
 * Keeps bodies and areas in a Bullet collision world that is only queried: no dynamics run here,
 * and things move when a caller places them or calls move_and_slide. The collision objects point
 * back to their Body records, which one shared Filter reads to decide what a ray, sweep or contact
 * test may see. tick() compares what an area touches now with what was last reported and hands the
 * differences to deliver(). Removing a body queues its leave reports in `pending`, and its record
 * stays until these have gone out through tick() or flush_removed().
 */
#include "engine/world3d/physics_world3d.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {

btVector3 to_bt(Vector3 v) {
    return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}
Vector3 from_bt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Any scale in `t` is lost here, so callers that need it must also give shape_scaling(t) to the
// shape, as add() and place() do.
btTransform to_bt(const Transform3D& t) {
    // Bullet takes rotations only; scale goes onto the shape instead.
    Basis r = t.basis.orthonormalized();
    btMatrix3x3 m(btScalar(r.rows[0].x), btScalar(r.rows[0].y), btScalar(r.rows[0].z),
                  btScalar(r.rows[1].x), btScalar(r.rows[1].y), btScalar(r.rows[1].z),
                  btScalar(r.rows[2].x), btScalar(r.rows[2].y), btScalar(r.rows[2].z));
    return btTransform(m, to_bt(t.origin));
}

// The sign is dropped, and an axis that is flat or not finite counts as unscaled: a scale of (-2,
// 0, 3) gives (2, 1, 3).
btVector3 shape_scaling(const Transform3D& t) {
    Vector3 s = t.basis.get_scale();
    auto fix = [](double v) { return btScalar(v > 1e-6 && std::isfinite(v) ? v : 1.0); };
    return {fix(std::fabs(s.x)), fix(std::fabs(s.y)), fix(std::fabs(s.z))};
}

// Bullet's triangle shape refers to the triangle mesh without owning it. Members are destroyed in
// reverse order, so `mesh` must stay declared before `shape` to outlive it.
struct BuiltShape {
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
};

BuiltShape build_shape(const Shape3D& s) {
    BuiltShape b;
    switch (s.kind) {
        case Shape3D::Kind::Box:
            // Bullet takes half extents: a box of size 2 x 4 x 6 is passed as 1 x 2 x 3.
            b.shape = std::make_unique<btBoxShape>(to_bt(s.size * 0.5));
            break;
        case Shape3D::Kind::Sphere:
            b.shape = std::make_unique<btSphereShape>(btScalar(s.radius));
            break;
        // A radius of 0.5 and a height of 2 leave a straight part of 1. A height below twice the
        // radius gives 0, which is a sphere.
        case Shape3D::Kind::Capsule:
            // Bullet's height is the straight part between the two half spheres.
            b.shape = std::make_unique<btCapsuleShape>(
                btScalar(s.radius), btScalar(std::max(0.0, s.height - 2 * s.radius)));
            break;
        case Shape3D::Kind::Cylinder:
            b.shape = std::make_unique<btCylinderShape>(
                btVector3(btScalar(s.radius), btScalar(s.height * 0.5), btScalar(s.radius)));
            break;
        case Shape3D::Kind::TriangleMesh: {
            b.mesh = std::make_unique<btTriangleMesh>();
            // Three points make one triangle, and leftover points at the end are ignored: 7 points
            // give 2 triangles.
            for (size_t i = 0; i + 2 < s.triangles.size(); i += 3)
                b.mesh->addTriangle(to_bt(s.triangles[i]), to_bt(s.triangles[i + 1]),
                                    to_bt(s.triangles[i + 2]));
            auto mesh_shape = std::make_unique<btBvhTriangleMeshShape>(b.mesh.get(), true);
            // No padding: the ground must be where its triangles are.
            mesh_shape->setMargin(0);
            b.shape = std::move(mesh_shape);
            break;
        }
    }
    return b;
}

}  // namespace

// Body records are held by unique_ptr because Bullet objects carry raw pointers to them, which
// must stay valid when the map changes.
struct PhysicsWorld3D::Impl {
    struct Body {
        BodyId3D id = INVALID_BODY_3D;
        BodyKind3D kind = BodyKind3D::Static;
        BuiltShape shape;
        std::unique_ptr<btCollisionObject> object;
        Transform3D transform;
        // `layer` is what others look for, `mask` is what this body or area looks for itself.
        // Queries test the searcher's mask against the target's layer, and the target's own mask
        // plays no part.
        uint32_t layer = 1, mask = 1;
        std::set<std::string> groups;
        uint64_t user_data = 0;
        /// Taken out of the collision world; kept until its leave reports went out.
        bool removed = false;
        CharacterSettings3D settings;
        Vector3 velocity;
        CharacterContacts3D contacts;
        // Read for areas only: when false, tick() treats the area as empty.
        bool monitoring = true;
        /// Bodies inside, as last reported to the listeners.
        std::set<BodyId3D> overlaps;
    };

    /// Which objects a query sees.
    struct Filter {
        BodyId3D self = INVALID_BODY_3D;
        const std::vector<BodyId3D>* exclude = nullptr;
        uint32_t mask = 0xFFFFFFFFu;
        bool areas = false;
        bool bodies = true;

        // A layer of 2 against a mask of 5 shares no bit and is refused, while a layer of 4
        // passes. Areas and solid bodies are switched separately by `areas` and `bodies`.
        bool accepts(const btCollisionObject* o) const {
            auto* b = static_cast<const Body*>(o->getUserPointer());
            if (!b || b->removed || b->id == self) return false;
            if (b->kind == BodyKind3D::Area ? !areas : !bodies) return false;
            if ((b->layer & mask) == 0) return false;
            if (exclude && std::find(exclude->begin(), exclude->end(), b->id) != exclude->end())
                return false;
            return true;
        }
    };

    struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
        Filter filter;
        RayCallback(const btVector3& a, const btVector3& b, Filter f)
            : ClosestRayResultCallback(a, b), filter(f) {}
        // Replaces Bullet's own group and mask test. Objects are added to the world with
        // AllFilter, so this is where the choice is made.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
    };

    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        Filter filter;
        btVector3 direction;
        SweepCallback(const btVector3& a, const btVector3& b, Filter f)
            : ClosestConvexResultCallback(a, b), filter(f), direction((b - a).normalized()) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        // Returning 1 without calling the base class leaves the closest hit as it was, so a
        // surface farther along the path can still be found.
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool world_normal) override {
            btVector3 n = world_normal ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                             r.m_hitNormalLocal;
            // A surface we slide along or move away from does not stop the motion; without
            // this a body resting on the ground could never walk.
            if (n.dot(direction) > btScalar(-1e-4)) return btScalar(1);
            return ClosestConvexResultCallback::addSingleResult(r, world_normal);
        }
    };

    struct ContactCollector : btCollisionWorld::ContactResultCallback {
        Filter filter;
        const btCollisionObject* self;
        /// Per touched body: the deepest push that takes `self` out of it.
        std::map<BodyId3D, std::pair<double, Vector3>> deepest;
        ContactCollector(Filter f, const btCollisionObject* s) : filter(f), self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // A distance of exactly 0 counts as touching; only a real gap is turned away.
            double dist = cp.getDistance();
            if (dist > 0.0) return 0;
            // Bullet may pass the pair in either order, so the other body is found by comparing
            // with `self`, and the normal is turned round when `self` is second.
            const btCollisionObject* other =
                a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
            // The normal points from b to a: it pushes a out of b.
            Vector3 n = from_bt(cp.m_normalWorldOnB);
            if (a->getCollisionObject() != self) n = -n;
            auto* body = static_cast<const Body*>(other->getUserPointer());
            if (!body) return 0;
            // One body can give several contact points. Keeping the deepest, not the sum, avoids
            // pushing out several times for one overlap: depths of 0.02, 0.05 and 0.03 leave 0.05.
            auto [it, fresh] = deepest.try_emplace(body->id, -dist, n);
            if (!fresh && -dist > it->second.first) it->second = {-dist, n};
            return 0;
        }
    };

    struct SweepHit {
        bool hit = false;
        double fraction = 1.0;
        Vector3 normal;
        BodyId3D body = INVALID_BODY_3D;
    };

    // The order of these members matters: the world uses the three before it and must be destroyed
    // ahead of them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    // Ids come from a counter that only goes up, so the id of a removed body is not handed out
    // again and a stale id finds nothing.
    std::map<BodyId3D, std::unique_ptr<Body>> bodies;
    BodyId3D next_id = 1;
    /// Leave reports caused by removals, emitted at the next tick.
    std::vector<AreaEvent3D> pending;

    // `bodies` is declared after `world` and so is destroyed first; the objects must leave the
    // world before that. Removed ones left it in remove_body().
    ~Impl() {
        for (auto& [id, b] : bodies)
            if (!b->removed) world.removeCollisionObject(b->object.get());
    }

    // The usual lookup: a removed body counts as unknown even while its record still exists.
    Body* find(BodyId3D id) {
        auto it = bodies.find(id);
        return it == bodies.end() || it->second->removed ? nullptr : it->second.get();
    }
    const Body* find(BodyId3D id) const { return const_cast<Impl*>(this)->find(id); }
    /// Also finds bodies removed whose reports are still pending.
    const Body* find_any(BodyId3D id) const {
        auto it = bodies.find(id);
        return it == bodies.end() ? nullptr : it->second.get();
    }

    BodyId3D add(BodyKind3D kind, const Shape3D& shape, const Transform3D& t) {
        if (!shape.is_valid()) {
            log_error("PhysicsWorld3D: forme de collision invalide");
            return INVALID_BODY_3D;
        }
        // sweep() casts a character's shape to btConvexShape, which would be wrong for a triangle
        // mesh.
        if (kind == BodyKind3D::Character && !shape.is_convex()) {
            log_error("PhysicsWorld3D: un personnage demande une forme convexe");
            return INVALID_BODY_3D;
        }
        if (!t.origin.is_finite()) {
            log_error("PhysicsWorld3D: position invalide");
            return INVALID_BODY_3D;
        }
        auto b = std::make_unique<Body>();
        b->id = next_id++;
        b->kind = kind;
        b->shape = build_shape(shape);
        b->transform = t;
        b->shape.shape->setLocalScaling(shape_scaling(t));
        b->object = std::make_unique<btCollisionObject>();
        b->object->setCollisionShape(b->shape.shape.get());
        b->object->setWorldTransform(to_bt(t));
        // The address stays the same when the unique_ptr is moved into the map below, since only
        // the pointer moves and not the record.
        b->object->setUserPointer(b.get());
        b->object->setUserIndex(static_cast<int>(b->id));
        b->object->setActivationState(DISABLE_DEACTIVATION);
        if (kind == BodyKind3D::Character)
            b->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kind == BodyKind3D::Area)
            b->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(b->object.get(), btBroadphaseProxy::AllFilter,
                                 btBroadphaseProxy::AllFilter);
        // Read before the move on the next line, which leaves `b` empty.
        BodyId3D id = b->id;
        bodies.emplace(id, std::move(b));
        return id;
    }

    // The bounding box comes last because it is worked out from both the new transform and the new
    // scale. With an old box the broadphase would look for the body in the wrong place.
    void place(Body& b, const Transform3D& t) {
        b.transform = t;
        b.object->setWorldTransform(to_bt(t));
        b.shape.shape->setLocalScaling(shape_scaling(t));
        world.updateSingleAabb(b.object.get());
    }

    // Carries the shape of `b` along `motion` without turning it and returns the first surface
    // that stops it. The shape must be convex and already scaled. Only `from` sets the start, so
    // `b` itself need not stand there; a motion shorter than 1e-7 reports no hit.
    SweepHit sweep(const Body& b, Vector3 from, Vector3 motion, Filter f) const {
        SweepHit out;
        if (motion.length_squared() < 1e-14) return out;
        btTransform a = to_bt(Transform3D(b.transform.basis, from));
        btTransform z = to_bt(Transform3D(b.transform.basis, from + motion));
        SweepCallback cb(a.getOrigin(), z.getOrigin(), f);
        world.convexSweepTest(static_cast<const btConvexShape*>(b.shape.shape.get()), a, z, cb);
        if (!cb.hasHit()) return out;
        out.hit = true;
        out.fraction = cb.m_closestHitFraction;
        out.normal = from_bt(cb.m_hitNormalWorld).normalized();
        if (auto* hb = static_cast<const Body*>(cb.m_hitCollisionObject->getUserPointer()))
            out.body = hb->id;
        return out;
    }

    // Pushes the character out of anything it overlaps (after a teleport or when another
    // body was placed on it), a few rounds so that corners settle.
    void recover(Body& c, Filter f) {
        // Each round tests again from where the last one left the body. Pushes from different
        // bodies add up: 0.1 out of a wall along X and 0.1 out of one along Z move it by both.
        // Depths up to 1e-4 are left alone, so resting contact does not make it jitter.
        for (int round = 0; round < 4; ++round) {
            ContactCollector cc(f, c.object.get());
            world.contactTest(c.object.get(), cc);
            Vector3 push;
            for (auto& [id, depth_normal] : cc.deepest) {
                auto [depth, n] = depth_normal;
                if (depth > 1e-4) push += n * depth;
            }
            if (push.length_squared() < 1e-10) return;
            place(c, Transform3D(c.transform.basis, c.transform.origin + push));
        }
    }
};

PhysicsWorld3D::PhysicsWorld3D() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld3D::~PhysicsWorld3D() = default;

BodyId3D PhysicsWorld3D::add_static_body(const Shape3D& shape, const Transform3D& t) {
    return impl_->add(BodyKind3D::Static, shape, t);
}

BodyId3D PhysicsWorld3D::add_character_body(const Shape3D& shape, const Transform3D& t,
                                            const CharacterSettings3D& settings) {
    BodyId3D id = impl_->add(BodyKind3D::Character, shape, t);
    // The check comes first because indexing the map with an unknown id would insert an empty
    // record.
    if (id != INVALID_BODY_3D) impl_->bodies[id]->settings = settings;
    return id;
}

BodyId3D PhysicsWorld3D::add_area(const Shape3D& shape, const Transform3D& t) {
    return impl_->add(BodyKind3D::Area, shape, t);
}

// An area vanishes at once and sends no leave reports for what was inside it. Other bodies leave
// the collision world now, but their record may stay on for the reports.
bool PhysicsWorld3D::remove_body(BodyId3D id) {
    Impl::Body* b = impl_->find(id);
    if (!b) return false;
    impl_->world.removeCollisionObject(b->object.get());
    if (b->kind == BodyKind3D::Area) {
        impl_->bodies.erase(id);
        return true;
    }
    // Keep the record until the areas it was in have reported it leaving.
    b->removed = true;
    bool inside_any = false;
    for (auto& [aid, a] : impl_->bodies) {
        if (a->kind != BodyKind3D::Area || a->removed) continue;
        if (a->overlaps.count(id)) {
            // The third value says this is a leave, the last that a removal caused it. `overlaps`
            // is not touched here: deliver() needs the entry to accept the report.
            impl_->pending.push_back({aid, id, false, true});
            inside_any = true;
        }
    }
    // No area holds it, so no report is due and the record can go now.
    if (!inside_any) impl_->bodies.erase(id);
    return true;
}

bool PhysicsWorld3D::has_body(BodyId3D id) const {
    return impl_->find(id) != nullptr;
}

// Uses find_any, so a listener told of a removed body's leave can still ask what it was. An
// unknown id also reads as Static.
BodyKind3D PhysicsWorld3D::get_kind(BodyId3D id) const {
    const Impl::Body* b = impl_->find_any(id);
    return b ? b->kind : BodyKind3D::Static;
}

// Areas are counted too; removed bodies awaiting their reports are not.
size_t PhysicsWorld3D::body_count() const {
    size_t n = 0;
    for (auto& [id, b] : impl_->bodies) n += !b->removed;
    return n;
}

Transform3D PhysicsWorld3D::get_transform(BodyId3D id) const {
    const Impl::Body* b = impl_->find_any(id);
    return b ? b->transform : Transform3D();
}

// A teleport: nothing is swept on the way. If a character ends up inside something, its next
// move_and_slide pushes it out first.
bool PhysicsWorld3D::set_transform(BodyId3D id, const Transform3D& t) {
    Impl::Body* b = impl_->find(id);
    if (!b || !t.origin.is_finite()) return false;
    impl_->place(*b, t);
    return true;
}

void PhysicsWorld3D::set_collision_layer(BodyId3D id, uint32_t layer) {
    if (Impl::Body* b = impl_->find(id)) b->layer = layer;
}

void PhysicsWorld3D::set_collision_mask(BodyId3D id, uint32_t mask) {
    if (Impl::Body* b = impl_->find(id)) b->mask = mask;
}

uint32_t PhysicsWorld3D::get_collision_layer(BodyId3D id) const {
    const Impl::Body* b = impl_->find(id);
    return b ? b->layer : 0u;
}

void PhysicsWorld3D::add_to_group(BodyId3D id, const std::string& group) {
    if (Impl::Body* b = impl_->find(id)) b->groups.insert(group);
}

void PhysicsWorld3D::remove_from_group(BodyId3D id, const std::string& group) {
    if (Impl::Body* b = impl_->find(id)) b->groups.erase(group);
}

bool PhysicsWorld3D::is_in_group(BodyId3D id, const std::string& group) const {
    const Impl::Body* b = impl_->find_any(id);
    return b && b->groups.count(group) > 0;
}

// Replaces the whole set, so a group joined through add_to_group is lost unless it is in the list.
void PhysicsWorld3D::set_groups(BodyId3D id, const std::vector<std::string>& groups) {
    if (Impl::Body* b = impl_->find(id))
        b->groups = std::set<std::string>(groups.begin(), groups.end());
}

void PhysicsWorld3D::set_user_data(BodyId3D id, uint64_t value) {
    if (Impl::Body* b = impl_->find(id)) b->user_data = value;
}

uint64_t PhysicsWorld3D::get_user_data(BodyId3D id) const {
    const Impl::Body* b = impl_->find_any(id);
    return b ? b->user_data : 0u;
}

// Switching it off makes the next tick find the area empty and report a leave for what was inside.
void PhysicsWorld3D::set_area_monitoring(BodyId3D id, bool monitoring) {
    Impl::Body* b = impl_->find(id);
    if (b && b->kind == BodyKind3D::Area) b->monitoring = monitoring;
}

// Gives the overlaps as last reported, not a fresh test, so a body moved since the last tick shows
// up only after the next one.
std::vector<BodyId3D> PhysicsWorld3D::get_overlapping_bodies(BodyId3D area) const {
    const Impl::Body* b = impl_->find(area);
    if (!b) return {};
    return {b->overlaps.begin(), b->overlaps.end()};
}

CharacterSettings3D PhysicsWorld3D::get_character_settings(BodyId3D id) const {
    const Impl::Body* b = impl_->find(id);
    return b ? b->settings : CharacterSettings3D();
}

void PhysicsWorld3D::set_character_settings(BodyId3D id, const CharacterSettings3D& settings) {
    Impl::Body* b = impl_->find(id);
    if (b && b->kind == BodyKind3D::Character) b->settings = settings;
}

void PhysicsWorld3D::set_velocity(BodyId3D id, Vector3 velocity) {
    Impl::Body* b = impl_->find(id);
    if (b && b->kind == BodyKind3D::Character)
        b->velocity = velocity.is_finite() ? velocity : Vector3();
}

Vector3 PhysicsWorld3D::get_velocity(BodyId3D id) const {
    const Impl::Body* b = impl_->find(id);
    return b ? b->velocity : Vector3();
}

// The reference points into the body's record: the next move_and_slide changes what it shows, and
// it must not be used once the body is removed.
const CharacterContacts3D& PhysicsWorld3D::get_contacts(BodyId3D id) const {
    static const CharacterContacts3D none;
    const Impl::Body* b = impl_->find(id);
    return b ? b->contacts : none;
}

// Pushes the body out of overlaps, then sweeps its motion, bending what remains along each surface
// met, and finally tries to snap down to the floor. Position, contacts and velocity are written
// back at the end. True means a surface was met or the snap took hold.
bool PhysicsWorld3D::move_and_slide(BodyId3D id, double dt) {
    Impl::Body* c = impl_->find(id);
    if (!c || c->kind != BodyKind3D::Character) return false;
    // Written as a negated comparison so that NaN is refused too.
    if (!(dt > 0.0) || !std::isfinite(dt)) return false;
    const CharacterSettings3D& s = c->settings;
    Vector3 up = s.up_direction.normalized();
    if (up.length_squared() == 0.0 || !up.is_finite()) up = {0, 1, 0};
    double margin = clamp_safe(std::isfinite(s.safe_margin) ? s.safe_margin : 0.01, 0.0, 1.0);
    // Slopes are compared by cosine. With a limit of 45 degrees this is about 0.707: a 30 degree
    // slope gives 0.866 and is floor, a 60 degree one gives 0.5 and is a wall.
    double cos_floor = std::cos(clamp_safe(s.floor_max_angle, 0.0, PI));
    int max_slides = clamp_safe(s.max_slides, 1, 16);

    Impl::Filter filter;
    filter.self = id;
    filter.mask = c->mask;
    filter.bodies = true;

    // Read before the new contacts replace the old ones; the floor snap below depends on it.
    bool was_on_floor = c->contacts.on_floor;
    CharacterContacts3D contacts;
    // Taken before recover(), so the push out of an overlap is part of the real velocity reported
    // at the end.
    Vector3 start = c->transform.origin;
    impl_->recover(*c, filter);
    Vector3 pos = c->transform.origin;
    Vector3 vel = c->velocity;
    Vector3 motion = vel * dt;
    bool collided = false;

    auto classify = [&](Vector3 n) {
        double d = n.dot(up);
        if (d >= cos_floor - 1e-6) {
            contacts.on_floor = true;
            contacts.floor_normal = n;
        } else if (-d >= cos_floor - 1e-6) {
            contacts.on_ceiling = true;
        } else {
            contacts.on_wall = true;
            contacts.wall_normal = n;
        }
    };

    // Motion left over when the slides run out is dropped, not carried into the next step.
    for (int i = 0; i < max_slides && motion.length_squared() > 1e-14; ++i) {
        Impl::SweepHit h = impl_->sweep(*c, pos, motion, filter);
        if (!h.hit) {
            pos += motion;
            break;
        }
        collided = true;
        // Stop at the contact and keep the margin from the surface, so the next sweep
        // does not start touching it.
        pos += motion * h.fraction + h.normal * margin;
        classify(h.normal);
        // A hit at 0.25 of the motion leaves 0.75 of it to be redirected.
        Vector3 rest = motion * (1.0 - h.fraction);
        Vector3 n = h.normal;
        double d = n.dot(up);
        // Uses the same limits and tolerance as classify, so what was recorded as a wall is also
        // handled as one.
        if (d < cos_floor - 1e-6 && -d < cos_floor - 1e-6) {
            // A wall or a too steep slope: walking is stopped by its horizontal normal only,
            // otherwise sliding along the slope would carry the body up it.
            Vector3 nh = (n - up * d).normalized();
            // With up along Y and a wall normal of (-1, 0, 0), (3, -2, 1) splits into a vertical
            // (0, -2, 0) and a horizontal (3, 0, 1). The 3 into the wall is taken out, which
            // leaves (0, -2, 1). Motion away from the wall is not changed.
            auto block = [&](Vector3 v) {
                Vector3 vertical = up * v.dot(up);
                Vector3 horizontal = v - vertical;
                double into = horizontal.dot(nh);
                if (into < 0.0) horizontal -= nh * into;
                // Falling keeps sliding down the face; rising stops against an overhang.
                double vin = vertical.dot(n);
                if (vin < 0.0 && vertical.dot(up) > 0.0) vertical -= n * vin;
                return horizontal + vertical;
            };
            Vector3 bent = block(rest);
            // The downward part still has to follow the face, or the body would hover.
            double down_into = bent.dot(n);
            if (down_into < 0.0) bent -= n * down_into;
            motion = bent;
            // The velocity does not get the extra bend along the face that the motion got, so its
            // falling speed is kept.
            vel = block(vel);
        } else {
            // On floor or ceiling the rest is laid flat on the surface: (1, -0.5, 0) on level
            // ground becomes (1, 0, 0). The velocity loses only its part into the surface, so
            // speed away from it survives.
            motion = rest - n * rest.dot(n);
            double into = vel.dot(n);
            if (into < 0.0) vel -= n * into;
        }
    }

    // Stick to the floor when walking over small steps or down slopes.
    if (was_on_floor && !contacts.on_floor && vel.dot(up) <= 1e-9 && s.floor_snap_length > 0.0) {
        // The margin is added because the body is kept that far above the floor: a snap of 0.3
        // with a margin of 0.01 searches 0.31 down.
        Vector3 down = -up * (std::min(s.floor_snap_length, 10.0) + margin);
        Impl::SweepHit h = impl_->sweep(*c, pos, down, filter);
        // A slope too steep to be floor is ignored, and the body stays in the air where it was.
        if (h.hit && h.normal.dot(up) >= cos_floor - 1e-6) {
            pos += down * h.fraction + h.normal * margin;
            contacts.on_floor = true;
            contacts.floor_normal = h.normal;
            collided = true;
        }
    }

    // The loop worked on `pos` alone; the collision object moves only here.
    impl_->place(*c, Transform3D(c->transform.basis, pos));
    // Worked out from the distance really covered, snap included, so it can differ from the
    // velocity stored below.
    contacts.real_velocity = (pos - start) / dt;
    c->contacts = contacts;
    c->velocity = vel;
    return collided;
}

RayHit3D PhysicsWorld3D::intersect_ray(Vector3 from, Vector3 to,
                                       const std::vector<BodyId3D>& exclude,
                                       bool collide_with_areas, bool collide_with_bodies,
                                       uint32_t mask) const {
    RayHit3D out;
    // Ends closer than 1e-9 give no direction to search along and count as a miss.
    if (!from.is_finite() || !to.is_finite() || from.distance_squared_to(to) < 1e-18) return out;
    Impl::Filter f;
    f.exclude = &exclude;
    f.mask = mask;
    f.areas = collide_with_areas;
    f.bodies = collide_with_bodies;
    Impl::RayCallback cb(to_bt(from), to_bt(to), f);
    impl_->world.rayTest(to_bt(from), to_bt(to), cb);
    if (!cb.hasHit()) return out;
    out.hit = true;
    out.position = from_bt(cb.m_hitPointWorld);
    out.normal = from_bt(cb.m_hitNormalWorld).normalized();
    if (auto* b = static_cast<const Impl::Body*>(cb.m_collisionObject->getUserPointer()))
        out.body = b->id;
    return out;
}

ShapeCast3D PhysicsWorld3D::cast_motion(const Shape3D& shape, const Transform3D& from,
                                        Vector3 motion, const std::vector<BodyId3D>& exclude,
                                        uint32_t mask) const {
    ShapeCast3D out;
    if (!shape.is_valid() || !shape.is_convex() || !from.origin.is_finite() || !motion.is_finite())
        return out;
    // A temporary body that is not added to the world, so the sweep cannot hit it. It needs no
    // collision object, since sweep() uses only its shape and basis.
    Impl::Body probe;
    probe.shape = build_shape(shape);
    probe.shape.shape->setLocalScaling(shape_scaling(from));
    probe.transform = from;
    Impl::Filter f;
    f.exclude = &exclude;
    f.mask = mask;
    Impl::SweepHit h = impl_->sweep(probe, from.origin, motion, f);
    if (!h.hit) return out;
    out.hit = true;
    out.safe_fraction = clamp_safe(h.fraction, 0.0, 1.0);
    out.normal = h.normal;
    out.body = h.body;
    return out;
}

void PhysicsWorld3D::flush_removed() {
    std::vector<AreaEvent3D> events;
    // Swapped out first: listeners may remove bodies during delivery, which adds to `pending`, and
    // the list being walked must not change.
    events.swap(impl_->pending);
    deliver(events);
}

void PhysicsWorld3D::tick() {
    Impl& im = *impl_;
    std::vector<AreaEvent3D> events;
    events.swap(im.pending);
    // This loop only collects events. Listeners run after it, in deliver(), because they may add
    // or remove bodies and so change the map walked here.
    for (auto& [aid, area] : im.bodies) {
        if (area->kind != BodyKind3D::Area || area->removed) continue;
        std::set<BodyId3D> now;
        if (area->monitoring) {
            Impl::Filter f;
            f.self = aid;
            f.mask = area->mask;
            Impl::ContactCollector cc(f, area->object.get());
            im.world.contactTest(area->object.get(), cc);
            for (auto& [bid, depth] : cc.deepest) now.insert(bid);
        }
        // If 3 and 5 were inside and the test now finds 5 and 8, a leave goes out for 3 and an
        // entry for 8.
        for (BodyId3D b : area->overlaps) {
            const Impl::Body* body = im.find_any(b);
            // A removed body's leave is already queued by remove_body.
            if (body && body->removed) continue;
            if (!now.count(b)) events.push_back({aid, b, false, false});
        }
        for (BodyId3D b : now)
            if (!area->overlaps.count(b)) events.push_back({aid, b, true, false});
    }
    deliver(events);
}

void PhysicsWorld3D::deliver(const std::vector<AreaEvent3D>& events) {
    Impl& im = *impl_;
    // The recorded overlaps change as each report goes out, so a listener that removes a
    // body or an area mid-way still gets one consistent report per crossing.
    for (const AreaEvent3D& e : events) {
        auto area_it = im.bodies.find(e.area);
        if (area_it == im.bodies.end() || area_it->second->removed) continue;
        Impl::Body& area = *area_it->second;
        if (e.entered) {
            // An earlier listener may have removed the body; it must not be reported as entering
            // after that.
            if (!im.find(e.body)) continue;
            if (!area.overlaps.insert(e.body).second) continue;
        } else {
            // Erasing nothing means this leave was already reported, as when tick() and
            // remove_body() both queued one.
            if (!area.overlaps.erase(e.body)) continue;
        }
        // The overlaps are already up to date when listeners run. A listener may remove the area,
        // so `area` must not be used after this line.
        area_event.emit(e);
    }
    // Forget removed bodies whose every leave has been reported.
    for (auto it = im.bodies.begin(); it != im.bodies.end();) {
        bool still_referenced = false;
        if (it->second->removed) {
            // A body removed by a listener during this delivery has its leaves waiting in
            // `pending`, and its record stays for the next one.
            for (const AreaEvent3D& p : im.pending) still_referenced |= p.body == it->first;
        }
        if (it->second->removed && !still_referenced)
            it = im.bodies.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
