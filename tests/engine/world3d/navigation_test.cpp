/*
 * Checks navigation from baking walkable ground to steering a body along a route. A shared field
 * feeds the same boxes to the physics world and to the triangle list for the bake, so routes and
 * collisions describe one place. Geometry has to be complete before the bake, and a route needs
 * both a mesh and a target before it leads anywhere. The walking tests ask the route for its next
 * point, move towards it and repeat until the route says it has finished. Finishing is kept apart
 * from reaching the target, because a blocked route ends too.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/world3d/navigation_route3d.h"
#include "engine/world3d/physics_world3d.h"
#include "engine/world3d/primitive_mesh.h"

using namespace engine;

namespace {

// A flat field with a long wall across the straight line from west to east, built once
// for the collision world and the bake alike.
struct Field {
    PhysicsWorld3D physics;
    std::shared_ptr<NavigationMesh3D> nav = std::make_shared<NavigationMesh3D>();
    std::vector<Vector3> soup;

    // Adds one box to both worlds. It has to be called before the bake, because the mesh is made
    // from the soup handed over then.
    void add_box(Vector3 centre, Vector3 size) {
        physics.add_static_body(Shape3D::box(size), Transform3D::from_origin(centre));
        std::vector<Vector3> tris =
            make_box_mesh({size}).triangle_soup(Transform3D::from_origin(centre));
        soup.insert(soup.end(), tris.begin(), tris.end());
    }
    Field() {
        soup = make_plane_mesh({{24, 24}}).triangle_soup();
        physics.add_static_body(Shape3D::triangle_mesh(soup), {});
        // Centred at y 1 and 2 high, the wall stands on the ground instead of cutting through it.
        add_box({0, 1, 0}, {1, 2, 10});  // blocks z in -5..5
    }
};

}  // namespace

TEST(World3DNavigationMesh, RouteGoesAroundTheWall) {
    Field f;
    ASSERT_TRUE(f.nav->bake(f.soup));
    EXPECT_GT(f.nav->polygon_count(), 1);
    std::vector<Vector3> path = f.nav->find_path({-6, 0, 0}, {6, 0, 0});
    // A straight route would have two points; going round an end of the wall takes at least one
    // more.
    ASSERT_GE(path.size(), 3u);
    EXPECT_NEAR(path.front().x, -6, 0.3);
    EXPECT_NEAR(path.back().x, 6, 0.3);
    bool detours = false;
    for (Vector3 p : path) detours |= std::fabs(p.z) > 5.0;
    EXPECT_TRUE(detours);
    // Every leg stays clear of the wall (it may not cut through x = 0 within |z| < 5).
    for (size_t i = 1; i < path.size(); ++i) {
        Vector3 a = path[i - 1], b = path[i];
        if ((a.x < 0) != (b.x < 0)) {
            // Finds where the leg crosses x = 0. From x = -2 to x = 6, t is -2 / -8 = 0.25, a
            // quarter of the way along.
            double t = a.x / (a.x - b.x);
            EXPECT_GT(std::fabs(a.z + (b.z - a.z) * t), 5.0);
        }
    }
    EXPECT_TRUE(f.nav->is_walkable({-6, 0, 0}));
    EXPECT_FALSE(f.nav->is_walkable({0, 0, 0}));  // under the wall
}

TEST(World3DNavigationRoute, AgentWalksAroundTheObstacleToItsTarget) {
    Field f;
    ASSERT_TRUE(f.nav->bake(f.soup));
    // The capsule is 1.0 high, so a centre at y 0.55 starts it 0.05 above the ground.
    BodyId3D sheep = f.physics.add_character_body(Shape3D::capsule(0.4, 1.0),
                                                  Transform3D::from_origin({-6, 0.55, 0}));
    NavigationRoute3D route;
    route.settings.path_desired_distance = 0.2;
    route.settings.target_desired_distance = 0.2;
    route.set_navigation_mesh(f.nav);
    route.set_target_position({6, 0, 1});
    EXPECT_FALSE(route.is_navigation_finished());
    const double dt = 1.0 / 60.0, speed = 4.0;
    int steps = 0;
    // The limit of 1200 steps is 20 simulated seconds, so a stuck agent fails the checks below
    // instead of hanging the test.
    for (; steps < 60 * 20 && !route.is_navigation_finished(); ++steps) {
        Vector3 pos = f.physics.get_transform(sheep).origin;
        Vector3 to = route.get_next_path_position(pos) - pos;
        // The body's origin is half a capsule above the ground, so the height difference must not
        // count as distance to walk.
        to.y = 0;
        Vector3 v = f.physics.get_velocity(sheep);
        v.y = f.physics.is_on_floor(sheep) ? 0.0 : v.y - 18.0 * dt;
        // Very close to the point the direction is unreliable, so the agent stands still instead
        // of jittering around it.
        Vector3 h = to.length() > 0.05 ? to.normalized() * speed : Vector3();
        f.physics.set_velocity(sheep, {h.x, v.y, h.z});
        f.physics.move_and_slide(sheep, dt);
        Vector3 now = f.physics.get_transform(sheep).origin;
        // The wall is 0.5 deep on each side of x = 0 and the capsule's radius is 0.4; using 0.39
        // leaves 0.01 for contact tolerance.
        ASSERT_FALSE(std::fabs(now.x) < 0.5 + 0.39 && std::fabs(now.z) < 5.0) << "inside the wall";
    }
    EXPECT_TRUE(route.is_navigation_finished());
    EXPECT_TRUE(route.is_target_reached());
    EXPECT_TRUE(route.is_target_reachable());
    Vector3 end = f.physics.get_transform(sheep).origin;
    // The desired distance of 0.2 plus a little slack; one step covers 4 / 60, about 0.07.
    EXPECT_LT(route.distance_to_target(end), 0.25);
    // The detour is longer than the straight 12 units: it went around.
    EXPECT_GT(steps * dt * speed, 13.0);
    // Once finished the next position is where the agent stands.
    EXPECT_EQ(route.get_next_path_position(end), end);
}

TEST(World3DNavigationRoute, UnreachableTargetEndsShortAndFinishes) {
    Field f;
    // A closed pen around (8, 0, 8).
    f.add_box({8, 1, 6}, {5, 2, 0.5});
    // The boxes are 5 long and their centres 4 apart, so they overlap at the corners and leave no
    // gap.
    f.add_box({8, 1, 10}, {5, 2, 0.5});
    f.add_box({6, 1, 8}, {0.5, 2, 5});
    f.add_box({10, 1, 8}, {0.5, 2, 5});
    ASSERT_TRUE(f.nav->bake(f.soup));
    NavigationRoute3D route;
    route.set_navigation_mesh(f.nav);
    route.set_target_position({8, 0, 8});
    Vector3 pos(-6, 0, 0);
    for (int i = 0; i < 500 && !route.is_navigation_finished(); ++i) {
        Vector3 next = route.get_next_path_position(pos);
        // There is no physics here: the point moves at most 0.1 per round, which is 50 units over
        // the 500 rounds.
        pos = pos.move_toward(Vector3(next.x, 0, next.z), 0.1);
    }
    EXPECT_TRUE(route.is_navigation_finished());
    // The route leads as near as it can get, so it finishes without having arrived.
    EXPECT_FALSE(route.is_target_reached());
    EXPECT_FALSE(route.is_target_reachable());
    // The pen's outer faces are 2.25 from the target, so an agent left outside cannot be within
    // 1.5.
    EXPECT_GT(route.distance_to_target(pos), 1.5);
}

TEST(World3DNavigationRoute, WithoutMeshOrTargetTheWalkIsOver) {
    NavigationRoute3D route;
    EXPECT_TRUE(route.is_navigation_finished());
    // Returning the caller's own position makes an agent that steers towards it stand still.
    EXPECT_EQ(route.get_next_path_position({1, 2, 3}), Vector3(1, 2, 3));
    route.set_target_position({5, 0, 5});
    EXPECT_EQ(route.get_next_path_position({1, 2, 3}), Vector3(1, 2, 3));
    EXPECT_TRUE(route.is_navigation_finished());
    EXPECT_FALSE(route.is_target_reached());
    // A new target on a baked mesh starts walking again.
    Field f;
    ASSERT_TRUE(f.nav->bake(f.soup));
    route.set_navigation_mesh(f.nav);
    route.set_target_position({-6, 0, 8});
    // The earlier finished state must not survive the new mesh and target.
    EXPECT_NE(route.get_next_path_position({-6, 0, -8}), Vector3(-6, 0, -8));
    EXPECT_FALSE(route.is_navigation_finished());
}

TEST(World3DNavigationMesh, BadGeometryIsRefused) {
    LogCapture logs;
    NavigationMesh3D nav;
    EXPECT_FALSE(nav.bake({}));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "NavigationMesh3D: aucune geometrie a cuire"));
    // One NaN corner is enough to refuse the whole list.
    EXPECT_FALSE(nav.bake({{0, 0, 0}, {NAN, 0, 0}, {0, 0, 1}}));
    // A vertical wall alone has nothing to walk on.
    EXPECT_FALSE(nav.bake(make_quad_mesh({{10, 10}}).triangle_soup()));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "NavigationMesh3D: aucune surface praticable"));
    // Slopes steeper than the agent climbs: nothing walkable either.
    EXPECT_FALSE(nav.bake(make_plane_mesh({{10, 10}})
                              .triangle_soup(Transform3D(Basis({1, 0, 0}, deg_to_rad(60)), {}))));
    // Too fine a grid for the extent.
    NavigationMeshSettings tiny;
    // 100 units at 0.001 would make 100000 cells a side, ten thousand million in all.
    tiny.cell_size = 0.001;
    EXPECT_FALSE(nav.bake(make_plane_mesh({{100, 100}}).triangle_soup(), tiny));
    EXPECT_TRUE(logs.contains(LogLevel::Error,
                              "NavigationMesh3D: zone trop grande pour la taille de cellule"));
    // After a row of refusals the mesh still counts as unbaked, and asking it for a path gives an
    // empty one.
    EXPECT_FALSE(nav.is_baked());
    EXPECT_TRUE(nav.find_path({0, 0, 0}, {1, 0, 1}).empty());
}
