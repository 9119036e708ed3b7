// Still meshes merged into batches: which are merged, that the gathered list draws the same
// triangles as the separate meshes whatever happens to a member afterwards, and that each
// batch is culled as a whole, then member by member.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render3d/draw_order3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/world3d/nodes/character_body3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/static_batching.h"
#include "engine/world3d/primitive_mesh.h"
#include "support/drawn_triangles.h"

using namespace engine;

namespace {

// Makes a new object on each call, so two meshes given the same colour and roughness hold
// different pointers. The two rocks still end up in one batch, which shows that looks are matched
// by their values and not by address.
std::shared_ptr<const Material3D> look(Color c, double roughness) {
    auto m = std::make_shared<Material3D>();
    m->albedo_color = c;
    m->roughness = roughness;
    return m;
}

// The fence posts use WOOD and DARK_WOOD at one roughness, so those two looks differ in albedo
// alone and can share a batch through a palette.
const Color WOOD(0.66, 0.45, 0.25), DARK_WOOD(0.4, 0.25, 0.12), STONE(0.6, 0.6, 0.58);

// A fence of two woods and two rocks near the origin (cell 0,-1 at 16 units), three posts far
// off (cell 6,-1), and what must stay apart: a moving body, a hidden mesh, an unbatched prop,
// a glass pane, a mirrored post, a flattened one and a look of its own.
struct Scenery {
    std::unique_ptr<Node3D> root = std::make_unique<Node3D>("root");
    std::shared_ptr<const MeshData> box = std::make_shared<const MeshData>(make_box_mesh({}));
    std::shared_ptr<const MeshData> ball = std::make_shared<const MeshData>(make_sphere_mesh({}));
    // Not owned: the tree under root owns the node. Moving or hiding it changes all five posts at
    // once.
    Node3D* fence = nullptr;

    // The parent owns the new node and the returned pointer only borrows it. The position is local
    // to the parent: Rider, at {0, 1, 0} under a body at {1, 0, -8}, stands at {1, 1, -8} in the
    // world.
    MeshInstance3D* add(Node* parent, const std::string& name, std::shared_ptr<const MeshData> mesh,
                        std::shared_ptr<const Material3D> mat, Vector3 at) {
        auto* m = parent->add_new_child<MeshInstance3D>(name);
        m->mesh = std::move(mesh);
        m->material = std::move(mat);
        m->set_position(at);
        return m;
    }
    Scenery() {
        fence = root->add_new_child<Node3D>("Fence");
        fence->set_position({0, 0, -10});
        // In the world the posts stand at x 1 to 5 and z -10. Divided by 16 and rounded down, that
        // is cell 0,-1. The far posts at x 100 to 102 give 6 in the same way.
        for (int i = 0; i < 5; ++i)
            add(fence, "Post" + std::to_string(i), box, look(i < 3 ? WOOD : DARK_WOOD, 0.8),
                {1.0 + i, 0.5, 0});
        add(root.get(), "Rock0", ball, look(STONE, 1.0), {3, 0.3, -6});
        // Turned and unevenly scaled, so the triangle comparisons also cover a member whose whole
        // transform, not just its position, must go into the merged mesh.
        MeshInstance3D* tilted = add(root.get(), "Rock1", ball, look(STONE, 1.0), {5, 0.3, -7});
        tilted->set_rotation({0.3, 1.1, 0.2});
        tilted->set_scale({1.5, 0.6, 1.0});
        for (int i = 0; i < 3; ++i)
            add(root.get(), "FarPost" + std::to_string(i), box, look(WOOD, 0.8),
                {100.0 + i, 0.5, -10});

        auto* body = root->add_new_child<CharacterBody3D>("Body");
        body->set_position({1, 0, -8});
        add(body, "Rider", box, look(WOOD, 0.8), {0, 1, 0});
        // Same look and cell as the fence posts, so being hidden is all that keeps it out of their
        // batch.
        add(root.get(), "Hidden", box, look(WOOD, 0.8), {2, 0.5, -9})->hide();
        auto* kept = root->add_new_child<Node3D>("Kept");
        kept->add_to_group(UNBATCHED_GROUP);
        add(kept, "KeptPart", box, look(WOOD, 0.8), {4, 0.5, -9});
        // look() hands out a const material, so a copy is made that can be changed to blended.
        auto glass = std::make_shared<Material3D>(*look(WOOD, 0.8));
        glass->albedo_color.a = 0.5;
        glass->transparency = Transparency::Alpha;
        add(root.get(), "Glass", box, glass, {6, 0.5, -9});
        // A negative scale on one axis turns the winding of the triangles around.
        add(root.get(), "Mirrored", box, look(WOOD, 0.8), {7, 0.5, -9})->set_scale({-1, 1, 1});
        // Roughness 0.3 matches nothing else here, and a mesh with no partner is left as it is.
        add(root.get(), "Lonely", box, look(WOOD, 0.3), {8, 0.5, -9});
        add(root.get(), "Flat", box, look(WOOD, 0.8), {9, 0.5, -9})->set_scale({1, 0, 1});
    }
    // Gives null if the node found is not a MeshInstance3D. The tests use the result without a
    // check, so the names they pass must be those of meshes in the scenery.
    MeshInstance3D* mesh(const char* name) {
        return dynamic_cast<MeshInstance3D*>(root->find_child(name));
    }
    // Fills a new list from the tree as it stands now, so lists taken before and after a change
    // can be compared.
    RenderWorld3D gathered() const {
        RenderWorld3D w;
        gather_render_world(root.get(), w);
        return w;
    }
};

std::vector<std::string> batch_names(const RenderWorld3D& w) {
    std::vector<std::string> out;
    for (const RenderInstance3D& inst : w.instances)
        if (inst.name.rfind("batch ", 0) == 0) out.push_back(inst.name);
    return out;
}

StaticBatchSettings sixteen() {
    StaticBatchSettings s;
    s.cell_size = 16.0;
    return s;
}

}  // namespace

