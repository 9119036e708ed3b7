/*
 * Moves the animals of the crowd and writes the result into `poses`, one entry per spot index.
 * Routes are built first, each with a curve and events from its own list or its name; a spot is
 * then registered either on a route or as a static or free mover. The two update methods advance
 * these records by the elapsed time and rewrite position, drawing order, mirroring and visibility.
 * Route records hold an index into `routes`, so that vector must keep its order while records
 * live. Random choices come from the caller's generator, and the number of draws depends on the
 * branch taken.
 */
#include "game/minigames/find_animal/crowd_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/strings.h"
#include "game/minigames/find_animal/crowd_layout.h"
#include "game/minigames/find_animal/crowd_spot_style.h"

namespace pelko::find_animal {

using engine::Rect2;
using engine::Vector2;

namespace {

// Used as the hide timer of a hide that waits for a Show: subtracting frame time from infinity
// leaves infinity, so the timer never runs out by itself.
constexpr double INF = std::numeric_limits<double>::infinity();

// The cast to unsigned char is required because `std::tolower` has undefined behaviour for
// negative values, which plain char can hold for non-ASCII bytes.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

// Names are trimmed and compared in lower case, so " Wait " matches. An unknown name gives Other,
// which is kept in the list but has no effect when it fires.
RouteEventType event_type(std::string_view name) {
    const std::string t = lower(engine::trim(std::string(name)));
    if (t == "wait") return RouteEventType::Wait;
    if (t == "hide") return RouteEventType::Hide;
    if (t == "show") return RouteEventType::Show;
    if (t == "speed_change") return RouteEventType::SpeedChange;
    return RouteEventType::Other;
}

// Clamps only the position, a fraction of the route length. Duration and multiplier pass through
// unchanged and get their lower limit of 0.1 when the event fires.
RouteEvent event(double at, RouteEventType type, double duration = 1.0, bool until_show = false,
                 double multiplier = 1.5) {
    RouteEvent e;
    e.at = crowd_clamp(at, 0.0, 1.0);
    e.type = type;
    e.duration = duration;
    e.until_show = until_show;
    e.multiplier = multiplier;
    return e;
}

double habitat_speed(std::string_view habitat) {
    if (habitat == "sky") return 1.16;
    if (habitat == "land") return 0.92;
    if (habitat == "water") return 1.04;
    return 1.0;
}

// Exact, case-sensitive match on the id; an id outside the table gives the neutral factor 1.0.
// Several animals are listed under two spellings, so a changed factor has to be changed in both
// rows.
double animal_speed(std::string_view id) {
    struct Factor {
        const char* id;
        double factor;
    };
    static constexpr Factor factors[] = {
        {"cerf", 1.16},
        {"chevre", 0.92},
        {"mancho_empereur", 0.68},
        {"manchot_empereur", 0.68},
        {"pangolin", 0.58},
        {"pinguin", 0.76},
        {"pingouin", 0.76},
        {"renard", 1.24},
        {"tortue_terre", 0.36},
    };
    for (const Factor& f : factors)
        if (id == f.id) return f.factor;
    return 1.0;
}

}  // namespace

// Items that are not dictionaries are skipped, and the order of the list is kept, because both
// `route_visible_at` and `apply_route_events` process events in list order without sorting them by
// position.
std::vector<RouteEvent> route_events_from_list(const engine::Array& list) {
    std::vector<RouteEvent> out;
    for (const engine::Variant& item : list) {
        if (!item.is_dictionary()) continue;
        const engine::Dictionary& d = item.dictionary();
        const RouteEventType type = event_type(d.get("type").as_string());
        // The fallback depends on the type, so the type must be read before the duration: 1.4 s
        // for a hide, 0.8 s for a speed change, 1 s for the rest.
        const double default_duration = type == RouteEventType::Hide          ? 1.4
                                        : type == RouteEventType::SpeedChange ? 0.8
                                                                              : 1.0;
        double at = d.get("at").as_real(0.0);
        // Non-finite numbers are replaced here because a NaN passes through `crowd_clamp`
        // unchanged, both of its comparisons being false, and would then reach the timers and the
        // distance tests.
        if (!std::isfinite(at)) at = 0.0;
        double duration = d.get("duration").as_real(default_duration);
        if (!std::isfinite(duration)) duration = default_duration;
        double multiplier = d.get("multiplier").as_real(1.5);
        if (!std::isfinite(multiplier)) multiplier = 1.5;
        out.push_back(event(at, type, duration, d.get("until_show").as_bool(false), multiplier));
    }
    return out;
}

// Turns a point number counted from 1 into a fraction of the route, measured along the straight
// segments between points. With points at x = 0, 10 and 40 on one line, n = 2 gives 10 / 40 =
// 0.25. Numbers outside the list are clamped to the first or last point.
double route_ratio_at_point(const std::vector<Vector2>& points, int64_t n) {
    if (points.size() < 2) return 0.0;
    const size_t last = points.size() - 1;
    const size_t index = size_t(std::clamp<int64_t>(n - 1, 0, int64_t(last)));
    double total = 0.0, upto = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        const double seg = points[i - 1].distance_to(points[i]);
        total += seg;
        if (i <= index) upto += seg;
    }
    // Catches routes whose points all coincide, and also a NaN total, before the division.
    if (!(total > 0.0)) return 0.0;
    return crowd_clamp(upto / total, 0.0, 1.0);
}

