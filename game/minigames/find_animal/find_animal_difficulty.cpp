/*
 * Turns the stored level and its tuning values into a crowd size and a factor for picture sizes.
 * The level is bounded to its range and counted in steps above the lowest level; the steps then
 * add animals and shrink pictures. Results are computed afresh from the settings on each call, and
 * only change_difficulty writes them.
 */
#include "game/minigames/find_animal/find_animal_difficulty.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math.h"

namespace pelko::find_animal {

namespace {

// Saturating helpers: levels and counts come from scene properties a hand can edit.
int64_t sat_add(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

// An overflowing product has no zero factor, so the two signs alone tell which limit to return.
int64_t sat_mul(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min()
                                  : std::numeric_limits<int64_t>::max();
    return r;
}

int64_t sat_sub(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

// The lower bound is tested first, so it wins when the bounds are swapped, a case std::clamp
// leaves undefined.
int64_t lower_first_clamp(int64_t v, int64_t lo, int64_t hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace

// Taking the smaller bound keeps lo <= hi for std::clamp even when the two settings are swapped.
int64_t FindAnimalDifficulty::lowest_level() const {
    return std::min(settings.difficulty_min_level, settings.difficulty_max_level);
}

int64_t FindAnimalDifficulty::highest_level() const {
    return std::max(settings.difficulty_min_level, settings.difficulty_max_level);
}

int64_t FindAnimalDifficulty::level_in_use() const {
    return std::clamp(settings.difficulty_level, lowest_level(), highest_level());
}

// With the default settings, level 4 is 3 steps up: 18 + 3 * 6 = 36 animals.
int64_t FindAnimalDifficulty::difficulty_choice_count() const {
    const int64_t steps = sat_sub(level_in_use(), lowest_level());
    const int64_t per_level = std::max<int64_t>(settings.difficulty_animals_per_level, 0);
    return std::max<int64_t>(sat_add(settings.visible_animal_count, sat_mul(steps, per_level)), 2);
}

// Five markers ask for 2 * 5 + 1 = 11 animals.
int64_t FindAnimalDifficulty::required_scene_choice_count(const RoundSizeContext& ctx) const {
    const int64_t cap = std::clamp<int64_t>(settings.static_spot_animal_cap, 0, 12);
    if (settings.fill_all_static_spots && cap > 0 && ctx.primary_route_distribution &&
        ctx.static_marker_count > 0)
        return sat_add(sat_mul(2, ctx.static_marker_count), 1);
    return 2;
}

// The order matters: the marker raise may pass crowd_count_max, while spawn points and eligible
// animals cut afterwards. The final floor of 2 holds even with one eligible animal, so the caller
// must count what it really gets.
int64_t FindAnimalDifficulty::round_choice_count(const RoundSizeContext& ctx) const {
    int64_t count = lower_first_clamp(difficulty_choice_count(), settings.crowd_count_min,
                                      settings.crowd_count_max);
    if (settings.add_animals_for_static_spots)
        count = std::max(count, required_scene_choice_count(ctx));
    if (settings.scene_spawn_points_take_priority && ctx.scene_spawn_point_count >= 2 &&
        !ctx.primary_route_distribution)
        count = std::min(count, ctx.scene_spawn_point_count);
    count = std::min(count, ctx.eligible_animal_count);
    return std::max<int64_t>(count, 2);
}

// By default level 4 gives 1 - 3 * 0.075 = 0.775, and level 8 gives 0.475, lifted to 0.48.
double FindAnimalDifficulty::difficulty_size_multiplier() const {
    const int64_t steps = sat_sub(level_in_use(), lowest_level());
    if (steps <= 0) return 1.0;
    const double floor = engine::clamp_safe(settings.difficulty_size_min_multiplier, 0.12, 1.0);
    const double reduction = std::max(settings.difficulty_size_reduction_per_level, 0.0);
    const double factor = 1.0 - double(steps) * reduction;
    // NaN tuning values fall back to the floor rather than spreading into every size.
    if (!(factor == factor)) return floor;
    return engine::clamp_safe(factor, std::isnan(floor) ? 0.12 : floor, 1.0);
}

bool FindAnimalDifficulty::change_difficulty(int step) {
    // The step starts from the bounded level but is compared with the stored one.
    const int64_t next = std::clamp(sat_add(level_in_use(), step), lowest_level(), highest_level());
    if (next == settings.difficulty_level) return false;
    settings.difficulty_level = next;
    return true;
}

bool FindAnimalDifficulty::can_decrease(bool controls_enabled) const {
    return controls_enabled && level_in_use() > lowest_level();
}

bool FindAnimalDifficulty::can_increase(bool controls_enabled) const {
    return controls_enabled && level_in_use() < highest_level();
}

}  // namespace pelko::find_animal
