/*
 * Bakes a triangle soup into a walkable surface with Recast and answers path and nearest-point
 * queries on it with Detour. bake voxelizes the triangles, filters out the places where the agent
 * cannot stand, builds polygons from the rest and hands the finished mesh and query to impl_. The
 * query methods read that state through Impl::nearest, which snaps a point to a polygon. Before a
 * successful bake they find nothing: paths are empty, and get_closest_point returns its input.
 */
#include "engine/world3d/navigation_mesh3d.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {

// Sizes the stack buffers of find_path, for both the polygons and the corner points of a route.
constexpr int MAX_POLYS = 512;
constexpr int MAX_GRID_CELLS = 4096;  // per side; beyond that the bake would take seconds
// Set on the baked polygons and required by the query filter. The two must agree, or queries would
// match no polygon.
constexpr unsigned short WALK_FLAG = 1;

// Frees the Recast or Detour object on each early return of bake. Copying is deleted because two
// owners would free the same pointer; setting p to null gives up ownership.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    explicit Owned(T* v) : p(v) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

void free_navmesh(dtNavMesh* m) {
    dtFreeNavMesh(m);
}
void free_query(dtNavMeshQuery* q) {
    dtFreeNavMeshQuery(q);
}

// Zero, negative, NaN and infinite values give the fallback, which keeps the divisions by cell
// size in bake valid.
float positive_or(double v, double fallback) {
    return static_cast<float>(v > 0.0 && std::isfinite(v) ? v : fallback);
}

}  // namespace

// Owns the Detour objects. mesh and query are set together at the end of a bake and cleared
// together.
struct NavigationMesh3D::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygons = 0;
    float search_extent[3] = {2.0f, 4.0f, 2.0f};

    ~Impl() { clear(); }
    void clear() {
        // The query refers to the mesh, so it goes first. Both may still be null, which Detour's
        // free functions accept.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
    }

    // Returns 0 when there is no query, the search fails or no polygon lies within search_extent;
    // out is meaningful only with a nonzero result. Detour can report success without finding a
    // polygon, so callers test the reference.
    dtPolyRef nearest(const float* p, float* out) const {
        dtPolyRef ref = 0;
        if (!query) return 0;
        if (dtStatusFailed(query->findNearestPoly(p, search_extent, &filter, &ref, out))) return 0;
        return ref;
    }
};

NavigationMesh3D::NavigationMesh3D() : impl_(std::make_unique<Impl>()) {}
NavigationMesh3D::~NavigationMesh3D() = default;

