/*
 * Runs the aquarium screen: it fills the water with animal groups, turns taps into catches or
 * refusals, and stages the kraken's visits. `_ready` builds the rule objects from the settings,
 * loads catalogue and save, builds the interface and only then spawns the first groups. Each frame
 * updates progression, groups, kraken effects and bubbles in that order, while spawning runs in
 * coarser steps through the scheduler. A live group is known under one id to `population_`,
 * `groups_` and `members_`, so registering and unregistering must keep the three in step. Groups
 * report their end through `finished`, where escapes, cooldowns and kraken results are settled.
 */
#include "game/minigames/aquarium/aquarium_game.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/canvas/canvas_layer.h"
#include "engine/core/clock.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/containers.h"
#include "engine/gui/viewport.h"
#include "engine/image/texture.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/core/loc_text.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/player_inventory.h"
#include "game/core/save_game.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/aquarium/aquarium_population_rules.h"
#include "game/minigames/aquarium/aquarium_profile.h"
#include "game/ui/ui_style.h"

namespace pelko::aquarium {

using engine::Color;
using engine::Dictionary;
using engine::Rect2;
using engine::Variant;
using engine::Vector2;

namespace {

constexpr double PI = std::numbers::pi;
// The one inventory item the kraken deals in: circles cost it, and an arrival takes it away.
constexpr const char* FISH = SaveGame::AQUATIC_RESOURCE_ID;
constexpr const char* SAVE_FAILED_KEY = "aquarium.save_failed";
constexpr const char* SAVE_FAILED = "Sauvegarde impossible. Réessaie.";
constexpr int TEXTURE_MAX_SIDE = 512;

// --- Scene values ---------------------------------------------------------------------------

const engine::FieldTable<AquariumScreenSettings> SCREEN_TUNING{
    "Aquarium",
    {
        {"return_scene_path", &AquariumScreenSettings::return_scene_path},
        {"debug_aquarium", &AquariumScreenSettings::debug_aquarium},
        {"fish_margin", &AquariumScreenSettings::fish_margin},
        {"fish_bottom_reserved", &AquariumScreenSettings::fish_bottom_reserved},
        {"max_catchable_fish", &AquariumScreenSettings::max_catchable_fish},
        {"catch_radius", &AquariumScreenSettings::catch_radius},
        {"escaped_fish_score_penalty", &AquariumScreenSettings::escaped_fish_score_penalty},
        {"escaped_fish_feedback_cooldown", &AquariumScreenSettings::escaped_fish_feedback_cooldown},
        {"bubble_interval", &AquariumScreenSettings::bubble_interval},
        {"max_active_bubbles", &AquariumScreenSettings::max_active_bubbles},
        {"capture_fade_duration", &AquariumScreenSettings::capture_fade_duration},
        {"bubble_load_reduction_start", &AquariumScreenSettings::bubble_load_reduction_start},
        {"minimum_bubbles_per_effect", &AquariumScreenSettings::minimum_bubbles_per_effect},
        {"fish_texture_faces_right", &AquariumScreenSettings::fish_texture_faces_right},
    }};

// `apply_aquarium_setting` tries the tables one after the other and stops at the first that
// accepts the key, so a name must not appear in two of them.
const engine::FieldTable<AquariumPopulationSettings> POPULATION_TUNING{
    "Aquarium",
    {
        {"fish_min_speed", &AquariumPopulationSettings::fish_min_speed},
        {"fish_max_speed", &AquariumPopulationSettings::fish_max_speed},
        {"max_electric_eels", &AquariumPopulationSettings::max_electric_eels},
        {"respawn_interval", &AquariumPopulationSettings::respawn_interval},
        {"rare_spawn_chance", &AquariumPopulationSettings::rare_spawn_chance},
        {"debug_force_kraken_spawn", &AquariumPopulationSettings::debug_force_kraken_spawn},
        {"initial_school_groups", &AquariumPopulationSettings::initial_school_groups},
        {"max_active_school_groups", &AquariumPopulationSettings::max_active_school_groups},
        {"max_active_floating_groups", &AquariumPopulationSettings::max_active_floating_groups},
        {"max_active_bottom_habitats", &AquariumPopulationSettings::max_active_bottom_habitats},
        {"max_active_large_events", &AquariumPopulationSettings::max_active_large_events},
        {"large_event_initial_delay", &AquariumPopulationSettings::large_event_initial_delay},
        {"large_event_min_interval", &AquariumPopulationSettings::large_event_min_interval},
        {"group_respawn_delay_min", &AquariumPopulationSettings::group_respawn_delay_min},
        {"group_respawn_delay_max", &AquariumPopulationSettings::group_respawn_delay_max},
        {"floating_group_initial_delay", &AquariumPopulationSettings::floating_group_initial_delay},
        {"enable_school_population", &AquariumPopulationSettings::enable_school_population},
        {"max_school_spawn_members", &AquariumPopulationSettings::max_school_spawn_members},
        {"max_school_group_bonus", &AquariumPopulationSettings::max_school_group_bonus},
        {"tricky_solo_start_step", &AquariumPopulationSettings::tricky_solo_start_step},
        {"tricky_solo_max_chance", &AquariumPopulationSettings::tricky_solo_max_chance},
        {"tricky_solo_scale_multiplier", &AquariumPopulationSettings::tricky_solo_scale_multiplier},
    }};

// The progression object also needs `respawn_interval`, `group_respawn_delay_min` and
// `max_school_group_bonus`. Those are read into the population settings and copied over in
// `_ready`, so they have no entry here.
const engine::FieldTable<AquariumProgressionSettings> PROGRESSION_TUNING{
    "Aquarium",
    {
        {"captures_per_progress_step", &AquariumProgressionSettings::captures_per_progress_step},
        {"max_bottom_group_bonus", &AquariumProgressionSettings::max_bottom_group_bonus},
        {"max_floating_group_bonus", &AquariumProgressionSettings::max_floating_group_bonus},
        {"max_speed_progress_multiplier",
         &AquariumProgressionSettings::max_speed_progress_multiplier},
        {"speed_progress_per_step", &AquariumProgressionSettings::speed_progress_per_step},
        {"fish_panic_speed_gain_per_capture",
         &AquariumProgressionSettings::fish_panic_speed_gain_per_capture},
        {"respawn_progress_speedup_per_step",
         &AquariumProgressionSettings::respawn_progress_speedup_per_step},
        {"min_respawn_progress_speedup",
         &AquariumProgressionSettings::min_respawn_progress_speedup},
        {"rapid_capture_window", &AquariumProgressionSettings::rapid_capture_window},
        {"capture_pace_base_gain", &AquariumProgressionSettings::capture_pace_base_gain},
        {"rapid_capture_bonus_gain", &AquariumProgressionSettings::rapid_capture_bonus_gain},
        {"capture_pace_decay_per_second",
         &AquariumProgressionSettings::capture_pace_decay_per_second},
        {"max_capture_pace_bonus_steps",
         &AquariumProgressionSettings::max_capture_pace_bonus_steps},
        {"session_pressure_gain_per_capture",
         &AquariumProgressionSettings::session_pressure_gain_per_capture},
        {"session_pressure_rapid_bonus_gain",
         &AquariumProgressionSettings::session_pressure_rapid_bonus_gain},
        {"session_pressure_decay_per_second",
         &AquariumProgressionSettings::session_pressure_decay_per_second},
        {"max_session_pressure_steps", &AquariumProgressionSettings::max_session_pressure_steps},
        {"escaped_fish_pressure_loss", &AquariumProgressionSettings::escaped_fish_pressure_loss},
        {"escaped_fish_pace_loss", &AquariumProgressionSettings::escaped_fish_pace_loss},
    }};

const engine::FieldTable<AquariumKrakenSettings> KRAKEN_TUNING{
    "Aquarium",
    {
        {"kraken_first_stage_capture_gate",
         &AquariumKrakenSettings::kraken_first_stage_capture_gate},
        {"kraken_stage_capture_step", &AquariumKrakenSettings::kraken_stage_capture_step},
        {"kraken_retry_capture_gap", &AquariumKrakenSettings::kraken_retry_capture_gap},
        {"kraken_min_capture_quality_ratio",
         &AquariumKrakenSettings::kraken_min_capture_quality_ratio},
        {"kraken_min_taps", &AquariumKrakenSettings::kraken_min_taps},
        {"kraken_max_taps", &AquariumKrakenSettings::kraken_max_taps},
        {"kraken_base_approach_time", &AquariumKrakenSettings::kraken_base_approach_time},
        {"kraken_min_approach_time", &AquariumKrakenSettings::kraken_min_approach_time},
        {"kraken_fade_in_time", &AquariumKrakenSettings::kraken_fade_in_time},
        {"kraken_tap_cost_fish", &AquariumKrakenSettings::kraken_tap_cost_fish},
        {"kraken_failure_fish_penalty", &AquariumKrakenSettings::kraken_failure_fish_penalty},
        {"kraken_hitbox_warning_time", &AquariumKrakenSettings::kraken_hitbox_warning_time},
        {"kraken_hitbox_base_size", &AquariumKrakenSettings::kraken_hitbox_base_size},
        {"kraken_hitbox_min_size", &AquariumKrakenSettings::kraken_hitbox_min_size},
        {"kraken_hitbox_margin", &AquariumKrakenSettings::kraken_hitbox_margin},
        {"kraken_hitbox_min_distance", &AquariumKrakenSettings::kraken_hitbox_min_distance},
        {"kraken_target_scale_min", &AquariumKrakenSettings::kraken_target_scale_min},
        {"kraken_target_scale_max", &AquariumKrakenSettings::kraken_target_scale_max},
        {"kraken_lunge_duration", &AquariumKrakenSettings::kraken_lunge_duration},
        {"kraken_lunge_scale_multiplier", &AquariumKrakenSettings::kraken_lunge_scale_multiplier},
        {"kraken_swallow_warning_time", &AquariumKrakenSettings::kraken_swallow_warning_time},
        {"kraken_swallow_max_darkness", &AquariumKrakenSettings::kraken_swallow_max_darkness},
        {"kraken_game_over_shake_duration",
         &AquariumKrakenSettings::kraken_game_over_shake_duration},
        {"kraken_game_over_shake_angle", &AquariumKrakenSettings::kraken_game_over_shake_angle},
        {"kraken_game_over_shake_offset", &AquariumKrakenSettings::kraken_game_over_shake_offset},
        {"kraken_game_over_impact_darkness",
         &AquariumKrakenSettings::kraken_game_over_impact_darkness},
    }};

void warn_setting(const std::string& key) {
    engine::log_warning("Aquarium: valeur inutilisable pour " + key + ", valeur par defaut gardee");
}

// Gives a member's data the shape of a small record, so that `animal_name` can pass it to
// `content_title`.
Dictionary title_record(const AquariumMemberData& d) {
    return Dictionary{{"id", d.id}, {"title", d.title}, {"translation_key", d.translation_key}};
}

// Bad speeds from hand-edited data would send a crossing group backwards out of the water
// at once (an escape the child never saw); such values fall back to the defaults.
void repair_speeds(Dictionary& entry) {
    std::string id = profile_string(entry, "id");
    bool bad = false;
    for (const char* key : {"speed_min", "speed_max"}) {
        // The test is written as "not at least zero" so that a NaN is rejected along with negative
        // numbers. Zero passes and is kept.
        if (entry.has(key) && !(profile_real(entry, key, 0.0) >= 0.0)) {
            entry.erase(key);
            bad = true;
        }
    }
    // The nested profile is edited in place through `dictionary_mut`, so the repaired entry is the
    // one the population later plans from.
    if (Variant* p = entry.find("aquarium_profile"); p && p->is_dictionary()) {
        Dictionary& profile = p->dictionary_mut();
        if (profile.has("speed_multiplier") &&
            !(profile_real(profile, "speed_multiplier", 1.0) >= 0.0)) {
            profile.erase("speed_multiplier");
            bad = true;
        }
    }
    // One warning per entry, however many of its speeds were dropped.
    if (bad) {
        engine::log_warning("Aquarium: vitesse negative ignoree pour " + id +
                            ", vitesses par defaut");
    }
}

}  // namespace

// Offers the value to each group of settings in turn. False means that no table took the key, and
// `set_value` then passes it on to the base node.
bool apply_aquarium_setting(AquariumGameSettings& settings, const std::string& key,
                            const Variant& value) {
    return SCREEN_TUNING.apply(settings.screen, key, value) ||
           POPULATION_TUNING.apply(settings.population, key, value) ||
           PROGRESSION_TUNING.apply(settings.progression, key, value) ||
           KRAKEN_TUNING.apply(settings.kraken, key, value);
}

const std::vector<std::string>& AquariumGame::music_playlist() {
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> tracks = {
        "SoundTracks/The Quiet Aquarium.wav", "SoundTracks/Deep Ocean.wav",
        "SoundTracks/Deep Ocean(1).wav", "SoundTracks/Deep Ocean(2).wav"};
    return tracks;
}

AquariumGame::AquariumGame()
    : engine::Node2D("AquariumGame"), animal_db_(std::make_unique<AnimalGameplayDatabase>()) {}
AquariumGame::~AquariumGame() = default;

// Must be called before the catalogue is loaded, because `load_catalogue` does its work once. An
// empty array still counts as an override and leads to an aquarium without animals, not back to
// the database.
void AquariumGame::use_aquatic_records(engine::Array records) {
    has_record_override_ = true;
    record_override_ = std::move(records);
}

bool AquariumGame::set_value(const std::string& key, const Variant& value) {
    if (key == "school_profiles") {
        // Species profiles given by the scene for species whose record carries none.
        if (!value.is_array()) {
            // A value of the wrong type is reported and still counted as handled, so the base node
            // never sees the key and the former profiles stay.
            warn_setting(key);
            return true;
        }
        school_profiles_ = value.array();
        return true;
    }
    if (apply_aquarium_setting(settings, key, value)) return true;
    return engine::Node2D::set_value(key, value);
}

// --- Start-up -------------------------------------------------------------------------------

void AquariumGame::_ready() {
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME)) {
        music->play_music_playlist(music_playlist());
    }
    // A `random_seed` other than zero makes the draws repeatable. Zero means "take the clock", and
    // the added 1 gives a seed other than zero even at tick zero. The same generator serves
    // spawning, groups, bubbles and circle places, so one extra draw anywhere changes all that
    // follow.
    rng_.set_seed(random_seed ? random_seed : engine::clock().ticks_usec() * 2654435761ULL + 1);

    std::vector<AquariumSchoolProfile> profiles;
    for (const Variant& v : school_profiles_) {
        // Entries that are not dictionaries are passed over without a message, and the rest of the
        // list is still used.
        if (!v.is_dictionary()) continue;
        profiles.push_back(AquariumSchoolProfile::from_dictionary(v.dictionary()));
    }
    population_ = AquariumPopulation(settings.population, std::move(profiles));
    // Set after the assignment above, which replaces the whole population object and would drop a
    // lookup given earlier. The population can thus ask for a scene marker by path without knowing
    // the tree, and gets no value when the path leads to no `Node2D`.
    population_.set_marker_lookup([this](std::string_view path) -> std::optional<Vector2> {
        auto* marker = get_node_as<engine::Node2D>(path);
        if (!marker) return std::nullopt;
        return marker->get_global_position();
    });
    scheduler_ = AquariumPopulationScheduler(settings.population);
    // A copy, so that the three values borrowed from the population settings reach the progression
    // without altering the settings themselves.
    AquariumProgressionSettings ps = settings.progression;
    ps.respawn_interval = settings.population.respawn_interval;
    ps.group_respawn_delay_min = settings.population.group_respawn_delay_min;
    ps.max_school_group_bonus = settings.population.max_school_group_bonus;
    progression_ = AquariumProgression(ps);
    kraken_ = AquariumKrakenSchedule(settings.kraken);

    // The water changes only with the window, so it keeps its own drawing; it goes under the
    // bubbles, which are redrawn every frame they live.
    water_ = add_new_child<AquariumWater>();
    water_->set_show_behind_parent(true);
    // From here on the order counts. The kraken schedule and the progression must exist before the
    // save is read into them, and the catalogue, the interface and the scheduler's start must come
    // before the first spawns, which draw entries and may show messages.
    load_catalogue();
    load_inventory_from_save();
    build_ui();
    ensure_kraken_camera();
    connect_localization();
    apply_localized_texts();
    set_catch_mode();
    scheduler_.start();
    ensure_fishes_available();
    if (engine::Viewport* vp = engine::Viewport::for_tree(get_tree())) {
        if (!size_connection_.connected()) {
            size_connection_ =
                vp->size_changed.connect(this, [this] { on_viewport_size_changed(); });
        }
    }
    if (settings.screen.debug_aquarium) {
        engine::log_info("Aquarium: groupes actifs = " + std::to_string(groups_.size()) +
                         " membres = " + std::to_string(members_.size()));
    }
}

