/*
 * Ties scene nodes to bodies in a shared physics world. A collision object finds the nearest world
 * root above it, builds its body from its first shaped child and registers itself under the body's
 * id, which is how physics results find their way back to nodes. Node moves are pushed to the
 * body, while a character's slide is computed in physics and copied back to the node. The root
 * listens for area events, looks up both ids and passes each report to the area, and it also bakes
 * navigation from static shapes. Bodies must be removed while their world can still be reached.
 */
#include "engine/world3d/nodes/collision_object3d.h"

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/area3d.h"
#include "engine/world3d/nodes/character_body3d.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "engine/world3d/nodes/world_root3d.h"

namespace engine {

// --- CollisionShape3D ------------------------------------------------------------------

void CollisionShape3D::set_shape(const Shape3D& shape) {
    shape_ = shape;
    // An invalid shape is stored but not counted: find_shape_child skips this node, so the
    // parent's rebuild takes its next shaped child or ends without a body.
    has_shape_ = shape.is_valid();
    notify_parent();
}

// Missing fields fall back to radius 0.5, height 2.0 and a unit box. An unknown type returns false
// and keeps the present shape, while a known type with unusable dimensions logs a warning and
// still returns true, because the key was handled.
bool CollisionShape3D::set_value(const std::string& key, const Variant& value) {
    if (key != "shape" || !value.is_dictionary()) return Node3D::set_value(key, value);
    const Dictionary& d = value.dictionary();
    std::string type = d.get("type").as_string();
    double radius = d.get("radius").as_real(0.5), height = d.get("height").as_real(2.0);
    Vector3 size{1, 1, 1};
    if (d.has("size")) variant_to_vector3(d.get("size"), size);
    if (type == "box")
        set_shape(Shape3D::box(size));
    else if (type == "sphere")
        set_shape(Shape3D::sphere(radius));
    else if (type == "capsule")
        set_shape(Shape3D::capsule(radius, height));
    else if (type == "cylinder")
        set_shape(Shape3D::cylinder(radius, height));
    else
        return false;
    if (!has_shape_) log_warning("CollisionShape3D: forme invalide pour " + get_name());
    return true;
}

void CollisionShape3D::_enter_tree() {
    Node3D::_enter_tree();
    notify_parent();
}

void CollisionShape3D::notify_parent() {
    auto* owner = dynamic_cast<CollisionObject3D*>(get_parent());
    // Outside the tree there is nothing to rebuild yet; the owner builds its body in its own
    // _enter_tree.
    if (owner && owner->is_inside_tree()) owner->rebuild_body();
}

// --- CollisionObject3D -----------------------------------------------------------------

CollisionObject3D::~CollisionObject3D() {
    destroy_body();
}

void CollisionObject3D::set_collision_layer(uint32_t layer) {
    layer_ = layer;
    if (World3D* w = get_world(); w && body_) w->physics.set_collision_layer(body_, layer);
}

void CollisionObject3D::set_collision_mask(uint32_t mask) {
    mask_ = mask;
    if (World3D* w = get_world(); w && body_) w->physics.set_collision_mask(body_, mask);
}

CollisionShape3D* CollisionObject3D::find_shape_child() const {
    for (Node* c : get_children())
        if (auto* s = dynamic_cast<CollisionShape3D*>(c); s && s->has_shape()) return s;
    return nullptr;
}

Transform3D CollisionObject3D::body_transform() const {
    return get_global_transform() * shape_offset_;
}

void CollisionObject3D::place_from_body(const Transform3D& body_global) {
    // While this flag is up, _global_transform_changed does not send the new pose back to the body
    // it was just read from.
    placing_ = true;
    // Inverts body_transform: body = node * offset, so node = body * inverse offset. With an
    // unrotated node and a shape child 1 unit up, a body at y = 3 puts the node at y = 2.
    set_global_transform(body_global * shape_offset_.affine_inverse());
    placing_ = false;
}

// Starts by removing the old body, so calling it repeatedly leaves at most one. The offset copied
// from the shape child here serves both body_transform and place_from_body until the next rebuild,
// which keeps the two conversions exact inverses.
void CollisionObject3D::rebuild_body() {
    destroy_body();
    std::shared_ptr<World3D> world = find_world_3d(this);
    world_ = world;
    CollisionShape3D* shape = find_shape_child();
    if (!world || !shape) return;
    shape_offset_ = shape->get_transform();
    Transform3D at = body_transform();
    switch (body_kind()) {
        case BodyKind3D::Static:
            body_ = world->physics.add_static_body(shape->get_shape(), at);
            break;
        case BodyKind3D::Character:
            body_ = world->physics.add_character_body(shape->get_shape(), at);
            break;
        case BodyKind3D::Area:
            body_ = world->physics.add_area(shape->get_shape(), at);
            break;
    }
    if (!body_) return;
    world->physics.set_collision_layer(body_, layer_);
    world->physics.set_collision_mask(body_, mask_);
    world->physics.set_groups(body_, get_groups());
    world->register_object(body_, this);
    // Runs last because the overrides reach the body through get_world and get_body_id, which must
    // both be valid by now.
    _body_created();
}

void CollisionObject3D::destroy_body() {
    std::shared_ptr<World3D> world = world_.lock();
    BodyId3D id = body_;
    // Cleared before the flush below, whose reports can run other code: a nested destroy_body then
    // sees no id and returns instead of removing the body twice.
    body_ = INVALID_BODY_3D;
    // The world may have gone first (its root is destroyed before its children).
    if (!id || !world) return;
    world->physics.remove_body(id);
    // Areas hear of the leave now, while this node still exists.
    world->physics.flush_removed();
    // Must follow the flush: on_area_event finds the leaving node through object_for, and an id
    // already unregistered would make it drop the leave report.
    world->unregister_object(id);
}

void CollisionObject3D::_enter_tree() {
    Node3D::_enter_tree();
    rebuild_body();
}

void CollisionObject3D::_exit_tree() {
    destroy_body();
    // Reset after destroy_body, which needs this pointer to reach the physics world.
    world_.reset();
}

void CollisionObject3D::_global_transform_changed() {
    if (World3D* w = get_world(); w && body_ && !placing_)
        w->physics.set_transform(body_, body_transform());
}

// --- Area3D ------------------------------------------------------------------------------

void Area3D::set_monitoring(bool monitoring) {
    monitoring_ = monitoring;
    // Without a body the choice is just remembered; _body_created applies it when one is made.
    if (get_body_id()) get_world()->physics.set_area_monitoring(get_body_id(), monitoring);
}

void Area3D::_body_created() {
    get_world()->physics.set_area_monitoring(get_body_id(), monitoring_);
}

std::vector<Node3D*> Area3D::get_overlapping_bodies() const {
    std::vector<Node3D*> out;
    if (!get_body_id()) return out;
    for (BodyId3D id : get_world()->physics.get_overlapping_bodies(get_body_id()))
        if (CollisionObject3D* n = get_world()->object_for(id)) out.push_back(n);
    return out;
}

// Compares pointers without dereferencing the argument, so null simply gives false.
bool Area3D::overlaps_body(const Node3D* body) const {
    for (Node3D* n : get_overlapping_bodies())
        if (n == body) return true;
    return false;
}

bool Area3D::set_value(const std::string& key, const Variant& value) {
    if (key == "monitoring" && value.is_bool()) {
        set_monitoring(value.as_bool());
        return true;
    }
    return CollisionObject3D::set_value(key, value);
}

void Area3D::report(Node3D* body, bool entered) {
    if (entered)
        body_entered.emit(body);
    else
        body_exited.emit(body);
}

// --- CharacterBody3D ---------------------------------------------------------------------

void CharacterBody3D::_body_created() {
    get_world()->physics.set_character_settings(get_body_id(), settings);
}

bool CharacterBody3D::move_and_slide() {
    double dt = get_tree() ? get_tree()->physics_delta() : 1.0 / 60.0;
    return move_and_slide(dt);
}

// Pushes the node's state into physics, slides, then reads the results back. Without a body it
// returns false and leaves velocity, contacts and position as they were.
bool CharacterBody3D::move_and_slide(double delta) {
    BodyId3D id = get_body_id();
    if (!id) return false;
    PhysicsWorld3D& physics = get_world()->physics;
    // The node may have been moved by code since the last step.
    physics.set_transform(id, body_transform());
    // Sent on each move because settings is a public field that can change between moves without
    // any notification.
    physics.set_character_settings(id, settings);
    physics.set_velocity(id, velocity);
    bool hit = physics.move_and_slide(id, delta);
    velocity = physics.get_velocity(id);
    contacts_ = physics.get_contacts(id);
    place_from_body(physics.get_transform(id));
    return hit;
}

// --- WorldRoot3D ---------------------------------------------------------------------------

std::shared_ptr<World3D> find_world_3d(const Node* node) {
    // The search begins at the node itself and stops at the first root met, so with nested roots
    // the innermost one wins.
    for (const Node* n = node; n; n = n->get_parent())
        if (auto* root = dynamic_cast<const WorldRoot3D*>(n)) return root->get_world_ptr();
    return nullptr;
}

WorldRoot3D::~WorldRoot3D() {
    // Both callbacks capture this, and the world is shared, so it can outlive the root; the
    // connections have to end here.
    tick_connection_.disconnect();
    area_connection_.disconnect();
}

void WorldRoot3D::_enter_tree() {
    Node3D::_enter_tree();
    // This connection survives _exit_tree, hence the check: entering the tree again must not
    // connect a second time and deliver each report twice.
    if (!area_connection_.connected())
        area_connection_ = world_->physics.area_event.connect(
            this, [this](const AreaEvent3D& e) { on_area_event(e); });
    if (!tick_connection_.connected() && get_tree())
        tick_connection_ =
            get_tree()->physics_frame.connect(this, [this] { flush_area_reports(); });
}

void WorldRoot3D::_exit_tree() {
    // Ends the per-step tick but keeps area_connection_, so leave reports flushed by body removal
    // can still reach on_area_event.
    tick_connection_.disconnect();
}

bool WorldRoot3D::set_value(const std::string& key, const Variant& value) {
    // The current colour is passed as the fallback for both conversions. A value of another type
    // is logged and changes nothing, yet the key still counts as handled.
    auto colour = [&](Color& out) {
        if (value.is_string())
            out = Color::html(value.string(), out);
        else if (value.is_color())
            out = value.as_color(out);
        else
            log_warning("WorldRoot3D: couleur attendue pour " + key + " sur " + get_name());
        return true;
    };
    Environment3D& env = world_->environment;
    if (key == "sky_color") return colour(env.background_color);
    if (key == "ambient_color") return colour(env.ambient_color);
    if (key == "ambient_energy") {
        // Negative energy is clamped, so -0.5 is stored as 0; a value that is not a number leaves
        // the energy alone.
        if (value.is_number())
            env.ambient_energy = std::max(0.0, value.as_real(env.ambient_energy));
        return true;
    }
    return Node3D::set_value(key, value);
}

void WorldRoot3D::flush_area_reports() {
    world_->sync_groups();
    world_->physics.tick();
}

namespace {
// Walks the whole subtree depth first. Triangles are produced with each shape's global transform,
// so pieces from different bodies share one coordinate space and can simply be appended.
// Characters and areas add nothing, as they are not static bodies.
void collect_static(const Node* n, std::vector<Vector3>& out) {
    if (auto* body = dynamic_cast<const StaticBody3D*>(n)) {
        for (Node* c : body->get_children())
            if (auto* s = dynamic_cast<CollisionShape3D*>(c); s && s->has_shape()) {
                std::vector<Vector3> tris = s->get_shape().to_triangles(s->get_global_transform());
                out.insert(out.end(), tris.begin(), tris.end());
            }
    }
    for (Node* c : n->get_children()) collect_static(c, out);
}
}  // namespace

bool WorldRoot3D::bake_navigation(const NavigationMeshSettings& settings) {
    std::vector<Vector3> tris;
    collect_static(this, tris);
    return world_->navigation->bake(tris, settings);
}

void WorldRoot3D::on_area_event(const AreaEvent3D& e) {
    // The cast of a null lookup is null too, so one test covers both an unregistered id and a node
    // that is not an area.
    auto* area = dynamic_cast<Area3D*>(world_->object_for(e.area));
    if (!area) return;
    // A body without a node (made straight in the physics world) is not reported to nodes.
    CollisionObject3D* body = world_->object_for(e.body);
    if (!body) return;
    area->report(body, e.entered);
}

}  // namespace engine
