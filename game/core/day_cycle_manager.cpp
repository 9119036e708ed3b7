/*
 * Runs the game day: elapsed seconds give the phase, and a dictionary counts how often each daily
 * resource was used. State is loaded from SaveGame at the first call that needs it and is written
 * back on a timer, at nightfall, on a new day and with each resource use. Time moves forward
 * through advance_worldmap_time and stops at night, until start_new_day_after_sleep begins the
 * next day. Signals tell listeners about each of these steps.
 */
#include "game/core/day_cycle_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/core/save_values.h"
#include "game/core/world_day_section.h"

namespace pelko {

namespace {
// Guards load_state against a saved phase that is none of the four; the phase is then worked out
// from the elapsed time.
bool is_phase(const std::string& p) {
    return p == DayCycleManager::PHASE_MORNING || p == DayCycleManager::PHASE_DAY ||
           p == DayCycleManager::PHASE_EVENING || p == DayCycleManager::PHASE_NIGHT;
}

// Reads a stored true as one use and a negative number as none.
int64_t stored_count(const engine::Variant& v) {
    if (v.is_bool()) return v.as_bool() ? 1 : 0;
    return std::max<int64_t>(v.as_int(0), 0);
}

/// A finite, non-negative number of seconds (NaN and negatives give 0).
double safe_seconds(double s) {
    return std::isnan(s) || s < 0.0 ? 0.0 : s;
}
}  // namespace

DayCycleManager::DayCycleManager(DayCycleSettings s) : engine::Node(SERVICE_NAME), settings(s) {}

namespace {
// The autosave interval has no rule here; advance_worldmap_time applies its minimum where it is
// used.
const engine::FieldTable<DayCycleSettings> DAY_TUNING{
    "DayCycleManager",
    {{"day_length_seconds", &DayCycleSettings::day_length_seconds,
      engine::FieldRule::at_least(1.0)},
     {"autosave_interval_seconds", &DayCycleSettings::autosave_interval_seconds}}};
}  // namespace

bool DayCycleManager::set_value(const std::string& key, const engine::Variant& value) {
    if (DAY_TUNING.apply(settings, key, value)) return true;
    return engine::Node::set_value(key, value);
}

// With a length of 600, morning runs up to 120 seconds, day up to 420, evening up to 600, and
// night starts at 600 exactly. The test for night comes first, so the fractions only ever split
// the time before it.
std::string DayCycleManager::phase_for(double t, double length) {
    if (t >= length) return PHASE_NIGHT;
    double p = t / std::max(length, 1.0);
    if (p < 0.2) return PHASE_MORNING;
    if (p < 0.7) return PHASE_DAY;
    return PHASE_EVENING;
}

void DayCycleManager::load_state() {
    const WorldDaySection day = WorldDaySection::from(SaveGame::get_world_day());
    day_index_ = day.day_index;
    elapsed_seconds_ = day.elapsed_seconds;
    daily_resources_ = day.daily_resources;
    // A valid saved phase is kept even if the elapsed time would give another one.
    phase_ =
        is_phase(day.phase) ? day.phase : phase_for(elapsed_seconds_, settings.day_length_seconds);
    // Night and a full clock must go together. A save marked night at 30 seconds is moved to the
    // end of the day, and a clock past the end becomes night.
    if (elapsed_seconds_ >= settings.day_length_seconds || phase_ == PHASE_NIGHT) {
        elapsed_seconds_ = settings.day_length_seconds;
        phase_ = PHASE_NIGHT;
    }
    // Set before emit_time, so a listener that reaches ensure_loaded during the signal does not
    // start a second load.
    loaded_ = true;
    autosave_timer_ = 0.0;
    emit_time();
}

void DayCycleManager::ensure_loaded() {
    if (!loaded_) load_state();
}

Dictionary DayCycleManager::world_day_record() const {
    return WorldDaySection::fields().to_dictionary(
        WorldDaySection{day_index_, elapsed_seconds_, phase_, daily_resources_});
}

bool DayCycleManager::save_state() {
    // Before loading, the members hold only defaults, and writing them would overwrite the
    // player's saved day.
    if (!loaded_) return false;
    autosave_timer_ = 0.0;
    return SaveGame::set_world_day(world_day_record());
}

void DayCycleManager::emit_time() {
    time_changed.emit(day_index_, elapsed_seconds_, phase_);
}

void DayCycleManager::change_phase(const std::string& phase) {
    if (phase == phase_) return;
    // The field changes before the signals, so listeners that ask for the phase get the new one.
    // Nightfall is saved at once because time then stops, and the autosave timer with it.
    phase_ = phase;
    phase_changed.emit(phase_);
    if (phase_ == PHASE_NIGHT) {
        night_started.emit(day_index_);
        save_state();
    }
}

void DayCycleManager::advance_worldmap_time(double delta) {
    ensure_loaded();
    // NaN compares false everywhere: treat it like a non-positive step.
    if (!(delta > 0.0) || phase_ == PHASE_NIGHT) return;
    // The cap lands exactly on the length, which phase_for reads as night: 599.9 plus 0.5 becomes
    // 600 in a day of 600.
    elapsed_seconds_ = std::min(elapsed_seconds_ + delta, settings.day_length_seconds);
    change_phase(phase_for(elapsed_seconds_, settings.day_length_seconds));
    emit_time();
    autosave_timer_ += delta;
    if (autosave_timer_ >=
        std::max(settings.autosave_interval_seconds, MIN_AUTOSAVE_INTERVAL_SECONDS))
        save_state();
}

void DayCycleManager::start_new_day_after_sleep() {
    ensure_loaded();
    // Index, clock and counters are all reset before the first signal, so no listener sees the new
    // morning with yesterday's counts. The phase need not be night, and if it is already morning
    // no phase_changed is sent.
    day_index_ = saturating_add(day_index_, 1);
    elapsed_seconds_ = 0.0;
    daily_resources_.clear();
    change_phase(PHASE_MORNING);
    day_started.emit(day_index_);
    daily_resources_reset.emit(day_index_);
    emit_time();
    save_state();
}

double DayCycleManager::get_day_progress() const {
    // Also catches a NaN length, for which the comparison is false.
    if (!(settings.day_length_seconds > 0.0)) return 0.0;
    return std::clamp(safe_seconds(elapsed_seconds_) / settings.day_length_seconds, 0.0, 1.0);
}

// Like the other const queries, this does not load the save; it answers from what is in memory.
int64_t DayCycleManager::get_daily_resource_count(std::string_view resource_id) const {
    std::string id = engine::trim(resource_id);
    if (id.empty()) return 0;
    return stored_count(daily_resources_.get(id));
}

bool DayCycleManager::is_daily_resource_available(std::string_view resource_id) const {
    std::string id = engine::trim(resource_id);
    return !id.empty() && get_daily_resource_count(id) <= 0;
}

bool DayCycleManager::is_daily_resource_charge_available(std::string_view resource_id,
                                                         int64_t max_count) const {
    std::string id = engine::trim(resource_id);
    // A limit below 1 counts as 1. With a limit of 3, a count of 2 still allows a use and a count
    // of 3 does not.
    return !id.empty() && get_daily_resource_count(id) < std::max<int64_t>(max_count, 1);
}

// Uses one charge and swaps items as a single step. The raised counter travels in the same
// SaveGame call as the removals and additions, and daily_resources_ takes it only once that call
// succeeds. On failure it returns false and sends no signal.
bool DayCycleManager::inventory_transaction(const Dictionary& removals, const Dictionary& additions,
                                            std::string_view resource_id, int64_t max_count) {
    ensure_loaded();
    std::string id = engine::trim(resource_id);
    if (id.empty() || !is_daily_resource_charge_available(id, max_count)) return false;
    Dictionary next = world_day_record();
    Dictionary counters = daily_resources_;
    counters.set(id, whole(saturating_add(get_daily_resource_count(id), 1)));
    next.set("daily_resources", counters);
    if (!SaveGame::inventory_transaction(removals, additions, next)) return false;
    daily_resources_ = std::move(counters);
    // The day record was just written with the transaction, so the autosave interval starts again.
    autosave_timer_ = 0.0;
    daily_resource_consumed.emit(id);
    return true;
}

bool DayCycleManager::consume_daily_resource(std::string_view resource_id) {
    // Empty item lists leave only the counter to change, and the limit of 1 makes a second use on
    // the same day fail.
    return inventory_transaction({}, {}, resource_id, 1);
}

bool DayCycleManager::consume_daily_resource_charge(std::string_view resource_id,
                                                    int64_t max_count) {
    return inventory_transaction({}, {}, resource_id, max_count);
}

void DayCycleManager::set_day_length_for_debug(double seconds) {
    // NaN needs its own test, since std::max with NaN as first argument returns NaN.
    settings.day_length_seconds = std::isnan(seconds) ? 1.0 : std::max(seconds, 1.0);
    if (elapsed_seconds_ >= settings.day_length_seconds) {
        elapsed_seconds_ = settings.day_length_seconds;
        change_phase(PHASE_NIGHT);
    } else {
        // A longer day can end the night: at 600 seconds with a new length of 1200 the fraction is
        // 0.5, so the phase goes back to day and time runs again.
        change_phase(phase_for(elapsed_seconds_, settings.day_length_seconds));
    }
}

void DayCycleManager::reset_day_length() {
    set_day_length_for_debug(DEFAULT_DAY_LENGTH_SECONDS);
}

}  // namespace pelko
