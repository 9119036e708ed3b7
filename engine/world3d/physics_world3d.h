#pragma once
// Collision world for the 3D scenes: static bodies, sliding characters, trigger areas and
// queries. Node-free: bodies are ids, so scene nodes can wrap them one to one.
// Everything runs on the main thread; area reports are emitted from `tick`.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/transform3d.h"
#include "engine/world3d/shape3d.h"

namespace engine {

/// Id of a body or area; 0 is never used.
using BodyId3D = uint32_t;
constexpr BodyId3D INVALID_BODY_3D = 0;

enum class BodyKind3D {
    Static,     ///< never moves by itself (ground, walls, props)
    Character,  ///< moved by move_and_slide
    Area,       ///< trigger volume: blocks nothing, reports bodies entering and leaving
};

/// Tuning of a character body's slide move.
struct CharacterSettings3D {
    /// Direction of "up": floors face it, ceilings face away from it. Normalised on use.
    Vector3 up_direction{0, 1, 0};
    /// Steepest slope still counted as floor (radians).
    double floor_max_angle = deg_to_rad(45.0);
    /// While on the floor and not moving up, the body sticks to a floor up to this far
    /// below (units), so that it follows steps and slopes down instead of flying off.
    double floor_snap_length = 0.1;
    /// Most collisions handled in one move (each one bends the motion along a surface).
    int max_slides = 4;
    /// Gap kept between the body and what it touches (units); avoids starting inside.
    double safe_margin = 0.01;
};

/// What the last move_and_slide found.
struct CharacterContacts3D {
    bool on_floor = false;
    bool on_wall = false;
    bool on_ceiling = false;
    /// Valid while on_floor.
    Vector3 floor_normal{0, 1, 0};
    /// Valid while on_wall.
    Vector3 wall_normal;
    /// Distance actually travelled divided by the step (units per second).
    Vector3 real_velocity;
};

struct RayHit3D {
    bool hit = false;
    Vector3 position;
    /// Surface normal at the hit, facing the ray's start.
    Vector3 normal;
    /// The body or area hit; may be removed later, check has_body before use.
    BodyId3D body = INVALID_BODY_3D;
};

/// Result of sweeping a shape along a motion (the spring arm's probe).
struct ShapeCast3D {
    bool hit = false;
    /// Fraction of the motion that can be travelled without touching (0..1).
    double safe_fraction = 1.0;
    Vector3 normal;
    BodyId3D body = INVALID_BODY_3D;
};

/// A body crossing an area's boundary.
struct AreaEvent3D {
    BodyId3D area = INVALID_BODY_3D;
    BodyId3D body = INVALID_BODY_3D;
    /// True on entering, false on leaving.
    bool entered = false;
    /// The body left because it was removed; its groups are still readable during the emit.
    bool body_removed = false;
};

class PhysicsWorld3D {
  public:
    PhysicsWorld3D();
    ~PhysicsWorld3D();
    PhysicsWorld3D(const PhysicsWorld3D&) = delete;
    PhysicsWorld3D& operator=(const PhysicsWorld3D&) = delete;

    /// Bodies report through this, from `tick`, in a fixed order: leaves caused by removals
    /// first (in removal order), then per area in id order its leaves and then its entries,
    /// each by body id. Exactly one report per crossing.
    Signal<const AreaEvent3D&> area_event;

    /// Adds a body; an invalid shape (or a mesh on a character) is logged and gives 0.
    BodyId3D add_static_body(const Shape3D& shape, const Transform3D& transform);
    BodyId3D add_character_body(const Shape3D& shape, const Transform3D& transform,
                                const CharacterSettings3D& settings = {});
    BodyId3D add_area(const Shape3D& shape, const Transform3D& transform);
    /// Removes a body; every area it was inside reports it leaving at the next tick.
    /// Removing an area drops its overlaps without reports. False for an unknown id.
    bool remove_body(BodyId3D id);
    /// True for a body that has not been removed.
    bool has_body(BodyId3D id) const;
    BodyKind3D get_kind(BodyId3D id) const;
    size_t body_count() const;

    Transform3D get_transform(BodyId3D id) const;
    /// Teleports a body (no sweep); areas notice at the next tick.
    bool set_transform(BodyId3D id, const Transform3D& transform);

    /// Layers the body is in, and the layers it collides with (bits; both 1 by default).
    void set_collision_layer(BodyId3D id, uint32_t layer);
    void set_collision_mask(BodyId3D id, uint32_t mask);
    uint32_t get_collision_layer(BodyId3D id) const;

    /// Named groups on a body ("player" for the avatar). Readable for a removed body until
    /// its leave reports have been emitted.
    void add_to_group(BodyId3D id, const std::string& group);
    void remove_from_group(BodyId3D id, const std::string& group);
    bool is_in_group(BodyId3D id, const std::string& group) const;
    /// Replaces every group of a body at once.
    void set_groups(BodyId3D id, const std::vector<std::string>& groups);
    /// Free value for the owner (a node wrapper keeps its handle here).
    void set_user_data(BodyId3D id, uint64_t value);
    uint64_t get_user_data(BodyId3D id) const;

    /// Areas only: whether the area looks for bodies (on by default). Switching it off
    /// reports every body inside as leaving at the next tick.
    void set_area_monitoring(BodyId3D id, bool monitoring);
    /// Bodies inside an area as last reported, by id.
    std::vector<BodyId3D> get_overlapping_bodies(BodyId3D area) const;

    /// Characters only.
    CharacterSettings3D get_character_settings(BodyId3D id) const;
    void set_character_settings(BodyId3D id, const CharacterSettings3D& settings);
    void set_velocity(BodyId3D id, Vector3 velocity);
    Vector3 get_velocity(BodyId3D id) const;
    /// Moves the character by velocity x dt, sliding along what it hits, and updates the
    /// velocity (the part into surfaces is removed) and the contacts. Gravity is the
    /// caller's. True when it touched something.
    bool move_and_slide(BodyId3D id, double dt);
    const CharacterContacts3D& get_contacts(BodyId3D id) const;
    bool is_on_floor(BodyId3D id) const { return get_contacts(id).on_floor; }
    bool is_on_wall(BodyId3D id) const { return get_contacts(id).on_wall; }
    bool is_on_ceiling(BodyId3D id) const { return get_contacts(id).on_ceiling; }

    /// Nearest hit along the segment from..to. Bodies in `exclude` are skipped, areas are
    /// skipped unless asked for, and only bodies whose layer meets `mask` count.
    RayHit3D intersect_ray(Vector3 from, Vector3 to, const std::vector<BodyId3D>& exclude = {},
                           bool collide_with_areas = false, bool collide_with_bodies = true,
                           uint32_t mask = 0xFFFFFFFFu) const;
    /// Sweeps a convex shape from `from` along `motion` against bodies (never areas).
    ShapeCast3D cast_motion(const Shape3D& shape, const Transform3D& from, Vector3 motion,
                            const std::vector<BodyId3D>& exclude = {},
                            uint32_t mask = 0xFFFFFFFFu) const;

    /// Runs the area overlap tests and emits the reports. Call once per physics step,
    /// after the bodies have moved.
    void tick();
    /// Emits at once the leave reports of bodies removed since the last tick (a node that
    /// leaves the scene calls it so that areas hear of it while the node still exists).
    void flush_removed();

  private:
    void deliver(const std::vector<AreaEvent3D>& events);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
