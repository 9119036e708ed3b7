#pragma once
// AquariumGame: the aquarium screen. Groups of aquatic animals swim across the water and the
// child catches them by tapping; catching fast speeds the water up, letting fish go slows it
// down, and after enough good catches the kraken comes and is driven back with fish.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/node2d.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "game/core/scene_paths.h"
#include "game/minigames/aquarium/aquarium_animal_group.h"
#include "game/minigames/aquarium/aquarium_kraken_rules.h"
#include "game/minigames/aquarium/aquarium_population.h"
#include "game/minigames/aquarium/aquarium_population_scheduler.h"
#include "game/minigames/aquarium/aquarium_progression.h"
#include "game/ui/frame_pace.h"

namespace engine {
class CanvasLayer;
class Camera2D;
class ColorRect;
class Control;
class Label;
class Button;
}  // namespace engine

namespace pelko {
class AnimalGameplayDatabase;
}

namespace pelko::aquarium {

/// The screen's own tuning values.
struct AquariumScreenSettings {
    std::string return_scene_path = scene_paths::WORLD_MAP;
    bool debug_aquarium = false;
    double fish_margin = 42.0;
    double fish_bottom_reserved = 72.0;
    int max_catchable_fish = 12;
    double catch_radius = 62.0;
    double bubble_interval = 0.1;
    int max_active_bubbles = 96;
    double capture_fade_duration = 0.18;
    int bubble_load_reduction_start = 70;
    int minimum_bubbles_per_effect = 4;
    int escaped_fish_score_penalty = 1;
    double escaped_fish_feedback_cooldown = 1.2;
    bool fish_texture_faces_right = false;
};

/// Every tuning value of the screen, in its four blocks.
struct AquariumGameSettings {
    AquariumScreenSettings screen;
    AquariumPopulationSettings population;
    AquariumProgressionSettings progression;
    AquariumKrakenSettings kraken;
};

/// Applies one scene value by key; false for a key no block knows.
bool apply_aquarium_setting(AquariumGameSettings& settings, const std::string& key,
                            const engine::Variant& value);

struct AquariumBubble {
    engine::Vector2 pos;
    double radius = 4.0;
    double speed = 35.0;
    double life = 0.8;
    double age = 0.0;
    double drift = 0.0;
};

/// The tinted water and its light bands, under everything at draw order 0 and above.
class AquariumWater : public engine::Node2D {
  public:
    AquariumWater() : engine::Node2D("AquariumWater") {}

