#pragma once
// DayCycleManager: the world's day. Time advances only when the world map feeds it frame
// time; the day runs for `day_length_seconds` and then stays night until the heroine sleeps.
// Its state is the save's `world_day` section, written every `autosave_interval_seconds` of
// world time, at nightfall, after sleep, and with every daily resource transaction.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"

namespace pelko {

/// Tuning of the world clock.
struct DayCycleSettings {
    /// World seconds from morning to night.
    double day_length_seconds = 1200.0;
    /// World seconds between autosaves; never below 0.25.
    double autosave_interval_seconds = 2.0;
};

/// The service node "DayCycleManager" under the tree's root; loads its state when it starts.
class DayCycleManager : public engine::Node {
  public:
    static constexpr const char* PHASE_MORNING = "morning";
    static constexpr const char* PHASE_DAY = "day";
    static constexpr const char* PHASE_EVENING = "evening";
    static constexpr const char* PHASE_NIGHT = "night";
    /// Default length of a day (world seconds).
    static constexpr double DEFAULT_DAY_LENGTH_SECONDS = 1200.0;
    /// Shortest autosave interval (world seconds).
    static constexpr double MIN_AUTOSAVE_INTERVAL_SECONDS = 0.25;

    /// The service's name under the root.
    static constexpr const char* SERVICE_NAME = "DayCycleManager";

    explicit DayCycleManager(DayCycleSettings settings = {});

    /// Scene values: "day_length_seconds" and "autosave_interval_seconds" (reals).
    bool set_value(const std::string& key, const engine::Variant& value) override;

    DayCycleSettings settings;

    /// Reads the clock from the save (which rewrites it, creating it on a first run).
    void load_state();
    /// Writes the world day record; nothing before the first load. The write's result.
    bool save_state();
    /// Advances the clock by `delta` world seconds (the world map's frame time).
    void advance_worldmap_time(double delta);
    /// Begins the next day (callers do so only at night).
    void start_new_day_after_sleep();

    bool is_night() const { return phase_ == PHASE_NIGHT; }
    const std::string& get_phase() const { return phase_; }
    int64_t get_day_index() const { return day_index_; }
    double get_elapsed_seconds() const { return elapsed_seconds_; }
    /// Elapsed time over the day length, 0..1 (0 when the length is 0 or less).
    double get_day_progress() const;
    /// True when the state has been read from the save.
    bool is_loaded() const { return loaded_; }

    /// False for a blank id; true when today's count is 0 or less.
    bool is_daily_resource_available(std::string_view resource_id) const;
    /// False for a blank id; true when today's count is below max(max_count, 1).
    bool is_daily_resource_charge_available(std::string_view resource_id, int64_t max_count) const;
    /// Today's uses of a resource (true 1, false 0, numbers truncated, else 0).
    int64_t get_daily_resource_count(std::string_view resource_id) const;
    /// One use of a daily resource together with an item change, in one save.
    bool inventory_transaction(const engine::Dictionary& removals,
                               const engine::Dictionary& additions, std::string_view resource_id,
                               int64_t max_count = 1);
    bool consume_daily_resource(std::string_view resource_id);
    bool consume_daily_resource_charge(std::string_view resource_id, int64_t max_count);

    /// Changes the day length for tuning (at least 1 second).
    void set_day_length_for_debug(double seconds);
    void reset_day_length();

    /// The state as the save's `world_day` record.
    engine::Dictionary world_day_record() const;
    /// Phase of an elapsed time for a day length.
    static std::string phase_for(double elapsed, double day_length);

    /// (day_index, elapsed_seconds, phase) after every load, advance and new day.
    engine::Signal<int64_t, double, std::string> time_changed;
    /// The new phase.
    engine::Signal<std::string> phase_changed;
    /// The day number, when the phase becomes night, just before the save.
    engine::Signal<int64_t> night_started;
    /// The new day number, after sleep.
    engine::Signal<int64_t> day_started;
    /// The new day number, after sleep once the counters are cleared.
    engine::Signal<int64_t> daily_resources_reset;
    /// The trimmed resource id, after a daily transaction was saved.
    engine::Signal<std::string> daily_resource_consumed;

  protected:
    void _ready() override { load_state(); }

  private:
    void change_phase(const std::string& phase);
    void emit_time();
    void ensure_loaded();

    int64_t day_index_ = 1;
    double elapsed_seconds_ = 0.0;
    std::string phase_ = PHASE_MORNING;
    engine::Dictionary daily_resources_;
    double autosave_timer_ = 0.0;
    bool loaded_ = false;
};

}  // namespace pelko