// Default events for a route without its own list. The first matching group wins, so a name
// holding both "food" and "show" gets only the wait.
std::vector<RouteEvent> route_events_by_name(std::string_view name,
                                             const std::vector<Vector2>& points) {
    const std::string n = lower(name);
    if (contains(n, "food") || contains(n, "stand"))
        return {event(0.32, RouteEventType::Wait, 1.2)};
    // With four or more points the animal disappears at the third point and returns at the fourth.
    // With fewer there is no such pair, so a timed hide at 0.64 is used instead.
    if (contains(n, "show") || contains(n, "spectacle")) {
        if (points.size() >= 4)
            return {event(route_ratio_at_point(points, 3), RouteEventType::Hide, 1.4, true),
                    event(route_ratio_at_point(points, 4), RouteEventType::Show)};
        return {event(0.64, RouteEventType::Hide, 1.4)};
    }
    if (contains(n, "slide") || contains(n, "toboggan"))
        return {event(0.38, RouteEventType::SpeedChange, 0.9, false, 1.8)};
    return {};
}

// Sky words are tested before water words, so a name with both gives sky. These are substring
// tests: "air" also matches inside a longer word such as "stairs".
std::string route_habitat_for_name(std::string_view joined_names) {
    const std::string n = lower(joined_names);
    if (contains(n, "sky") || contains(n, "bird") || contains(n, "air")) return "sky";
    if (contains(n, "water") || contains(n, "pond") || contains(n, "river") || contains(n, "aqua"))
        return "water";
    return "land";
}

// Point numbers count from 1, and zero or less means there is no such marker. The hide is
// open-ended only when the show point comes later: hide 3 and show 4 wait for the Show, while hide
// 4 and show 2 give a timed hide of 1.4 s.
std::vector<RouteEvent> marker_route_events(const std::vector<Vector2>& points, int64_t hide,
                                            int64_t show) {
    std::vector<RouteEvent> out;
    hide = std::max<int64_t>(hide, 0);
    show = std::max<int64_t>(show, 0);
    if (hide > 0)
        out.push_back(
            event(route_ratio_at_point(points, hide), RouteEventType::Hide, 1.4, show > hide));
    if (show > 0) out.push_back(event(route_ratio_at_point(points, show), RouteEventType::Show));
    return out;
}

// A list set on the route replaces the name rules completely, so an empty own list means a route
// without events.
std::vector<RouteEvent> CrowdRoute::events() const {
    if (own_events) return *own_events;
    return route_events_by_name(name, points);
}

// The floor of 1.0 keeps the divisions and `fmod` calls that use the length valid for a missing or
// degenerate curve. `random_visible_progress` treats a length of 1.0 or less as a route with no
// room to spread on.
double CrowdRoute::length() const {
    return curve ? std::max(curve->get_baked_length(), 1.0) : 1.0;
}

Vector2 CrowdRoute::position_at(double distance) const {
    return curve ? curve->sample_baked(distance) : Vector2();
}

