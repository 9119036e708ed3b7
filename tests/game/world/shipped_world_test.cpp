// The world as it ships, checked as a whole: every portal, area and villager can be touched;
// every portal opens a scene the game names; the child comes back (and starts) on the ground,
// outside every area and clear of every solid body; areas do not overlap; the places the
// world's trades stand on are kept clear; every place is reachable on foot from the start;
// each lamp stays among the lights drawn while the child looks at what it lights; and every
// prompt floats clear of Pelko standing in its area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <set>

#include "engine/render3d/draw_order3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/resource_loader.h"
#include "engine/world3d/nodes/area3d.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "game/core/item_ids.h"
#include "game/core/player_inventory.h"
#include "game/core/save_game.h"
#include "game/minigames/cooking/cooking_data.h"
#include "game/world/economy/resource_areas.h"
#include "game/world/economy/villagers.h"
#include "game/world/loupiotte.h"
#include "game/world/mouton.h"
#include "game/world/portal_prompt.h"
#include "game/world/world_portal.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr double kAvatarRadius = 0.38;

// A shape seen from above: a convex outline on the ground and the heights it spans.
struct Footprint {
    std::vector<Vector2> outline;
    double bottom = 0, top = 0;
    std::string owner;
    // A villager's body, which stands at its spot on purpose.
    bool economy = false;
};

Footprint footprint_of(const engine::CollisionShape3D& s, double inflate = 0.0) {
    Footprint f;
    const engine::Transform3D t = s.get_global_transform();
    const engine::Shape3D& shape = s.get_shape();
    double half_height = shape.height * 0.5;
    if (shape.kind == engine::Shape3D::Kind::Box) {
        const double hx = shape.size.x * 0.5 + inflate, hz = shape.size.z * 0.5 + inflate;
        for (Vector2 c : {Vector2(-hx, -hz), Vector2(hx, -hz), Vector2(hx, hz), Vector2(-hx, hz)}) {
            const Vector3 w = t.xform({c.x, 0, c.y});
            f.outline.push_back({w.x, w.z});
        }
        half_height = shape.size.y * 0.5;
    } else {
        const double r = shape.radius + inflate;
        if (shape.kind == engine::Shape3D::Kind::Sphere) half_height = shape.radius;
        for (int i = 0; i < 16; ++i) {
            const double a = engine::TAU * i / 16;
            const Vector3 w = t.xform({r * std::cos(a), 0, r * std::sin(a)});
            f.outline.push_back({w.x, w.z});
        }
    }
    f.bottom = t.origin.y - half_height;
    f.top = t.origin.y + half_height;
    f.owner = s.get_parent() ? s.get_parent()->get_name() + "/" + s.get_name() : s.get_name();
    return f;
}

double cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool inside(const Footprint& f, Vector2 p) {
    if (f.outline.size() < 3) return false;
    bool neg = false, pos = false;
    for (size_t i = 0; i < f.outline.size(); ++i) {
        const double c = cross(f.outline[i], f.outline[(i + 1) % f.outline.size()], p);
        neg |= c < 0;
        pos |= c > 0;
    }
    return !(neg && pos);
}

// Separating axes of two convex outlines.
bool overlap(const Footprint& a, const Footprint& b) {
    for (const Footprint* f : {&a, &b}) {
        for (size_t i = 0; i < f->outline.size(); ++i) {
            const Vector2 e = f->outline[(i + 1) % f->outline.size()] - f->outline[i];
            const Vector2 axis(-e.y, e.x);
            double amin = 1e18, amax = -1e18, bmin = 1e18, bmax = -1e18;
            for (Vector2 p : a.outline) {
                amin = std::min(amin, axis.dot(p));
                amax = std::max(amax, axis.dot(p));
            }
            for (Vector2 p : b.outline) {
                bmin = std::min(bmin, axis.dot(p));
                bmax = std::max(bmax, axis.dot(p));
            }
            if (amax <= bmin || bmax <= amin) return false;
        }
    }
    return true;
}

double distance_to(const Footprint& f, Vector2 p) {
    if (inside(f, p)) return 0.0;
    double best = 1e18;
    for (size_t i = 0; i < f.outline.size(); ++i) {
        const Vector2 a = f.outline[i], b = f.outline[(i + 1) % f.outline.size()];
        const Vector2 ab = b - a;
        const double len2 = ab.dot(ab);
        const double t = len2 > 0 ? engine::clamp_safe((p - a).dot(ab) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, (a + ab * t - p).length());
    }
    return best;
}

