#pragma once
// The find-the-animal screen: a crowd of moving animals over sky, land and water, the target's
// picture on a card below, endless rounds at eight levels. A right pick records the animal in
// the save and unlocks its picture-book page; the target comes from the locked pages first.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/node2d.h"
#include "engine/core/random.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/scene/run_counter.h"
#include "game/core/scene_paths.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/find_animal/crowd_layout.h"
#include "game/minigames/find_animal/crowd_motion.h"
#include "game/minigames/find_animal/crowd_plan.h"
#include "game/minigames/find_animal/find_animal_choice_spot.h"
#include "game/minigames/find_animal/find_animal_difficulty.h"
#include "game/minigames/find_animal/find_animal_target_card.h"
#include "game/minigames/find_animal/motion_decision.h"
#include "game/ui/frame_pace.h"

namespace pelko::find_animal {

/// Tuning of the rounds and the choice.
struct FindAnimalRoundSettings {
    bool prefer_locked_descriptions = true;
    double target_touch_protection_min_radius = 92.0;
    double target_touch_protection_extra_radius = 36.0;
    double next_round_delay = 1.2;
    double success_animation_duration = 0.6;
    bool use_route_paths = true;
    std::string route_root_path = "Routes";
    std::string static_spots_root_path = "StaticSpots";
    std::string choice_spot_scene = scene_paths::FIND_ANIMAL_CHOICE_SPOT;
};

/// An eligible animal with its loaded picture.
struct ReadyEntry {
    engine::Dictionary entry;
    std::shared_ptr<const engine::Texture> texture;
    std::string id;
};

/// Where the card and the crowd go on a screen.
struct FindAnimalScreenLayout {
    engine::Rect2 card;
    engine::Rect2 play_area;
    engine::Rect2 feedback;
    /// A tablet held upright: the crowd takes the whole height between the top bar and the
    /// card instead of the landscape band.
    bool tall = false;
    /// A phone held sideways: the card sits in the top bar and the crowd takes the height
    /// under it.
    bool card_on_top = false;
};

/// Card and play area for a viewport: the card shrinks on short screens so that the play
/// area never runs under it.
FindAnimalScreenLayout find_animal_screen_layout(engine::Vector2 viewport);

class FindAnimalGame : public engine::Node2D {
  public:
    FindAnimalGame() = default;
    explicit FindAnimalGame(std::string name) : engine::Node2D(std::move(name)) {}

    FindAnimalRoundSettings round_settings;
    FindAnimalDifficulty difficulty;
    CrowdLayout layout;
    MotionKindPicker motion_picker;
    CrowdMotion motion;

    bool set_value(const std::string& key, const engine::Variant& value) override;

