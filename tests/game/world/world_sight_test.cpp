// The child sees what she plays with, in the world as it ships: Pelko wherever she stands,
// with nothing drawn between her and the camera and never so close that she fills the screen;
// the oven's mouth from the start and from its door; every portal's sign turned to the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/world3d/nodes/area3d.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/sight_lines3d.h"
#include "engine/world3d/nodes/world_root3d.h"
#include "game/world/world_portal.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::MeshInstance3D;
using engine::Vector2;
using engine::Vector3;

// Every T in the subtree of `n`, in tree order.
template <class T>
std::vector<T*> all_of(engine::Node* n) {
    std::vector<T*> found;
    std::vector<engine::Node*> open{n};
    while (!open.empty()) {
        engine::Node* at = open.back();
        open.pop_back();
        if (auto* t = dynamic_cast<T*>(at)) found.push_back(t);
        for (int i = at->get_child_count() - 1; i >= 0; --i) open.push_back(at->get_child(i));
    }
    return found;
}

std::string where(Vector3 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.z << ")";
    return s.str();
}

std::string name_of(const engine::Node* n) {
    if (!n) return "nothing";
    const engine::Node* parent = n->get_parent();
    return (parent ? parent->get_name() + "/" : "") + n->get_name();
}

// A mesh faded out of the way lets what is behind it show through.
bool see_through(const MeshInstance3D& m) {
    return m.material && m.material->is_transparent() && m.material->albedo_color.a < 0.5;
}

Vector3 centre_of(const MeshInstance3D& m) {
    return m.get_global_transform().xform(m.mesh->get_aabb().get_center());
}

struct WorldSight : WorldFixture {
    engine::SightLines3D sight;

    void SetUp() override {
        add_services();
        ASSERT_TRUE(open_world());
    }
    Vector3 camera_at() const { return world()->camera()->get_global_position(); }
    // Pelko put down at a spot, and the camera (and whatever it fades) settled behind her: a
    // step along a walk settles quickly, a jump across the meadow takes the rig longer.
    void stand_at(Vector3 at) {
        at.y = 0;
        const double jump = avatar()->get_global_position().distance_to(at);
        avatar()->set_global_position(at);
        seconds(jump > 3.0 ? 1.0 : 0.3);
    }
    // The first mesh drawn opaque on the line from the camera to a point.
    MeshInstance3D* first_seen(Vector3 to) {
        const auto hits = sight.cast(world(), {{camera_at(), to}});
        for (const engine::SightHit3D& h : hits[0])
            if (!see_through(*h.mesh)) return h.mesh;
        return nullptr;
    }
    // Pelko's height on the screen as a share of the window's (feet to comb, her width round).
    double projected_height_share() const {
        const engine::Camera3D& cam = *world()->camera();
        const Vector3 at = avatar()->get_global_position();
        double lo = 1e18, hi = -1e18;
        for (double x : {-0.45, 0.45})
            for (double y : {0.0, 1.37})
                for (double z : {-0.45, 0.45}) {
                    const double py = cam.unproject_position(at + Vector3(x, y, z)).y;
                    lo = std::min(lo, py);
                    hi = std::max(hi, py);
                }
        return (hi - lo) / cam.viewport_size.y;
    }
    bool in_view(Vector3 p) const {
        const engine::Camera3D& cam = *world()->camera();
        if (cam.is_position_behind(p)) return false;
        const Vector2 s = cam.unproject_position(p);
        return s.x >= 0 && s.y >= 0 && s.x <= cam.viewport_size.x && s.y <= cam.viewport_size.y;
    }
    pelko::WorldPortal* oven_portal() {
        for (pelko::WorldPortal* p : all_of<pelko::WorldPortal>(world()))
            if (p->settings.target_scene_path == pelko::scene_paths::COOKING_OVEN) return p;
        return nullptr;
    }
};

bool by_a_villager(const engine::Node* n) {
    for (; n; n = n->get_parent())
        if (dynamic_cast<const pelko::InteractableCharacter*>(n)) return true;
    return false;
}