  protected:
    void _draw() override;
};

class AquariumGame : public engine::Node2D,
                     public engine::InputHandler,
                     private AquariumPopulationHost {
  public:
    static constexpr double POPULATION_MAINTENANCE_STEP = 0.25;
    static const std::vector<std::string>& music_playlist();

    AquariumGame();
    ~AquariumGame() override;

    AquariumGameSettings settings;
    /// Seed of the visit's random draws; 0 draws a fresh seed at start.
    uint64_t random_seed = 0;
    /// Aquatic records to use in place of the animal database's (before start).
    void use_aquatic_records(engine::Array records);

    bool set_value(const std::string& key, const engine::Variant& value) override;

    // --- What the other parts of the aquarium use ------------------------------------------
    engine::Rect2 play_area_rect() const;
    void spawn_bubbles(engine::Vector2 origin, int count = 6);
    int bubble_count_for_current_load(int count) const;
    void show_feedback(const std::string& text, double duration = 1.5);
    std::string loc_text(std::string_view key, std::string_view fallback) const;

    // --- State the tests and the benchmark read --------------------------------------------
    const std::vector<AquariumBubble>& bubbles() const { return bubbles_; }
    /// Live members, each once, in spawn order.
    std::vector<engine::Sprite2D*> live_members() const;
    MemberDataRef member_data(const engine::Node* member) const;
    /// Where a member shows on screen (camera applied).
    engine::Vector2 member_screen_position(const engine::Node2D* member) const;
    std::vector<AquariumAnimalGroup*> active_groups() const;
    AquariumAnimalGroup* group_of(const engine::Node* member) const;
    const std::string& message_text() const;
    bool showing_message() const { return feedback_timer_ > 0.0; }
    bool pointer_held() const { return touch_active_; }
    engine::Vector2 pointer_position() const { return touch_pos_; }
    const AquariumProgression& progression() const { return progression_; }
    const AquariumKrakenSchedule& kraken() const { return kraken_; }
    const AquariumPopulationScheduler& scheduler() const { return scheduler_; }
    int64_t capture_total() const { return aquarium_capture_total_; }
    double kraken_screen_darkness() const { return kraken_screen_darkness_; }
    int kraken_hits_remaining() const { return kraken_hits_remaining_; }
    double kraken_hitbox_reveal_timer() const { return kraken_hitbox_reveal_timer_; }
    std::vector<engine::Button*> kraken_hit_markers() const;
    AquariumAnimalGroup* active_kraken() const { return active_kraken_.get(); }
    double applied_speed_multiplier() const { return applied_progression_speed_multiplier_; }
    /// The most recent population ticks kept, each with the time it was given.
    static constexpr size_t RECENT_TICKS_KEPT = 16;
    /// Population ticks run so far.
    int64_t maintenance_tick_count() const { return maintenance_tick_count_; }
    /// The time given to each of the last ticks (at most RECENT_TICKS_KEPT), oldest first.
    const std::deque<double>& recent_maintenance_ticks() const { return maintenance_ticks_; }

    engine::Control* top_panel() const { return top_panel_; }
    engine::Button* back_button() const { return back_button_; }
    engine::Label* mode_label() const { return mode_label_; }
    engine::ColorRect* kraken_dark_overlay() const { return kraken_dark_overlay_; }
    engine::Control* kraken_hit_layer() const { return kraken_hit_layer_; }
    engine::Camera2D* kraken_camera() const { return kraken_camera_; }

    /// The forced spawn: a group of that species even over occupied zones; its first member.
    engine::Sprite2D* spawn_specific_aquarium_animal(const std::string& animal_id,
                                                     bool ignore_cooldown = false);
    /// A catch attempt at a screen point, as a press makes after its bubbles.
    void try_catch_fish(engine::Vector2 point);

  protected:
    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _draw() override;
    void _unhandled_input(const engine::InputEvent& event) override;

  private:
    // Population host.
    void cleanup_invalid_groups() override;
    bool category_under_limit(const char* category) override;
    bool spawn_group_for_category(const char* category) override;
    bool try_spawn_rare_population() override;
    void decrement_special_spawn_cooldowns() override;
    void try_spawn_scheduled_kraken() override { spawn_scheduled_kraken(); }

    struct GroupEntry {
        engine::WeakRef<AquariumAnimalGroup> group;
        int64_t id = 0;
    };
    struct MemberEntry {
        engine::WeakRef<engine::Sprite2D> node;
        MemberDataRef data;
        int64_t group_id = 0;
    };

    void load_catalogue();
    void load_inventory_from_save();
    void build_ui();
    void layout_ui();
    void ensure_kraken_dark_overlay();
    void ensure_kraken_hit_layer();
    void ensure_kraken_camera();
    void position_kraken_camera();
    void connect_localization();
    void apply_localized_texts();
    void refresh_mode_text();
    void set_catch_mode();
    void on_viewport_size_changed();
    void retour_worldmap();
    void mark_inventory_item_consumed(const std::string& item_id, int64_t amount);

    void handle_pointer_pressed(engine::Vector2 point, bool pressed);
    void update_animal_groups(double delta);
    /// Something the child set going (a touch, bubbles, a swelling or zapped animal, the
    /// kraken) is moving: the water is drawn at every frame.
    bool answering_child() const;
    void show_swimmers();
    void update_fish_effects(engine::Sprite2D* member, AquariumMemberData& data, double delta);
    void update_bubbles(double delta);
    void update_feedback(double delta);

    ProgressionView progression_view() const;
    AquariumAnimalGroup* spawn_group_for_entry(const engine::Dictionary& entry,
                                               bool ignore_zone_conflicts);
    AquariumAnimalGroup* create_group(SpawnPlan& plan);
    void register_group(AquariumAnimalGroup* group, int64_t id, const SpawnPlan& plan);
    void unregister_group(int64_t id);
    void on_animal_group_finished(AquariumAnimalGroup* group);
    void ensure_fishes_available();
    void maintain_population(double delta);
    int64_t group_id_of(const AquariumAnimalGroup* group) const;

    engine::Sprite2D* find_nearest_fish(engine::Vector2 point) const;
    static bool is_special_encounter(const AquariumMemberData& data);
    bool can_capture_fish(const AquariumMemberData& data) const;
    static bool counts_for_fisherman_quests(const AquariumMemberData& data);
    std::string animal_name(const AquariumMemberData& data, const std::string& fallback) const;
    void handle_special_encounter_touch(engine::Sprite2D* member, MemberDataRef data);
    void react_uncatchable(engine::Sprite2D* member, MemberDataRef data);
    void remove_caught_member(engine::Sprite2D* member);
    void refresh_active_progression_speed(bool force = false);
    void note_fish_escape(int n);

    bool has_active_kraken() const;
    bool spawn_scheduled_kraken();
    void schedule_next_kraken_spawn(bool save, bool repelled);
    void begin_kraken_boss(AquariumAnimalGroup* group);
    void update_kraken_hitbox_reveal(double delta);
    void update_kraken_swallow_effect(double delta);
    void spawn_kraken_hit_markers();
    void clear_kraken_hit_markers();
    std::string kraken_hitbox_count_prompt() const;
    void on_kraken_hit_marker_pressed(engine::Button* marker);
    void repel_active_kraken(engine::Vector2 point);
    void handle_kraken_reached_pelko();
    void start_kraken_shake();

    engine::Random rng_;
    // Its picture list keeps each species' picture for the visit.
    std::unique_ptr<AnimalGameplayDatabase> animal_db_;
    AquariumPopulation population_;
    AquariumPopulationScheduler scheduler_;
    AquariumProgression progression_;
    AquariumKrakenSchedule kraken_;
    bool catalogue_loaded_ = false;
    bool has_record_override_ = false;
    engine::Array record_override_;
    std::vector<std::string> unshowable_ids_;
    bool kraken_warning_given_ = false;
    engine::Array school_profiles_;

    std::vector<GroupEntry> groups_;
    std::vector<MemberEntry> members_;
    int64_t next_group_id_ = 0;

    std::vector<AquariumBubble> bubbles_;
    ui::FramePace swim_pace_{ui::FramePace::CROWD_RATE};
    bool touch_active_ = false;
    int active_touch_index_ = -1;
    engine::Vector2 touch_pos_;
    double bubble_timer_ = 0.0;
    double feedback_timer_ = 0.0;
    double escape_feedback_timer_ = 0.0;
    double applied_progression_speed_multiplier_ = 1.0;
    int64_t aquarium_capture_total_ = 0;
    int64_t maintenance_tick_count_ = 0;
    std::deque<double> maintenance_ticks_;
    std::string message_;

    engine::WeakRef<AquariumAnimalGroup> active_kraken_;
    int kraken_hits_remaining_ = 0;
    double kraken_hitbox_reveal_timer_ = 0.0;
    std::vector<engine::WeakRef<engine::Button>> kraken_hit_markers_;
    double kraken_screen_darkness_ = 0.0;
    double kraken_shake_timer_ = 0.0;
    double kraken_shake_total_ = 0.0;

    engine::CanvasLayer* ui_layer_ = nullptr;
    engine::Control* top_panel_ = nullptr;
    engine::Button* back_button_ = nullptr;
    engine::Label* mode_label_ = nullptr;
    engine::ColorRect* kraken_dark_overlay_ = nullptr;
    engine::Control* kraken_hit_layer_ = nullptr;
    engine::Camera2D* kraken_camera_ = nullptr;
    AquariumWater* water_ = nullptr;
    engine::Connection locale_connection_;
    engine::Connection size_connection_;
};

}  // namespace pelko::aquarium
