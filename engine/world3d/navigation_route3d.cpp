/*
 * Turns a target and a mesh into one walking point at a time. The setters mark the plan stale;
 * get_next_path_position then plans from the caller's position, moves the index past points
 * already reached and returns the point at the index, or the caller's own position once finished_
 * is set. Distances drop the y axis, so height has no effect on arrival.
 */
#include "engine/world3d/navigation_route3d.h"

namespace engine {
namespace {
double ground_distance(Vector3 a, Vector3 b) {
    return Vector2(a.x - b.x, a.z - b.z).length();
}
}  // namespace

void NavigationRoute3D::set_navigation_mesh(std::shared_ptr<const NavigationMesh3D> mesh) {
    mesh_ = std::move(mesh);
    needs_plan_ = true;
}

void NavigationRoute3D::set_target_position(Vector3 target) {
    target_ = target.is_finite() ? target : Vector3();
    needs_plan_ = true;
    finished_ = false;
    target_reached_ = false;
}

void NavigationRoute3D::plan(Vector3 current) {
    needs_plan_ = false;
    path_.clear();
    index_ = 0;
    if (mesh_ && mesh_->is_baked()) path_ = mesh_->find_path(current, target_);
    // The first point is where the agent stands: start walking to the one after it.
    if (path_.size() > 1) index_ = 1;
}

void NavigationRoute3D::advance(Vector3 current) {
    if (ground_distance(current, target_) < settings.target_desired_distance) {
        target_reached_ = true;
        finished_ = true;
        return;
    }
    if (path_.empty()) {
        finished_ = true;
        return;
    }
    // Several close points can be passed in one call: with a distance of 1.0, an agent at x = 0
    // and route points at x = 0, 0.4, 0.9 and 3, the index goes 1, 2, 3 and the agent heads for x
    // = 3.
    while (ground_distance(current, path_[index_]) < settings.path_desired_distance) {
        if (index_ + 1 >= path_.size()) {
            finished_ = true;  // at the end of the route, even when it stops short of the target
            return;
        }
        ++index_;
    }
}

Vector3 NavigationRoute3D::get_next_path_position(Vector3 current) {
    if (finished_) return current;
    if (needs_plan_) plan(current);
    advance(current);
    if (finished_) return current;
    return path_[index_];
}

bool NavigationRoute3D::is_target_reachable() const {
    if (path_.empty()) return false;
    return ground_distance(path_.back(), target_) < settings.target_desired_distance;
}

double NavigationRoute3D::distance_to_target(Vector3 current) const {
    return ground_distance(current, target_);
}

}  // namespace engine
