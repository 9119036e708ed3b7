/*
 * Works out where the animals of a crowd stand, how large they are and in which order they are
 * drawn. The viewport and the card's top edge give a play area, which is split into lanes; the
 * pick functions then score random candidates and keep the best. They only read the list of taken
 * positions, so the caller has to add each result itself. All randomness comes from the passed
 * generator, so the number and order of draws affect later positions.
 */
#include "game/minigames/find_animal/crowd_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelko::find_animal {

using engine::Random;
using engine::Rect2;
using engine::Vector2;

namespace {

constexpr double PLAY_LEFT = 54.0;
constexpr double PLAY_TOP = 104.0;
constexpr double PLAY_RIGHT_MARGIN = 54.0;
constexpr double PLAY_BOTTOM_MARGIN = 96.0;
constexpr double DEFAULT_CARD_HEIGHT = 216.0;
constexpr double NO_DISTANCE = 99999.0;
constexpr int CROWD_CANDIDATES = 72;
constexpr int STATIC_CANDIDATES = 64;

double nearest_distance(Vector2 c, const std::vector<Vector2>& taken) {
    double best = NO_DISTANCE;
    for (Vector2 t : taken) best = std::min(best, c.distance_to(t));
    return best;
}

bool is_taken(Vector2 p, const std::vector<Vector2>& taken) {
    for (Vector2 t : taken)
        if (p.distance_to(t) <= CrowdLayout::SCENE_SPAWN_POINT_REUSE_DISTANCE) return true;
    return false;
}

std::vector<Vector2> free_points(const std::vector<Vector2>& points,
                                 const std::vector<Vector2>& taken) {
    std::vector<Vector2> out;
    for (Vector2 p : points)
        if (!is_taken(p, taken)) out.push_back(p);
    return out;
}

}  // namespace

// The negated tests also catch NaN, which fails every such comparison. One bad side replaces both:
// 300 by 800 becomes 1152 by 648, while 320 by 320 is kept.
Vector2 CrowdLayout::effective_viewport(Vector2 visible) {
    if (!(visible.x >= 320.0) || !(visible.y >= 320.0)) return {1152.0, 648.0};
    return visible;
}

double CrowdLayout::default_target_card_top_y(Vector2 viewport) {
    return effective_viewport(viewport).y - DEFAULT_CARD_HEIGHT;
}

Rect2 CrowdLayout::crowd_play_area(Vector2 viewport, double card_top_y) {
    const Vector2 vp = effective_viewport(viewport);
    const double bottom_limit = crowd_clamp(card_top_y - TARGET_CARD_GAP,
                                            PLAY_TOP + CROWD_HEIGHT_MIN, vp.y - PLAY_BOTTOM_MARGIN);
    const double available = std::max(bottom_limit - PLAY_TOP, CROWD_HEIGHT_MIN);
    const double crowd_height =
        crowd_clamp(available * CROWD_HEIGHT_RATIO, CROWD_HEIGHT_MIN, CROWD_HEIGHT_MAX);
    // The spare height goes 35 % above the crowd, the rest below.
    const double top = PLAY_TOP + std::max(available - crowd_height, 0.0) * 0.35;
    // At 1152 wide this gives 1044 and a left edge of 54. At 360 the margins would leave 252, so
    // the width is raised to 320 and the left edge becomes 20.
    const double width = std::max(320.0, vp.x - PLAY_LEFT - PLAY_RIGHT_MARGIN);
    const double height = std::max(CROWD_HEIGHT_MIN, std::min(crowd_height, bottom_limit - top));
    // A narrow phone cannot spare both side margins: the least width is centred on the screen
    // so that no animal stands off its edge.
    const double left = std::clamp((vp.x - width) * 0.5, 0.0, PLAY_LEFT);
    return {left, top, width, height};
}

// The gap shrinks with the area, to at most 3 % of its height. Water takes what sky and land
// leave, so the three shares add up to the usable height: 200 gives 62, 78 and 60. An unknown
// habitat gets the land lane.
Rect2 CrowdLayout::habitat_lane_rect(std::string_view habitat, const Rect2& play_area) {
    const double h = play_area.size.y;
    const double gap = std::max(0.0, std::min(HABITAT_LANE_GAP, 0.03 * h));
    const double usable = std::max(h - 2.0 * gap, 1.0);
    const double sky_h = 0.31 * usable;
    const double land_h = 0.39 * usable;
    const double water_h = usable - sky_h - land_h;
    const double sky_top = play_area.position.y;
    const double land_top = sky_top + sky_h + gap;
    const double water_top = land_top + land_h + gap;
    const double x = play_area.position.x, w = play_area.size.x;
    if (habitat == "sky") return {x, sky_top, w, sky_h};
    if (habitat == "water") return {x, water_top, w, water_h};
    return {x, land_top, w, land_h};
}