// The points are kept beside the curve because the name rules compute event positions from them.
// They are copied into the curve before being moved into the route, so the two steps cannot be
// swapped.
CrowdRoute make_route(std::string name, std::vector<Vector2> points) {
    CrowdRoute r;
    r.name = std::move(name);
    r.curve = std::make_shared<engine::Curve2D>();
    for (Vector2 p : points) r.curve->add_point(p);
    r.points = std::move(points);
    r.habitat = route_habitat_for_name(" " + r.name);
    return r;
}

// Builds six routes scaled to the play area: interior points use fractions of its size, while most
// end points use fixed pixel insets. For an area at (0, 100) of size 1000 x 400, the first route
// starts at (20, 100 + 0.58 * 400) = (20, 332).
std::vector<CrowdRoute> default_routes(const Rect2& area, std::string_view primary_route_name) {
    const double w = area.size.x, h = area.size.y;
    const Vector2 o = area.position;
    struct Def {
        const char* name;
        std::vector<Vector2> points;
    };
    const std::vector<Def> defs = {
        {"FoodStandRoute",
         {{20, 0.58 * h}, {0.34 * w, 0.54 * h}, {0.62 * w, 0.62 * h}, {w - 20, 0.56 * h}}},
        {"ShowRoute",
         {{30, 0.35 * h}, {0.36 * w, 0.28 * h}, {0.58 * w, 0.36 * h}, {w - 34, 0.32 * h}}},
        {"SlideRoute",
         {{0.18 * w, 0.14 * h}, {0.42 * w, 0.1 * h}, {0.57 * w, 0.76 * h}, {0.84 * w, 0.66 * h}}},
        {"SkyDriftRoute",
         {{28, 0.16 * h}, {0.26 * w, 0.08 * h}, {0.58 * w, 0.18 * h}, {w - 34, 0.1 * h}}},
        {"WaterCurrentRoute",
         {{24, 0.82 * h}, {0.3 * w, 0.76 * h}, {0.62 * w, 0.86 * h}, {w - 28, 0.78 * h}}},
        {"QuietWalkRoute",
         {{38, 0.46 * h},
          {0.22 * w, 0.4 * h},
          {0.48 * w, 0.5 * h},
          {0.74 * w, 0.42 * h},
          {w - 36, 0.48 * h}}},
    };
    const std::string primary = lower(engine::trim(std::string(primary_route_name)));
    std::vector<CrowdRoute> out;
    for (const Def& d : defs) {
        std::vector<Vector2> pts;
        for (Vector2 p : d.points) pts.push_back(o + p);
        CrowdRoute r = make_route(d.name, std::move(pts));
        r.generated_default = true;
        r.primary = !primary.empty() && lower(d.name) == primary;
        // In a weighted pick over all six routes the primary one gets 8 of 13 entries, as the
        // other five have one each. Without a matching primary name all six are equal.
        r.weight = r.primary ? 8 : 1;
        out.push_back(std::move(r));
    }
    return out;
}

// Drops the records, poses and pending time but leaves `routes` and `settings` as they are, so
// spots can be registered again on the same routes.
void CrowdMotion::clear() {
    route_motion.clear();
    crowd_motion.clear();
    poses.clear();
    motion_accumulator = 0.0;
}

// Grows the list on demand, so spots may register in any order; the index must not be negative.
// Growing can move the storage, which makes references from earlier calls invalid, so don't hold
// one across another call.
SpotPose& CrowdMotion::pose(int spot) {
    if (spot >= int(poses.size())) poses.resize(size_t(spot) + 1);
    return poses[size_t(spot)];
}

std::vector<int> CrowdMotion::routes_for_habitat(std::string_view habitat) const {
    std::vector<int> out;
    for (size_t i = 0; i < routes.size(); ++i)
        if (routes[i].habitat == habitat) out.push_back(int(i));
    return out;
}

// An empty habitat means no habitat filter; `pick_route_spawn_info` relies on this for its second
// attempt.
std::vector<int> CrowdMotion::scene_routes(std::string_view habitat) const {
    std::vector<int> out;
    for (size_t i = 0; i < routes.size(); ++i)
        if (routes[i].scene_route && (habitat.empty() || routes[i].habitat == habitat))
            out.push_back(int(i));
    return out;
}

bool CrowdMotion::is_primary(const CrowdRoute& route) const {
    return route.primary;
}