// Cuts both connections, so that neither a language change nor a resize calls into this node once
// it has left the tree.
void AquariumGame::_exit_tree() {
    locale_connection_.disconnect();
    size_connection_.disconnect();
    engine::Node2D::_exit_tree();
}

void AquariumGame::load_catalogue() {
    if (catalogue_loaded_) return;
    // Set before the work, so the spawning methods can call this freely. It also keeps a species
    // that `create_group` has struck off from coming back during the visit.
    catalogue_loaded_ = true;
    engine::Array records;
    if (has_record_override_) {
        for (const Variant& v : record_override_) {
            if (!v.is_dictionary()) continue;
            // Override records go through the same normalising step by hand, and those that come
            // out empty are left out.
            Dictionary d = AnimalGameplayDatabase::normalize_record(v.dictionary());
            if (!d.empty()) records.push_back(d);
        }
    } else {
        records = animal_db_->get_animals_by_group("aquatic");
    }
    engine::Array catalogue = load_aquarium_animals(records);
    // The repair runs on the finished entries, just before the population receives them, so a
    // spawn plan never reads the rejected speeds.
    for (Variant& v : catalogue) repair_speeds(v.dictionary_mut());
    population_.set_catalogue(std::move(catalogue));
}

void AquariumGame::load_inventory_from_save() {
    SaveGame::get_inventory();
    Dictionary stats = SaveGame::get_aquarium_stats();
    // A missing or negative total counts as 0, so the kraken's schedule starts from a usable
    // number.
    aquarium_capture_total_ = std::max<int64_t>(stats.get("total_captures").as_int(0), 0);
    progression_.session_capture_total = 0;
    progression_.session_escape_total = 0;
    // `start_visit` works out the next capture at which the kraken may come, and that result is
    // written straight back to the save.
    kraken_.start_visit(aquarium_capture_total_);
    SaveGame::set_aquarium_kraken_next_capture(kraken_.next_capture_at);
}

// --- Interface ------------------------------------------------------------------------------

void AquariumGame::build_ui() {
    ui_layer_ = add_new_child<engine::CanvasLayer>("AquariumUI");
    ui_layer_->set_layer(1);
    auto* root = ui_layer_->add_new_child<engine::Control>("AquariumUIRoot");
    // The root covers the whole window, so it must ignore the pointer; otherwise taps on the water
    // would end here instead of reaching `_unhandled_input`. The panel below stops them, so a tap
    // on the prompt catches nothing behind it.
    root->set_mouse_filter(engine::MouseFilter::Ignore);
    root->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);

    auto* panel = root->add_new_child<engine::PanelContainer>("TopPanel");
    top_panel_ = panel;
    panel->set_mouse_filter(engine::MouseFilter::Stop);
    panel->add_theme_stylebox_override(
        "panel",
        ui::flat_box(Color(1.0, 0.96, 0.88, 0.94), Color(0.55, 0.42, 0.31, 1.0), 2.0, 8.0, 0.0));
    auto* margin = panel->add_new_child<engine::MarginContainer>("Margin");
    margin->add_theme_constant_override("margin_left", 10);
    margin->add_theme_constant_override("margin_right", 10);
    margin->add_theme_constant_override("margin_top", 8);
    margin->add_theme_constant_override("margin_bottom", 8);
    auto* row = margin->add_new_child<engine::HBoxContainer>("Row");
    row->add_theme_constant_override("separation", 8);
    back_button_ = row->add_new_child<engine::Button>("BackButton");
    back_button_->set_custom_minimum_size({96, 48});
    ui::FlatButtonLook look;
    look.fill = Color(1.0, 0.84, 0.6, 1.0);
    ui::style_flat_button(*back_button_, look, 18);
    back_button_->pressed.connect(this, [this] { retour_worldmap(); });
    mode_label_ = row->add_new_child<engine::Label>("PromptLabel");
    mode_label_->set_custom_minimum_size({250, 0});
    mode_label_->set_h_size_flags(engine::SizeExpandFill);
    mode_label_->set_vertical_alignment(engine::VAlign::Center);
    // Wrapped, never cut: on a narrow phone the panel grows to the prompt's lines.
    mode_label_->set_autowrap_mode(engine::TextWrap::Word);
    mode_label_->add_theme_color_override("font_color", ui::INK);
    ensure_kraken_dark_overlay();
    ensure_kraken_hit_layer();
    // Comes last because it also sizes the overlay and the circle layer made just above.
    layout_ui();
}

