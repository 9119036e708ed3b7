/*
 * Carries one group of aquarium animals from its spawn to its end. setup reads the config, picks a
 * start and builds a sprite and a record per member; it has to run before the first update, since
 * it fills the rects, speeds and targets the steps read. update_group then moves at_ by the rule
 * that state or movement_type selects, and show_swim copies at_ and the facing to the node, so
 * rules and display may run at different rates. shown_ remembers what was last put on the node,
 * which lets a move from outside be told from an undisplayed step. Crossing out, sinking, lunging
 * and losing the last member all end in finish_group, whose removing flag stops later updates.
 */
#include "game/minigames/aquarium/aquarium_animal_group.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/strings.h"
#include "engine/image/texture.h"
#include "game/minigames/aquarium/aquarium_profile.h"

namespace pelko::aquarium {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
// A default crossing starts 118 outside the area and ends beyond 150 outside it. The first
// distance must stay the smaller, or a new group would count as gone before it swam in.
constexpr double EDGE_OUTSIDE = 118.0;
constexpr double LEAVE_OUTSIDE = 150.0;

// Eases in and out with no slope at either end: 0.25 gives about 0.156 and 0.5 gives 0.5. It is
// meant for 0 to 1, so callers clamp first.
double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// A value of another type counts as missing: a number 1 under the key yields the fallback, not
// true.
bool entry_bool(const engine::Dictionary& d, std::string_view key, bool fallback) {
    const engine::Variant* v = d.find(key);
    return v && v->is_bool() ? v->as_bool() : fallback;
}

// The negated comparison also catches NaN, which fails every ordering test. Infinity passes it,
// hence the finite checks. Vectors shorter than about 0.03 count as having no direction.
engine::Vector2 normalized_or_right(engine::Vector2 v) {
    if (!(v.length_squared() > 0.001) || !std::isfinite(v.x) || !std::isfinite(v.y)) {
        return {1.0, 0.0};
    }
    return v.normalized();
}

// The larger side of the picture file, from `texture_source_size` ([w, h] or a 2D vector).
double source_larger_side(const engine::Dictionary& entry) {
    const engine::Variant* v = entry.find("texture_source_size");
    // Zero stands for an unknown size; create_member then applies no compensation.
    if (!v) return 0.0;
    if (v->is_vector2()) return std::max(v->as_vector2().x, v->as_vector2().y);
    if (v->is_array() && v->array().size() >= 2) {
        return std::max(v->array()[0].as_real(0.0), v->array()[1].as_real(0.0));
    }
    return 0.0;
}

}  // namespace

// A generator passed in is borrowed and must outlive the group; without one the group draws from
// its own.
AquariumAnimalGroup::AquariumAnimalGroup(engine::Random* rng)
    : engine::Node2D("AquariumGroup"), rng_(rng ? rng : &own_rng_) {}

// Picks a random height in a band of the zone, as fractions from its top. With a zone at y 100 and
// 400 high, "bottom" gives 380 to 476. Names not listed here, "middle" among them, use 0.30 to
// 0.72.
double AquariumAnimalGroup::depth_height(const std::string& depth) {
    double a = 0.30, b = 0.72;
    if (depth == "surface") a = 0.12, b = 0.32;
    if (depth == "bottom") a = 0.70, b = 0.94;
    if (depth == "back") a = 0.20, b = 0.70;
    return zone_rect.position.y + zone_rect.size.y * uniform(a, b);
}

// The vertical kinds are ruled out first, because their spawn_mode may still name a habitat or
// float zone.
bool AquariumAnimalGroup::patrols_anchor() const {
    if (movement_type == "vertical_pop" || movement_type == "special_event") return false;
    return movement_type == "bottom_crawl" || movement_type == "float" || spawn_mode == "habitat" ||
           spawn_mode == "float_zone";
}