    // What the screen shows and holds (read by tests and benchmarks).
    //
    // The inspection operations a tester may ask for, by name, and what answers each. Two are
    // operations of their own (the last two rows); the others are read from the accessors and
    // public members named here. "Spot i" is spots()[i], the index the motion records carry.
    //
    // | operation                                      | answered by                           |
    // |------------------------------------------------|---------------------------------------|
    // | debug_eligible_bird_count                      | eligible_animal_count() (the same)    |
    // | debug_eligible_animal_count                    | eligible_animal_count()               |
    // | debug_current_target_id                        | current_target_id()                   |
    // | debug_choice_ids                               | choice_ids()                          |
    // | debug_visible_spot_count                       | spots(), is_visible() && has_choice() |
    // | debug_current_target_position                  | target_spot()->get_position()         |
    // | debug_current_target_z_index                   | target_spot()->get_z_index()          |
    // | debug_current_target_motion_kind               | the record of the target's spot index |
    // |                                                | in motion.route_motion ("route") or   |
    // |                                                | motion.crowd_motion (its .kind)       |
    // | debug_target_safe_rect                         | last_target_safe_rect()               |
    // | debug_crowd_play_area                          | last_play_area()                      |
    // | debug_target_card_top_y                        | target_card()->get_position().y       |
    // | debug_average_crowd_z_index                    | mean get_z_index() over spots()       |
    // | debug_motion_spot_count                        | motion.route_motion.size() +          |
    // |                                                | motion.crowd_motion.size()            |
    // | debug_route_path_count                         | motion.routes.size()                  |
    // | debug_route_motion_count                       | motion.route_motion.size()            |
    // | debug_primary_route_motion_count               | motion.route_record_count(true)       |
    // | debug_secondary_route_motion_count             | motion.route_record_count(false)      |
    // | debug_static_motion_count                      | motion.crowd_record_count(Static)     |
    // | debug_free_motion_count                        | motion.crowd_record_count(Free)       |
    // | debug_static_marker_count                      | Marker2D nodes under the Sky, Land    |
    // |                                                | and Water children of get_node(       |
    // |                                                | round_settings.static_spots_root_path)|
    // | debug_static_marker_count_for_habitat          | the same under one of those children  |
    // | debug_manual_spawn_point_count                 | SceneSpawnPoints{those markers, the   |
    // |                                                | points of motion.routes whose         |
    // |                                                | scene_route is set}                   |
    // |                                                | .manual_spawn_position_count()        |
    // | debug_node_controlled_spawn_count              | motion.crowd_motion records with      |
    // |                                                | scene_point_locked                    |
    // | debug_non_node_controlled_spawn_count          | spots().size() minus the above        |
    // | debug_node_or_route_controlled_spawn_count     | the above plus route_motion.size()    |
    // | debug_non_node_or_route_controlled_spawn_count | spots().size() minus the above        |
    // | debug_static_spawn_max_distance                | largest distance from a Static        |
    // |                                                | record's base_position to its nearest |
    // |                                                | point of that SceneSpawnPoints        |
    // | debug_route_path_count_for_habitat             | motion.routes_for_habitat(h).size()   |
    // | debug_current_round_choice_count               | choice_ids().size()                   |
    // | debug_difficulty_level                         | difficulty.level_in_use()             |
    // | debug_difficulty_choice_count                  | difficulty.difficulty_choice_count()  |
    // | debug_route_event_types                        | the distinct .type of                 |
    // |                                                | motion.routes[i].events()             |
    // | debug_spot_positions                           | get_position() over spots()           |
    // | debug_all_spots_inside_play_area               | every spot's y at most                |
    // |                                                | last_play_area().end().y + 0.5        |
    // | debug_all_motion_orientation_matches           | every Free record: its spot sprite's  |
    // |                                                | is_flipped_h() against velocity_x and |
    // |                                                | the record's faces_right              |
    // | debug_all_spots_inside_habitat_lanes           | every crowd_motion record: its spot's |
    // |                                                | position inside .bounds.grow(1)       |
    // | debug_motion_has_speed_fluctuation             | a Free record with speed_variation    |
    // |                                                | and speed_pulse both above 0.01       |
    // | debug_motion_speed_range                       | least and largest speed_base of the   |
    // |                                                | Free records                          |
    // | debug_current_target_habitat                   | habitat_for_entry(                    |
    // |                                                | target_spot()->animal())              |
    // | debug_habitat_for_animal_id                    | habitat_for_entry() of                |
    // |                                                | AnimalGameplayDatabase().get_animal(  |
    // |                                                | trimmed id); it does not check that   |
    // |                                                | the animal is eligible                |
    // | debug_current_target_lane_rect                 | the band of the target's habitat in   |
    // |                                                | CrowdLayout::habitat_bands(viewport,  |
    // |                                                | target_card()->get_position().y)      |
    // | debug_force_round_for_test                     | debug_force_round_for_test(id)        |
    // | debug_submit_choice                            | debug_submit_choice(id)               |
    const std::string& current_target_id() const { return target_.id; }
    std::vector<std::string> choice_ids() const;
    int eligible_animal_count() const { return int(eligible_.size()); }
    std::vector<FindAnimalChoiceSpot*> spots() const;
    FindAnimalChoiceSpot* target_spot() const { return target_spot_.get(); }
    bool input_locked() const { return input_locked_; }
    const engine::Rect2& last_play_area() const { return last_play_area_; }
    const engine::Rect2& last_target_safe_rect() const { return last_target_safe_rect_; }
    std::string feedback_text() const;
    engine::Button* minus_button() const { return minus_.get(); }
    engine::Button* plus_button() const { return plus_.get(); }
    engine::Label* level_label() const { return level_label_.get(); }
    engine::Button* back_button() const { return back_.get(); }
    FindAnimalTargetCard* target_card() const { return card_.get(); }