bool NavigationMesh3D::bake(const std::vector<Vector3>& triangles,
                            const NavigationMeshSettings& s) {
    // The previous mesh goes before the input is checked, so a failed bake leaves the object
    // unbaked rather than holding the old surface.
    impl_->clear();
    if (triangles.size() < 3) {
        log_error("NavigationMesh3D: aucune geometrie a cuire");
        return false;
    }
    std::vector<float> verts;
    verts.reserve(triangles.size() * 3);
    for (const Vector3& p : triangles) {
        if (!p.is_finite()) {
            log_error("NavigationMesh3D: geometrie invalide");
            return false;
        }
        verts.insert(verts.end(), {float(p.x), float(p.y), float(p.z)});
    }
    const int nv = static_cast<int>(triangles.size());
    const int nt = nv / 3;
    std::vector<int> tris(static_cast<size_t>(nt) * 3);
    // The soup shares no vertices, so each index is simply its own position.
    for (int i = 0; i < nt * 3; ++i) tris[size_t(i)] = i;

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = positive_or(s.cell_size, 0.25);
    cfg.ch = positive_or(s.cell_height, 0.2);
    cfg.walkableSlopeAngle = static_cast<float>(clamp_safe(s.agent_max_slope, 0.0, 89.9));
    // Recast wants voxel counts. Height and radius round up and climb rounds down, so the rounding
    // errs toward a bigger agent with a smaller step: a height of 1.5 over cells of 0.2 is 7.5,
    // hence 8, while a climb of 0.5 is 2.5, hence 2. Recast needs a height of at least 3.
    cfg.walkableHeight = std::max(3, int(std::ceil(positive_or(s.agent_height, 1.5) / cfg.ch)));
    cfg.walkableClimb =
        std::max(0, int(std::floor(clamp_safe(s.agent_max_climb, 0.0, 100.0) / cfg.ch)));
    cfg.walkableRadius =
        std::max(0, int(std::ceil(clamp_safe(s.agent_radius, 0.0, 100.0) / cfg.cs)));
    cfg.maxEdgeLen = int(clamp_safe(s.edge_max_length, 0.0, 1000.0) / cfg.cs);
    cfg.maxSimplificationError = static_cast<float>(clamp_safe(s.edge_max_error, 0.1, 10.0));
    double min_region = clamp_safe(s.region_min_size, 0.0, 150.0);
    double merge_region = clamp_safe(s.region_merge_size, 0.0, 150.0);
    // The settings give a side in cells but Recast compares areas, so a side of 8 becomes 64.
    cfg.minRegionArea = int(min_region * min_region);
    cfg.mergeRegionArea = int(merge_region * merge_region);
    // The most vertices Detour accepts in a polygon; dtCreateNavMeshData refuses more.
    cfg.maxVertsPerPoly = 6;
    double sample = clamp_safe(s.detail_sample_distance, 0.0, 100.0);
    // Recast takes 0 as no extra height sampling. Otherwise the distance is converted from cells
    // to world units.
    cfg.detailSampleDist = sample < 0.9 ? 0.0f : static_cast<float>(cfg.cs * sample);
    cfg.detailSampleMaxError =
        static_cast<float>(cfg.ch * clamp_safe(s.detail_sample_max_error, 0.0, 100.0));
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // A little headroom so that the top of the highest floor is inside the field.
    cfg.bmax[1] += cfg.ch * float(cfg.walkableHeight);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) {
        // Flat against a vertical plane: no floor at all.
        log_error("NavigationMesh3D: aucune surface praticable");
        return false;
    }
    // Checked before the heightfield is allocated, since its size grows with width times height.
    // With cells of 0.25 the limit is 1024 units per side.
    if (cfg.width > MAX_GRID_CELLS || cfg.height > MAX_GRID_CELLS) {
        log_error("NavigationMesh3D: zone trop grande pour la taille de cellule");
        return false;
    }

    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch)) {
        log_error("NavigationMesh3D: cuisson impossible");
        return false;
    }
    // Triangles start as unwalkable, and the marking call changes those whose slope is within the
    // limit.
    std::vector<unsigned char> areas(size_t(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb)) {
        log_error("NavigationMesh3D: cuisson impossible");
        return false;
    }
    // The order matters. The first filter makes low obstacles walkable again when they can be
    // stepped on; the next two remove ledges and spots without headroom, and run later so that it
    // cannot undo their work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    // Each stage reads what earlier ones produced, and && stops at the first failure. Erosion
    // pulls the area back from walls by the agent radius, so a path for the agent's centre keeps
    // its body clear; the distance field has to exist before the regions are grown from it.
    bool ok =
        rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
        rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
        rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
        rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) &&
        rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh) &&
        rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                              *dmesh);
    // The stages can succeed without producing a polygon, for instance when the slopes are too
    // steep, so the count is tested as well.
    if (!ok || pmesh->npolys <= 0) {
        log_error("NavigationMesh3D: aucune surface praticable");
        return false;
    }
    // Recast leaves the flags at zero, and the filter would skip such polygons.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? WALK_FLAG : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Back to world units from the rounded voxel counts, so Detour gets the agent size the surface
    // was built for: 8 cells of 0.2 give 1.6, not the requested 1.5.
    params.walkableHeight = float(cfg.walkableHeight) * cfg.ch;
    params.walkableRadius = float(cfg.walkableRadius) * cfg.cs;
    params.walkableClimb = float(cfg.walkableClimb) * cfg.ch;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int data_size = 0;
    if (!dtCreateNavMeshData(&params, &data, &data_size)) {
        log_error("NavigationMesh3D: cuisson impossible");
        return false;
    }
    Owned<dtNavMesh, free_navmesh> mesh(dtAllocNavMesh());
    // With DT_TILE_FREE_DATA the mesh frees data once init has succeeded. After a failure the
    // buffer still belongs to this function, hence the dtFree.
    if (dtStatusFailed(mesh->init(data, data_size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        log_error("NavigationMesh3D: cuisson impossible");
        return false;
    }
    Owned<dtNavMeshQuery, free_query> query(dtAllocNavMeshQuery());
    // The number caps the nodes a path search may use.
    if (dtStatusFailed(query->init(mesh.p, 2048))) {
        log_error("NavigationMesh3D: cuisson impossible");
        return false;
    }
    // impl_ is filled only after the last step that can fail. Clearing the local pointers then
    // keeps the Owned destructors from freeing what impl_ now holds.
    impl_->mesh = mesh.p;
    impl_->query = query.p;
    mesh.p = nullptr;
    query.p = nullptr;
    impl_->polygons = pmesh->npolys;
    impl_->filter.setIncludeFlags(WALK_FLAG);
    impl_->filter.setExcludeFlags(0);
    // Points a little above or beside the surface still find it (a body's centre, a click).
    float reach = float(std::max(1.0, s.agent_height * 2.0));
    // Cells of 0.25 give a sideways reach of 2, and an agent height of 1.5 gives a vertical reach
    // of 3.
    impl_->search_extent[0] = impl_->search_extent[2] = std::max(2.0f, cfg.cs * 8.0f);
    impl_->search_extent[1] = reach;
    return true;
}

bool NavigationMesh3D::is_baked() const {
    return impl_->query != nullptr;
}

int NavigationMesh3D::polygon_count() const {
    return impl_->polygons;
}

// Snaps both ends to the mesh, finds the polygons that connect them, then reduces that corridor to
// corner points. The path therefore starts at the snapped point rather than at from, and may stop
// short of to when the target cannot be reached. An empty result means that no path was found.
std::vector<Vector3> NavigationMesh3D::find_path(Vector3 from, Vector3 to) const {
    std::vector<Vector3> out;
    if (!impl_->query || !from.is_finite() || !to.is_finite()) return out;
    float a[3] = {float(from.x), float(from.y), float(from.z)};
    float b[3] = {float(to.x), float(to.y), float(to.z)};
    float start[3], end[3];
    dtPolyRef start_ref = impl_->nearest(a, start);
    dtPolyRef end_ref = impl_->nearest(b, end);
    // The start gets no wider search: an agent too far from the floor has no path, whereas a
    // distant target is replaced below.
    if (!start_ref) return out;
    if (!end_ref) {
        // Far from any floor: aim at the floor point nearest to the target instead.
        float wide[3] = {1e4f, 1e4f, 1e4f};
        if (dtStatusFailed(impl_->query->findNearestPoly(b, wide, &impl_->filter, &end_ref, end)) ||
            !end_ref)
            return out;
    }
    dtPolyRef polys[MAX_POLYS];
    int npolys = 0;
    if (dtStatusFailed(impl_->query->findPath(start_ref, end_ref, start, end, &impl_->filter, polys,
                                              &npolys, MAX_POLYS)) ||
        npolys <= 0)
        return out;
    float goal[3] = {end[0], end[1], end[2]};
    if (polys[npolys - 1] != end_ref) {
        // Partial route: end on the last reachable polygon, at its point nearest the goal.
        impl_->query->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);
    }
    float straight[MAX_POLYS * 3];
    int nstraight = 0;
    // Pulls the route tight inside the corridor, so points appear where it turns and at its ends,
    // not once per polygon.
    if (dtStatusFailed(impl_->query->findStraightPath(start, goal, polys, npolys, straight, nullptr,
                                                      nullptr, &nstraight, MAX_POLYS)))
        return out;
    out.reserve(size_t(nstraight));
    for (int i = 0; i < nstraight; ++i)
        out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return out;
}

// Gives p back unchanged when it is not finite or no floor is within reach, so the result alone
// does not prove that p is near the mesh.
Vector3 NavigationMesh3D::get_closest_point(Vector3 p) const {
    if (!p.is_finite()) return p;
    float a[3] = {float(p.x), float(p.y), float(p.z)}, out[3];
    if (!impl_->nearest(a, out)) return p;
    return {out[0], out[1], out[2]};
}

// The distance is three-dimensional, so height counts: a point 0.3 above the floor passes with a
// tolerance of 0.5 and fails with 0.2. A tolerance beyond the search extent gains nothing, because
// nearest finds no polygon out there.
bool NavigationMesh3D::is_walkable(Vector3 p, double tolerance) const {
    if (!p.is_finite()) return false;
    float a[3] = {float(p.x), float(p.y), float(p.z)}, out[3];
    if (!impl_->nearest(a, out)) return false;
    return Vector3(out[0], out[1], out[2]).distance_to(p) <= tolerance;
}

}  // namespace engine