// Later parts lean on earlier ones: the rects come before any position, and the flags before the
// members that copy them. Default positions are drawn even where a later branch ignores them, so
// adding or dropping a draw shifts all later values of a seeded generator.
void AquariumAnimalGroup::setup(const AquariumGroupConfig& config) {
    const engine::Dictionary& entry = config.entry;
    profile_ = config.profile;
    animal_id = engine::trim(config.animal_id);
    zone_id = engine::trim(config.zone_id);
    visual_role = profile_string(profile_, "role");
    population_kind = config.population_kind.empty() ? "ambient" : config.population_kind;
    // A movement named in the config wins over the profile's, and "horizontal" is the last resort.
    // Depth follows the same order.
    movement_type = !config.movement.empty() ? config.movement
                                             : profile_string(profile_, "movement", "horizontal");
    depth_layer =
        !config.depth.empty() ? config.depth : profile_string(profile_, "depth", "middle");
    spawn_mode = profile_string(profile_, "spawn_mode", "transit");
    area_rect = config.area_rect;
    zone_rect = config.has_zone_rect ? config.zone_rect : area_rect;
    // A NaN here would spread into at_ on the first step and stay there, so direction and speed
    // are made finite before use.
    direction = normalized_or_right(config.direction);
    speed = std::isfinite(config.speed) ? config.speed : 40.0;
    source_faces_right_default_ = config.fish_texture_faces_right;
    amplitude = profile_real(profile_, "amplitude", 4.0);
    double wmin = profile_real(profile_, "wiggle_speed_min", 0.35);
    double wmax = profile_real(profile_, "wiggle_speed_max", 0.85);
    group_wiggle_speed = uniform(std::min(wmin, wmax), std::max(wmin, wmax));

    kraken_boss = config.kraken_boss;
    kraken_approach_duration = std::max(config.kraken_approach_duration, 0.1);
    // The approach time is already at least 0.1 here, which keeps the two bounds in order. A fade
    // of 20 with an approach of 15 becomes 15, so the kraken is fully opaque by the time it
    // lunges.
    kraken_fade_in_duration =
        engine::clamp_safe(config.kraken_fade_in_duration, 0.1, kraken_approach_duration);
    kraken_lunge_duration = std::max(config.kraken_lunge_duration, 0.05);
    kraken_lunge_scale_multiplier = std::max(config.kraken_lunge_scale_multiplier, 1.0);
    kraken_start_scale = std::max(config.kraken_start_scale, 0.01);
    // Holding the target at or above the start means the approach cannot shrink the kraken.
    kraken_target_scale = std::max(config.kraken_target_scale, kraken_start_scale);
    kraken_start_z_index = config.kraken_start_z_index;
    kraken_target_z_index = config.kraken_target_z_index;

    // The default start; it also sets the heights of the vertical kinds.
    engine::Vector2 start;
    bool vertical = movement_type == "vertical_pop" || movement_type == "special_event";
    if (vertical) {
        // y grows downwards: the group rises from 86 below the area to a height between 35% and
        // 72% of the zone.
        target_y = uniform(zone_rect.position.y + 0.35 * zone_rect.size.y,
                           zone_rect.position.y + 0.72 * zone_rect.size.y);
        bottom_y = area_rect.end().y + 86.0;
        start = {uniform(zone_rect.position.x + 50.0, zone_rect.end().x - 50.0), bottom_y};
    } else if (movement_type == "horizontal" && spawn_mode == "transit") {
        // The group enters from the side it swims away from: heading right, it starts beyond the
        // left edge.
        start.x = direction.x > 0.0 ? area_rect.position.x - EDGE_OUTSIDE
                                    : area_rect.end().x + EDGE_OUTSIDE;
        start.y = depth_height(depth_layer);
    } else {
        start = {uniform(zone_rect.position.x, zone_rect.end().x), depth_height(depth_layer)};
    }
    anchor_position = config.has_anchor_position
                          ? config.anchor_position
                          : engine::Vector2(uniform(zone_rect.position.x, zone_rect.end().x),
                                            depth_height(depth_layer));

    // The kraken and the patrolling groups choose their own start; a spawn position from the
    // config counts only in the last branch.
    if (kraken_boss) {
        begin_kraken_approach();
    } else if (patrols_anchor()) {
        double x = rng_->randf() < 0.5 ? area_rect.position.x - EDGE_OUTSIDE
                                       : area_rect.end().x + EDGE_OUTSIDE;
        double y = engine::clamp_safe(anchor_position.y + uniform(-18.0, 18.0),
                                      area_rect.position.y + 50.0, area_rect.end().y - 34.0);
        place({x, y});
        // Must follow place, since the heading is measured from at_ to the anchor.
        direction = normalized_or_right(anchor_position - at_);
        entering_anchor = true;
    } else {
        place(config.has_spawn_position ? config.spawn_position : start);
    }
    // The steps swing around base_position, so it has to match the start just chosen.
    base_position = at_;
    // begin_kraken_approach has already set the kraken's draw order, which the config's general
    // one would overwrite.
    if (!kraken_boss) set_z_index(config.z_index);
    group_wiggle = uniform(0.0, TAU);

    // These fields are copied into every member record by create_member, so they must be read
    // before the loop below.
    catchable = entry_bool(entry, "catchable", false);
    rare = entry_bool(entry, "rare", false);
    special = profile_string(entry, "special");
    special_type = profile_string(entry, "special_type");
    returns_to_abyss = entry_bool(entry, "returns_to_abyss", false);
    gives_quest_fish = entry_bool(entry, "gives_quest_fish", true);
    spawn_cooldown_spawns = std::max(profile_int(entry, "spawn_cooldown_spawns", 0), 0);

    layout_spacing_ = profile_real(profile_, "spacing", 42.0);
    // With the default spacing of 42 this gives 13.44; the floor of 8 applies to spacings under
    // 25.
    layout_vertical_spacing_ =
        profile_real(profile_, "vertical_spacing", std::max(0.32 * layout_spacing_, 8.0));
    layout_jitter_ = profile_real(profile_, "jitter", 6.0);

    // The entry overrides the config's facing only when it says so explicitly, and before the
    // members take the value over.
    if (entry_bool(entry, "source_faces_right_explicit", false)) {
        source_faces_right_default_ = entry_bool(entry, "source_faces_right", false);
    }
    int n = std::max(config.group_size, 1);
    for (int i = 0; i < n; ++i) create_member(i, n, entry, config.texture);
    layout_dirty_ = true;
    layout_members();
    orient_members(true);
}