// Where the child stands: the start, the walkable place nearest each area's middle (a
// villager's body stands there, so she stands against it on the camera's side), each
// portal's return point, every 2 units along the middle of each drawn path, and every 2 units
// along the walk from each of these places to the nearest one not yet visited.
std::vector<std::pair<std::string, Vector3>> standing_spots(WorldSight& w) {
    engine::NavigationMeshSettings walkable;
    walkable.agent_radius = 0.4;
    EXPECT_TRUE(w.world()->bake_navigation(walkable));
    const auto ground = engine::find_world_3d(w.world())->navigation;
    std::vector<std::pair<std::string, Vector3>> places;
    places.push_back({"start", w.avatar()->get_global_position()});
    engine::Node* avatar = w.avatar();
    for (engine::Area3D* a : all_of<engine::Area3D>(w.world())) {
        if (avatar->is_ancestor_of(a)) continue;
        Vector3 at = a->get_global_position();
        at.y = 0;
        if (by_a_villager(a)) at.z += 1.0;
        places.push_back({a->get_name(), ground->get_closest_point(at)});
    }
    for (pelko::WorldPortal* p : all_of<pelko::WorldPortal>(w.world()))
        places.push_back({p->get_name() + "/ReturnPoint", p->return_pose().position});
    std::vector<std::pair<std::string, Vector3>> spots = places;
    engine::Node* farm = w.world()->find_child("Farm", false);
    EXPECT_TRUE(farm);
    std::vector<MeshInstance3D*> paths;
    if (engine::Node* garden = farm ? farm->find_child("GamesGarden", false) : nullptr)
        if (auto* m = dynamic_cast<MeshInstance3D*>(garden->find_child("GardenPath", false)))
            paths.push_back(m);
    if (engine::Node* p = farm ? farm->find_child("Paths", false) : nullptr)
        for (MeshInstance3D* m : all_of<MeshInstance3D>(p)) paths.push_back(m);
    EXPECT_GE(paths.size(), 10u);
    for (MeshInstance3D* m : paths) {
        const engine::AABB box = m->mesh->get_aabb();
        const bool along_x = box.size.x >= box.size.z;
        const double length = along_x ? box.size.x : box.size.z;
        const engine::Transform3D t = m->get_global_transform();
        for (double s = 0.5; s <= length - 0.5 + 1e-9; s += 2.0) {
            Vector3 local = box.get_center();
            (along_x ? local.x : local.z) = (along_x ? box.position.x : box.position.z) + s;
            spots.push_back({m->get_name(), t.xform(local)});
        }
    }
    // A walk through every place, each time on to the nearest one left.
    std::vector<bool> visited(places.size(), false);
    size_t here = 0;
    visited[0] = true;
    for (size_t round = 1; round < places.size(); ++round) {
        size_t next = here;
        for (size_t i = 0; i < places.size(); ++i)
            if (!visited[i] &&
                (next == here || places[i].second.distance_to(places[here].second) <
                                     places[next].second.distance_to(places[here].second)))
                next = i;
        visited[next] = true;
        const std::vector<Vector3> route =
            ground->find_path(places[here].second, places[next].second);
        const std::string name = "walk to " + places[next].first;
        double left = 2.0;
        for (size_t i = 1; i < route.size(); ++i) {
            const Vector3 a = route[i - 1], b = route[i];
            const double leg = a.distance_to(b);
            double along = left;
            for (; along < leg; along += 2.0) spots.push_back({name, a + (b - a) * (along / leg)});
            left = along - leg;
        }
        here = next;
    }
    return spots;
}

