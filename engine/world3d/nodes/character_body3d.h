#pragma once
// Body moved by its own code with move_and_slide: walks, slides along walls and slopes,
// sticks to the floor and knows whether it stands on it. Gravity is the caller's.
#include "engine/world3d/nodes/collision_object3d.h"

namespace engine {

class CharacterBody3D : public CollisionObject3D {
  public:
    using CollisionObject3D::CollisionObject3D;

    /// Units per second; move_and_slide bends it along what it hits.
    Vector3 velocity;
    /// Slide tuning: up direction, floor angle, snap length, margin.
    CharacterSettings3D settings;

    /// Moves by velocity over one physics step of the tree (1/60 s outside one).
    bool move_and_slide();
    /// Moves by velocity over `delta` seconds.
    bool move_and_slide(double delta);
    bool is_on_floor() const { return contacts_.on_floor; }
    bool is_on_wall() const { return contacts_.on_wall; }
    bool is_on_ceiling() const { return contacts_.on_ceiling; }
    Vector3 get_floor_normal() const { return contacts_.floor_normal; }
    Vector3 get_real_velocity() const { return contacts_.real_velocity; }

  protected:
    BodyKind3D body_kind() const override { return BodyKind3D::Character; }
    void _body_created() override;

  private:
    CharacterContacts3D contacts_;
};

}  // namespace engine