// Primary routes that come from the scene hide the other primary ones; those are returned only
// when the scene has none. The result is empty when no route is primary.
std::vector<int> CrowdMotion::primary_routes() const {
    std::vector<int> scene, all;
    for (size_t i = 0; i < routes.size(); ++i) {
        if (!is_primary(routes[i])) continue;
        all.push_back(int(i));
        if (routes[i].scene_route) scene.push_back(int(i));
    }
    return scene.empty() ? all : scene;
}

// Widens the search in three steps, without ever returning a primary route: scene routes of the
// habitat, then scene routes of any habitat, then any routes at all. An empty habitat skips the
// first step.
std::vector<int> CrowdMotion::secondary_routes(std::string_view habitat) const {
    auto pick = [&](bool scene_only, std::string_view h) {
        std::vector<int> out;
        for (size_t i = 0; i < routes.size(); ++i) {
            const CrowdRoute& r = routes[i];
            if (is_primary(r) || (scene_only && !r.scene_route)) continue;
            if (!h.empty() && r.habitat != h) continue;
            out.push_back(int(i));
        }
        return out;
    };
    if (!habitat.empty()) {
        std::vector<int> own = pick(true, habitat);
        if (!own.empty()) return own;
    }
    std::vector<int> scene = pick(true, {});
    return scene.empty() ? pick(false, {}) : scene;
}

// Lists each candidate as many times as its weight, held between 1 and 12, then picks one entry.
// Without randomising, the placement index walks the list: with weights 8 and 1, indices 0 to 7
// give the first route, 8 the second and 9 the first again. Returns -1 for no candidates.
int CrowdMotion::pick_weighted_route(const std::vector<int>& candidates, int placement_index,
                                     engine::Random& rng) const {
    std::vector<int> listed;
    for (int c : candidates) {
        const int64_t w = std::clamp<int64_t>(routes[size_t(c)].weight, 1, 12);
        for (int64_t k = 0; k < w; ++k) listed.push_back(c);
    }
    if (listed.empty()) return -1;
    if (settings.randomize_route_spawn)
        return listed[size_t(rng.randi_range(0, int64_t(listed.size()) - 1))];
    const int64_t n = int64_t(listed.size());
    // The second modulo keeps the index valid for a negative placement: with n = 9, -1 becomes 8.
    return listed[size_t(((int64_t(placement_index) % n) + n) % n)];
}

// Replays the events up to a distance to tell whether an animal starting there would be inside an
// open-ended hide. With such a hide at 0.5 and a Show at 0.8, 0.6 is hidden and 0.9 visible. Timed
// hides are ignored, since they depend on time and not on place.
bool CrowdMotion::route_visible_at(const CrowdRoute& route, const std::vector<RouteEvent>& events,
                                   double distance) {
    if (events.empty()) return true;
    const double r = crowd_clamp(distance / route.length(), 0.0, 1.0);
    bool visible = true;
    for (const RouteEvent& e : events) {
        if (e.at > r) continue;
        if (e.type == RouteEventType::Hide && e.until_show) visible = false;
        if (e.type == RouteEventType::Show) visible = true;
    }
    return visible;
}

// Tries 16 random distances and takes the first visible one. After that it accepts any distance,
// so the result can still lie in a hidden stretch, but the loop is bounded even for a route that
// is hidden almost everywhere.
double CrowdMotion::random_visible_progress(const CrowdRoute& route,
                                            const std::vector<RouteEvent>& events,
                                            engine::Random& rng) {
    const double length = route.length();
    if (length <= 1.0) return 0.0;
    for (int i = 0; i < 16; ++i) {
        const double d = rng.randf() * length;
        if (route_visible_at(route, events, d)) return d;
    }
    return rng.randf() * length;
}