    /// Deals a round whose target is the eligible animal of that id; false when it cannot.
    bool debug_force_round_for_test(const std::string& animal_id);
    /// Acts as a tap on the first spot that shows the id, else as a tap on no spot.
    void debug_submit_choice(const std::string& animal_id);

    /// The level buttons' step (-1 or +1).
    void change_difficulty(int step);
    /// The back button.
    void return_to_origin();

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;

  private:
    ui::FramePace crowd_pace_{ui::FramePace::CROWD_RATE};
    void load_eligible_animals();
    void configure_ui();
    void ensure_difficulty_controls();
    void refresh_difficulty_ui();
    void set_difficulty_controls_enabled(bool enabled);
    void collect_route_paths();
    void collect_static_spot_markers();
    void layout_screen();
    /// The crowd's area: the tall or short layout's own, else the one of the window and the
    /// card.
    engine::Rect2 current_play_area() const;
    void on_viewport_size_changed();
    void start_round(std::optional<std::string> forced_target = std::nullopt);
    void clear_spots();
    int64_t round_choice_count() const;
    std::optional<ReadyEntry> pick_target_animal();
    std::vector<const engine::Dictionary*> pick_distractors(const ReadyEntry& target);
    void ensure_static_marker_habitat_coverage();
    std::optional<ReadyEntry> entry_with_texture(const engine::Dictionary& entry);
    void build_crowd();
    CrowdMotionScene motion_scene() const;
    SceneSpawnPoints scene_spawn_points() const;
    bool primary_route_distribution() const;
    void apply_poses();
    engine::Vector2 clear_of_card(size_t spot, engine::Vector2 p) const;
    void on_animal_selected(const std::string& animal_id, FindAnimalChoiceSpot* spot);
    bool inside_target_touch_protection(FindAnimalChoiceSpot* spot) const;
    void on_correct_animal(const std::string& animal_id, FindAnimalChoiceSpot* spot);
    void on_wrong_animal(FindAnimalChoiceSpot* spot);
    void show_feedback(const std::string& text, double duration = 1.0);
    void rebuild_default_routes_if_needed();
    std::string text(const char* key, const char* fallback) const;
    engine::Vector2 viewport_size() const;

    AnimalGameplayDatabase database_;
    engine::Random rng_;
    bool seeded_ = false;
    std::vector<engine::Dictionary> eligible_;
    ReadyEntry target_;
    std::vector<ReadyEntry> choices_;
    std::vector<engine::WeakRef<FindAnimalChoiceSpot>> choice_spots_;
    std::vector<double> lowest_y_;  ///< per spot: the lowest y that keeps its picture off the card
    engine::WeakRef<FindAnimalChoiceSpot> target_spot_;
    bool input_locked_ = false;
    std::array<std::vector<engine::Vector2>, 3> static_markers_;
    engine::Rect2 last_play_area_;
    /// Set in a tall or a short window: the crowd's area as the screen lays it out.
    std::optional<engine::Rect2> own_play_area_;
    /// The fair drawn whole across the width (a tall window).
    bool fair_fits_width_ = false;
    engine::Rect2 last_target_safe_rect_;
    engine::Rect2 default_routes_area_;
    double card_top_y_ = 432.0;

    engine::WeakRef<engine::Node2D> crowd_;
    engine::WeakRef<FindAnimalTargetCard> card_;
    engine::WeakRef<engine::Label> feedback_;
    engine::WeakRef<engine::Button> back_, minus_, plus_;
    engine::WeakRef<engine::Label> level_label_;
    engine::RunCounter round_runs_;
    engine::RunCounter feedback_runs_;
    engine::Connection size_connection_;
};

}  // namespace pelko::find_animal