// Keeps the target off the lane's edges. The inset grows with the lane, up to TARGET_SAFE_MARGIN:
// a lane 100 high loses 18 at top and bottom and keeps 64, unless the margin is smaller.
Rect2 CrowdLayout::target_safe_rect(const Rect2& lane) {
    const double inset_x = std::min(TARGET_SAFE_MARGIN.x, std::max(48.0, 0.22 * lane.size.x));
    const double inset_y = std::min(TARGET_SAFE_MARGIN.y, std::max(10.0, 0.18 * lane.size.y));
    return {lane.position.x + inset_x, lane.position.y + inset_y, lane.size.x - 2.0 * inset_x,
            lane.size.y - 2.0 * inset_y};
}

CrowdLayout::Bands CrowdLayout::habitat_bands(Vector2 viewport, double card_top_y) {
    const Vector2 vp = effective_viewport(viewport);
    return habitat_bands_around(vp, crowd_play_area(vp, card_top_y), card_top_y);
}

// Unlike the lanes, the bands span the whole width and touch each other: sky starts at the
// screen's top, and land takes the gaps on both of its sides. Each is at least 1 high.
CrowdLayout::Bands CrowdLayout::habitat_bands_around(Vector2 viewport, const Rect2& area,
                                                     double card_top_y) {
    const Vector2 vp = effective_viewport(viewport);
    const Rect2 sky = habitat_lane_rect("sky", area);
    const Rect2 water = habitat_lane_rect("water", area);
    const double sky_bottom = sky.end().y;
    const double water_top = water.position.y;
    const double water_bottom =
        crowd_clamp(card_top_y - 0.35 * TARGET_CARD_GAP, water_top + 42.0, vp.y);
    auto band = [&](double top, double bottom) {
        return Rect2(0.0, top, vp.x, std::max(bottom - top, 1.0));
    };
    return {band(0.0, sky_bottom), band(sky_bottom, water_top), band(water_top, water_bottom)};
}

int CrowdLayout::lane_layer_count(double height) {
    const double raw = std::floor(height / CROWD_LAYER_MIN_HEIGHT) + 1.0;
    // NaN is replaced before the cast, since converting it to int is undefined. The lower bound of
    // 5 also keeps the divisions by the layer count valid.
    return int(crowd_clamp(std::isnan(raw) ? 5.0 : raw, 5.0, 24.0));
}

Vector2 CrowdLayout::layered_random_position(const Rect2& rect, Random& rng) {
    const int layers = lane_layer_count(rect.size.y);
    const double layer_h = rect.size.y / layers;
    const auto layer = double(rng.randi_range(0, layers - 1));
    // The shift stays within 0.22 of a layer around its middle, so points of neighbouring layers
    // are at least 0.56 of a layer apart in height. With 5 layers over a height of 100, layer 2
    // gives 45.6 to 54.4.
    double y = rect.position.y + (layer + 0.5) * layer_h + rng.randf_range(-0.22, 0.22) * layer_h;
    y = crowd_clamp(y, rect.position.y, rect.end().y);
    const double x = rng.randf_range(rect.position.x, rect.end().x);
    return {x, y};
}

Vector2 CrowdLayout::pick_target_position(const Rect2& safe_rect, Random& rng) {
    return layered_random_position(safe_rect, rng);
}

Vector2 CrowdLayout::pick_crowd_position(const Rect2& lane, const std::vector<Vector2>& taken,
                                         Vector2 target_position, Random& rng) {
    const double layer_h = lane.size.y / lane_layer_count(lane.size.y);
    // The wished distance to the nearest neighbour grows with the lane: 58 at height 0, 71 at 90,
    // 84 from 180 on.
    const double preferred = std::lerp(58.0, 84.0, crowd_clamp(lane.size.y / 180.0, 0.0, 1.0));
    Vector2 best;
    double best_score = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < CROWD_CANDIDATES; ++i) {
        const Vector2 c = layered_random_position(lane, rng);
        double nearest = NO_DISTANCE, nearest_vertical = NO_DISTANCE;
        int same_layer = 0;
        for (Vector2 t : taken) {
            nearest = std::min(nearest, c.distance_to(t));
            const double dy = std::fabs(c.y - t.y);
            nearest_vertical = std::min(nearest_vertical, dy);
            // Two points drawn in the same layer of this lane differ by at most 0.44 of a layer
            // and those of neighbouring layers by at least 0.56, so 0.48 separates the two cases.
            if (dy < 0.48 * layer_h) ++same_layer;
        }
        // The first two terms cancel out between the preferred distance and 1.45 times it, which
        // makes a plateau: for 71 it reaches to about 103. Closer costs 1.1 per unit, farther
        // 0.55. The vertical term spreads the heights, and each neighbour in the same layer costs
        // 18.
        double score = -0.55 * std::fabs(nearest - preferred) +
                       0.55 * std::min(nearest, 1.45 * preferred) +
                       1.4 * std::min(nearest_vertical, 1.4 * layer_h) - 18.0 * same_layer;
        if (c.distance_to(target_position) < 48.0) score -= 140.0;
        // Standing just below and in front of the target would hide it.
        if (std::fabs(c.x - target_position.x) < 40.0 && c.y > target_position.y - 12.0)
            score -= 42.0;
        // The noise can swap two candidates only when their scores differ by less than 16, so it
        // varies close calls without undoing the larger penalties.
        score += rng.randf_range(-8.0, 8.0);
        if (score > best_score) {
            best_score = score;
            best = c;
        }
    }
    return best;
}

