// Lines of sight through a scene: which drawn meshes a segment meets, nearest first, and from
// which side a face counts.
#include <gtest/gtest.h>

#include "engine/world3d/nodes/sight_lines3d.h"
#include "engine/world3d/primitive_mesh.h"

using namespace engine;

namespace {

std::shared_ptr<const MeshData> unit_box() {
    return std::make_shared<const MeshData>(make_box_mesh({}));
}

MeshInstance3D* add_box(Node3D& parent, const char* name, Vector3 at, CullMode cull) {
    auto* m = parent.add_new_child<MeshInstance3D>(name);
    m->mesh = unit_box();
    auto look = std::make_shared<Material3D>();
    look->cull_mode = cull;
    m->material = look;
    m->set_position(at);
    return m;
}

}  // namespace

TEST(World3DSightLines, TheFacesAMaterialShowsCountFromTheirOwnSide) {
    const auto box = unit_box();
    const Transform3D at = Transform3D::from_origin({0, 0, -5});
    const Vector3 eye{0, 0, 0}, far{0, 0, -10};
    // From outside the front face is met half a unit before the box's middle.
    EXPECT_NEAR(segment_meets_mesh(*box, at, eye, far, CullMode::Back), 0.45, 1e-9);
    // Seen from inside, a closed box culled at the back hides nothing; drawn on both sides or
    // from the inside it does.
    const Vector3 inside{0, 0, -5};
    EXPECT_LT(segment_meets_mesh(*box, at, inside, far, CullMode::Back), 0.0);
    EXPECT_NEAR(segment_meets_mesh(*box, at, inside, far, CullMode::Disabled), 0.1, 1e-9);
    EXPECT_NEAR(segment_meets_mesh(*box, at, eye, far, CullMode::Front), 0.55, 1e-9);
    // A mirroring placement turns the windings, and the renderer then shows the inner faces:
    // the line meets the far side, as the eye would.
    Transform3D mirrored = at;
    mirrored.basis = mirrored.basis.scaled(Vector3(-1, 1, 1));
    EXPECT_NEAR(segment_meets_mesh(*box, mirrored, eye, far, CullMode::Back), 0.55, 1e-9);
    // A segment that stops short or passes beside meets nothing.
    EXPECT_LT(segment_meets_mesh(*box, at, eye, {0, 0, -4}, CullMode::Back), 0.0);
    EXPECT_LT(segment_meets_mesh(*box, at, {2, 0, 0}, {2, 0, -10}, CullMode::Back), 0.0);
}

TEST(World3DSightLines, NearestFirstOnlyShownMeshesAndNothingBelowTheSkippedNode) {
    Node3D root("Root");
    root.set_position({0, 0, -1});
    add_box(root, "Far", {0, 0, -8}, CullMode::Back);
    add_box(root, "Near", {0, 0, -3}, CullMode::Back);
    MeshInstance3D* hidden = add_box(root, "Hidden", {0, 0, -5}, CullMode::Back);
    hidden->hide();
    auto* group = root.add_new_child<Node3D>("Group");
    group->set_position({0, 0, -5});
    MeshInstance3D* inner = add_box(*group, "Inner", {0, 0, 0}, CullMode::Back);
    SightLines3D sight;
    const std::vector<SightLines3D::Segment> lines{{{0, 0, 0}, {0, 0, -10}},
                                                   {{3, 0, 0}, {3, 0, -10}}};
    auto hits = sight.cast(&root, lines);
    ASSERT_EQ(hits.size(), 2u);
    ASSERT_EQ(hits[0].size(), 3u);
    // The root's own placement moves everything one unit further away.
    EXPECT_EQ(hits[0][0].mesh->get_name(), "Near");
    EXPECT_NEAR(hits[0][0].fraction, 0.35, 1e-9);
    EXPECT_EQ(hits[0][1].mesh, inner);
    EXPECT_EQ(hits[0][2].mesh->get_name(), "Far");
    EXPECT_TRUE(hits[1].empty());
    hits = sight.cast(&root, lines, group);
    ASSERT_EQ(hits[0].size(), 2u);
    EXPECT_NE(hits[0][1].mesh, inner);
}
