// The world's still scenery merged into batches when the world starts: what moves or vanishes
// stays apart, the start pose issues a fraction of the draws for the same triangles, and the
// physics (walls, floors and trigger areas) is left exactly as it was.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/render3d/draw_order3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/static_batching.h"
#include "support/drawn_triangles.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::MeshInstance3D;
using engine::Node;
using engine::Vector3;

struct WorldBatches : WorldFixture {
    pelko::WorldMap* open() {
        add_services();
        return open_world();
    }
    void meshes_below(Node* n, std::vector<MeshInstance3D*>& out) {
        if (auto* m = dynamic_cast<MeshInstance3D*>(n); m && m->mesh) out.push_back(m);
        for (Node* c : n->get_children()) meshes_below(c, out);
    }
    engine::RenderWorld3D gathered() {
        engine::RenderWorld3D w;
        engine::gather_render_world(gui.tree.get_current_scene(), w);
        return w;
    }
    engine::Camera3DView view() {
        auto* cam = engine::find_current_camera(gui.tree.get_current_scene());
        EXPECT_TRUE(cam);
        engine::Camera3DView v = cam ? cam->get_view() : engine::Camera3DView();
        v.viewport_size = {1280, 720};
        return v;
    }
};

TEST_F(WorldBatches, WhatMovesOrVanishesIsNeverMerged) {
    pelko::WorldMap* map = open();
    ASSERT_TRUE(map);
    // The avatar, the sheep, the farm animals, the well's water and every look that a daily
    // take hides once gathered.
    std::vector<Node*> apart = {map->avatar(), map->find_child("Mouton"), map->find_child("Water")};
    for (const char* name : {"Cow", "Pig", "Milk", "Eggs", "Feather"})
        apart.push_back(map->find_child(name));
    for (Node* n : apart) ASSERT_TRUE(n);
    size_t apart_meshes = 0;
    for (Node* n : apart) {
        std::vector<MeshInstance3D*> ms;
        meshes_below(n, ms);
        apart_meshes += ms.size();
        for (MeshInstance3D* m : ms)
            EXPECT_FALSE(m->batch.batch) << n->get_name() << "/" << m->get_name();
    }
    EXPECT_GT(apart_meshes, 30u);

    std::vector<MeshInstance3D*> all;
    meshes_below(map, all);
    size_t merged = 0;
    for (MeshInstance3D* m : all) merged += m->batch.batch != nullptr;
    // Most of the scenery: the fence, the trees, the houses.
    EXPECT_GT(merged * 10, all.size() * 7) << merged << " of " << all.size();
}

TEST_F(WorldBatches, TheStartPoseDrawsTheSameTrianglesInAFractionOfTheDraws) {
    pelko::WorldMap* map = open();
    ASSERT_TRUE(map);
    frames(30);
    const engine::Camera3DView v = view();
    const engine::RenderWorld3D batched = gathered();
    const size_t batched_draws = engine::build_draw_order(batched, v).size();
    engine::clear_static_batches(map);
    const engine::RenderWorld3D separate = gathered();
    const size_t separate_draws = engine::build_draw_order(separate, v).size();
    EXPECT_LE(batched_draws * 3, separate_draws)
        << batched_draws << " merged, " << separate_draws << " apart";
    EXPECT_EQ(drawn_triangles(batched), drawn_triangles(separate));
}

// Rays straight down over the whole farm, once against the bodies and once against the areas:
// each hits the same as merged, with the batches forgotten and merged again.
TEST_F(WorldBatches, CollisionsAndTriggerAreasAreUnchanged) {
    pelko::WorldMap* map = open();
    ASSERT_TRUE(map);
    auto world = map->get_world_ptr();
    ASSERT_TRUE(world);
    auto probe = [&] {
        std::vector<std::tuple<bool, uint64_t, double>> hits;
        for (double x = -30; x <= 30; x += 0.75)
            for (double z = -30; z <= 30; z += 0.75)
                for (bool areas : {false, true}) {
                    engine::RayHit3D h =
                        world->physics.intersect_ray({x, 20, z}, {x, -5, z}, {}, areas, !areas);
                    hits.emplace_back(h.hit, h.body, h.position.y);
                }
        return std::make_pair(world->physics.body_count(), hits);
    };
    const auto merged = probe();
    EXPECT_GT(merged.first, 50u);
    engine::clear_static_batches(map);
    EXPECT_EQ(probe(), merged);
    EXPECT_GT(engine::bake_static_batches(map).merged, 0u);
    EXPECT_EQ(probe(), merged);
}

}  // namespace
}  // namespace pelko_test