// The values are fractions of the lane that pick_static_position scales: (0.5, 0.22) in a lane
// 1000 by 100 lies 500 across and 22 down. The tables are built once, so the returned references
// stay valid; none is empty, which the random index there relies on.
const std::vector<Vector2>& CrowdLayout::static_anchor_points(std::string_view habitat) {
    static const std::vector<Vector2> sky = {{0.1, 0.12},  {0.22, 0.18}, {0.36, 0.1}, {0.5, 0.22},
                                             {0.66, 0.13}, {0.82, 0.2},  {0.92, 0.09}};
    static const std::vector<Vector2> land = {
        {0.08, 0.39}, {0.18, 0.5},  {0.29, 0.43}, {0.39, 0.58}, {0.51, 0.47},
        {0.62, 0.62}, {0.72, 0.43}, {0.84, 0.56}, {0.94, 0.48}, {0.12, 0.66},
        {0.34, 0.68}, {0.57, 0.7},  {0.78, 0.69}};
    static const std::vector<Vector2> water = {{0.09, 0.78}, {0.2, 0.86}, {0.31, 0.76},
                                               {0.43, 0.91}, {0.55, 0.8}, {0.67, 0.9},
                                               {0.8, 0.78},  {0.92, 0.88}};
    if (habitat == "sky") return sky;
    if (habitat == "water") return water;
    return land;
}

Vector2 CrowdLayout::pick_static_position(const Rect2& lane, std::string_view habitat,
                                          const std::vector<Vector2>& markers, Vector2 viewport,
                                          const std::vector<Vector2>& taken,
                                          std::optional<Vector2> target_position,
                                          Random& rng) const {
    std::vector<Vector2> anchors;
    Rect2 spawn = lane;
    Vector2 jitter = settings.static_spot_jitter;
    // Markers replace the lane altogether: they are taken as screen positions, and the clamp area
    // becomes the viewport.
    if (!markers.empty()) {
        anchors = markers;
        spawn = Rect2(Vector2(), effective_viewport(viewport));
        jitter = settings.manual_static_spot_jitter;
    } else {
        for (Vector2 f : static_anchor_points(habitat))
            anchors.push_back(lane.position + Vector2(crowd_clamp(f.x, 0.0, 1.0) * lane.size.x,
                                                      crowd_clamp(f.y, 0.0, 1.0) * lane.size.y));
    }
    const Vector2 limit(std::min(jitter.x, std::max(0.08 * spawn.size.x, 2.0)),
                        std::min(jitter.y, std::max(0.16 * spawn.size.y, 2.0)));
    const Rect2 inner = spawn.grow(-8.0);
    const bool clamp_inner = inner.size.x > 1.0 && inner.size.y > 1.0;
    Vector2 best;
    double best_score = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < STATIC_CANDIDATES; ++i) {
        const Vector2 anchor = anchors[size_t(rng.randi_range(0, int64_t(anchors.size()) - 1))];
        Vector2 c = anchor +
                    Vector2(rng.randf_range(-limit.x, limit.x), rng.randf_range(-limit.y, limit.y));
        if (clamp_inner) {
            c.x = crowd_clamp(c.x, inner.position.x, inner.end().x);
            c.y = crowd_clamp(c.y, inner.position.y, inner.end().y);
        }
        const double nearest = nearest_distance(c, taken);
        const double target_gap = target_position ? c.distance_to(*target_position) : NO_DISTANCE;
        // Rises up to a distance of 86 and falls slowly after it: 64 scores 76.8, 86 scores 98.36
        // and 186 scores 76.36.
        double score = 1.2 * std::min(nearest, 86.0) - 0.22 * std::fabs(nearest - 64.0);
        if (target_gap < 54.0) score -= 120.0;
        score += rng.randf_range(-10.0, 10.0);
        if (score > best_score) {
            best_score = score;
            best = c;
        }
    }
    return best;
}