void AquariumGame::ensure_kraken_dark_overlay() {
    if (kraken_dark_overlay_ || !ui_layer_) return;
    // Relies on `build_ui` adding the root as the first child of the layer.
    auto* root = ui_layer_->get_child(0);
    kraken_dark_overlay_ =
        root->add_new_child<engine::ColorRect>("KrakenDarkOverlay", Color(0, 0, 0, 1));
    kraken_dark_overlay_->set_mouse_filter(engine::MouseFilter::Ignore);
    kraken_dark_overlay_->set_z_index(90);
    // The rectangle itself is opaque black and is made invisible by its modulate alone.
    // `update_kraken_swallow_effect` then sets the darkness with that one alpha value.
    kraken_dark_overlay_->set_modulate(Color(1, 1, 1, 0));
    kraken_dark_overlay_->hide();
}

void AquariumGame::ensure_kraken_hit_layer() {
    if (kraken_hit_layer_ || !ui_layer_) return;
    auto* root = ui_layer_->get_child(0);
    kraken_hit_layer_ = root->add_new_child<engine::Control>("KrakenHitLayer");
    // The layer spans the screen but lets taps through; only the circle buttons inside it take
    // them. Its z index of 120 against the overlay's 90 keeps the circles bright while the screen
    // darkens.
    kraken_hit_layer_->set_mouse_filter(engine::MouseFilter::Ignore);
    kraken_hit_layer_->set_z_index(120);
}

// Gives the screen a camera of its own, so that the kraken's shake can turn and shift the whole
// view without moving any animal. The interface sits on a separate canvas layer.
void AquariumGame::ensure_kraken_camera() {
    if (kraken_camera_) return;
    kraken_camera_ = add_new_child<engine::Camera2D>("KrakenScreenCamera");
    kraken_camera_->set_enabled(true);
    kraken_camera_->set_rotating(true);
    position_kraken_camera();
    kraken_camera_->make_current();
}

void AquariumGame::position_kraken_camera() {
    // Half the window size puts the camera at the middle of the picture, so this has to follow
    // each resize.
    if (kraken_camera_) kraken_camera_->set_position(get_viewport_rect().size * 0.5);
}

// Places the panel and the two full-screen kraken controls by hand from the window size. It also
// runs after each change of the prompt, because a longer text may wrap onto more lines and need a
// higher panel.
void AquariumGame::layout_ui() {
    Vector2 size = get_viewport_rect().size;
    if (top_panel_) {
        // The prompt gives up width on narrow phones so the panel never leaves the screen,
        // and the panel takes the height of its wrapped lines.
        const double row = std::max(size.x - 28.0 - 20.0 - 8.0 - 96.0, 1.0);
        double height = 64.0;
        if (mode_label_) {
            const bool tall = size.y >= 1000.0 && size.y > size.x;
            mode_label_->add_theme_font_size_override("font_size", tall ? 24 : 18);
            // The label gets what the side offsets (28), the inner margins (20), the gap (8) and
            // the back button (96) leave over. A window 360 wide leaves 208, so the minimum drops
            // from 250 to 208.
            mode_label_->set_custom_minimum_size({std::min(250.0, row), 0});
            // The width must be set before the minimum size is asked for, since the height of
            // wrapped text depends on it.
            mode_label_->set_size({row, mode_label_->get_size().y});
            // The 16 stands for the margins of 8 above and below. Text 60 high gives a panel of
            // 76, while a line of 24 would need only 40 and so keeps the 64.
            height = std::max(height, mode_label_->get_combined_minimum_size().y + 16.0);
        }
        top_panel_->set_position({14, 12});
        top_panel_->set_size({std::max(size.x - 28.0, 0.0), height});
    }
    for (engine::Control* c :
         {static_cast<engine::Control*>(kraken_dark_overlay_), kraken_hit_layer_}) {
        // Either control may not exist yet, and the panel can still be laid out without them.
        if (!c) continue;
        c->set_position({0, 0});
        c->set_size(size);
    }
    position_kraken_camera();
}

void AquariumGame::on_viewport_size_changed() {
    layout_ui();
    position_kraken_camera();
    // The water depends on nothing but the window, so this is where it is asked to paint itself
    // again.
    if (water_) water_->queue_redraw();
    queue_redraw();
}

std::string AquariumGame::loc_text(std::string_view key, std::string_view fallback) const {
    return pelko::loc_text(get_tree(), key, fallback);
}

void AquariumGame::connect_localization() {
    auto* loc = service<PelkoLocalization>(PelkoLocalization::SERVICE_NAME);
    // Without the service the fallback texts stay in use. The second test keeps a single handler
    // if this is called again.
    if (!loc || locale_connection_.connected()) return;
    locale_connection_ =
        loc->locale_changed.connect(this, [this](std::string) { apply_localized_texts(); });
}

void AquariumGame::apply_localized_texts() {
    if (back_button_) back_button_->set_text(loc_text("common.back", "Retour"));
    // A message on display is left to run out in its old language; `refresh_mode_text` fetches the
    // prompt afresh when it ends.
    if (feedback_timer_ <= 0.0) refresh_mode_text();
}

void AquariumGame::refresh_mode_text() {
    // The standing prompt never overwrites a running message, so callers that want it at once must
    // set `feedback_timer_` to 0 first.
    if (!mode_label_ || feedback_timer_ > 0.0) return;
    message_.clear();
    mode_label_->set_text(
        loc_text("aquarium.catch_prompt", "Regarde l’aquarium et tape un animal pour l’attraper."));
    layout_ui();
}

void AquariumGame::set_catch_mode() {
    touch_active_ = false;
    active_touch_index_ = -1;
    // Has to be cleared before `refresh_mode_text`, which returns at once while a message is
    // running.
    feedback_timer_ = 0.0;
    refresh_mode_text();
    queue_redraw();
}

const std::string& AquariumGame::message_text() const {
    // A static empty string gives the returned reference something to point at when there is no
    // label yet.
    static const std::string none;
    return mode_label_ ? mode_label_->get_text() : none;
}

// A new message replaces the current one and starts its own time; nothing is queued. When two are
// shown in the same step, the child sees the later one.
void AquariumGame::show_feedback(const std::string& text, double duration) {
    feedback_timer_ = duration;
    message_ = text;
    if (mode_label_) mode_label_->set_text(text);
    layout_ui();
}

void AquariumGame::update_feedback(double delta) {
    if (feedback_timer_ <= 0.0) return;
    feedback_timer_ -= delta;
    if (feedback_timer_ <= 0.0) {
        // Brought back to exactly 0 so that no negative rest remains, and the prompt may return in
        // the same frame.
        feedback_timer_ = 0.0;
        refresh_mode_text();
    }
}

// Prefers the navigation service, which knows where the child came from and gets the configured
// scene as a fallback. Without that service the scene is changed directly.
void AquariumGame::retour_worldmap() {
    const std::string& fallback = settings.screen.return_scene_path;
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(fallback);
        return;
    }
    engine::SceneTree* tree = get_tree();
    if (!tree) {
        engine::log_error("Aquarium: SceneTree introuvable, impossible de changer de scene.");
        return;
    }
    tree->change_scene_to_file(fallback);
}

// Tells the navigation service that items were spent. The callers do so only after the inventory
// has really given them up, and nothing happens when the service is absent.
void AquariumGame::mark_inventory_item_consumed(const std::string& item_id, int64_t amount) {
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->mark_inventory_item_consumed(item_id, amount);
    }
}

// --- Frame ------------------------------------------------------------------------------------

Rect2 AquariumGame::play_area_rect() const {
    Vector2 size = get_viewport_rect().size;
    const AquariumScreenSettings& s = settings.screen;
    // The top of 76 is the panel's offset of 12 plus its usual height of 64. With a margin of 40
    // and 90 reserved below, an 800 by 600 window gives an area 720 wide and 434 high. Neither
    // side goes below 100, so tiny windows still leave a usable rectangle.
    return {s.fish_margin, 76.0, std::max(size.x - 2.0 * s.fish_margin, 100.0),
            std::max(size.y - std::max(s.fish_bottom_reserved, 56.0) - 76.0, 100.0)};
}

void AquariumGame::_process(double delta) {
    // Refuses negative steps and, because the test is negated, NaN too; either would spoil every
    // timer below.
    if (!(delta >= 0.0)) return;
    progression_.update(delta);
    escape_feedback_timer_ = std::max(escape_feedback_timer_ - delta, 0.0);
    // Runs after the progression update and before the groups move, so they swim at this frame's
    // speed. Without force, slight changes are skipped.
    refresh_active_progression_speed(false);
    update_animal_groups(delta);
    update_kraken_hitbox_reveal(delta);
    update_kraken_swallow_effect(delta);
    update_bubbles(delta);
    update_feedback(delta);
    // A held pointer leaves a trail of two bubbles per interval. The timer restarts from the full
    // interval, so a slow frame gives one puff and not a burst to catch up.
    if (touch_active_) {
        bubble_timer_ -= delta;
        if (bubble_timer_ <= 0.0) {
            spawn_bubbles(touch_pos_, 2);
            bubble_timer_ = settings.screen.bubble_interval;
        }
    }
    scheduler_.population_maintenance_timer += delta;
    if (scheduler_.population_maintenance_timer >= POPULATION_MAINTENANCE_STEP) {
        // All the time gathered since the last pass is handed over at once, so the spawning timers
        // lose nothing however uneven the frames are.
        double gathered = scheduler_.population_maintenance_timer;
        scheduler_.population_maintenance_timer = 0.0;
        maintain_population(gathered);
    }
    // Left alone, the water is drawn at the crowd's slower rate; whatever the child set going
    // is answered at every frame, and the swimmers then keep up with it.
    const bool answering = answering_child();
    // `tick` stands on the left of the "or" so that it runs at every frame. With the order turned
    // round, the pace would stand still for as long as the child plays.
    if (swim_pace_.tick(answering ? nullptr : get_tree(), delta) || answering) show_swimmers();
    if (!bubbles_.empty() || touch_active_) queue_redraw();
}

// Tells whether something on screen answers the child or belongs to the kraken's show and so needs
// full frame rate. The darkness limit of 0.01 is the one at which the overlay becomes visible.
bool AquariumGame::answering_child() const {
    if (touch_active_ || !bubbles_.empty() || kraken_shake_timer_ > 0.0 ||
        kraken_screen_darkness_ > 0.01)
        return true;
    // The kraken's coming and the sink to the abyss.
    for (const GroupEntry& entry : groups_) {
        const AquariumAnimalGroup* group = entry.group.get();
        if (group && !group->removing && group->in_own_scene()) return true;
    }
    for (const MemberEntry& m : members_) {
        // A running pulse or electric flicker counts as well, since `update_fish_effects` changes
        // the sprite at each frame until it ends.
        if (m.data && (m.data->hit_timer > 0.0 || m.data->zap_timer > 0.0)) return true;
    }
    return false;
}