// The convex outline of points (counter-clockwise), by the monotone chain.
std::vector<Vector2> convex_outline(std::vector<Vector2> p) {
    std::sort(p.begin(), p.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    std::vector<Vector2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    return h;
}

bool under(const engine::Node* n, const engine::Node* root) {
    for (; n; n = n->get_parent())
        if (n == root) return true;
    return false;
}

template <class T, class F>
void each(engine::Node* n, const F& fn) {
    if (auto* t = dynamic_cast<T*>(n)) fn(*t);
    for (int i = 0; i < n->get_child_count(); ++i) each<T>(n->get_child(i), fn);
}

// The well's trade is the well itself, reached at its rim.
constexpr Vector2 kWellRim{2.6, 6};
constexpr double kClearRadius = 1.6;

struct ShippedWorld : WorldFixture {
    engine::Node* avatar_node = nullptr;
    engine::Node* economy = nullptr;
    std::vector<Footprint> solids, areas;
    std::vector<engine::Area3D*> area_nodes;
    std::vector<pelko::WorldPortal*> portals;
    // Where the world's trades stand, kept clear by the farm: every gathering place, villager
    // and door of the economy but the well, and every character the child talks to.
    struct Spot {
        std::string name;
        Vector2 at;
        engine::Node* owner = nullptr;  // its own look stands there on purpose
    };
    std::vector<Spot> trade_spots;

    void SetUp() override {
        add_services();
        ASSERT_TRUE(open_world());
        avatar_node = avatar();
        economy = world()->find_child("Economy", false);
        each<engine::CollisionShape3D>(world(), [&](engine::CollisionShape3D& s) {
            if (!s.has_shape() || under(&s, avatar_node)) return;
            if (dynamic_cast<engine::StaticBody3D*>(s.get_parent()) &&
                s.get_parent()->get_name() != "Ground") {
                solids.push_back(footprint_of(s));
                solids.back().economy = economy && under(&s, economy);
            }
        });
        each<engine::Area3D>(world(), [&](engine::Area3D& a) {
            if (under(&a, avatar_node)) return;
            area_nodes.push_back(&a);
            for (int i = 0; i < a.get_child_count(); ++i)
                if (auto* s = dynamic_cast<engine::CollisionShape3D*>(a.get_child(i));
                    s && s->has_shape())
                    areas.push_back(footprint_of(*s));
        });
        each<pelko::WorldPortal>(world(), [&](pelko::WorldPortal& p) { portals.push_back(&p); });
        auto spot = [&](engine::Node3D& n) {
            for (const Spot& s : trade_spots)
                if (s.owner == &n) return;
            const Vector3 p = n.get_global_position();
            trade_spots.push_back({n.get_name(), {p.x, p.z}, &n});
        };
        ASSERT_TRUE(economy);
        each<engine::Area3D>(economy, [&](engine::Area3D& a) {
            if (!dynamic_cast<pelko::WellInteraction*>(&a) && a.get_parent() == economy) spot(a);
        });
        each<pelko::InteractableCharacter>(world(), [&](pelko::InteractableCharacter& c) {
            if (auto* n = dynamic_cast<engine::Node3D*>(&c)) spot(*n);
        });
    }
    // Where the avatar may stand: on the ground, its body clear of every solid and every area.
    std::string why_not_standing(Vector3 p) const {
        if (std::fabs(p.y) > 0.05) return "not on the ground";
        for (const Footprint& f : solids)
            if (f.top > 0.05 && f.bottom < 1.5 && distance_to(f, {p.x, p.z}) < kAvatarRadius)
                return "in the solid " + f.owner;
        for (const Footprint& f : areas)
            if (distance_to(f, {p.x, p.z}) < kAvatarRadius) return "in the area " + f.owner;
        return "";
    }
};

TEST_F(ShippedWorld, EveryGuestCanBeTouchedAndEveryPortalOpensANamedScene) {
    ASSERT_GE(portals.size(), 18u);  // the garden's nine, three games, six biomes
    for (engine::Area3D* a : area_nodes) {
        bool shaped = false;
        for (int i = 0; i < a->get_child_count(); ++i)
            if (auto* s = dynamic_cast<engine::CollisionShape3D*>(a->get_child(i)))
                shaped |= s->has_shape();
        EXPECT_TRUE(shaped) << a->get_name() << " has no collision shape";
    }
    each<pelko::InteractableCharacter>(world(), [&](pelko::InteractableCharacter& v) {
        auto* n = dynamic_cast<engine::Node*>(&v);
        ASSERT_TRUE(n);
        bool shaped = false;
        each<engine::CollisionShape3D>(
            n, [&](engine::CollisionShape3D& s) { shaped |= s.has_shape(); });
        EXPECT_TRUE(shaped) << n->get_name() << " has no collision shape";
    });
    int oven_portals = 0;
    for (pelko::WorldPortal* p : portals) {
        const std::string& target = p->settings.target_scene_path;
        SCOPED_TRACE(p->get_name() + " -> " + target);
        EXPECT_TRUE(std::any_of(std::begin(pelko::scene_paths::ALL),
                                std::end(pelko::scene_paths::ALL),
                                [&](const char* s) { return target == s; }));
        if (target.rfind("scenes/biomes/", 0) == 0) {
            EXPECT_TRUE(engine::ResourceLoader::exists(target));
        }
        if (target == pelko::scene_paths::COOKING_OVEN) ++oven_portals;
        EXPECT_NE(p->kind(), pelko::PortalKind::Champs) << "the field game is not in the game";
    }
    EXPECT_LE(oven_portals, 1);
    // Each biome screen has its signpost.
    for (const char* biome : pelko::scene_paths::BIOMES)
        EXPECT_TRUE(std::any_of(portals.begin(), portals.end(), [&](pelko::WorldPortal* p) {
            return p->settings.target_scene_path == biome;
        })) << biome;
}

// The screen rectangle of Pelko's body (comb included) as the camera sees it now.
engine::Rect2 projected_body(engine::Camera3D& cam, Vector3 at) {
    Vector2 lo(1e18, 1e18), hi(-1e18, -1e18);
    for (double x : {-0.45, 0.45})
        for (double y : {0.0, 1.4})
            for (double z : {-0.45, 0.45}) {
                const Vector2 p = cam.unproject_position(at + Vector3(x, y, z));
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
    return {lo, hi - lo};
}

TEST_F(ShippedWorld, EveryPromptFloatsClearOfPelkoStandingInItsArea) {
    int checked = 0;
    for (engine::Area3D* a : area_nodes) {
        SCOPED_TRACE(a->get_name());
        const bool bed = dynamic_cast<pelko::BedInteraction*>(a) != nullptr;
        if (bed) make_night();
        // The sheep is talked to by a tap on it, not through a prompt.
        if (dynamic_cast<pelko::Mouton*>(a->get_parent())) continue;
        engine::Node3D* candidate = a;
        // A villager's body stands at the centre: Pelko stands against it, on the camera's side.
        Vector3 at = a->get_global_position();
        at.y = 0;
        if (dynamic_cast<pelko::InteractableCharacter*>(candidate)) at.z += 1.0;
        avatar()->set_global_position(at);
        seconds(0.6);
        pelko::PortalPrompt* prompt = bed ? world()->sleep_prompt() : world()->interaction_prompt();
        engine::Node3D* active =
            bed ? world()->active_sleep_interaction() : world()->active_portal();
        ASSERT_EQ(active, candidate) << "the area's own prompt";
        ASSERT_TRUE(prompt->is_visible());
        const engine::Rect2 body =
            projected_body(*world()->camera(), avatar()->get_global_position());
        const engine::Rect2 shown = prompt->get_global_rect();
        EXPECT_FALSE(shown.intersects(body))
            << "prompt " << shown.position.x << "," << shown.position.y << " " << shown.size.x
            << "x" << shown.size.y << " over the body " << body.position.x << "," << body.position.y
            << " " << body.size.x << "x" << body.size.y;
        ++checked;
        if (bed) clock->start_new_day_after_sleep();
    }
    EXPECT_GE(checked, 40);
}

TEST_F(ShippedWorld, TheChildComesBackAndStartsWhereItCanStand) {
    EXPECT_EQ(why_not_standing(avatar()->get_global_position()), "") << "the start";
    for (pelko::WorldPortal* p : portals) {
        ASSERT_TRUE(p->find_child("ReturnPoint", false)) << p->get_name();
        const pelko::ReturnPose pose = p->return_pose();
        EXPECT_EQ(why_not_standing(pose.position), "") << p->get_name();
        // Facing away from the portal.
        const Vector3 centre = p->get_global_position();
        EXPECT_GT(std::sin(pose.yaw) * (pose.position.x - centre.x) +
                      std::cos(pose.yaw) * (pose.position.z - centre.z),
                  0.0)
            << p->get_name();
    }
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE(overlap(areas[i], areas[j])) << areas[i].owner << " / " << areas[j].owner;
}

TEST_F(ShippedWorld, TheTradesSpotsAreKeptClear) {
    engine::Node* farm = world()->find_child("Farm", false);
    ASSERT_TRUE(farm);
    ASSERT_FALSE(trade_spots.empty());
    for (const Spot& s : trade_spots) {
        const Vector2 spot = s.at;
        SCOPED_TRACE(s.name + " at " + std::to_string(spot.x) + ", " + std::to_string(spot.y));
        for (const Footprint& f : solids) {
            if (!f.economy) {
                EXPECT_GE(distance_to(f, spot), kClearRadius) << f.owner;
            }
        }
        each<engine::MeshInstance3D>(world(), [&](engine::MeshInstance3D& m) {
            if (!m.mesh || under(&m, avatar_node) || (economy && under(&m, economy)) ||
                under(&m, s.owner))
                return;
            const engine::Transform3D t = m.get_global_transform();
            std::vector<Vector2> raised;
            for (const Vector3& v : m.mesh->positions) {
                const Vector3 w = t.xform(v);
                if (w.y > 0.3) raised.push_back({w.x, w.z});
            }
            if (raised.empty()) return;
            Footprint f;
            f.outline = convex_outline(raised);
            EXPECT_GE(distance_to(f, spot), kClearRadius)
                << m.get_parent()->get_name() << "/" << m.get_name();
        });
    }
}

// Every ingredient an oven recipe asks for is handed out in the world: taken at a gathering
// place, made by a trade or drawn at the well.
TEST_F(ShippedWorld, EveryRecipeIngredientIsHandedOutSomewhere) {
    std::set<std::string> handed_out;
    auto note_gains = [&](const engine::Dictionary& before) {
        for (const auto& [id, count] : pelko::SaveGame::get_inventory())
            if (count.as_int(0) > before.get(id).as_int(0)) handed_out.insert(id);
    };
    int places = 0;
    // Pelko stands in each place, as a child would, and takes what it gives.
    auto stand_at = [&](Vector3 p) {
        avatar()->set_global_position({p.x, 0, p.z});
        seconds(0.3);
    };
    std::vector<pelko::DailyTakeArea*> takes;
    each<pelko::DailyTakeArea>(world(), [&](pelko::DailyTakeArea& a) { takes.push_back(&a); });
    for (pelko::DailyTakeArea* a : takes) {
        SCOPED_TRACE(a->get_name());
        stand_at(a->get_global_position());
        const engine::Dictionary before = pelko::SaveGame::get_inventory();
        a->activate(pelko::PortalActivation::ActivateInteraction);
        note_gains(before);
        ++places;
    }
    EXPECT_GT(places, 0);
    each<pelko::CraftingTradeInteraction>(world(), [&](pelko::CraftingTradeInteraction& t) {
        handed_out.insert(pelko::SaveGame::gameplay_item_id(t.settings.output_item_id));
    });
    pelko::WellInteraction* well = nullptr;
    each<pelko::WellInteraction>(world(), [&](pelko::WellInteraction& w) { well = &w; });
    ASSERT_TRUE(well);
    ASSERT_TRUE(pelko::PlayerInventory::add_item(pelko::item_ids::BUCKET_EMPTY));
    stand_at({kWellRim.x, 0, kWellRim.y});
    const engine::Dictionary before = pelko::SaveGame::get_inventory();
    well->collect_water();
    note_gains(before);
    EXPECT_TRUE(handed_out.count(pelko::item_ids::BUCKET_WATER)) << "the well gives no water";

    const std::vector<pelko::cooking::CookingRecipe> recipes =
        pelko::cooking::CookingData::load_recipes();
    ASSERT_FALSE(recipes.empty());
    for (const pelko::cooking::CookingRecipe& recipe : recipes)
        for (const std::string& ingredient : recipe.ingredients)
            EXPECT_TRUE(handed_out.count(pelko::SaveGame::gameplay_item_id(ingredient)))
                << recipe.id << " needs " << ingredient << ", which the world never gives";
}

// Walking distances from the start over a grid of the meadow, round every solid body.
TEST_F(ShippedWorld, EveryPlaceIsReachedOnFootFromTheStart) {
    constexpr double kStep = 0.25, kHalf = 27.75;
    const int n = int(2 * kHalf / kStep) + 1;
    auto cell_of = [&](double v) { return int(std::lround((v + kHalf) / kStep)); };
    std::vector<char> blocked(size_t(n) * n, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Vector2 p(-kHalf + i * kStep, -kHalf + j * kStep);
            for (const Footprint& f : solids)
                if (f.top > 0.05 && f.bottom < 1.5 && distance_to(f, p) < kAvatarRadius) {
                    blocked[size_t(i) * n + j] = 1;
                    break;
                }
        }
    std::vector<double> dist(size_t(n) * n, 1e18);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    const int start = cell_of(0) * n + cell_of(0);
    ASSERT_FALSE(blocked[size_t(start)]);
    dist[size_t(start)] = 0;
    open.push({0, start});
    while (!open.empty()) {
        auto [d, c] = open.top();
        open.pop();
        if (d > dist[size_t(c)]) continue;
        const int i = c / n, j = c % n;
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj) {
                const int a = i + di, b = j + dj;
                if ((di == 0 && dj == 0) || a < 0 || b < 0 || a >= n || b >= n) continue;
                const int e = a * n + b;
                if (blocked[size_t(e)]) continue;
                const double nd = d + kStep * std::hypot(di, dj);
                if (nd < dist[size_t(e)]) {
                    dist[size_t(e)] = nd;
                    open.push({nd, e});
                }
            }
    }
    auto walk = [&](Vector2 p) { return dist[size_t(cell_of(p.x)) * n + cell_of(p.y)]; };
    // A villager stands on its spot: the child walks up to it, within its ring.
    auto walk_up_to = [&](Vector2 p) {
        double best = walk(p);
        for (double dx = -1.2; dx <= 1.2; dx += kStep)
            for (double dz = -1.2; dz <= 1.2; dz += kStep)
                if (std::hypot(dx, dz) <= 1.2) best = std::min(best, walk({p.x + dx, p.y + dz}));
        return best;
    };
    std::vector<std::pair<std::string, Vector2>> places;
    for (const Spot& s : trade_spots) places.push_back({"spot:" + s.name, s.at});
    places.push_back({"well", kWellRim});
    for (pelko::WorldPortal* p : portals) {
        const Vector3 c = p->get_global_position(), r = p->return_pose().position;
        places.push_back({p->get_name(), {c.x, c.z}});
        places.push_back({p->get_name() + "/ReturnPoint", {r.x, r.z}});
    }
    double farthest = 0;
    for (const auto& [name, p] : places) {
        const double d = name.rfind("spot:", 0) == 0 ? walk_up_to(p) : walk(p);
        EXPECT_LT(d, 1e17) << name << " at " << p.x << ", " << p.y << " cannot be reached";
        if (d < 1e17) farthest = std::max(farthest, d);
    }
    // At the avatar's speed of 4 the meadow is crossed in about 15 s: from the start, at its
    // middle, the farthest corner lies a little over half of that away along the paths.
    EXPECT_LT(farthest / avatar()->settings.speed, 9.0);
}

// At night, a child standing by any lamp sees it lit: the renderer keeps the lights nearest the
// camera, and each lamp must be among them while the camera looks at the avatar beside it.
TEST_F(ShippedWorld, EachLampStaysAmongTheDrawnLightsBesideIt) {
    make_night();
    std::vector<std::pair<std::string, Vector3>> lights;
    each<pelko::Loupiotte>(world(), [&](pelko::Loupiotte& lamp) {
        each<engine::Light3D>(&lamp, [&](engine::Light3D& l) {
            lights.push_back({lamp.get_name(), l.get_global_position()});
        });
    });
    ASSERT_GE(lights.size(), 10u);
    for (const auto& [name, at] : lights) {
        SCOPED_TRACE(name);
        avatar()->set_global_position({at.x, 0, at.z + 1.5});
        seconds(1.0);
        engine::RenderWorld3D r;
        engine::gather_render_world(world(), r);
        const std::vector<size_t> kept = engine::pick_lights(r, world()->camera()->get_view());
        EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](size_t i) {
            return r.lights[i].transform.origin.distance_to(at) < 1e-6;
        }));
    }
}

}  // namespace
}  // namespace pelko_test
