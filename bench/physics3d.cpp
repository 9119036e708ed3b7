// One physics step of a world the size of the farm: 40 static bodies, 12 trigger areas and
// the avatar walking through them.
#include <benchmark/benchmark.h>

#include "engine/world3d/physics_world3d.h"
#include "engine/world3d/primitive_mesh.h"

using namespace engine;

static void BM_PhysicsTick(benchmark::State& state) {
    PhysicsWorld3D world;
    world.add_static_body(Shape3D::triangle_mesh(make_plane_mesh({{80, 80}, 8, 8}).triangle_soup()),
                          {});
    for (int i = 0; i < 39; ++i) {
        double x = (i % 8) * 9.0 - 32.0, z = (i / 8) * 15.0 - 30.0;
        Shape3D shape = i % 3 == 0   ? Shape3D::box({2, 2, 2})
                        : i % 3 == 1 ? Shape3D::cylinder(0.6, 3)
                                     : Shape3D::sphere(1);
        world.add_static_body(shape, Transform3D::from_origin({x, 1, z}));
    }
    for (int i = 0; i < 12; ++i) {
        double x = (i % 4) * 12.0 - 18.0, z = (i / 4) * 12.0 - 12.0;
        world.add_area(Shape3D::box({3, 2, 3}), Transform3D::from_origin({x, 1, z}));
    }
    BodyId3D avatar = world.add_character_body(Shape3D::capsule(0.4, 1.8),
                                               Transform3D::from_origin({-20, 0.91, -4}));
    world.add_to_group(avatar, "player");
    int events = 0;
    world.area_event.connect([&](const AreaEvent3D&) { ++events; });
    const double dt = 1.0 / 60.0;
    int step = 0;
    for (auto _ : state) {
        // Walk back and forth across the field so that areas are entered and left.
        double dir = (step++ / 600) % 2 == 0 ? 1.0 : -1.0;
        Vector3 v = world.get_velocity(avatar);
        v.y = world.is_on_floor(avatar) ? 0.0 : v.y - 18.0 * dt;
        world.set_velocity(avatar, {4.0 * dir, v.y, 0.5 * dir});
        world.move_and_slide(avatar, dt);
        world.tick();
    }
    state.counters["area_events"] = events;
}
BENCHMARK(BM_PhysicsTick);

BENCHMARK_MAIN();