// Separate from `update_group`: the groups are updated at every frame, but their swimming is shown
// only when `_process` finds it due.
void AquariumGame::show_swimmers() {
    for (const GroupEntry& entry : groups_) {
        if (AquariumAnimalGroup* group = entry.group.get()) group->show_swim();
    }
}

void AquariumGame::maintain_population(double delta) {
    // Only the last few are kept: a child may stay for hours.
    ++maintenance_tick_count_;
    maintenance_ticks_.push_back(delta);
    if (maintenance_ticks_.size() > RECENT_TICKS_KEPT) maintenance_ticks_.pop_front();
    // A step of 0 is allowed and is used by `try_catch_fish` to have the population looked at
    // without letting time pass. Passing `*this` gives the scheduler access to this game's
    // spawning methods.
    scheduler_.maintain_population(delta, progression_.respawn_speedup(), *this, rng_);
}

void AquariumGame::update_animal_groups(double delta) {
    // A group may end inside its own update and change the lists: walk a copy.
    std::vector<GroupEntry> walk = groups_;
    for (const GroupEntry& entry : walk) {
        AquariumAnimalGroup* group = entry.group.get();
        // Checked for each entry of the copy, because a group may have gone or begun its removal
        // since the copy was taken.
        if (!group || group->removing) continue;
        group->update_group(delta);
        for (engine::Sprite2D* member : group->member_nodes()) {
            MemberDataRef data = member_data(member);
            // The data is missing when the group ended inside `update_group` and was unregistered
            // there; such members get no effects.
            if (data) update_fish_effects(member, *data, delta);
        }
    }
}

// Mixes the electric flicker and the touch pulse into one colour and scale. Everything is worked
// out from white and `base_scale`, not from the current look, so repeated touches cannot pile up.
void AquariumGame::update_fish_effects(engine::Sprite2D* member, AquariumMemberData& data,
                                       double delta) {
    // An animal sinking back to the abyss is skipped, so nothing here resets its colour or scale
    // on the way.
    if (data.encounter_state == "abyss_returning") return;
    Vector2 base = data.base_scale;
    if (data.zap_timer <= 0.0 && data.hit_timer <= 0.0) {
        // At rest the sprite is written to only when it differs, which leaves undisturbed swimmers
        // untouched.
        if (member->get_modulate() != Color::white()) member->set_modulate(Color::white());
        if (member->get_scale() != base) member->set_scale(base);
        return;
    }
    Color c = Color::white();
    double now = double(engine::clock().ticks_msec());
    if (data.zap_timer > 0.0) {
        data.zap_timer -= delta;
        // Driven by the clock and not by the timer: the absolute sine peaks about every 90 ms,
        // roughly 11 flashes per second, with red moving between 0.55 and 1.
        double p = std::abs(std::sin(0.035 * now));
        c = Color(0.55 + 0.45 * p, 0.9, 1.0, 1.0);
    }
    if (data.hit_timer > 0.0) {
        data.hit_timer -= delta;
        double d = std::max(data.hit_duration, 0.01);
        // Runs from 0 at the touch to 1 at the end. With a duration of 0.36 and 0.18 left it is
        // 0.5, so the pulse is at its peak of 1: the scale is 1.13 times the base and the colour
        // 68 percent of the way to pink.
        double q = engine::clamp_safe(1.0 - data.hit_timer / d, 0.0, 1.0);
        double pulse = std::sin(PI * q);
        c = c.lerp(Color(1.0, 0.82, 0.95, 1.0), 0.68 * pulse);
        member->set_scale(base * (1.0 + 0.13 * pulse));
        // Ends on the exact base scale rather than on the last rounded value of the pulse.
        if (data.hit_timer <= 0.0) member->set_scale(base);
    }
    member->set_modulate(c);
}

// --- Bubbles and drawing ------------------------------------------------------------------

int AquariumGame::bubble_count_for_current_load(int count) const {
    int c = std::max(count, 0);
    if (c == 0) return 0;
    double s = std::max(settings.screen.bubble_load_reduction_start, 1);
    // The load goes from 0 at `s` members to 1 at twice as many. With `s` 20, a minimum of 3 and
    // 18 bubbles asked for, 30 members give a load of 0.5 and 11 bubbles, and 40 or more give 3.
    double load = engine::clamp_safe((double(members_.size()) - s) / s, 0.0, 1.0);
    // Capped by the request itself, so a small effect is never raised to the minimum.
    int m = std::min(std::max(settings.screen.minimum_bubbles_per_effect, 0), c);
    int n = int(std::floor(c + (m - c) * load + 0.5));
    return std::max(n, m);
}

void AquariumGame::spawn_bubbles(Vector2 origin, int count) {
    int cap = settings.screen.max_active_bubbles;
    if (cap <= 0 || count <= 0) return;
    int n = std::min(bubble_count_for_current_load(count), cap);
    int excess = int(bubbles_.size()) + n - cap;
    // The oldest bubbles are at the front and make room for the new ones. With a cap of 40, 36
    // alive and 10 coming, 6 are dropped. As `n` never exceeds the cap, the excess never exceeds
    // the number alive and the erase stays in range.
    if (excess > 0) bubbles_.erase(bubbles_.begin(), bubbles_.begin() + excess);
    for (int i = 0; i < n; ++i) {
        AquariumBubble b;
        b.pos = origin + Vector2(rng_.randf_range(-20, 20), rng_.randf_range(-10, 10));
        b.radius = rng_.randf_range(4, 12);
        b.speed = rng_.randf_range(35, 90);
        // At least 0.8 seconds, so `_draw` can divide by the life without a test for zero.
        b.life = rng_.randf_range(0.8, 1.8);
        b.drift = rng_.randf_range(-20, 20);
        bubbles_.push_back(b);
    }
    queue_redraw();
}

void AquariumGame::update_bubbles(double delta) {
    double w = 0.003 * double(engine::clock().ticks_msec());
    // Walked from the back, so that removing a bubble does not shift those still to be visited.
    for (int i = int(bubbles_.size()) - 1; i >= 0; --i) {
        AquariumBubble& b = bubbles_[size_t(i)];
        b.age += delta;
        b.pos.y -= b.speed * delta;
        // The index shifts the phase of the sway, so neighbouring bubbles do not move in step.
        b.pos.x += std::sin(w + i) * b.drift * delta;
        if (b.age >= b.life) bubbles_.erase(bubbles_.begin() + i);
    }
}

// Tints the whole window and lays faint arcs over it, one every 82 pixels: a window 400 high gets
// them at 82, 164, 246 and 328. It reads nothing but the window size.
void AquariumWater::_draw() {
    Vector2 size = get_viewport_rect().size;
    draw_rect(Rect2({0, 0}, size), Color(0.04, 0.42, 0.76, 0.38));
    for (double y = 82.0; y < size.y; y += 82.0) {
        draw_arc({size.x / 2.0, y}, 0.55 * size.x, 0.08, PI - 0.08, 64, Color(0.55, 0.9, 1.0, 0.12),
                 2.0);
    }
}

void AquariumGame::_draw() {
    for (const AquariumBubble& b : bubbles_) {
        // The share of its life a bubble has used. It shrinks to three quarters of its radius
        // while it fades out completely, so its removal is not seen as a jump.
        double t = engine::clamp_safe(b.age / b.life, 0.0, 1.0);
        double a = 1.0 - t;
        draw_circle(b.pos, b.radius * (1.0 - 0.25 * t), Color(0.75, 0.9, 1.0, 0.45 * a));
        draw_arc(b.pos, b.radius, 0.0, 2.0 * PI, 24, Color(0.9, 1.0, 1.0, a), 1.5);
    }
}

// --- Pointer ----------------------------------------------------------------------------------

void AquariumGame::_unhandled_input(const engine::InputEvent& event) {
    engine::Viewport* vp = engine::Viewport::for_tree(get_tree());
    using Kind = engine::InputEvent::Kind;
    switch (event.kind()) {
        case Kind::MouseButton: {
            const auto& m = static_cast<const engine::InputEventMouseButton&>(event);
            // Returning instead of breaking leaves the event unmarked, so that something else may
            // still use it. All ignored cases below do the same.
            if (m.button != engine::MouseButton::Left) return;
            handle_pointer_pressed(m.pos, m.pressed);
            break;
        }
        case Kind::MouseMotion: {
            // Mouse movement counts only while the button is held, and never while a finger is
            // being followed.
            if (!touch_active_ || active_touch_index_ >= 0) return;
            touch_pos_ = event.position();
            break;
        }
        case Kind::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
            if (t.pressed) {
                // One finger at a time: a second one is ignored until the first is lifted, so it
                // can neither catch an animal nor move the bubble trail.
                if (active_touch_index_ >= 0) return;
                active_touch_index_ = t.index;
                handle_pointer_pressed(t.pos, true);
            } else {
                // Only the finger being followed can end the touch.
                if (t.index != active_touch_index_) return;
                handle_pointer_pressed(t.pos, false);
                active_touch_index_ = -1;
            }
            break;
        }
        case Kind::ScreenDrag: {
            const auto& d = static_cast<const engine::InputEventScreenDrag&>(event);
            if (d.index != active_touch_index_) return;
            touch_active_ = true;
            touch_pos_ = d.pos;
            break;
        }
        default:
            return;
    }
    // Reached only by the events that were really used.
    if (vp) vp->set_input_as_handled();
}

// The catch is tried on the press and not on the release. Holding or dragging afterwards makes
// bubbles but catches nothing more.
void AquariumGame::handle_pointer_pressed(Vector2 point, bool pressed) {
    touch_active_ = pressed;
    touch_pos_ = point;
    if (pressed) {
        spawn_bubbles(point, 10);
        try_catch_fish(point);
    } else {
        active_touch_index_ = -1;
    }
}

// --- Population -------------------------------------------------------------------------------

ProgressionView AquariumGame::progression_view() const {
    // A snapshot of step, bonuses and speed, so that one spawn decision works with a single set of
    // figures.
    return {progression_.step(), progression_.bonuses(), progression_.speed_multiplier()};
}

// Clears out what has died without reporting its end. The walk goes backwards because
// `unregister_group` erases from the same list, and it takes the id by value, as the entry behind
// `g` disappears during the call.
void AquariumGame::cleanup_invalid_groups() {
    std::erase_if(members_, [](const MemberEntry& m) { return !m.node.valid(); });
    for (int i = int(groups_.size()) - 1; i >= 0; --i) {
        const GroupEntry& g = groups_[size_t(i)];
        AquariumAnimalGroup* group = g.group.get();
        if (!group || group->removing) unregister_group(g.id);
    }
}

bool AquariumGame::category_under_limit(const char* category) {
    // The limit is worked out anew each time, since it depends on the current bonuses as well as
    // on the settings.
    return population_.active_group_count_for_category(category) <
           category_limit(category, progression_.bonuses(), settings.population);
}