Vector2 CrowdLayout::pick_scene_spawn_position(
    const std::vector<Vector2>& habitat_markers, const std::vector<Vector2>& habitat_route_points,
    const std::vector<Vector2>& all_markers, const std::vector<Vector2>& all_spawn_points,
    const std::vector<Vector2>& taken, std::optional<Vector2> target_position, Random& rng) {
    const std::vector<Vector2>& habitat_points =
        habitat_markers.empty() ? habitat_route_points : habitat_markers;
    // Free points first, widening from the habitat to every point; then reuse taken ones.
    std::vector<Vector2> candidates = free_points(habitat_points, taken);
    if (candidates.empty()) candidates = free_points(all_markers, taken);
    if (candidates.empty()) candidates = free_points(all_spawn_points, taken);
    if (candidates.empty()) candidates = habitat_points;
    if (candidates.empty()) candidates = all_markers;
    if (candidates.empty()) candidates = all_spawn_points;
    if (candidates.empty()) return {};
    rng.shuffle(candidates);
    Vector2 best = candidates.front();
    double best_score = -std::numeric_limits<double>::infinity();
    for (Vector2 c : candidates) {
        double score = std::min(nearest_distance(c, taken), 128.0);
        // The penalty exceeds the cap of 128, so a point this close to the target wins only when
        // all the candidates are that close.
        if (target_position && c.distance_to(*target_position) < 54.0) score -= 220.0;
        score += rng.randf_range(-0.001, 0.001);
        if (score > best_score) {
            best_score = score;
            best = c;
        }
    }
    return best;
}

std::string CrowdLayout::spawn_point_key(Vector2 p) {
    return std::to_string(engine::to_int_saturated(std::round(p.x))) + ":" +
           std::to_string(engine::to_int_saturated(std::round(p.y)));
}

// Keeps the first point of each key and the order of the list. Two near points may still both
// stay: x 10.4 and 10.6 round to 10 and 11.
std::vector<Vector2> CrowdLayout::unique_spawn_points(const std::vector<Vector2>& points) {
    std::vector<Vector2> out;
    std::vector<std::string> keys;
    for (Vector2 p : points) {
        std::string key = spawn_point_key(p);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(std::move(key));
        out.push_back(p);
    }
    return out;
}

int CrowdLayout::visual_z_index(Vector2 position, int bias) {
    // Rounding down rather than towards zero keeps positions just above the screen in a band below
    // zero instead of merging them with the first one.
    const double band = std::floor(position.y / VISUAL_Z_LAYER_HEIGHT);
    // The bias is limited to below the stride, so it orders animals within a band but never lifts
    // one into the next.
    const int64_t order = engine::to_int_saturated(band) * VISUAL_Z_LAYER_STRIDE +
                          int64_t(std::clamp(bias, 0, VISUAL_Z_LAYER_STRIDE - 1));
    return int(std::clamp<int64_t>(order, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}

int CrowdLayout::visual_z_bias_for_order(int creation_index, bool target) {
    // 87 = stride - target bias - 1, so the target's bias never spills into the next band.
    constexpr int wrap = VISUAL_Z_LAYER_STRIDE - VISUAL_Z_TARGET_BIAS - 1;
    // In C++ the remainder of a negative number is negative or zero, so the second step brings it
    // back: -1 gives 86, and 87 starts again at 0.
    const int base = ((creation_index % wrap) + wrap) % wrap;
    return base + (target ? VISUAL_Z_TARGET_BIAS : 0);
}

double CrowdLayout::depth_in_play_area(double y, const Rect2& play_area) {
    // The result is 0 at the top edge and 1 at the bottom; the least height of 1 avoids a division
    // by zero.
    return crowd_clamp((y - play_area.position.y) / std::max(play_area.size.y, 1.0), 0.0, 1.0);
}

double CrowdLayout::display_size(double depth, bool target, double size_multiplier,
                                 Random& rng) const {
    double size =
        std::lerp(settings.animal_display_size_near, settings.animal_display_size_far, depth) +
        rng.randf_range(-settings.animal_display_size_jitter, settings.animal_display_size_jitter);
    if (target) size += settings.target_display_size_bonus;
    // The minimum applies before the multiplier, so a multiplier below 1 can still give a smaller
    // size.
    return std::max(size, settings.minimum_animal_display_size) * size_multiplier;
}

}  // namespace pelko::find_animal