// The group selects the candidates: "primary" ignores the habitat, "secondary" uses the widening
// search, and any other value takes scene routes of the habitat, then all scene routes. Returns
// nothing when no candidate is left, so the caller must be ready to place the animal otherwise.
std::optional<CrowdMotion::RouteStartInfo> CrowdMotion::pick_route_spawn_info(
    std::string_view habitat, int placement_index, std::string_view group,
    engine::Random& rng) const {
    std::vector<int> candidates;
    if (group == "primary")
        candidates = primary_routes();
    else if (group == "secondary")
        candidates = secondary_routes(habitat);
    else {
        candidates = scene_routes(habitat);
        if (candidates.empty()) candidates = scene_routes();
    }
    if (candidates.empty()) return std::nullopt;
    const int route = pick_weighted_route(candidates, placement_index, rng);
    if (route < 0) return std::nullopt;
    const CrowdRoute& r = routes[size_t(route)];
    RouteStartInfo info;
    info.route = route;
    info.progress = random_visible_progress(r, r.events(), rng);
    info.position = r.position_at(info.progress);
    return info;
}

// Writes the record's current state to its pose. `previous` serves only to find the horizontal
// direction of travel; when no facing results from it, the pose keeps its last mirroring, so a
// waiting animal does not turn.
void CrowdMotion::place_on_route(RouteMotionRecord& r, double previous) {
    const CrowdRoute& route = routes[size_t(r.route)];
    SpotPose& p = pose(r.spot);
    const Vector2 before = route.position_at(previous);
    p.position = route.position_at(r.progress);
    p.z_index = CrowdLayout::visual_z_index(p.position, r.z_bias);
    p.visible = !r.hidden;
    if (auto m = mirrored_for_velocity(p.position.x - before.x, r.faces_right)) p.mirrored = m;
}

// An invalid route index asks for a weighted pick, first among routes of the animal's habitat and
// then among all; a negative progress asks for a random visible start. On false no record or pose
// has been touched.
bool CrowdMotion::register_route_motion(int spot, const MotionAnimal& animal, engine::Random& rng,
                                        int route, double progress) {
    if (!settings.animate_crowd || routes.empty()) return false;
    if (route < 0 || route >= int(routes.size())) {
        std::vector<int> candidates = routes_for_habitat(animal.habitat);
        if (candidates.empty())
            for (size_t i = 0; i < routes.size(); ++i) candidates.push_back(int(i));
        route = pick_weighted_route(candidates, spot, rng);
    }
    if (route < 0 || !routes[size_t(route)].curve) return false;
    const CrowdRoute& r = routes[size_t(route)];
    RouteMotionRecord rec;
    rec.spot = spot;
    rec.route = route;
    rec.length = r.length();
    rec.events = r.events();
    // One flag per event, in the same order; `apply_route_events` indexes both lists together, so
    // they must stay the same length.
    rec.triggered.assign(rec.events.size(), false);
    rec.progress = progress >= 0.0 ? std::min(progress, rec.length)
                                   : random_visible_progress(r, rec.events, rng);
    rec.speed_base = rng.randf_range(settings.route_speed_min, settings.route_speed_max) *
                     (animal.target ? 0.82 : 1.0);
    // A timed hide ends with a jump of 14% of the route, so on a 500-pixel route the animal
    // reappears 70 pixels further on.
    rec.hide_jump = 0.14 * rec.length;
    rec.faces_right = animal.faces_right;
    rec.z_bias = animal.z_bias;
    rec.target = animal.target;
    SpotPose& p = pose(spot);
    p.position = r.position_at(rec.progress);
    p.z_index = CrowdLayout::visual_z_index(p.position, rec.z_bias);
    p.visible = true;
    route_motion.push_back(std::move(rec));
    return true;
}