// Picks one entry at random among those the category allows and spawns it. Any obstacle gives
// false: a full category, no candidates, an empty pick or a failed plan. The filling loops rely on
// that to stop.
bool AquariumGame::spawn_group_for_category(const char* category) {
    load_catalogue();
    ProgressionView view = progression_view();
    if (population_.active_group_count_for_category(category) >=
        category_limit(category, view.bonuses, settings.population)) {
        return false;
    }
    engine::Array candidates = population_.candidates_for_group_category(category, view.bonuses);
    if (candidates.empty()) return false;
    Dictionary picked =
        random_entry_for_group_category(candidates, category, settings.population, rng_);
    if (picked.empty()) return false;
    return spawn_group_for_entry(picked, false) != nullptr;
}

bool AquariumGame::try_spawn_rare_population() {
    // Through this path a second large group never joins a first, whatever the category's limit
    // says.
    if (population_.active_group_count_for_category("large") > 0) return false;
    if (settings.population.debug_force_kraken_spawn) {
        return spawn_specific_aquarium_animal("kraken", true) != nullptr;
    }
    return spawn_group_for_category("large");
}

void AquariumGame::decrement_special_spawn_cooldowns() {
    population_.cooldowns().decrement_special_spawn_cooldowns();
}

AquariumAnimalGroup* AquariumGame::spawn_group_for_entry(const Dictionary& source,
                                                         bool ignore_zone_conflicts) {
    std::string id = profile_string(source, "id");
    if (id.empty()) return nullptr;
    bool kraken = id == "kraken";
    // Works on a copy, so the number of taps worked out for this kraken does not end up in the
    // catalogue.
    Dictionary entry = source;
    if (kraken) entry.set("touches_required", kraken_.required_taps());
    std::optional<SpawnPlan> plan = population_.plan_spawn_for_entry(
        entry, ignore_zone_conflicts, progression_view(), play_area_rect(), rng_);
    // No plan means no group, and nothing has been registered yet that would have to be undone.
    if (!plan) return nullptr;
    return create_group(*plan);
}

// Builds the node for a plan and makes it known everywhere. The picture is fetched first, so that
// a missing one fails before anything enters the tree or the lists.
AquariumAnimalGroup* AquariumGame::create_group(SpawnPlan& plan) {
    auto texture = animal_db_->texture_for(plan.entry, TEXTURE_MAX_SIDE);
    if (!texture) {
        // A species that cannot be shown would be drawn again and again: leave it out.
        engine::log_warning("Aquarium: image introuvable pour " + plan.animal_id +
                            ", espece retiree pour cette visite");
        engine::Array kept;
        // Builds a new list without the species and replaces the catalogue with it. A caller must
        // therefore not hold a reference into the old catalogue across a spawn.
        for (const Variant& v : population_.catalogue()) {
            if (profile_string(v.dictionary(), "id") != plan.animal_id) kept.push_back(v);
        }
        population_.set_catalogue(std::move(kept));
        return nullptr;
    }
    auto owned = std::make_unique<AquariumAnimalGroup>(&rng_);
    // The raw pointer is taken before `add_child` receives ownership; `owned` is empty after the
    // move.
    AquariumAnimalGroup* group = owned.get();
    owned->set_name("AquariumGroup_" + plan.animal_id + "_" +
                    std::to_string(engine::clock().ticks_usec()));
    add_child(std::move(owned));
    // The speed without the progression multiplier. `refresh_active_progression_speed` always
    // starts again from this value.
    group->set_meta("base_progress_speed", plan.base_speed);
    group->set_meta("progress_speed_multiplier", progression_.speed_multiplier());
    // Connected before `setup`, so the end of the group is heard whenever it comes.
    group->finished.connect(this, [this](AquariumAnimalGroup* g) { on_animal_group_finished(g); });

    AquariumGroupConfig config;
    config.entry = plan.entry;
    config.animal_id = plan.animal_id;
    config.profile = plan.profile;
    config.group_size = plan.group_size;
    config.zone_id = plan.zone_id;
    config.population_kind = plan.population_kind;
    config.movement = plan.movement;
    config.depth = plan.depth;
    config.direction = plan.direction;
    config.speed = plan.speed;
    config.texture = texture;
    config.area_rect = play_area_rect();
    config.has_zone_rect = true;
    config.zone_rect = plan.zone_rect;
    config.has_spawn_position = true;
    config.spawn_position = plan.spawn_position;
    config.z_index = plan.z_index;
    config.fish_texture_faces_right = settings.screen.fish_texture_faces_right;
    bool kraken = plan.animal_id == "kraken";
    if (kraken) {
        int captures = progression_.session_capture_total;
        double d = kraken_.difficulty_ratio(captures);
        const AquariumKrakenSettings& k = settings.kraken;
        config.kraken_boss = true;
        config.kraken_approach_duration = kraken_.approach_duration(captures);
        config.kraken_fade_in_duration = k.kraken_fade_in_time;
        config.kraken_lunge_duration = k.kraken_lunge_duration;
        config.kraken_lunge_scale_multiplier = k.kraken_lunge_scale_multiplier;
        // Harder visits start larger: the scale goes from 0.42 at difficulty 0 to 0.58 at 1, so it
        // is 0.5 halfway.
        config.kraken_start_scale = engine::lerp(0.42, 0.58, d);
        config.kraken_target_scale =
            engine::lerp(k.kraken_target_scale_min, k.kraken_target_scale_max, d);
        // The kraken comes forward during its approach, from behind the other animals to in front
        // of them.
        config.kraken_start_z_index = -28;
        config.kraken_target_z_index = 260;
    }
    // Has to precede `register_group`, which reads the member nodes and their count from the
    // finished group.
    group->setup(config);
    int64_t id = ++next_group_id_;
    register_group(group, id, plan);
    // Needs a group that is set up, since the moment the circles appear is reckoned from its
    // approach time.
    if (kraken) begin_kraken_boss(group);
    population_.note_spawned_population(plan.entry);
    return group;
}

// Enters the group under one id in three places: `population_` counts categories and zones with
// it, `groups_` keeps the node, and `members_` links each sprite to its data and group.
void AquariumGame::register_group(AquariumAnimalGroup* group, int64_t id, const SpawnPlan& plan) {
    LiveGroup live = AquariumPopulation::live_group_for_plan(plan, id);
    live.members = group->active_member_count();
    population_.register_group(live, plan.zone_id);
    groups_.push_back({group, id});
    for (engine::Sprite2D* member : group->member_nodes()) {
        members_.push_back({member, group->data_for_member_reference(member), id});
    }
}

// The counterpart of `register_group`: it clears the same id from all three, so a tap can no
// longer find the members and the category has room again.
void AquariumGame::unregister_group(int64_t id) {
    population_.unregister_group(id);
    std::erase_if(groups_, [&](const GroupEntry& g) { return g.id == id; });
    std::erase_if(members_, [&](const MemberEntry& m) { return m.group_id == id; });
}

int64_t AquariumGame::group_id_of(const AquariumAnimalGroup* group) const {
    for (const GroupEntry& g : groups_) {
        if (g.group.get() == group) return g.id;
    }
    // 0 stands for a group that is not registered.
    return 0;
}

// Settles the account of a group that has ended. The kraken has a path of its own; for the others
// a rare visitor starts its cooldown and an unseized group counts as escaped. The fields are read
// from the group first, and unregistering follows.
void AquariumGame::on_animal_group_finished(AquariumAnimalGroup* group) {
    if (!group) return;
    int64_t id = group_id_of(group);
    double f = progression_.respawn_speedup();
    if (group->animal_id == "kraken" || group->special == "kraken") {
        bool repelled = group->get_meta("kraken_repulsed", false).as_bool();
        // Compared first, so the end of an older kraken does not clear the reference to a newer
        // one. After `repel_active_kraken` it is already empty.
        if (active_kraken_.get() == group) active_kraken_ = {};
        clear_kraken_hit_markers();
        // A repelled kraken takes no fish, even if it is also marked as having arrived.
        if (group->get_meta("kraken_reached_pelko", false).as_bool() && !repelled) {
            handle_kraken_reached_pelko();
        }
        schedule_next_kraken_spawn(true, repelled);
        unregister_group(id);
        scheduler_.reset_group_respawn_timer(f, rng_);
        return;
    }
    if (group->population_kind == "rare") {
        population_.cooldowns().set_special_spawn_cooldown(
            Dictionary{{"id", group->animal_id},
                       {"special", group->special},
                       {"special_type", group->special_type},
                       {"spawn_cooldown_spawns", group->spawn_cooldown_spawns}});
    }
    // `remove_caught_member` marks a group whose last member was caught, so an emptied group is
    // not punished as an escape.
    if (group->get_meta("escaped_without_capture", false).as_bool() &&
        !group->get_meta("cleared_by_capture", false).as_bool()) {
        note_fish_escape(
            int(std::max<int64_t>(group->get_meta("escaped_member_count", 1).as_int(1), 1)));
    }
    unregister_group(id);
    scheduler_.reset_group_respawn_timer(f, rng_);
}

// Fills the water at the start of the visit without waiting for the timers. Each loop leaves at
// the first failed spawn; without that, an empty catalogue or a lack of room would keep it going
// for ever.
void AquariumGame::ensure_fishes_available() {
    cleanup_invalid_groups();
    GroupBonuses bonus = progression_.bonuses();
    const AquariumPopulationSettings& s = settings.population;
    while (population_.active_group_count_for_category("school") <
           std::max(s.initial_school_groups + bonus.school, 0)) {
        if (!spawn_group_for_category("school")) break;
    }
    while (population_.active_group_count_for_category("eel") < std::max(s.max_electric_eels, 0)) {
        if (!spawn_group_for_category("eel")) break;
    }
    // Bottom groups start with one plus the bonus, but never above the category's limit: a limit
    // of 3 and a bonus of 1 give 2.
    int bottom = std::min(category_limit("bottom", bonus, s), 1 + bonus.bottom);
    while (population_.active_group_count_for_category("bottom") < bottom) {
        if (!spawn_group_for_category("bottom")) break;
    }
    if (s.debug_force_kraken_spawn &&
        population_.active_group_count_for_category("exceptional") == 0) {
        spawn_specific_aquarium_animal("kraken", true);
    }
}