// Adds one entry to each of the five member lists together, because an index must mean the same
// animal in all of them. The early return on a null sprite comes before any push and so keeps them
// in step.
void AquariumAnimalGroup::create_member(int i, int n, const engine::Dictionary& entry,
                                        const std::shared_ptr<const engine::Texture>& texture) {
    (void)n;
    auto* sprite = add_new_child<engine::Sprite2D>("AquariumMember_" + animal_id);
    if (!sprite) return;
    sprite->set_texture(texture);
    double smin = profile_real(entry, "scale_min", 0.06);
    double smax = profile_real(entry, "scale_max", 0.1);
    double compensation = 1.0;
    if (texture) {
        double loaded = std::max(texture->width(), texture->height());
        double source = source_larger_side(entry);
        // Keeps the size on screen when the picture was loaded smaller than its source: a source
        // of 2048 loaded at 512 gives a factor of 4. A source that is unknown or no larger than
        // the loaded picture leaves 1.
        if (loaded > 0.0 && source > loaded) compensation = source / loaded;
    }
    // The factors multiply: a drawn scale of 0.08, neutral profile factors, a variation of 1.0 and
    // a compensation of 4 give 0.32. Member 0 is the leader and has its own multiplier.
    double s = uniform(std::min(smin, smax), std::max(smin, smax)) *
               profile_real(profile_, "scale_multiplier", 1.0) *
               profile_real(profile_,
                            i == 0 ? "leader_scale_multiplier" : "follower_scale_multiplier", 1.0) *
               uniform(0.96, 1.04) * compensation;
    sprite->set_scale({s, s});
    members_.push_back(sprite);
    wiggles_.push_back(uniform(0.0, TAU));
    faces_right_.push_back(source_faces_right_default_);
    offsets_.push_back({});

    auto data = std::make_shared<AquariumMemberData>();
    data->id = animal_id;
    data->title = profile_string(entry, "title", "Poisson");
    data->translation_key = profile_string(entry, "translation_key");
    data->feminine = profile_string(entry, "gender_fr") == "f";
    data->catchable = catchable;
    data->requires_item = profile_string(entry, "requires_item");
    data->rare = rare;
    data->special = special;
    data->special_type = special_type;
    data->touches_required = std::max(profile_int(entry, "touches_required", 1), 1);
    data->gives_quest_fish = gives_quest_fish;
    data->returns_to_abyss = returns_to_abyss;
    data->spawn_cooldown_spawns = spawn_cooldown_spawns;
    data->population_kind = population_kind;
    data->source_faces_right = source_faces_right_default_;
    data->base_scale = {s, s};
    member_data_.push_back(std::move(data));
}