// Registers an animal that sways around a fixed point. A locked scene point uses fixed amplitudes;
// otherwise the bob grows with depth and the drift is drawn at random, which takes one more draw
// from the generator. The target bobs at 65%.
void CrowdMotion::register_static_motion(int spot, const MotionAnimal& animal, Vector2 position,
                                         bool locked, const Rect2& bounds, engine::Random& rng) {
    if (!settings.animate_crowd) return;
    CrowdMotionRecord rec;
    rec.kind = CrowdMotionKind::Static;
    rec.spot = spot;
    rec.base_position = position;
    rec.base_y = position.y;
    rec.x = position.x;
    const double t = animal.target ? 0.65 : 1.0;
    if (locked && settings.lock_scene_spawn_point_motion) {
        rec.bob_amplitude = settings.locked_static_spot_bob_amplitude * t;
        rec.drift_amplitude = settings.locked_static_spot_drift_amplitude;
    } else {
        rec.bob_amplitude = std::lerp(settings.static_spot_bob_amplitude_min,
                                      settings.static_spot_bob_amplitude_max, animal.depth) *
                            t;
        rec.drift_amplitude = rng.randf_range(settings.static_spot_drift_amplitude_min,
                                              settings.static_spot_drift_amplitude_max);
    }
    rec.phase = rng.randf_range(0.0, 2.0 * std::numbers::pi);
    rec.bob_speed = rng.randf_range(settings.static_spot_animation_speed_min,
                                    settings.static_spot_animation_speed_max);
    rec.bounds = bounds;
    rec.scene_point_locked = locked;
    rec.faces_right = animal.faces_right;
    rec.z_bias = animal.z_bias;
    rec.target = animal.target;
    SpotPose& p = pose(spot);
    p.position = position;
    p.z_index = CrowdLayout::visual_z_index(position, rec.z_bias);
    p.mirrored = rng.randf() < 0.5;
    crowd_motion.push_back(rec);
}

// Builds a personal box around the start and cuts it to the padded lane, or to the padded safe
// rectangle for the target. If padding leaves less than 80 x 60, the whole lane is returned. If
// the cut leaves less than 24 x 8, as for a start near or beyond an edge, the padded rectangle is
// used instead.
Rect2 CrowdMotion::motion_bounds(Vector2 position, const Rect2& lane, const Rect2& safe,
                                 bool target, double depth) {
    const Rect2 start = target ? safe : lane;
    const Rect2 shrunk(start.position + Vector2(MOTION_BOUNDS_PADDING, MOTION_BOUNDS_PADDING),
                       start.size - Vector2(2 * MOTION_BOUNDS_PADDING, 2 * MOTION_BOUNDS_PADDING));
    if (shrunk.size.x < 80.0 || shrunk.size.y < 60.0) return lane;
    const double half_w =
        std::lerp(PERSONAL_MOTION_HALF_WIDTH_MIN, PERSONAL_MOTION_HALF_WIDTH_MAX, depth) *
        (target ? 0.72 : 1.0);
    const double half_h =
        std::min(PERSONAL_MOTION_HALF_HEIGHT, std::max(0.22 * shrunk.size.y, 8.0));
    const Rect2 box(position - Vector2(half_w, half_h), Vector2(2 * half_w, 2 * half_h));
    const Rect2 both = box.intersection(shrunk);
    if (both.size.x < 24.0 || both.size.y < 8.0) return shrunk;
    return both;
}

// Multiplies a random base speed by factors for the animal's own range, habitat, species and
// target role. With a base of 20, a raw speed of 40 (factor 0.5), land and "renard", this gives 20
// * 0.5 * 0.92 * 1.24 = 11.4. With "tortue_terre" it gives 3.3, which the final clamp raises to 4.
double CrowdMotion::motion_speed(const MotionAnimal& a, engine::Random& rng) const {
    double lo = a.speed_min, hi = a.speed_max;
    // Accepts a range given in reverse order, so the draw below has its lower bound first.
    if (hi < lo) std::swap(lo, hi);
    const double raw = rng.randf_range(lo, hi);
    const double normalised = crowd_clamp(raw / 80.0, 0.36, 1.22);
    const double speed = rng.randf_range(settings.motion_speed_min, settings.motion_speed_max) *
                         normalised * habitat_speed(a.habitat) * animal_speed(a.id) *
                         (a.target ? 0.82 : 1.0);
    return crowd_clamp(speed, 4.0, 38.0);
}