engine::Sprite2D* AquariumGame::spawn_specific_aquarium_animal(const std::string& animal_id,
                                                               bool ignore_cooldown) {
    load_catalogue();
    std::string id = engine::trim(animal_id);
    Dictionary entry;
    for (const Variant& v : population_.catalogue()) {
        if (profile_string(v.dictionary(), "id") == id) {
            // Copied out of the catalogue, because `create_group` may replace the whole list when
            // the picture is missing.
            entry = v.dictionary();
            break;
        }
    }
    bool kraken = id == "kraken";
    auto fail = [&](const char* why) -> engine::Sprite2D* {
        // A kraken that can never come says so, once per visit.
        if (kraken && !kraken_warning_given_) {
            kraken_warning_given_ = true;
            engine::log_warning(std::string("Aquarium: le Kraken ne peut pas venir (") + why + ")");
        }
        return nullptr;
    };
    if (entry.empty()) return fail("aucune fiche kraken");
    // An animal that is already present is an ordinary refusal and gives no warning, and so is a
    // running cooldown.
    if (population_.has_active_special_entry(entry)) return nullptr;
    if (!ignore_cooldown && population_.cooldowns().has_cooldown(special_spawn_key(entry))) {
        return nullptr;
    }
    // A named animal is placed even where its zone is taken, unlike the groups drawn by category.
    AquariumAnimalGroup* group = spawn_group_for_entry(entry, true);
    if (!group) return fail("profil, zone ou image inutilisable");
    auto members = group->member_nodes();
    // The first sprite stands for the whole group; callers mostly need to know whether it came.
    return members.empty() ? nullptr : members.front();
}

// --- Members ----------------------------------------------------------------------------------

std::vector<engine::Sprite2D*> AquariumGame::live_members() const {
    std::vector<engine::Sprite2D*> out;
    for (const MemberEntry& m : members_) {
        if (engine::Sprite2D* s = m.node.get()) out.push_back(s);
    }
    return out;
}

// Returns the shared data of a registered sprite, or null once it has been caught or its group
// unregistered. The argument must not be null, since an entry whose node has gone also compares
// equal to null.
MemberDataRef AquariumGame::member_data(const engine::Node* member) const {
    for (const MemberEntry& m : members_) {
        if (m.node.get() == member) return m.data;
    }
    return nullptr;
}

std::vector<AquariumAnimalGroup*> AquariumGame::active_groups() const {
    std::vector<AquariumAnimalGroup*> out;
    for (const GroupEntry& g : groups_) {
        if (auto* group = g.group.get()) out.push_back(group);
    }
    return out;
}

// Goes through the group id, because a member entry does not hold its group directly. A freed
// group gives null.
AquariumAnimalGroup* AquariumGame::group_of(const engine::Node* member) const {
    for (const MemberEntry& m : members_) {
        if (m.node.get() != member) continue;
        for (const GroupEntry& g : groups_) {
            if (g.id == m.group_id) return g.group.get();
        }
    }
    return nullptr;
}

Vector2 AquariumGame::member_screen_position(const engine::Node2D* member) const {
    // Taken with the canvas transform, so the position is in the same space as the pointer even
    // while the camera shakes.
    return member->get_global_transform_with_canvas().origin;
}

// --- Capture ----------------------------------------------------------------------------------

bool AquariumGame::is_special_encounter(const AquariumMemberData& d) {
    // Any one of the three marks is enough. Such animals are worn down by taps instead of being
    // caught, and they get a wider reach.
    return d.special_type == "abyss_boss" || d.touches_required > 1 || d.returns_to_abyss;
}

bool AquariumGame::can_capture_fish(const AquariumMemberData& d) const {
    // For electric animals either item will do, and this answer is final: neither `catchable` nor
    // `requires_item` is looked at afterwards.
    if (d.special == "electric") {
        return PlayerInventory::has_item("gants_isolants") ||
               PlayerInventory::has_item("filet_isolant");
    }
    if (!d.catchable) return false;
    // Trimmed, so a requirement made of blanks counts as none.
    std::string item = engine::trim(d.requires_item);
    return item.empty() || PlayerInventory::has_item(item);
}

bool AquariumGame::counts_for_fisherman_quests(const AquariumMemberData& d) {
    // Only ordinary animals qualify: either special field, if filled, rules the catch out for the
    // quests even though it is still recorded.
    return d.catchable && d.gives_quest_fish && engine::trim(d.special).empty() &&
           engine::trim(d.special_type).empty();
}

// With the localisation service the title comes from the shared content texts. Without it the
// record's own title is used, and the fallback only if that is empty.
std::string AquariumGame::animal_name(const AquariumMemberData& d,
                                      const std::string& fallback) const {
    if (get_tree() && localization_service(get_tree())) {
        return pelko::content_title(get_tree(), title_record(d));
    }
    return d.title.empty() ? fallback : d.title;
}

engine::Sprite2D* AquariumGame::find_nearest_fish(Vector2 point) const {
    engine::Sprite2D* best = nullptr;
    double best_distance = 0.0;
    for (const MemberEntry& m : members_) {
        engine::Sprite2D* s = m.node.get();
        if (!s || !m.data || !s->is_visible_in_tree()) continue;
        // Special encounters can be hit from 35 percent further away: a radius of 60 becomes 81.
        // The wider reach only admits them; the nearest animal still wins.
        double reach = settings.screen.catch_radius * (is_special_encounter(*m.data) ? 1.35 : 1.0);
        double d = member_screen_position(s).distance_to(point);
        // At equal distance the member registered later is chosen.
        if (d <= reach && (!best || d <= best_distance)) {
            best = s;
            best_distance = d;
        }
    }
    return best;
}

// Decides what a tap on the water does. The rules go from the kraken to the special encounters,
// then to animals that cannot be caught, and only the rest are captures. For those the save comes
// first, then the counters and the message, then the removal from the water.
void AquariumGame::try_catch_fish(Vector2 point) {
    engine::Sprite2D* member = find_nearest_fish(point);
    if (!member) return;
    MemberDataRef data = member_data(member);
    if (!data) return;
    // The kraken is never caught, whatever its record says: it goes before every other rule.
    if (engine::trim(data->special) == "kraken") {
        // Before the circles appear the child is told to watch, afterwards to tap them. Tapping
        // the body itself has no effect on the kraken.
        if (kraken_hit_markers().empty()) {
            show_feedback(
                loc_text("aquarium.kraken_watch_prompt", "Le Kraken arrive… observe-le !"), 1.2);
        } else {
            show_feedback(kraken_hitbox_count_prompt(), 1.2);
        }
        return;
    }
    if (is_special_encounter(*data)) {
        handle_special_encounter_touch(member, data);
        return;
    }
    if (!can_capture_fish(*data)) {
        react_uncatchable(member, data);
        return;
    }
    std::string name = animal_name(*data, "Poisson");
    std::string id = engine::trim(data->id);
    // Stays empty for an animal without an id, which then ends in the same message as a failed
    // save.
    Dictionary result;
    if (!id.empty())
        result = SaveGame::record_aquarium_capture(id, counts_for_fisherman_quests(*data));
    if (id.empty() || !result.get("success").as_bool(false)) {
        // Leaving here changes nothing in the water: the animal stays, and neither the total nor
        // the progression has moved, so the child can simply try again.
        show_feedback(loc_text(SAVE_FAILED_KEY, SAVE_FAILED), 1.5);
        return;
    }
    int64_t previous = aquarium_capture_total_;
    // The total always rises by at least one. After 12 captures, a save that answers 10 or gives
    // no number still leads to 13.
    aquarium_capture_total_ =
        std::max(result.get("total_captures", previous + 1).as_int(previous + 1), previous + 1);
    progression_.note_capture(engine::clock().ticks_msec());
    // Forced, so even a slight gain in speed reaches the groups at the catch itself.
    refresh_active_progression_speed(true);
    if (!name.empty()) {
        bool is_new = result.get("is_new_encounter").as_bool(false);
        // French participles agree with the name: "Saumon découvert", "Huître découverte".
        std::string text;
        if (data->feminine)
            text = is_new ? loc_text("aquarium.discovered_feminine", "{animal} découverte !")
                          : loc_text("aquarium.captured_feminine", "{animal} capturée !");
        else
            text = is_new ? loc_text("aquarium.discovered", "{animal} découvert !")
                          : loc_text("aquarium.captured", "{animal} capturé !");
        show_feedback(fill_placeholder(text, "animal", name));
    }
    // A rare animal's cooldown starts at its capture too, and not only when its group leaves.
    if (data->population_kind == "rare") {
        population_.cooldowns().set_special_spawn_cooldown(
            Dictionary{{"id", data->id},
                       {"special", data->special},
                       {"special_type", data->special_type},
                       {"spawn_cooldown_spawns", data->spawn_cooldown_spawns}});
    }
    // Done while the sprite still belongs to its group; the bubbles rise from where the child saw
    // it.
    spawn_bubbles(member_screen_position(member), 18);
    remove_caught_member(member);
    double delay = progression_.catch_pressure_respawn_delay();
    // The minimum can only bring the next arrivals forward. A timer that is already shorter is
    // left alone, and floating groups follow 0.35 seconds behind.
    scheduler_.group_respawn_timer = std::min(scheduler_.group_respawn_timer, delay);
    scheduler_.floating_spawn_timer = std::min(scheduler_.floating_spawn_timer, delay + 0.35);
    scheduler_.population_timer = 0.0;
    // In the early steps, or when few animals are left, the population is looked at straight away
    // instead of at the next maintenance pass.
    if (progression_.step() < settings.population.tricky_solo_start_step ||
        int(members_.size()) < std::max(settings.screen.max_catchable_fish, 1)) {
        maintain_population(0.0);
    }
    // Comes last, after the capture has been counted. If the kraken does appear, its warning
    // replaces the capture message.
    spawn_scheduled_kraken();
}

// Counts taps on an animal that has to be driven off. With 3 touches required, the first leaves 2
// and the second leaves 1, each with its own message, and the third sends it back to the abyss.
// The count lives in the shared member data.
void AquariumGame::handle_special_encounter_touch(engine::Sprite2D* member, MemberDataRef data) {
    // Once it is on its way down, further taps neither count nor reward again.
    if (data->encounter_state == "abyss_returning") return;
    int required = std::max(data->touches_required, 1);
    data->touches_received = std::min(data->touches_received + 1, required);
    // Starts the pulse that `update_fish_effects` plays; timer and duration must be equal at the
    // start for it to begin at zero.
    data->hit_timer = 0.36;
    data->hit_duration = 0.36;
    Vector2 at = member_screen_position(member);
    spawn_bubbles(at + Vector2(rng_.randf_range(-14, 14), -12), 18);
    AquariumAnimalGroup* group = group_of(member);
    std::string name = animal_name(*data, "Cet animal");
    int left = required - data->touches_received;
    if (left > 0) {
        // These keys are the encounter's own: the kraken's speak of circles.
        std::string text =
            left == 1 ? loc_text("aquarium.encounter_one_touch", "Presque ! Encore 1 touche !")
                      : fill_placeholder(loc_text("aquarium.encounter_more_touches",
                                                  "{animal} s’échappe ! Encore {count} touches !"),
                                         "count", std::to_string(left));
        show_feedback(fill_placeholder(text, "animal", name), 1.6);
        return;
    }
    // Recorded as met and not as captured, so the capture total and the kraken's schedule do not
    // move.
    if (!data->id.empty()) SaveGame::encounter_animal(data->id);
    show_feedback(fill_placeholder(loc_text("aquarium.encounter_discovered",
                                            "Incroyable ! Tu as repoussé {animal} !"),
                                   "animal", name),
                  2.2);
    spawn_bubbles(at, 34);
    // Set before the group starts its return, so that from then on taps and touch effects pass
    // this member by.
    data->encounter_state = "abyss_returning";
    if (group) group->begin_abyss_return();
}