TEST(StaticBatches, StillOpaqueMeshesMergeByLookAndCellAndNothingElseDoes) {
    Scenery s;
    const StaticBatchReport report = bake_static_batches(s.root.get(), sixteen());
    // Three batches of five posts, two rocks and three far posts make the ten merged meshes.
    EXPECT_EQ(report.batches, 3u);
    EXPECT_EQ(report.merged, 10u);
    for (const char* apart : {"Rider", "Hidden", "KeptPart", "Glass", "Mirrored", "Lonely", "Flat"})
        EXPECT_FALSE(s.mesh(apart)->batch.batch) << apart;
    // Two woods in one batch: one palette picture, the post's own material untouched.
    const auto& fence_batch = s.mesh("Post0")->batch.batch;
    ASSERT_TRUE(fence_batch);
    EXPECT_EQ(s.mesh("Post4")->batch.batch, fence_batch);
    ASSERT_TRUE(fence_batch->material && fence_batch->material->albedo_texture);
    // One pixel for each of the two wood colours.
    EXPECT_EQ(fence_batch->material->albedo_texture->texture_width(), 2);
    EXPECT_FALSE(s.mesh("Post0")->material->albedo_texture);
    // The far posts have the look of Post0, so only the cell keeps them apart.
    EXPECT_NE(s.mesh("FarPost0")->batch.batch, fence_batch);

    const RenderWorld3D merged = s.gathered();
    EXPECT_EQ(batch_names(merged), (std::vector<std::string>{"batch 0,-1 Post0", "batch 0,-1 Rock0",
                                                             "batch 6,-1 FarPost0"}));
    // The six are Rider, KeptPart, Glass, Mirrored, Lonely and Flat.
    EXPECT_EQ(merged.instances.size(), 3u + 6u);  // the batches and all but the hidden mesh
    clear_static_batches(s.root.get());
    EXPECT_FALSE(s.mesh("Post0")->batch.batch);
    const RenderWorld3D separate = s.gathered();
    EXPECT_TRUE(batch_names(separate).empty());
    EXPECT_EQ(pelko_test::drawn_triangles(merged), pelko_test::drawn_triangles(separate));
}