// Registers an animal that walks left and right inside its own bounds. Speed pulse and bob get
// separate random phases and rates, so neighbours do not move in step. The start position is
// stored as given; the first update brings it inside the bounds.
void CrowdMotion::register_crowd_motion(int spot, const MotionAnimal& animal, Vector2 position,
                                        const Rect2& lane, const Rect2& safe, engine::Random& rng) {
    if (!settings.animate_crowd) return;
    CrowdMotionRecord rec;
    rec.kind = CrowdMotionKind::Free;
    rec.spot = spot;
    rec.bounds = motion_bounds(position, lane, safe, animal.target, animal.depth);
    rec.speed_base = motion_speed(animal, rng);
    rec.direction_x = rng.randf() < 0.5 ? 1.0 : -1.0;
    rec.velocity_x = rec.speed_base * rec.direction_x;
    rec.base_y = position.y;
    rec.x = position.x;
    rec.speed_phase = rng.randf_range(0.0, 2.0 * std::numbers::pi);
    rec.speed_pulse = rng.randf_range(0.38, 0.92);
    rec.speed_variation = rng.randf_range(0.08, 0.24);
    rec.phase = rng.randf_range(0.0, 2.0 * std::numbers::pi);
    rec.bob_speed = rng.randf_range(0.75, 1.45);
    rec.bob_amplitude = std::lerp(3.0, 7.0, animal.depth) * (animal.target ? 0.55 : 1.0);
    rec.faces_right = animal.faces_right;
    rec.z_bias = animal.z_bias;
    rec.target = animal.target;
    SpotPose& p = pose(spot);
    p.position = position;
    p.z_index = CrowdLayout::visual_z_index(position, rec.z_bias);
    p.mirrored = mirrored_for_velocity(rec.velocity_x, rec.faces_right);
    crowd_motion.push_back(rec);
}

// Fires each event whose distance lies in the step just made. On a wrapped step the range has two
// parts: with length 100, previous 98 and next 3, events at 99 and at 2 both count. Both ends are
// inclusive, and the flags stop an event on a step boundary from firing twice.
void CrowdMotion::apply_route_events(RouteMotionRecord& r, double previous, double next,
                                     bool wrapped) {
    for (size_t i = 0; i < r.events.size(); ++i) {
        if (r.triggered[i]) continue;
        const RouteEvent& e = r.events[i];
        const double at = e.at * r.length;
        const bool crossed =
            wrapped ? (previous <= at || at <= next) : (previous <= at && at <= next);
        if (!crossed) continue;
        r.triggered[i] = true;
        switch (e.type) {
            case RouteEventType::Wait:
                r.wait_timer = std::max(e.duration, 0.1);
                break;
            case RouteEventType::Hide:
                r.hide_timer = e.until_show ? INF : std::max(e.duration, 0.1);
                r.hidden = true;
                break;
            case RouteEventType::Show:
                // Clearing `hidden` here together with the timer means the next update sees no
                // expired hide, so an animal brought back by a Show appears in place, without the
                // jump.
                r.hide_timer = 0.0;
                r.hidden = false;
                break;
            case RouteEventType::SpeedChange:
                r.speed_multiplier = std::max(e.multiplier, 0.1);
                r.speed_timer = std::max(e.duration, 0.1);
                break;
            case RouteEventType::Other:
                break;
        }
    }
}

// Per record the order is timers, end of hide, wait, movement, events, pose. Events run after the
// movement, so a wait or speed change takes effect from the next update.
void CrowdMotion::update_route_motion(double d, bool frozen) {
    if (!settings.animate_crowd || frozen || route_motion.empty()) return;
    // Runs backwards so that erasing a record whose route is gone does not shift the ones still to
    // be visited.
    for (size_t k = route_motion.size(); k-- > 0;) {
        RouteMotionRecord& r = route_motion[k];
        if (r.route < 0 || r.route >= int(routes.size()) || !routes[size_t(r.route)].curve) {
            route_motion.erase(route_motion.begin() + std::ptrdiff_t(k));
            continue;
        }
        r.wait_timer = std::max(r.wait_timer - d, 0.0);
        r.hide_timer = std::max(r.hide_timer - d, 0.0);
        r.speed_timer = std::max(r.speed_timer - d, 0.0);
        if (r.speed_timer <= 0.0) r.speed_multiplier = 1.0;
        const double before_jump = r.progress;
        // Only timed hides get here. The animal keeps moving while hidden, unless it waits, and
        // then skips ahead; `fmod` carries the jump past the end back to the start.
        if (r.hide_timer <= 0.0 && r.hidden) {
            r.hidden = false;
            r.progress = std::fmod(r.progress + r.hide_jump, r.length);
        }
        if (r.wait_timer > 0.0) {
            place_on_route(r, before_jump);
            continue;
        }
        // Read after the jump, so the skipped stretch counts neither as travel for the events nor
        // for the facing.
        const double previous = r.progress;
        double next = previous + r.speed_base * r.speed_multiplier * d;
        bool wrapped = false;
        if (next >= r.length) {
            if (settings.route_paths_loop) {
                next = std::fmod(next, r.length);
                // A new lap makes the events available again. This must come before
                // `apply_route_events`, or events just past the start would still be marked as
                // done.
                std::fill(r.triggered.begin(), r.triggered.end(), false);
                wrapped = true;
            } else {
                // Without looping the animal stops at the end and its record stays, with its
                // timers still running.
                next = r.length;
            }
        }
        r.progress = next;
        apply_route_events(r, previous, next, wrapped);
        place_on_route(r, previous);
    }
}