TEST_F(WorldSight, PelkoIsSeenFromEverySpotSheStandsOn) {
    const std::vector<std::pair<std::string, Vector3>> spots = standing_spots(*this);
    ASSERT_GE(spots.size(), 250u);
    engine::Node* pelko = avatar();
    for (const auto& [name, at] : spots) {
        stand_at(at);
        const Vector3 feet = avatar()->get_global_position();
        SCOPED_TRACE(name + " at " + where(at) + ", Pelko at " + where(feet));
        for (const auto& [part, height] : {std::pair{"head", 0.98}, std::pair{"body", 0.45}}) {
            MeshInstance3D* first = first_seen(feet + Vector3(0, height, 0));
            EXPECT_TRUE(first && pelko->is_ancestor_of(first))
                << "her " << part << " is hidden by " << name_of(first);
        }
        EXPECT_LE(projected_height_share(), 0.45) << "she fills the screen";
    }
}

TEST_F(WorldSight, PelkoIsSeenWithTheWheelAllTheWayIn) {
    auto* rig = dynamic_cast<pelko::FollowCam*>(world()->find_child("FollowCam", false));
    ASSERT_TRUE(rig);
    const Vector2 centre = gui.viewport.get_size() * 0.5;
    for (int i = 0; i < 30; ++i) {
        gui.mouse(centre, true, engine::MouseButton::WheelUp);
        gui.mouse(centre, false, engine::MouseButton::WheelUp);
    }
    seconds(0.5);
    ASSERT_DOUBLE_EQ(rig->zoom(), rig->settings.zoom_min);
    EXPECT_LE(projected_height_share(), 0.45);
}

TEST_F(WorldSight, OvenIsSeenFromTheStartAndFromItsDoor) {
    pelko::WorldPortal* oven = oven_portal();
    ASSERT_TRUE(oven);
    MeshInstance3D* mouth = nullptr;
    for (MeshInstance3D* m : all_of<MeshInstance3D>(world()))
        if (m->get_name() == "OvenMouth") mouth = m;
    ASSERT_TRUE(mouth && mouth->mesh);
    const std::pair<std::string, Vector3> places[] = {
        {"the start", avatar()->get_global_position()},
        {"the oven's door", oven->return_pose().position}};
    for (const auto& [name, at] : places) {
        SCOPED_TRACE(name);
        stand_at(at);
        const Vector3 target = centre_of(*mouth);
        EXPECT_TRUE(in_view(target));
        MeshInstance3D* first = first_seen(target);
        EXPECT_EQ(first, mouth) << "the oven's mouth is hidden by " << name_of(first);
    }
}

TEST_F(WorldSight, OvenIsSeenAmongPortalsWhoseSignsFaceTheCamera) {
    std::vector<MeshInstance3D*> signs;
    for (MeshInstance3D* m : all_of<MeshInstance3D>(world()))
        if (m->get_name() == "SignPicture") signs.push_back(m);
    const std::vector<pelko::WorldPortal*> portals = all_of<pelko::WorldPortal>(world());
    ASSERT_GE(portals.size(), 19u);
    ASSERT_TRUE(oven_portal());
    for (pelko::WorldPortal* p : portals) {
        SCOPED_TRACE(p->get_name());
        const Vector3 c = p->get_global_position();
        MeshInstance3D* sign = nullptr;
        for (MeshInstance3D* s : signs)
            if (!sign || s->get_global_position().distance_to(c) <
                             sign->get_global_position().distance_to(c))
                sign = s;
        ASSERT_TRUE(sign);
        // Drawn with its picture's transparency, so its clear margin never shows black.
        EXPECT_TRUE(sign->material && sign->material->is_transparent());
        // The prop's own sign, not a neighbour's.
        EXPECT_LT(sign->get_global_position().distance_to(c), 5.0) << "no sign of its own";
        stand_at(p->return_pose().position);
        const engine::Transform3D t = sign->get_global_transform();
        const Vector3 to_camera = (camera_at() - t.origin).normalized();
        // The picture's face is the board's +z side.
        EXPECT_GT(t.basis.get_column(2).normalized().dot(to_camera), 0.5) << "turned away";
    }
}

}  // namespace
}  // namespace pelko_test
