#pragma once
// Route walking for its parent Node3D over the world's navigation mesh (the sheep).
#include "engine/scene/node.h"
#include "engine/world3d/navigation_route3d.h"

namespace engine {

class Node3D;

class NavigationAgent3D : public Node {
  public:
    using Node::Node;

    void set_path_desired_distance(double d) { route_.settings.path_desired_distance = d; }
    double get_path_desired_distance() const { return route_.settings.path_desired_distance; }
    void set_target_desired_distance(double d) { route_.settings.target_desired_distance = d; }
    double get_target_desired_distance() const { return route_.settings.target_desired_distance; }
    void set_target_position(Vector3 target);
    Vector3 get_target_position() const { return route_.get_target_position(); }
    /// Next point to walk toward from the parent's position (the parent's position when the
    /// walk is over, or without a Node3D parent).
    Vector3 get_next_path_position();
    bool is_navigation_finished() const { return route_.is_navigation_finished(); }
    bool is_target_reached() const { return route_.is_target_reached(); }
    const std::vector<Vector3>& get_current_path() const { return route_.get_current_path(); }
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _enter_tree() override;

  private:
    Node3D* agent() const;
    NavigationRoute3D route_;
};

}  // namespace engine