// Explains the refusal and gives a small effect, but saves and removes nothing. The electric case
// comes first, so a rare electric animal still asks for the gloves.
void AquariumGame::react_uncatchable(engine::Sprite2D* member, MemberDataRef data) {
    Vector2 at = member_screen_position(member);
    std::string name = animal_name(*data, "Cet animal");
    if (data->special == "electric") {
        show_feedback(loc_text("aquarium.need_gloves", "Bzzzt ! Il faut des gants isolants."));
        data->zap_timer = 0.9;
        spawn_bubbles(at, 24);
    } else if (data->rare) {
        show_feedback(fill_placeholder(
            loc_text("aquarium.returns_bubbles", "{animal} retourne dans les bulles."), "animal",
            name));
        spawn_bubbles(at, 28);
    } else {
        show_feedback(fill_placeholder(
            loc_text("aquarium.stays", "{animal} reste dans l’aquarium."), "animal", name));
    }
}

// Takes one sprite out of its group and lets it fade on its own, while the rest of the group swims
// on.
void AquariumGame::remove_caught_member(engine::Sprite2D* member) {
    AquariumAnimalGroup* group = group_of(member);
    int64_t gid = 0;
    // The group id must be read before the entry is erased on the next step, since the population
    // is told about it by id.
    for (const MemberEntry& m : members_) {
        if (m.node.get() == member) gid = m.group_id;
    }
    // Erased before the fade begins, so that the vanishing sprite cannot be tapped and counted a
    // second time.
    std::erase_if(members_, [&](const MemberEntry& m) { return m.node.get() == member; });
    population_.note_member_removed(gid);
    if (!group || group->removing) return;
    // Tested before the release, so a count of 1 means that this is the last one. The mark keeps
    // `on_animal_group_finished` from booking an escape.
    if (group->active_member_count() <= 1) group->set_meta("cleared_by_capture", true);
    engine::Sprite2D* released = group->release_member_for_capture(member);
    // Null means that the group did not hand the sprite over, and there is nothing to fade.
    if (!released) return;
    double duration = std::max(settings.screen.capture_fade_duration, 0.01);
    Vector2 start = released->get_scale();
    Color tint = released->get_modulate();
    auto tween = released->create_tween();
    tween->tween_method(
        [released, start, tint](double t) {
            // Each step starts from the colour and scale held at the catch, so the fade ends at
            // alpha 0 and 72 percent of the size whatever effect was running.
            Color c = tint;
            c.a = tint.a * (1.0 - t);
            released->set_modulate(c);
            released->set_scale(start * (1.0 - 0.28 * t));
        },
        0.0, 1.0, duration);
    // The sprite is freed only at the end of its own tween.
    tween->tween_callback([released] { released->queue_free(); });
}

// Brings all living groups to the current speed multiplier. Unforced calls come at every frame, so
// changes under 0.015 are left to gather; captures, escapes and kraken events force the update.
void AquariumGame::refresh_active_progression_speed(bool force) {
    double m = progression_.speed_multiplier();
    if (!force && std::abs(m - applied_progression_speed_multiplier_) < 0.015) return;
    applied_progression_speed_multiplier_ = m;
    for (AquariumAnimalGroup* group : active_groups()) {
        if (group->removing) continue;
        // The base keeps the factors from multiplying each other. A group of base 80 runs at 100
        // with a multiplier of 1.25 and at 120 with 1.5, not at 150.
        double base;
        if (group->has_meta("base_progress_speed")) {
            base = group->get_meta("base_progress_speed").as_real(group->speed);
        } else {
            // For a group without a stored base, the last multiplier is divided out again; the
            // floor of 0.01 avoids a division by zero.
            base = group->speed /
                   std::max(group->get_meta("progress_speed_multiplier", m).as_real(m), 0.01);
        }
        group->speed = base * m;
        group->set_meta("base_progress_speed", base);
        group->set_meta("progress_speed_multiplier", m);
    }
}

// Books escaped animals: less pressure, a score penalty and a pause before new arrivals. A penalty
// of 5 with 3 escapes takes 15 points.
void AquariumGame::note_fish_escape(int n) {
    progression_.note_escape(n);
    int penalty = settings.screen.escaped_fish_score_penalty;
    if (penalty > 0) SaveGame::add_minigame_score("aquarium", -int64_t(penalty) * n);
    refresh_active_progression_speed(true);
    double least = 0.8 * settings.population.group_respawn_delay_min;
    // The opposite of a capture: the maximum can only push arrivals back. A minimum delay of 5
    // gives at least 4 seconds, and 4.25 for floating groups.
    scheduler_.group_respawn_timer = std::max(scheduler_.group_respawn_timer, least);
    scheduler_.floating_spawn_timer = std::max(scheduler_.floating_spawn_timer, least + 0.25);
    // Only the message is held back during the quiet time; the penalty above has already been
    // applied.
    if (escape_feedback_timer_ > 0.0) return;
    std::string points = std::to_string(n * std::max(penalty, 0));
    std::string text =
        n == 1 ? loc_text("aquarium.fish_escaped", "Un poisson est reparti : -{points}")
               : fill_placeholder(loc_text("aquarium.fish_escaped_many",
                                           "{count} poissons sont repartis : -{points}"),
                                  "count", std::to_string(n));
    show_feedback(fill_placeholder(text, "points", points), 1.35);
    escape_feedback_timer_ = std::max(settings.screen.escaped_fish_feedback_cooldown, 0.0);
}

// --- Kraken -----------------------------------------------------------------------------------

bool AquariumGame::has_active_kraken() const {
    for (AquariumAnimalGroup* g : active_groups()) {
        // Groups on their way out do not count, so a departing kraken does not block the next one
        // here.
        if (!g->removing && (g->animal_id == "kraken" || g->special == "kraken")) return true;
    }
    return false;
}

void AquariumGame::schedule_next_kraken_spawn(bool save, bool repelled) {
    // The outcome is passed on, because the next date depends on whether the kraken was repelled
    // as well as on the captures so far.
    kraken_.schedule_next(repelled, progression_.session_capture_total, aquarium_capture_total_);
    if (save) SaveGame::set_aquarium_kraken_next_capture(kraken_.next_capture_at);
}

// Called after each capture, and lets the kraken come once enough animals were caught in this
// session, none is present and not too many escaped.
bool AquariumGame::spawn_scheduled_kraken() {
    int captures = progression_.session_capture_total;
    if (captures < kraken_.next_session_capture_at) return false;
    if (has_active_kraken()) return false;
    if (!kraken_.has_capture_quality(captures, progression_.session_escape_total)) {
        // With too many escapes the visit is put off to a later capture count, rather than being
        // tested again at the very next catch.
        schedule_next_kraken_spawn(true, false);
        return false;
    }
    // If it cannot be spawned the schedule stays as it is, so the next capture tries again.
    if (!spawn_specific_aquarium_animal("kraken", true)) return false;
    SaveGame::set_aquarium_kraken_next_capture(kraken_.next_capture_at, 1);
    show_feedback(loc_text("aquarium.kraken_watch_prompt", "Le Kraken arrive… observe-le !"), 2.0);
    return true;
}

// Resets the encounter for a new kraken: the taps still needed, the moment its circles show and
// any circles left from before.
void AquariumGame::begin_kraken_boss(AquariumAnimalGroup* group) {
    active_kraken_ = group;
    kraken_hits_remaining_ = kraken_.required_taps();
    // The circles wait until only the warning time remains. An approach of 8 seconds with a
    // warning of 3 shows them after 5; a warning longer than the approach shows them at once.
    kraken_hitbox_reveal_timer_ = std::max(
        group->kraken_approach_duration - std::max(settings.kraken.kraken_hitbox_warning_time, 0.0),
        0.0);
    group->set_meta("kraken_repulsed", false);
    clear_kraken_hit_markers();
    show_feedback(loc_text("aquarium.kraken_watch_prompt", "Le Kraken arrive… observe-le !"), 1.8);
}

std::vector<engine::Button*> AquariumGame::kraken_hit_markers() const {
    std::vector<engine::Button*> out;
    // The list holds weak references, so buttons freed elsewhere are simply passed over.
    for (const auto& m : kraken_hit_markers_) {
        if (engine::Button* b = m.get()) out.push_back(b);
    }
    return out;
}

std::string AquariumGame::kraken_hitbox_count_prompt() const {
    return fill_placeholder(
        loc_text("aquarium.kraken_hit_prompt_count",
                 "Tape les {count} cercles pour rendre des poissons au Kraken !"),
        "count", std::to_string(std::max(kraken_hits_remaining_, 1)));
}

// Counts down to the circles and shows them once. It runs after the groups have been updated, so
// it sees the kraken's state of this frame.
void AquariumGame::update_kraken_hitbox_reveal(double delta) {
    AquariumAnimalGroup* kraken = active_kraken_.get();
    if (!kraken || kraken->removing) {
        kraken_hitbox_reveal_timer_ = 0.0;
        return;
    }
    if (kraken->state == "kraken_lunge") {
        // When the lunge begins it is too late to repel the kraken, so the circles go.
        clear_kraken_hit_markers();
        return;
    }
    // Circles already on screen stop the countdown, which is why they are not spawned again at
    // each frame.
    if (kraken_hits_remaining_ <= 0 || !kraken_hit_markers().empty()) return;
    kraken_hitbox_reveal_timer_ = std::max(kraken_hitbox_reveal_timer_ - delta, 0.0);
    if (kraken_hitbox_reveal_timer_ > 0.0) return;
    spawn_kraken_hit_markers();
    show_feedback(kraken_hitbox_count_prompt(), 1.7);
}

void AquariumGame::clear_kraken_hit_markers() {
    for (const auto& m : kraken_hit_markers_) {
        if (engine::Button* b = m.get()) b->queue_free();
    }
    // Emptied at once although the buttons are only freed later, so `kraken_hit_markers` already
    // reports none.
    kraken_hit_markers_.clear();
}