// Changing a member drops its whole batch from the gathered list, which takes three batches down
// to two, and the other members must then be drawn one by one. The last two cases touch only
// meshes outside the batches, so all three stay.
TEST(StaticBatches, WhateverHappensToAMemberTheSameTrianglesAreDrawn) {
    const struct {
        const char* what;
        std::function<void(Scenery&)> change;
        size_t batches_left;
    } cases[] = {
        {"a post moves",
         [](Scenery& s) {
             s.mesh("Post1")->set_position({1, 2, 0});
         },
         2},
        {"the fence moves",
         [](Scenery& s) {
             s.fence->set_position({0, 0, -11});
         },
         2},
        {"a post hides", [](Scenery& s) { s.mesh("Post2")->hide(); }, 2},
        {"the fence hides", [](Scenery& s) { s.fence->hide(); }, 2},
        {"a post is re-tinted",
         [](Scenery& s) { s.mesh("Post3")->material = look(Color(1, 0, 0), 0.8); }, 2},
        {"a post takes another mesh", [](Scenery& s) { s.mesh("Post0")->mesh = s.ball; }, 2},
        {"a post stops casting shadows",
         [](Scenery& s) { s.mesh("FarPost1")->cast_shadow = false; }, 2},
        {"a post is freed", [](Scenery& s) { s.fence->remove_child(s.mesh("Post4")); }, 2},
        {"the hidden mesh shows", [](Scenery& s) { s.mesh("Hidden")->show(); }, 3},
        {"the body walks",
         [](Scenery& s) {
             dynamic_cast<Node3D*>(s.root->find_child("Body"))->set_position({9, 0, -3});
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenery s;
        // Baking has to come before the change; otherwise the batches would be built from the
        // changed scene and nothing would be out of date.
        bake_static_batches(s.root.get(), sixteen());
        c.change(s);
        const RenderWorld3D merged = s.gathered();
        EXPECT_EQ(batch_names(merged).size(), c.batches_left);
        clear_static_batches(s.root.get());
        // The reference is the same changed scene gathered again with its batches cleared.
        EXPECT_EQ(pelko_test::drawn_triangles(merged), pelko_test::drawn_triangles(s.gathered()));
    }
}

TEST(StaticBatches, EachCellIsCulledAsAWhole) {
    Scenery s;
    bake_static_batches(s.root.get(), sixteen());
    const RenderWorld3D w = s.gathered();
    auto seen_from = [&](Vector3 eye) {
        Camera3DView cam;
        cam.viewport_size = {640, 480};
        cam.transform.origin = eye;  // looking down -z
        std::vector<std::string> names;
        for (const DrawItem3D& d : build_draw_order(w, cam))
            if (w.instances[d.instance].name.rfind("batch ", 0) == 0)
                names.push_back(w.instances[d.instance].name);
        // Sorted so that the expected names don't depend on the draw order.
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(seen_from({0, 1, 0}),
              (std::vector<std::string>{"batch 0,-1 Post0", "batch 0,-1 Rock0"}));
    // From x 101 the near cell lies almost 100 units to the side and only about 10 ahead, out of
    // view.
    EXPECT_EQ(seen_from({101, 1, 0}), (std::vector<std::string>{"batch 6,-1 FarPost0"}));
}

// Seen through a narrow view, a batch draws only the members in it, neighbours in one run.
TEST(StaticBatches, ABatchSeenInPartDrawsOnlyItsMembersInView) {
    Scenery s;
    bake_static_batches(s.root.get(), sixteen());
    const RenderWorld3D w = s.gathered();
    Camera3DView cam;
    cam.viewport_size = {640, 480};
    // At 6 units this gives a height of 2 * 6 * tan(5°), about 1.05, and 640/480 times that in
    // width, about 1.4. The view spans x 2.3 to 3.7, which the posts centred at 2, 3 and 4 reach
    // into and those at 1 and 5 don't.
    cam.settings.fov = 10;
    // Six units in front of the posts at x 1..5: the view is about 1.4 units wide there.
    cam.transform = Transform3D::from_origin({3, 0.5, -4}).looking_at({3, 0.5, -10});
    const uint32_t box = uint32_t(s.box->indices.size());
    std::vector<std::pair<std::string, std::vector<IndexRange3D>>> drawn;
    for (const DrawItem3D& d : build_draw_order(w, cam))
        if (w.instances[d.instance].name.rfind("batch 0,-1 ", 0) == 0)
            drawn.emplace_back(w.instances[d.instance].name, d.ranges);
    std::sort(drawn.begin(), drawn.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The posts (both woods share a palette) 1 to 3 of 0 to 4; the near rock, not the far one.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].first, "batch 0,-1 Post0");
    // Members lie one after another in the batch's indices, so Post1 starts at one box's worth and
    // the run of three posts covers 3 * box indices.
    EXPECT_EQ(drawn[0].second, (std::vector<IndexRange3D>{{box, 3 * box}}));
    EXPECT_EQ(drawn[1].first, "batch 0,-1 Rock0");
    EXPECT_EQ(drawn[1].second, (std::vector<IndexRange3D>{{0, uint32_t(s.ball->indices.size())}}));

    // From afar every member is in view: each batch is drawn whole.
    cam.settings.fov = 75;
    cam.transform = Transform3D::from_origin({3, 2, 20}).looking_at({3, 0.5, -10});
    // Empty ranges mean the whole mesh is drawn. The loop also covers the meshes outside the
    // batches.
    for (const DrawItem3D& d : build_draw_order(w, cam))
        EXPECT_TRUE(d.ranges.empty()) << w.instances[d.instance].name;
}

TEST(StaticBatches, VisiblePartsJoinNeighboursAndSkipWhatIsOutOfView) {
    Camera3DView cam;
    cam.viewport_size = {640, 480};
    // Takes world space to clip space. The camera keeps its default place at the origin looking
    // down -z, so the box centred at z -5 is in view and the one at z 5 is behind it.
    const Projection view_proj = cam.get_projection() * Projection::from_transform(cam.get_view());
    const AABB in_view({-0.5, -0.5, -5.5}, {1, 1, 1}), behind({-0.5, -0.5, 4.5}, {1, 1, 1});
    struct Case {
        const char* name;
        std::vector<StaticBatchPart3D> parts;
        std::vector<IndexRange3D> ranges;
        bool none_visible;
    };
    // Each part is a first index, an index count and its bounds. Parts join when one ends where
    // the next begins: {0, 6} and {6, 3} become {0, 9}. The first two cases both return no ranges,
    // so only the flag tells "draw it whole" from "draw nothing".
    const Case cases[] = {
        {"all in view: drawn whole", {{0, 6, in_view}, {6, 6, in_view}}, {}, false},
        {"none in view", {{0, 6, behind}, {6, 6, behind}}, {}, true},
        {"neighbours joined", {{0, 6, in_view}, {6, 3, in_view}, {9, 6, behind}}, {{0, 9}}, false},
        {"a gap splits the run",
         {{0, 6, in_view}, {6, 6, behind}, {12, 6, in_view}},
         {{0, 6}, {12, 6}},
         false},
        {"empty parts change nothing",
         {{0, 0, behind}, {0, 6, in_view}, {6, 6, behind}},
         {{0, 6}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check fails if visible_parts leaves
        // the flag unwritten.
        bool none = !c.none_visible;
        EXPECT_EQ(visible_parts(c.parts, view_proj, none), c.ranges);
        EXPECT_EQ(none, c.none_visible);
    }
}
