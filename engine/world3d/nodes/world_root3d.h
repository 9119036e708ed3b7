#pragma once
// Root of a 3D scene: owns the World3D that the bodies, areas, agents and spring arms below
// it use. Area reports of one physics step go out at the start of the next one, before any
// body moves again, so every listener sees the positions the step ended with.
#include "engine/world3d/nodes/node3d.h"
#include "engine/world3d/nodes/world3d.h"

namespace engine {

class WorldRoot3D : public Node3D {
  public:
    using Node3D::Node3D;
    ~WorldRoot3D() override;

    World3D& get_world() { return *world_; }
    /// Shared so that bodies can tell when the world has gone before them.
    const std::shared_ptr<World3D>& get_world_ptr() const { return world_; }
    /// Bakes the navigation mesh from every static body below this root.
    bool bake_navigation(const NavigationMeshSettings& settings = {});
    /// Runs the area overlap tests now (the tree does it each physics step).
    void flush_area_reports();
    /// Scene values of the environment: "sky_color" and "ambient_color" (a colour or
    /// "#rrggbb" text) and "ambient_energy" (a number, never below 0).
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _enter_tree() override;
    void _exit_tree() override;

  private:
    void on_area_event(const AreaEvent3D& e);

    std::shared_ptr<World3D> world_ = std::make_shared<World3D>();
    Connection tick_connection_;
    Connection area_connection_;
};

/// The world of the nearest WorldRoot3D at or above `node`; null when there is none.
std::shared_ptr<World3D> find_world_3d(const Node* node);

}  // namespace engine