void AquariumGame::spawn_kraken_hit_markers() {
    clear_kraken_hit_markers();
    ensure_kraken_hit_layer();
    if (!active_kraken_.get() || kraken_hits_remaining_ <= 0 || !kraken_hit_layer_) return;
    double d = kraken_.difficulty_ratio(progression_.session_capture_total);
    double s = kraken_.hitbox_size(d);
    // One button is made for each returned centre, and size and places both depend on the
    // difficulty of this visit.
    std::vector<Vector2> centres =
        kraken_.place_circles(kraken_hits_remaining_, s, d, play_area_rect(), rng_);
    std::string prompt = kraken_hitbox_count_prompt();
    // Half the side, rounded up, turns the square button into a circle.
    double radius = std::ceil(s / 2.0);
    for (size_t i = 0; i < centres.size(); ++i) {
        auto* b = kraken_hit_layer_->add_new_child<engine::Button>("KrakenHitMarker_" +
                                                                   std::to_string(i + 1));
        // Keeps a tap on a circle from falling through to the water and counting as a catch
        // attempt.
        b->set_mouse_filter(engine::MouseFilter::Stop);
        b->set_tooltip_text(prompt);
        // The centres become top left corners: a circle of 80 around (200, 150) is placed at (160,
        // 110).
        b->set_position(centres[i] - Vector2(s, s) * 0.5);
        b->set_size({s, s});
        b->set_custom_minimum_size({s, s});
        const Color yellow(1.0, 0.95, 0.7, 1.0);
        b->add_theme_stylebox_override("normal",
                                       ui::flat_box(Color(1.0, 0.6, 0.2, 0.92), yellow, 4, radius));
        b->add_theme_stylebox_override(
            "hover", ui::flat_box(Color(1.0, 0.72, 0.38, 0.95), Color::white(), 5, radius));
        b->add_theme_stylebox_override(
            "pressed", ui::flat_box(Color(0.95, 0.36, 0.45, 1.0), yellow, 5, radius));
        // The handler holds a weak reference too, so a press on a button already freed does
        // nothing.
        engine::WeakRef<engine::Button> ref(b);
        b->pressed.connect(this, [this, ref] {
            if (engine::Button* pressed = ref.get()) on_kraken_hit_marker_pressed(pressed);
        });
        kraken_hit_markers_.push_back(ref);
    }
}

// Pays one circle with fish. Each check that fails leaves circle and count as they were, so the
// child can tap again; only after the fish are gone do the pressure, the count and the button
// change.
void AquariumGame::on_kraken_hit_marker_pressed(engine::Button* marker) {
    if (!active_kraken_.get()) {
        clear_kraken_hit_markers();
        return;
    }
    int cost = kraken_.tap_cost();
    // Looked up first so that a lack of fish gets its own message, apart from the one for a failed
    // save.
    if (SaveGame::get_item_count(FISH) < cost) {
        show_feedback(loc_text("aquarium.kraken_need_fish",
                               "Il faut des poissons pour repousser le Kraken !"),
                      1.4);
        return;
    }
    if (!PlayerInventory::remove_item(FISH, cost)) {
        show_feedback(loc_text(SAVE_FAILED_KEY, SAVE_FAILED), 1.5);
        return;
    }
    mark_inventory_item_consumed(FISH, cost);
    // Giving fish back calms the water: pressure drops by 65 percent of the escape loss, so a loss
    // of 2 takes off 1.3, and the pace by 0.08. Neither goes below zero.
    progression_.session_pressure_points =
        std::max(progression_.session_pressure_points -
                     std::max(settings.progression.escaped_fish_pressure_loss, 0.0) * 0.65,
                 0.0);
    progression_.capture_pace_bonus_steps =
        std::max(progression_.capture_pace_bonus_steps - 0.08, 0.0);
    refresh_active_progression_speed(true);
    kraken_hits_remaining_ = std::max(kraken_hits_remaining_ - 1, 0);
    // Read before the button is given up. The layer starts at (0, 0), so this is also the place
    // for the bubbles.
    Vector2 centre = marker->get_position() + marker->get_size() * 0.5;
    std::erase_if(kraken_hit_markers_, [&](const auto& m) { return m.get() == marker; });
    // The button lives on until the queued free takes effect; disabled, it cannot be paid for
    // twice.
    marker->set_disabled(true);
    marker->queue_free();
    spawn_bubbles(centre, 22);
    if (kraken_hits_remaining_ <= 0) {
        repel_active_kraken(centre);
        return;
    }
    std::string text =
        kraken_hits_remaining_ == 1
            ? loc_text("aquarium.kraken_one_touch", "Presque ! Encore 1 cercle !")
            : fill_placeholder(loc_text("aquarium.kraken_more_touches",
                                        "Encore {count} cercles pour rendre les poissons !"),
                               "count", std::to_string(kraken_hits_remaining_));
    show_feedback(text, 1.2);
}

// Ends the encounter in the child's favour. The encounter is saved, the circles go, and the group
// is left to swim away and report its end later.
void AquariumGame::repel_active_kraken(Vector2 point) {
    AquariumAnimalGroup* kraken = active_kraken_.get();
    if (!kraken) {
        clear_kraken_hit_markers();
        return;
    }
    // Cleared at once, so the countdown to the circles and the darkening stop while the kraken is
    // still leaving.
    active_kraken_ = {};
    // `on_animal_group_finished` reads this mark, both to spare the child's fish and to choose the
    // next visit, so it must be set before the return begins.
    kraken->set_meta("kraken_repulsed", true);
    SaveGame::encounter_animal("kraken");
    spawn_bubbles(point, 42);
    show_feedback(loc_text("aquarium.kraken_repulsed", "Le Kraken repart dans les abysses !"), 2.0);
    clear_kraken_hit_markers();
    kraken->begin_abyss_return();
}

void AquariumGame::handle_kraken_reached_pelko() {
    int penalty = kraken_.arrival_penalty();
    // Takes no more than the child owns: a penalty of 5 with 3 fish costs 3. With none, the
    // inventory is left alone, but the pressure and the shake still follow.
    int64_t taken = std::min<int64_t>(penalty, SaveGame::get_item_count(FISH));
    if (taken > 0) {
        if (!PlayerInventory::remove_item(FISH, taken)) {
            show_feedback(loc_text(SAVE_FAILED_KEY, SAVE_FAILED), 1.5);
            // A failed save ends the scene here, without pressure change or shake, since no fish
            // were taken.
            return;
        }
        mark_inventory_item_consumed(FISH, taken);
    }
    // Given the full penalty, not the number of fish really taken.
    progression_.note_kraken_arrival(penalty);
    refresh_active_progression_speed(true);
    start_kraken_shake();
    show_feedback(
        loc_text("aquarium.kraken_took_fish", "Le Kraken reprend des poissons à l’océan !"), 2.0);
}

void AquariumGame::start_kraken_shake() {
    // The total is kept beside the running timer because the effect divides by it; at least 0.1
    // keeps that above zero.
    kraken_shake_total_ = std::max(settings.kraken.kraken_game_over_shake_duration, 0.1);
    kraken_shake_timer_ = kraken_shake_total_;
    // Set directly and not eased in, so the screen darkens at the very moment of the impact.
    kraken_screen_darkness_ =
        engine::clamp_safe(settings.kraken.kraken_game_over_impact_darkness, 0.0, 1.0);
}

// Works out how dark the screen should be, from the kraken's approach and from the shake after its
// arrival, moves the camera, and then eases the overlay towards that target.
void AquariumGame::update_kraken_swallow_effect(double delta) {
    const AquariumKrakenSettings& k = settings.kraken;
    double impact = engine::clamp_safe(k.kraken_game_over_impact_darkness, 0.0, 1.0);
    double warning = 0.0;
    if (AquariumAnimalGroup* kraken = active_kraken_.get(); kraken && !kraken->removing) {
        if (kraken->state == "kraken_lunge") {
            warning = impact;
        } else if (kraken->state == "kraken_approach") {
            // The time left in the approach. Darkness begins only inside the warning time.
            double r = kraken->kraken_approach_duration - kraken->kraken_approach_timer;
            double w = std::max(k.kraken_swallow_warning_time, 0.1);
            if (r <= w) {
                double t = engine::clamp_safe(1.0 - r / w, 0.0, 1.0);
                // A smooth curve that starts and ends gently. With half the warning time left `t`
                // is 0.5 and the curve gives 0.5, so a maximum of 0.8 darkens by 0.4.
                warning = engine::clamp_safe(k.kraken_swallow_max_darkness, 0.0, 1.0) * t * t *
                          (3.0 - 2.0 * t);
            }
        }
    }
    double target = warning;
    if (kraken_shake_timer_ > 0.0) {
        double progress =
            engine::clamp_safe(1.0 - kraken_shake_timer_ / kraken_shake_total_, 0.0, 1.0);
        double envelope = 1.0 - progress;
        // Three and a quarter swings over the whole shake, starting from 0 so that the view does
        // not jump sideways; the envelope lets them die away.
        double wave = std::sin(progress * 2.0 * PI * 3.25);
        // The upward kick is strongest at the first moment and over after a sixth of the shake.
        double jolt = std::max(1.0 - 6.0 * progress, 0.0);
        if (kraken_camera_) {
            kraken_camera_->set_rotation(wave * k.kraken_game_over_shake_angle * envelope);
            kraken_camera_->set_offset({wave * k.kraken_game_over_shake_offset * envelope,
                                        -jolt * k.kraken_game_over_shake_offset * 0.32});
        }
        // During the shake the darkness eases from the full impact to 45 percent of it; the larger
        // of warning and impact wins.
        target = std::max(warning, impact * std::max(0.0, 1.0 - 0.55 * progress));
        // Lowered after use, so the first frame shows the shake from its very beginning.
        kraken_shake_timer_ = std::max(kraken_shake_timer_ - delta, 0.0);
        if (kraken_shake_timer_ <= 0.0 && kraken_camera_) {
            // Put back exactly to rest, or the last small tilt would remain for good.
            kraken_camera_->set_rotation(0.0);
            kraken_camera_->set_offset({});
        }
    } else if (kraken_camera_) {
        kraken_camera_->set_rotation(0.0);
        kraken_camera_->set_offset({});
    }
    // The share of the gap closed in this frame, about 13 percent at 60 frames per second. From
    // 0.125 seconds on it is held at 1, so a long frame lands on the target instead of shooting
    // past it.
    double step = engine::clamp_safe(8.0 * delta, 0.0, 1.0);
    kraken_screen_darkness_ += (target - kraken_screen_darkness_) * step;
    // The fade ends where the overlay hides: a tail too faint to show would change it, and ask
    // for a frame, at every step for a minute more.
    if (target <= 0.0 && kraken_screen_darkness_ <= 0.01) kraken_screen_darkness_ = 0.0;
    if (kraken_dark_overlay_) {
        kraken_dark_overlay_->set_modulate(Color(1, 1, 1, kraken_screen_darkness_));
        // Hidden below the visible limit, so an overlay that covers the whole screen is not drawn
        // for nothing.
        kraken_dark_overlay_->set_visible(kraken_screen_darkness_ > 0.01);
    }
}

}  // namespace pelko::aquarium
