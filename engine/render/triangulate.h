#pragma once
// Ear-clipping triangulation of simple polygons (convex or concave, either winding).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Triangles as index triples into `points`, all wound like the input polygon and none of zero
/// area. Repeated and collinear points are skipped. A self-intersecting outline gives a best
/// effort (the ears that can be cut); fewer than three usable points give nothing.
std::vector<uint32_t> triangulate_polygon(std::span<const Vector2> points);

/// Signed area (positive when the points turn clockwise on screen, y down).
double polygon_signed_area(std::span<const Vector2> points);

}  // namespace engine