MemberDataRef AquariumAnimalGroup::data_for_member_reference(const engine::Node* member) const {
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i] == member) return member_data_[i];
    }
    return nullptr;
}

// faces_right_ is updated along with the record because orient_members reads that list, not the
// records. A node that is not a member changes nothing.
void AquariumAnimalGroup::set_data_for_member(const engine::Node* member,
                                              const AquariumMemberData& data) {
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i] != member) continue;
        member_data_[i] = std::make_shared<AquariumMemberData>(data);
        faces_right_[i] = data.source_faces_right;
    }
}

bool AquariumAnimalGroup::is_special_encounter() const {
    return special_type == "abyss_boss" || returns_to_abyss;
}

// Sets the rules' position, the remembered one and the node together, so the next
// follow_outside_move finds no difference.
void AquariumAnimalGroup::place(engine::Vector2 p) {
    at_ = p;
    shown_ = p;
    set_position(p);
}

void AquariumAnimalGroup::follow_outside_move() {
    // Moved from outside (a tool, a test): the rules carry on from where it was put.
    const engine::Vector2 now = get_position();
    if (now == shown_) return;
    // Adds the difference instead of taking the node's position, which would lose steps not yet
    // displayed. With shown_ at x 100, at_ at 130 and the node moved to 110, at_ becomes 140.
    at_ += now - shown_;
    shown_ = now;
}

void AquariumAnimalGroup::show_swim() {
    if (removing) return;
    // Must come before place, which would otherwise overwrite a move made from outside.
    follow_outside_move();
    place(at_);
    orient_members(false);
}

bool AquariumAnimalGroup::in_own_scene() const {
    return state == "abyss_returning" ||
           (kraken_boss && (state == "kraken_approach" || state == "kraken_lunge"));
}

void AquariumAnimalGroup::update_group(double delta) {
    // Written as a negation so that a NaN delta is refused along with negative ones; zero passes.
    if (removing || !(delta >= 0.0)) return;
    follow_outside_move();
    if (kraken_boss && (state == "kraken_approach" || state == "kraken_lunge")) {
        step_kraken(delta);
        // The lunge may just have ended the group.
        if (removing) return;
        // The kraken's coming is a scene of its own: it shows at every step.
        show_swim();
    } else if (state == "abyss_returning") {
        step_abyss(delta);
        show_swim();
        return;
    } else if (movement_type == "vertical_pop" || movement_type == "special_event") {
        step_vertical_pop(delta);
    } else if (movement_type == "bottom_crawl") {
        step_crawl(delta);
    } else if (movement_type == "float") {
        step_float(delta);
    } else {
        step_crossing(delta);
    }
    if (removing) return;
    layout_members();
}

// The height is worked out afresh from base_position at each step, so the wave does not pile up
// into a drift.
void AquariumAnimalGroup::step_crossing(double delta) {
    group_wiggle += delta * group_wiggle_speed;
    engine::Vector2 p = at_;
    p.x += direction.x * speed * delta;
    p.y = base_position.y + std::sin(group_wiggle) * amplitude;
    at_ = p;
    // Both sides are tested whatever the heading. With an area from x 0 to 800 the group ends past
    // 950 or below -150.
    if (p.x > area_rect.end().x + LEAVE_OUTSIDE || p.x < area_rect.position.x - LEAVE_OUTSIDE) {
        if (catchable && !members_.empty()) {
            // Set before finish_group, because finished is emitted inside that call and its
            // listeners can then read these values.
            set_meta("escaped_without_capture", true);
            set_meta("escaped_member_count", int64_t(members_.size()));
        }
        finish_group();
    }
}

