/*
 * Decides where the animals of a round start and how they move. build_crowd_plan places the target
 * first, because the other picks read its position, then the rest in shuffled order; each position
 * joins a shared list that later picks receive. When scene spawn points exist and take priority,
 * positions come from the caller's route_start or from those points. Otherwise CrowdLayout picks
 * them from the habitat's lane. One random generator runs through the whole build, so reordering
 * the calls changes the result for a given seed.
 */
#include "game/minigames/find_animal/crowd_plan.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "game/minigames/find_animal/crowd_habitat.h"

namespace pelko::find_animal {

using engine::Random;
using engine::Rect2;
using engine::Vector2;

namespace {

// Index into the per-habitat arrays: sky 0, land 1, water 2. An unknown habitat also gives 1,
// which keeps the index inside the three entries.
size_t slot(std::string_view habitat) {
    if (habitat == "sky") return 0;
    if (habitat == "water") return 2;
    return 1;
}

std::string trimmed_id(const engine::Dictionary& entry) {
    const engine::Variant id = entry.get("id");
    return id.is_string() ? engine::trim(id.string()) : std::string();
}

}  // namespace

const std::vector<Vector2>& SceneSpawnPoints::markers(std::string_view habitat) const {
    return static_markers[slot(habitat)];
}

// Joins the lists in slot order and keeps duplicates, unlike the manual_spawn_positions methods.
std::vector<Vector2> SceneSpawnPoints::all_markers() const {
    std::vector<Vector2> out;
    for (const auto& m : static_markers) out.insert(out.end(), m.begin(), m.end());
    return out;
}

std::vector<Vector2> SceneSpawnPoints::manual_spawn_positions_for_habitat(
    std::string_view habitat) const {
    // A copy, so that appending route points leaves the stored markers as they were.
    std::vector<Vector2> points = static_markers[slot(habitat)];
    if (include_route_points_as_spawn_points) {
        const auto& route = scene_route_points[slot(habitat)];
        points.insert(points.end(), route.begin(), route.end());
    }
    return CrowdLayout::unique_spawn_points(points);
}

std::vector<Vector2> SceneSpawnPoints::manual_spawn_positions() const {
    std::vector<Vector2> points;
    for (const char* h : {"sky", "land", "water"}) {
        const auto part = manual_spawn_positions_for_habitat(h);
        points.insert(points.end(), part.begin(), part.end());
    }
    // A second pass is needed because two habitats can hold the same point, which the per-habitat
    // pass can't see.
    return CrowdLayout::unique_spawn_points(points);
}

// The flag alone isn't enough: without a single spawn point the layout-based placing stays in
// force. The distinct list is rebuilt on each call, so build_crowd_plan asks once and keeps the
// answer.
bool SceneSpawnPoints::scene_spawn_points_control_positions() const {
    return scene_spawn_points_take_priority && manual_spawn_position_count() > 0;
}

CrowdPlan build_crowd_plan(const CrowdLayout& layout, const MotionKindPicker& motion,
                           const CrowdPlanInput& input, Random& rng) {
    CrowdPlan plan;
    plan.play_area = input.play_area
                         ? *input.play_area
                         : CrowdLayout::crowd_play_area(input.viewport, input.card_top_y);
    // The code below reads the first choice as the target, so an empty round leaves here with only
    // the play area filled in.
    if (input.choices.empty()) return plan;

    const SceneSpawnPoints& spawn = input.spawn_points;
    const bool scene_placed = spawn.scene_spawn_points_control_positions();
    CrowdMotionScene motion_scene = input.motion_scene;
    // Overwrites whatever the caller put in this field, so the motion choice and the position
    // choice below follow the same mode.
    motion_scene.scene_placed = scene_placed;
    const bool distribution = motion.scene_primary_route_distribution_enabled(motion_scene);
    // Counted from all choices, including those dropped further down for sharing the target's id.
    const int64_t budget =
        MotionKindPicker::max_off_primary_route_count(int64_t(input.choices.size()));
    RouteDistribution counters = MotionKindPicker::new_route_distribution(motion_scene, rng);
    const std::vector<Vector2> all_markers = spawn.all_markers();
    const std::vector<Vector2> all_points = spawn.manual_spawn_positions();

    std::vector<Vector2> taken;
    // Empty while the target itself is being placed; set right after, for everyone else.
    std::optional<Vector2> target_position;

    auto scene_spawn = [&](const std::string& habitat) {
        const auto& habitat_markers = spawn.markers(habitat);
        std::vector<Vector2> route_points;
        if (spawn.include_route_points_as_spawn_points)
            route_points =
                CrowdLayout::unique_spawn_points(spawn.scene_route_points[slot(habitat)]);
        return CrowdLayout::pick_scene_spawn_position(habitat_markers, route_points, all_markers,
                                                      all_points, taken, target_position, rng);
    };

    auto place = [&](size_t index, bool target, int placement_index) {
        CrowdPlacement p;
        p.entry_index = index;
        p.target = target;
        p.habitat = habitat_for_entry(input.choices[index]);
        p.area = CrowdLayout::habitat_lane_rect(p.habitat, plan.play_area);
        // Must be set before the target's position is picked, since pick_target_position reads it
        // below.
        if (target) plan.target_safe_rect = CrowdLayout::target_safe_rect(p.area);
        const MotionDecision d = motion.pick_motion_decision_for_entry(
            p.habitat, target, counters, distribution, budget, motion_scene, rng);
        p.motion_kind = d.motion_kind;
        p.route_group = d.route_group;
        if (scene_placed) {
            std::optional<RouteStart> start;
            // An empty route_start is skipped here, because calling an empty std::function throws.
            if (p.motion_kind == "route" && input.route_start)
                start = input.route_start(p.habitat, placement_index, p.route_group);
            if (start) {
                p.route_path = start->route_path;
                p.route_progress = start->progress;
                p.position = start->position;
            } else {
                // No route fits: the animal waits on a scene point instead.
                p.motion_kind = "static";
                // Animals whose decided kind was not a route also land here, so in scene-placed
                // mode each animal is either on a route or locked as static.
                p.scene_point_locked = true;
                // A position that came with the motion decision wins; a spawn point is picked only
                // when there is none.
                p.position = d.static_position ? *d.static_position : scene_spawn(p.habitat);
            }
        } else if (p.motion_kind == "static") {
            p.position = layout.pick_static_position(p.area, p.habitat, spawn.markers(p.habitat),
                                                     input.viewport, taken, target_position, rng);
        } else if (target) {
            p.position = CrowdLayout::pick_target_position(plan.target_safe_rect, rng);
        } else {
            // Dereferencing target_position relies on the target having been placed before any
            // other animal.
            p.position = CrowdLayout::pick_crowd_position(p.area, taken, *target_position, rng);
        }
        taken.push_back(p.position);
        return p;
    };

    plan.placements.push_back(place(0, true, 0));
    target_position = plan.placements.front().position;

    const std::string target_id = trimmed_id(input.choices.front());
    // Entries with the target's trimmed id are left out, so the target appears once: with ids fox,
    // owl, fox the third is dropped. Repeats among the other animals stay.
    std::vector<size_t> others;
    for (size_t i = 1; i < input.choices.size(); ++i)
        if (trimmed_id(input.choices[i]) != target_id) others.push_back(i);
    rng.shuffle(others);
    // The placement index is the count so far, so the target has 0 and the first of the others
    // gets 1.
    for (size_t i : others) plan.placements.push_back(place(i, false, int(plan.placements.size())));

    // After sorting, the target may be anywhere in the list and must be found by its flag. Equal
    // heights keep their placement order.
    std::stable_sort(plan.placements.begin(), plan.placements.end(),
                     [](const CrowdPlacement& a, const CrowdPlacement& b) {
                         return a.position.y < b.position.y;
                     });
    return plan;
}

}  // namespace pelko::find_animal
