#pragma once
// Walkable surface baked from the static geometry, and route queries over it.
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Bake tuning; lengths in units, angles in degrees. The defaults suit the farm's
/// one-unit-tall sheep.
struct NavigationMeshSettings {
    /// Horizontal size of a bake cell: smaller is finer and slower.
    double cell_size = 0.25;
    /// Vertical size of a bake cell.
    double cell_height = 0.2;
    /// Clearance the agent needs above the floor.
    double agent_height = 1.5;
    /// Distance kept from walls and obstacles.
    double agent_radius = 0.5;
    /// Tallest step the agent walks up.
    double agent_max_climb = 0.25;
    /// Steepest walkable slope (degrees).
    double agent_max_slope = 45.0;
    /// Islands smaller than this many cells across are dropped.
    double region_min_size = 2.0;
    /// Regions smaller than this many cells across merge into their neighbours.
    double region_merge_size = 20.0;
    /// Longest polygon edge along the border.
    double edge_max_length = 12.0;
    /// How far a simplified border may stray from the cells (in cells).
    double edge_max_error = 1.3;
    /// Height detail sampling distance (in cells); 0 keeps the polygons flat.
    double detail_sample_distance = 6.0;
    /// Largest height error of the detail mesh (in cell heights).
    double detail_sample_max_error = 1.0;
};

class NavigationMesh3D {
  public:
    NavigationMesh3D();
    ~NavigationMesh3D();
    NavigationMesh3D(const NavigationMesh3D&) = delete;
    NavigationMesh3D& operator=(const NavigationMesh3D&) = delete;

    /// Bakes from triangles (three positions each, counter-clockwise seen from above for
    /// floors). Replaces any earlier bake; false with a log line when nothing walkable came out.
    bool bake(const std::vector<Vector3>& triangles, const NavigationMeshSettings& settings = {});
    bool is_baked() const;
    /// Number of walkable polygons of the bake.
    int polygon_count() const;
    /// Straight route from one point to another over the walkable surface, both ends
    /// included. When the target cannot be reached the route ends at the reachable point
    /// nearest to it. Empty without a bake or when the start is far from any walkable place.
    std::vector<Vector3> find_path(Vector3 from, Vector3 to) const;
    /// Walkable point nearest to `p` (p itself when there is none near).
    Vector3 get_closest_point(Vector3 p) const;
    /// True when `p` is within `tolerance` of a walkable point.
    bool is_walkable(Vector3 p, double tolerance = 0.3) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