// The anchor's surroundings cut to the zone. With a spacing of 42 the defaults are 75.6 sideways
// and 41.58 up and down, the latter raised to 42 for floating groups.
engine::Rect2 AquariumAnimalGroup::patrol_rect() const {
    double rx = profile_real(profile_, "anchor_radius", std::max(1.8 * layout_spacing_, 46.0));
    double ry_default = 0.55 * rx;
    if (movement_type == "float") ry_default = std::max(ry_default, 42.0);
    double ry = profile_real(profile_, "anchor_vertical_radius", ry_default);
    double x0 = std::max(anchor_position.x - rx, zone_rect.position.x);
    double x1 = std::min(anchor_position.x + rx, zone_rect.end().x);
    double y0 = std::max(anchor_position.y - ry, zone_rect.position.y);
    double y1 = std::min(anchor_position.y + ry, zone_rect.end().y);
    // An anchor far outside the zone can turn the range inside out. One unit of width keeps the
    // lower bound below the upper one for the clamp in the steps.
    if (!(x1 > x0)) x1 = x0 + 1.0;
    if (!(y1 > y0)) y1 = y0 + 1.0;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Points the direction inwards by setting its sign instead of flipping it, so a group that stays
// on an edge for several steps does not turn back and forth. Callers clamp the position first,
// which puts it exactly on the edge tested here.
void AquariumAnimalGroup::bounce(const engine::Rect2& r, engine::Vector2 pos) {
    engine::Vector2 d = direction;
    if (pos.x <= r.position.x) d.x = std::abs(d.x);
    if (pos.x >= r.end().x) d.x = -std::abs(d.x);
    if (pos.y <= r.position.y) d.y = std::abs(d.y);
    if (pos.y >= r.end().y) d.y = -std::abs(d.y);
    direction = normalized_or_right(d);
}

void AquariumAnimalGroup::draw_patrol_direction() {
    double side = rng_->randf() < 0.5 ? -1.0 : 1.0;
    // Floating groups get a slight slope: right with 0.28 becomes about (0.96, 0.27). Crawling
    // ones stay level.
    direction = movement_type == "float" ? normalized_or_right({side, uniform(-0.28, 0.28)})
                                         : engine::Vector2(side, 0.0);
}

// True when the group reached its anchor this frame (the patrol then runs at once).
bool AquariumAnimalGroup::step_towards_anchor(double delta) {
    // At least one unit per step, so a very slow group still arrives.
    double step = std::max(speed * delta, 1.0);
    engine::Vector2 p = at_;
    // Snapping within the larger of the step and 6 prevents overshooting the anchor and circling
    // it. At speed 40 and a delta of 0.1 the step is 4, so the last 6 units are jumped.
    if (p.distance_to(anchor_position) <= std::max(step, 6.0)) {
        at_ = anchor_position;
        base_position = anchor_position;
        entering_anchor = false;
        draw_patrol_direction();
        return true;
    }
    direction = normalized_or_right(anchor_position - p);
    at_ = p + direction * step;
    base_position = at_;
    return false;
}

// Here the wave is a vertical speed added to the current position, so base_position simply follows
// the group. In step_crawl it is an offset from a fixed height.
void AquariumAnimalGroup::step_float(double delta) {
    if (entering_anchor && !step_towards_anchor(delta)) return;
    group_wiggle += delta * group_wiggle_speed;
    engine::Vector2 p = at_ + direction * speed * delta;
    p.y += std::sin(group_wiggle) * amplitude * delta;
    engine::Rect2 r = patrol_rect();
    p = p.clamp(r.position, r.end());
    at_ = p;
    bounce(r, p);
    base_position = p;
}

void AquariumAnimalGroup::step_crawl(double delta) {
    if (entering_anchor && !step_towards_anchor(delta)) return;
    group_wiggle += delta * group_wiggle_speed;
    engine::Vector2 p = at_;
    p.x += direction.x * speed * delta;
    p.y = base_position.y + std::sin(group_wiggle) * amplitude;
    engine::Rect2 r = patrol_rect();
    p = p.clamp(r.position, r.end());
    at_ = p;
    bounce(r, p);
    // Keeps the resting height, not the swinging p.y; storing the latter would add the wave to
    // itself at every step.
    base_position = {p.x, engine::clamp_safe(base_position.y, r.position.y, r.end().y)};
}

void AquariumAnimalGroup::set_shown(bool shown) {
    set_visible(shown);
    for (engine::Sprite2D* m : members_) m->set_visible(shown);
}

// Runs through up, hold, down and rest, then up again; "active" counts as up on the first step. x
// swings around base_position.x throughout. Special events and special encounters end at the
// bottom instead of resting.
void AquariumAnimalGroup::step_vertical_pop(double delta) {
    group_wiggle += delta * group_wiggle_speed;
    engine::Vector2 p = at_;
    p.x = base_position.x + std::sin(group_wiggle) * amplitude;
    if (state == "active" || state == "up") {
        state = "up";
        set_shown(true);
        p.y -= speed * delta;
        if (p.y <= target_y) {
            p.y = target_y;
            state = "hold";
            state_timer = uniform(0.8, 1.8);
        }
    } else if (state == "hold") {
        set_shown(true);
        p.y += std::sin(1.6 * group_wiggle) * 10.0 * delta;
        state_timer -= delta;
        if (state_timer <= 0.0) state = "down";
    } else if (state == "down") {
        set_shown(true);
        p.y += speed * delta;
        if (p.y >= bottom_y) {
            p.y = bottom_y;
            // The return below skips the common assignment at the end, so the final position is
            // stored here.
            at_ = p;
            if (movement_type == "special_event" || is_special_encounter()) {
                finish_group();
                return;
            }
            set_shown(false);
            state = "rest";
            state_timer = uniform(1.0, 2.8);
        }
    } else {
        set_shown(false);
        state_timer -= delta;
        if (state_timer <= 0.0) {
            target_y = uniform(zone_rect.position.y + 0.35 * zone_rect.size.y,
                               zone_rect.position.y + 0.72 * zone_rect.size.y);
            bottom_y = area_rect.end().y + 86.0;
            p = {uniform(zone_rect.position.x + 50.0, zone_rect.end().x - 50.0), bottom_y};
            // The next step takes x from base_position, so without this the group would rise in
            // its old column.
            base_position = p;
            state = "up";
            group_wiggle = uniform(0.0, TAU);
            set_shown(true);
        }
    }
    at_ = p;
}

void AquariumAnimalGroup::begin_abyss_return() {
    // A second call must not restart a sink that is under way.
    if (state == "abyss_returning" || removing) return;
    state = "abyss_returning";
    abyss_timer_ = 0.0;
    // Takes in any outside move before at_ becomes the start of the sink; later steps are computed
    // from that start.
    follow_outside_move();
    abyss_start_ = at_;
    abyss_target_ = {abyss_start_.x, area_rect.end().y + 150.0};
    direction = {0.0, 1.0};
    // Raises the draw order if needed but does not lower it.
    set_z_index(std::max(get_z_index(), kraken_boss ? kraken_target_z_index : 8));
    engine::Color c = get_modulate();
    // step_abyss fades from full opacity, so a half-faded group is first made opaque; the tint's
    // colours stay.
    c.a = 1.0;
    set_modulate(c);
    // The kraken keeps the scale it has reached, so its sink starts at the size on screen.
    if (!kraken_boss) set_scale({1.0, 1.0});
    abyss_start_scale_ = get_scale().x;
    set_meta("abyss_start_scale", abyss_start_scale_);
    // The records are shared with the screen, which can read from them that the sink has begun.
    for (const MemberDataRef& d : member_data_) d->encounter_state = "abyss_returning";
}

void AquariumAnimalGroup::step_abyss(double delta) {
    abyss_timer_ += delta;
    double t = engine::clamp_safe(abyss_timer_ / ABYSS_DURATION, 0.0, 1.0);
    at_ = abyss_start_ + (abyss_target_ - abyss_start_) * t;
    double s = abyss_start_scale_ * (1.0 - 0.45 * t);
    set_scale({s, s});
    engine::Color c = get_modulate();
    c.a = 1.0 - 0.62 * t;
    set_modulate(c);
    if (t >= 1.0) finish_group();
}

// Called from setup once the rects and kraken values are known. It starts fully transparent near
// the centre and drifts to a point 3% of the area's height below it, 18 for a height of 600.
void AquariumAnimalGroup::begin_kraken_approach() {
    state = "kraken_approach";
    kraken_approach_timer = 0.0;
    engine::Vector2 c = area_rect.center();
    kraken_start_pos_ = c + engine::Vector2(uniform(-18.0, 18.0), uniform(-10.0, 14.0));
    kraken_target_pos_ = c + engine::Vector2(uniform(-10.0, 10.0), 0.03 * area_rect.size.y);
    place(kraken_start_pos_);
    set_scale({kraken_start_scale, kraken_start_scale});
    engine::Color tint = KRAKEN_TINT;
    tint.a = 0.0;
    set_modulate(tint);
    set_z_index(kraken_start_z_index);
}

// The approach runs on three curves: position and draw order ease in and out, opacity follows its
// own shorter clock, and scale grows fastest at first. With the default values, halfway through,
// the draw order is 118 and the scale about 1.03.
void AquariumAnimalGroup::step_kraken(double delta) {
    if (state == "kraken_approach") {
        kraken_approach_timer += delta;
        double t = engine::clamp_safe(kraken_approach_timer / kraken_approach_duration, 0.0, 1.0);
        double e = smooth(t);
        double f =
            smooth(engine::clamp_safe(kraken_approach_timer / kraken_fade_in_duration, 0.0, 1.0));
        double g = 1.0 - std::pow(1.0 - t, 2.35);
        group_wiggle += delta * group_wiggle_speed;
        // The sideways sway weakens to 65% by the end of the approach.
        engine::Vector2 sway(std::sin(1.2 * group_wiggle) * 9.0 * (1.0 - 0.35 * t),
                             std::sin(0.8 * group_wiggle) * 5.0);
        at_ = kraken_start_pos_ + (kraken_target_pos_ - kraken_start_pos_) * e + sway;
        base_position = at_;
        double s = kraken_start_scale + (kraken_target_scale - kraken_start_scale) * g;
        set_scale({s, s});
        engine::Color tint = KRAKEN_TINT;
        tint.a = f;
        set_modulate(tint);
        set_z_index(int(std::lround(kraken_start_z_index +
                                    (kraken_target_z_index - kraken_start_z_index) * e)));
        if (t >= 1.0) {
            state = "kraken_lunge";
            kraken_lunge_timer_ = 0.0;
            // The lunge starts from the place and scale just reached, so nothing jumps. A scale of
            // 1.18 with a multiplier of 2.2 leads to about 2.6. Its first movement comes with the
            // next update.
            lunge_start_pos_ = at_;
            lunge_target_pos_ = area_rect.center();
            lunge_start_scale_ = get_scale().x;
            lunge_target_scale_ = lunge_start_scale_ * kraken_lunge_scale_multiplier;
            set_modulate(KRAKEN_TINT);
            set_z_index(std::max(get_z_index(), kraken_target_z_index + 40));
        }
        return;
    }
    kraken_lunge_timer_ += delta;
    double t = engine::clamp_safe(kraken_lunge_timer_ / kraken_lunge_duration, 0.0, 1.0);
    // Fast at first, then slowing: half the time covers 87.5% of the way.
    double e = 1.0 - std::pow(1.0 - t, 3.0);
    at_ = lunge_start_pos_ + (lunge_target_pos_ - lunge_start_pos_) * e;
    double s = lunge_start_scale_ + (lunge_target_scale_ - lunge_start_scale_) * e;
    set_scale({s, s});
    set_modulate(KRAKEN_TINT);
    if (t >= 1.0) {
        set_meta("kraken_reached_pelko", true);
        finish_group();
    }
}

void AquariumAnimalGroup::layout_members() {
    // A released member is erased from both lists, so the sizes still match and the others keep
    // their places instead of closing the gap.
    if (!layout_dirty_ && offsets_.size() == members_.size()) {
        // The formation is rigid: offsets are kept, only re-applied when rebuilt.
        return;
    }
    layout_dirty_ = false;
    size_t n = members_.size();
    offsets_.assign(n, {});
    double s = direction.x <= -0.01 ? -1.0 : 1.0;
    for (size_t i = 0; i < n; ++i) {
        // Centres the formation on the group's origin: four members get -1.5, -0.5, 0.5 and 1.5.
        double c = double(i) - (double(n) - 1.0) / 2.0;
        double w = wiggles_[i];
        engine::Vector2 offset;
        double nudge;
        if (movement_type == "bottom_crawl" || movement_type == "float") {
            offset = {c * layout_spacing_, 0.0};
            nudge = movement_type == "float"
                        ? std::sin(w + 1.3 * double(i)) * std::min(layout_vertical_spacing_, 10.0)
                        : std::sin(w + 0.6 * double(i)) * std::min(layout_jitter_, 3.0);
        } else {
            // Followers trail behind the leader. Three members heading right at the default
            // spacing sit at x 0, -42 and -84 and y -13.44, 0 and 13.44.
            offset = {-s * layout_spacing_ * double(i), c * layout_vertical_spacing_};
            nudge = std::sin(w) * std::min(layout_jitter_, 3.0);
        }
        offsets_[i] = offset;
        // The nudge goes to the sprite alone; offsets_ keeps the regular formation that
        // member_layout_offsets returns.
        members_[i]->set_position(offset + engine::Vector2(0.0, nudge));
    }
}

void AquariumAnimalGroup::orient_members(bool force) {
    int sign = std::abs(direction.x) < 0.01 ? 0 : (direction.x > 0.0 ? 1 : -1);
    bool vertical = movement_type == "vertical_pop" || movement_type == "special_event";
    if (vertical && force) {
        for (engine::Sprite2D* m : members_) m->set_flip_h(false);
        return;
    }
    // A nearly vertical heading says nothing about left or right, so the members keep the way they
    // face.
    if (sign == 0) return;
    if (!force && sign == last_orientation_sign_) return;
    last_orientation_sign_ = sign;
    for (size_t i = 0; i < members_.size(); ++i) {
        bool faces_right = faces_right_[i];
        // A picture drawn facing right is mirrored when heading left, and one drawn facing left
        // when heading right.
        members_[i]->set_flip_h(faces_right ? sign < 0 : sign > 0);
    }
}

engine::Sprite2D* AquariumAnimalGroup::release_member_for_capture(engine::Node* member) {
    auto it = std::find(members_.begin(), members_.end(), member);
    if (it == members_.end()) return nullptr;
    size_t i = size_t(it - members_.begin());
    engine::Sprite2D* sprite = *it;
    // All five lists drop the same index, or the remaining members would take over each other's
    // records.
    members_.erase(it);
    member_data_.erase(member_data_.begin() + long(i));
    wiggles_.erase(wiggles_.begin() + long(i));
    faces_right_.erase(faces_right_.begin() + long(i));
    offsets_.erase(offsets_.begin() + long(i));
    if (sprite->get_parent() == this && get_parent()) {
        // The engine's reparent keeps the local transform, so carry the on-screen look over:
        // place, scale, mirror, draw order and the group's tint.
        engine::Transform2D global = sprite->get_global_transform();
        // Place, draw order, tint and visibility depend on the group, so all are read before the
        // sprite changes parent. The draw order is then made absolute, since the sum already
        // includes the group's part.
        int z = get_effective_z() + sprite->get_z_index();
        engine::Color tint = get_modulate() * sprite->get_modulate();
        bool visible = sprite->is_visible_in_tree();
        sprite->reparent(get_parent());
        auto* parent_item = dynamic_cast<engine::CanvasItem*>(sprite->get_parent());
        engine::Transform2D parent_global =
            parent_item ? parent_item->get_global_transform() : engine::Transform2D();
        // Undoing the new parent's transform gives the local one that leaves the sprite where it
        // was. A parent that is not a canvas item counts as having no transform.
        sprite->set_transform(parent_global.affine_inverse() * global);
        sprite->set_z_as_relative(false);
        sprite->set_z_index(z);
        sprite->set_modulate(tint);
        sprite->set_visible(visible);
    }
    // Comes after the reparent, so that a sprite handed to the parent is no longer a child when
    // the group is freed.
    if (members_.empty()) finish_group();
    return sprite;
}

void AquariumAnimalGroup::finish_group() {
    if (removing) return;
    // Set before the signal, so a listener that calls back into the group cannot end it twice.
    // update_group still reads this flag after the call returns, so the node must not be deleted
    // on the spot.
    removing = true;
    finished.emit(this);
    queue_free();
}

}  // namespace pelko::aquarium
