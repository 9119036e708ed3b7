#pragma once
// An agent's route toward a target over a navigation mesh: plans on demand, hands out the
// next point to walk to and says when the walk is over (the sheep's route walking).
#include <memory>
#include <vector>

#include "engine/world3d/navigation_mesh3d.h"

namespace engine {

struct NavigationRouteSettings {
    /// A route point counts as reached within this distance (units, measured on the ground
    /// plane so that a body's centre height does not matter).
    double path_desired_distance = 1.0;
    /// The target counts as reached within this distance (units, on the ground plane).
    double target_desired_distance = 1.0;
};

class NavigationRoute3D {
  public:
    NavigationRouteSettings settings;

    /// The mesh to plan over; the route keeps it alive. Null: every route is empty.
    void set_navigation_mesh(std::shared_ptr<const NavigationMesh3D> mesh);
    /// A new target: the next call to get_next_path_position plans a fresh route.
    void set_target_position(Vector3 target);
    Vector3 get_target_position() const { return target_; }
    /// The point to walk toward from `current`: the next route point not yet reached, or
    /// `current` itself when the walk is over or no route exists.
    Vector3 get_next_path_position(Vector3 current);
    /// True once the last route point or the target has been reached, and when there is
    /// no route (no target yet, no mesh, nothing walkable).
    bool is_navigation_finished() const { return finished_; }
    /// True once within target_desired_distance of the target itself.
    bool is_target_reached() const { return target_reached_; }
    /// False when the planned route ends short of the target.
    bool is_target_reachable() const;
    /// Ground distance from `current` to the target.
    double distance_to_target(Vector3 current) const;
    /// The planned route, start to end (empty before planning).
    const std::vector<Vector3>& get_current_path() const { return path_; }
    size_t get_current_path_index() const { return index_; }

  private:
    void plan(Vector3 current);
    void advance(Vector3 current);

    std::shared_ptr<const NavigationMesh3D> mesh_;
    Vector3 target_;
    std::vector<Vector3> path_;
    size_t index_ = 0;
    bool needs_plan_ = false;
    bool finished_ = true;
    bool target_reached_ = false;
};

}  // namespace engine