// Saves work by moving the crowd only once enough time has gathered, at least 0.016 s whatever the
// setting.
void CrowdMotion::update_crowd_motion(double d, bool frozen) {
    if (!settings.animate_crowd || frozen || crowd_motion.empty()) return;
    motion_accumulator += d;
    if (motion_accumulator < std::max(settings.motion_update_interval, 0.016)) return;
    // After a long stall the crowd moves by at most 0.08 s: with 0.2 s gathered, the other 0.12 s
    // is dropped. This keeps animals from leaping across their bounds.
    const double step = std::min(motion_accumulator, 0.08);
    motion_accumulator = 0.0;
    for (size_t k = crowd_motion.size(); k-- > 0;) {
        CrowdMotionRecord& r = crowd_motion[k];
        SpotPose& p = pose(r.spot);
        if (r.kind == CrowdMotionKind::Static) {
            r.phase += step * r.bob_speed;
            // The sideways wave runs at 0.71 of the vertical rate, so the animal traces a changing
            // loop and not a straight line.
            p.position = r.base_position + Vector2(std::sin(0.71 * r.phase) * r.drift_amplitude,
                                                   std::sin(r.phase) * r.bob_amplitude);
            // The drawing order uses the resting height, not the bobbing one, so neighbours do not
            // swap in front of each other with each bob.
            p.z_index = CrowdLayout::visual_z_index({p.position.x, r.base_position.y}, r.z_bias);
            continue;
        }
        r.speed_phase += step * r.speed_pulse;
        const double dir = std::abs(r.direction_x) < 0.01 ? 1.0 : r.direction_x;
        // The variation is drawn between 0.08 and 0.24, so the bracket stays between 0.76 and 1.24
        // and the speed never changes sign by itself; only the edges turn an animal round.
        r.velocity_x = dir * r.speed_base * (1.0 + std::sin(r.speed_phase) * r.speed_variation);
        r.phase += step * r.bob_speed;
        r.x += r.velocity_x * step;
        const double left = r.bounds.position.x, right = r.bounds.position.x + r.bounds.size.x;
        // At an edge the position is pulled back to it and the velocity is forced inward, so an
        // animal that starts outside its bounds also heads back in and does not flip at each step.
        if (r.x <= left) {
            r.x = left;
            r.direction_x = 1.0;
            r.velocity_x = std::abs(r.velocity_x);
        } else if (r.x >= right) {
            r.x = right;
            r.direction_x = -1.0;
            r.velocity_x = -std::abs(r.velocity_x);
        } else {
            r.direction_x = dir;
        }
        const double y = crowd_clamp(r.base_y + std::sin(r.phase) * r.bob_amplitude,
                                     r.bounds.position.y, r.bounds.position.y + r.bounds.size.y);
        p.position = {r.x, y};
        p.z_index = CrowdLayout::visual_z_index({r.x, r.base_y}, r.z_bias);
        if (auto m = mirrored_for_velocity(r.velocity_x, r.faces_right)) p.mirrored = m;
    }
}

// Reads the primary flag from the route itself, since the record stores only the index; changing a
// route's flag therefore changes this count at once.
int CrowdMotion::route_record_count(bool primary) const {
    int n = 0;
    for (const RouteMotionRecord& r : route_motion)
        if (r.route >= 0 && routes[size_t(r.route)].primary == primary) ++n;
    return n;
}

int CrowdMotion::crowd_record_count(CrowdMotionKind kind) const {
    int n = 0;
    for (const CrowdMotionRecord& r : crowd_motion)
        if (r.kind == kind) ++n;
    return n;
}

}  // namespace pelko::find_animal
