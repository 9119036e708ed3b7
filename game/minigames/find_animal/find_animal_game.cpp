/*
 * Runs the find-the-animal screen: it lays out the window, gathers routes and markers from the
 * scene, then plays one round after another. start_round fills choices_ with the target first and
 * the distractors after it, build_crowd turns them into spots, and _process moves those.
 * choice_spots_, lowest_y_ and motion.poses share one index per spot. A tap goes from the spot's
 * signal through on_animal_selected to the right or the wrong answer; a right one locks input
 * until a delayed step starts the next round. Delayed steps belong to run groups, which are
 * cancelled when a round starts or the screen leaves the tree.
 */
#include "game/minigames/find_animal/find_animal_game.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "engine/canvas/curve2d.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/image/texture.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sequence.h"
#include "game/core/loc_text.h"
#include "game/core/music_catalog.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/minigames/find_animal/crowd_habitat.h"
#include "game/minigames/find_animal/crowd_plan.h"
#include "game/minigames/find_animal/crowd_spot_style.h"
#include "game/minigames/find_animal/route_authoring.h"
#include "game/ui/ui_style.h"

namespace pelko::find_animal {

using engine::Color;
using engine::Dictionary;
using engine::Rect2;
using engine::Vector2;

namespace {

constexpr const char* LOG_PREFIX = "Trouve l'animal: ";
constexpr double CARD_MAX_HEIGHT = 216.0;
constexpr double CARD_MIN_HEIGHT = 64.0;
constexpr double CARD_BOTTOM_MARGIN = 10.0;
constexpr double CARD_GAP = 6.0;
constexpr double FEEDBACK_HEIGHT = 56.0;
// A tablet held upright (taller than wide and at least this tall) gets a layout of its own.
constexpr double TALL_MIN_HEIGHT = 1000.0;
constexpr double TALL_CARD_MAX_HEIGHT = 280.0;
// Under the top bar's buttons.
constexpr double TALL_PLAY_TOP = 110.0;
// A phone held sideways (wider than tall and less tall than this) puts the card on top.
constexpr double SHORT_MAX_HEIGHT = 480.0;
// At the card's ratio of 1.45 this height gives a width of 84 * 1.45 = 121.8.
constexpr double SHORT_CARD_HEIGHT = 84.0;
// Space kept between the lowest edge of any animal's picture and the card.
constexpr double PICTURE_CARD_CLEARANCE = 4.0;

// The order 0 sky, 1 land, 2 water is shared with static_markers_ and with the habitat name arrays
// further down, so all of them must change together. Any other name, the empty one included,
// counts as land.
size_t habitat_slot(std::string_view habitat) {
    if (habitat == "sky") return 0;
    if (habitat == "water") return 2;
    return 1;
}

// An id that is missing or not a string comes back empty, which load_eligible_animals takes as a
// reason to drop the entry.
std::string trimmed_id(const Dictionary& entry) {
    const engine::Variant id = entry.get("id");
    return id.is_string() ? engine::trim(id.string()) : std::string();
}

std::string lower_trim(std::string s) {
    s = engine::trim(s);
    // The cast is needed because bytes of accented UTF-8 letters can be negative as char, and
    // std::tolower is undefined for negative values other than EOF.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The parameters are taken by value because a coroutine keeps its own copies of them in its frame;
// a reference to the caller's function object could dangle by the time the wait ends.
engine::Sequence run_after(FindAnimalGame* self, double seconds, engine::RunToken token,
                           std::function<void()> step) {
    co_await engine::wait_seconds(self, seconds, token);
    step();
}

bool finite(Vector2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

// Picks one of three arrangements from the effective viewport: upright, sideways on a low screen,
// or the usual card at the bottom. At 1152 x 648 the usual one gives a card 648 * 0.3 = 194.4 high
// with its top at 443.6, 281.88 wide, and a feedback line starting at 383.6. A square window is
// never upright nor sideways, since both tests compare the sides strictly.
FindAnimalScreenLayout find_animal_screen_layout(Vector2 viewport) {
    const Vector2 vp = CrowdLayout::effective_viewport(viewport);
    FindAnimalScreenLayout out;
    if (vp.y >= TALL_MIN_HEIGHT && vp.y > vp.x) {
        // Held upright: a larger card, and the crowd in every lane of the height above it.
        out.tall = true;
        // An upright 1200 x 1600 view gives min(280, 320) = 280, so the card's top is at 1310, its
        // width is 406 and the feedback line starts at 1250.
        const double height = std::min(TALL_CARD_MAX_HEIGHT, vp.y * 0.2);
        const double top = vp.y - CARD_BOTTOM_MARGIN - height;
        const double width = std::min(vp.x - 32.0, height * 1.45);
        out.card = Rect2((vp.x - width) * 0.5, top, width, height);
        // Only the horizontal extent of this band is used; the top and bottom of the play area are
        // set by the lines below.
        const Rect2 band = CrowdLayout::crowd_play_area(vp, top);
        const double play_top = TALL_PLAY_TOP;
        const double play_bottom = top - FEEDBACK_HEIGHT - CrowdLayout::TARGET_CARD_GAP;
        out.play_area = Rect2(band.position.x, play_top, band.size.x, play_bottom - play_top);
        out.feedback = Rect2(16.0, top - FEEDBACK_HEIGHT - 4.0, vp.x - 32.0, FEEDBACK_HEIGHT);
        return out;
    }
    if (vp.y < SHORT_MAX_HEIGHT && vp.x > vp.y) {
        // Held sideways: a card under the bar would leave its animal a few pixels high, so it
        // stands between the back button and the level buttons, the crowd under them all.
        out.card_on_top = true;
        // For a view of 844 x 390 the card covers y 6 to 90, the crowd gets y 98 to 382, and the
        // feedback line is centred over the crowd at y 167.
        const double height = SHORT_CARD_HEIGHT;
        const double width = height * 1.45;
        out.card = Rect2((vp.x - width) * 0.5, 6.0, width, height);
        const Rect2 band = CrowdLayout::crowd_play_area(vp, vp.y);
        const double play_top = out.card.end().y + 8.0;
        out.play_area = Rect2(band.position.x, play_top, band.size.x, vp.y - 8.0 - play_top);
        out.feedback = Rect2(16.0, (vp.y - FEEDBACK_HEIGHT) * 0.5, vp.x - 32.0, FEEDBACK_HEIGHT);
        return out;
    }
    double height = std::min(CARD_MAX_HEIGHT, std::max(CARD_MIN_HEIGHT, vp.y * 0.3));
    double top = vp.y - CARD_BOTTOM_MARGIN - height;
    out.play_area = CrowdLayout::crowd_play_area(vp, top);
    // A short screen: the crowd keeps its least height and the card gives way below it.
    const double play_bottom = out.play_area.position.y + out.play_area.size.y;
    // The card moves down to just below the crowd and shrinks to what is left, though not under
    // 40. When even 40 does not fit, the second bound on top pulls the card up again so that its
    // lower edge stays inside the view. The play area is then computed again from the new top.
    if (play_bottom + CARD_GAP > top) {
        top = play_bottom + CARD_GAP;
        height = std::max(vp.y - CARD_BOTTOM_MARGIN - top, 40.0);
        top = std::min(top, vp.y - height);
        out.play_area = CrowdLayout::crowd_play_area(vp, top + CrowdLayout::TARGET_CARD_GAP);
    }
    // The least width of 200 matters for a squeezed card: at a height of 40 the ratio alone would
    // give 58. A narrow view still wins, because the outer bound is the view's width less 32.
    const double width = std::min(vp.x - 32.0, std::max(height * 1.45, 200.0));
    out.card = Rect2((vp.x - width) * 0.5, top, width, height);
    // Bounded at 0 so that the message does not start above the view when the card stands very
    // high.
    const double feedback_top = std::max(top - FEEDBACK_HEIGHT - 4.0, 0.0);
    out.feedback = Rect2(16.0, feedback_top, std::max(vp.x - 32.0, 1.0), FEEDBACK_HEIGHT);
    return out;
}

namespace {

// Each of these tables ties a scene property name to a settings field and, where one is given, a
// rule for its value. The names are what scenes are matched by, so renaming a key here cuts off
// the scenes that set it.
const engine::FieldTable<FindAnimalRoundSettings> ROUND_TUNING{
    "Trouve l'animal",
    {{"prefer_locked_descriptions", &FindAnimalRoundSettings::prefer_locked_descriptions},
     {"target_touch_protection_min_radius",
      &FindAnimalRoundSettings::target_touch_protection_min_radius, engine::FieldRule::at_least(0)},
     {"target_touch_protection_extra_radius",
      &FindAnimalRoundSettings::target_touch_protection_extra_radius,
      engine::FieldRule::at_least(0)},
     {"next_round_delay", &FindAnimalRoundSettings::next_round_delay,
      engine::FieldRule::range(0.2, 60)},
     {"success_animation_duration", &FindAnimalRoundSettings::success_animation_duration,
      engine::FieldRule::range(0, 10)},
     {"use_route_paths", &FindAnimalRoundSettings::use_route_paths},
     {"route_root_path", &FindAnimalRoundSettings::route_root_path},
     {"static_spots_root_path", &FindAnimalRoundSettings::static_spots_root_path},
     {"choice_spot_scene", &FindAnimalRoundSettings::choice_spot_scene}}};

// The level bounds carry no rule of their own, because FindAnimalDifficulty accepts them in either
// order and bounds the level itself.
const engine::FieldTable<FindAnimalDifficultySettings> DIFFICULTY_TUNING{
    "Trouve l'animal",
    {{"visible_animal_count", &FindAnimalDifficultySettings::visible_animal_count},
     {"difficulty_animals_per_level", &FindAnimalDifficultySettings::difficulty_animals_per_level},
     {"crowd_count_min", &FindAnimalDifficultySettings::crowd_count_min},
     {"crowd_count_max", &FindAnimalDifficultySettings::crowd_count_max},
     {"add_animals_for_static_spots", &FindAnimalDifficultySettings::add_animals_for_static_spots},
     {"fill_all_static_spots", &FindAnimalDifficultySettings::fill_all_static_spots},
     {"static_spot_animal_cap", &FindAnimalDifficultySettings::static_spot_animal_cap,
      engine::FieldRule::range(0, 12)},
     {"scene_spawn_points_take_priority",
      &FindAnimalDifficultySettings::scene_spawn_points_take_priority},
     {"difficulty_level", &FindAnimalDifficultySettings::difficulty_level},
     {"difficulty_min_level", &FindAnimalDifficultySettings::difficulty_min_level},
     {"difficulty_max_level", &FindAnimalDifficultySettings::difficulty_max_level},
     {"difficulty_size_reduction_per_level",
      &FindAnimalDifficultySettings::difficulty_size_reduction_per_level},
     {"difficulty_size_min_multiplier",
      &FindAnimalDifficultySettings::difficulty_size_min_multiplier}}};

// animate_crowd is entered here and nowhere else; set_value then hands it on to the motion picker,
// which keeps a copy.
const engine::FieldTable<CrowdMotionSettings> MOTION_TUNING{
    "Trouve l'animal",
    {{"animate_crowd", &CrowdMotionSettings::animate_crowd},
     {"motion_update_interval", &CrowdMotionSettings::motion_update_interval,
      engine::FieldRule::range(0.016, 1)},
     {"motion_speed_min", &CrowdMotionSettings::motion_speed_min, engine::FieldRule::at_least(0)},
     {"motion_speed_max", &CrowdMotionSettings::motion_speed_max, engine::FieldRule::at_least(0)},
     {"route_paths_loop", &CrowdMotionSettings::route_paths_loop},
     {"route_speed_min", &CrowdMotionSettings::route_speed_min, engine::FieldRule::at_least(0)},
     {"route_speed_max", &CrowdMotionSettings::route_speed_max, engine::FieldRule::at_least(0)},
     {"randomize_route_spawn", &CrowdMotionSettings::randomize_route_spawn},
     {"primary_route_name", &CrowdMotionSettings::primary_route_name},
     {"lock_scene_spawn_point_motion", &CrowdMotionSettings::lock_scene_spawn_point_motion},
     {"static_spot_bob_amplitude_min", &CrowdMotionSettings::static_spot_bob_amplitude_min,
      engine::FieldRule::at_least(0)},
     {"static_spot_bob_amplitude_max", &CrowdMotionSettings::static_spot_bob_amplitude_max,
      engine::FieldRule::at_least(0)},
     {"static_spot_drift_amplitude_min", &CrowdMotionSettings::static_spot_drift_amplitude_min,
      engine::FieldRule::at_least(0)},
     {"static_spot_drift_amplitude_max", &CrowdMotionSettings::static_spot_drift_amplitude_max,
      engine::FieldRule::at_least(0)},
     {"locked_static_spot_bob_amplitude", &CrowdMotionSettings::locked_static_spot_bob_amplitude,
      engine::FieldRule::at_least(0)},
     {"locked_static_spot_drift_amplitude",
      &CrowdMotionSettings::locked_static_spot_drift_amplitude, engine::FieldRule::at_least(0)},
     {"static_spot_animation_speed_min", &CrowdMotionSettings::static_spot_animation_speed_min,
      engine::FieldRule::at_least(0)},
     {"static_spot_animation_speed_max", &CrowdMotionSettings::static_spot_animation_speed_max,
      engine::FieldRule::at_least(0)}}};

const engine::FieldTable<CrowdLayoutSettings> LAYOUT_TUNING{
    "Trouve l'animal",
    {{"minimum_animal_display_size", &CrowdLayoutSettings::minimum_animal_display_size,
      engine::FieldRule::at_least(1)},
     {"animal_display_size_near", &CrowdLayoutSettings::animal_display_size_near,
      engine::FieldRule::at_least(1)},
     {"animal_display_size_far", &CrowdLayoutSettings::animal_display_size_far,
      engine::FieldRule::at_least(1)},
     {"animal_display_size_jitter", &CrowdLayoutSettings::animal_display_size_jitter,
      engine::FieldRule::at_least(0)},
     {"target_display_size_bonus", &CrowdLayoutSettings::target_display_size_bonus,
      engine::FieldRule::at_least(0)},
     {"default_source_faces_right", &CrowdLayoutSettings::default_source_faces_right},
     {"static_spot_jitter", &CrowdLayoutSettings::static_spot_jitter},
     {"manual_static_spot_jitter", &CrowdLayoutSettings::manual_static_spot_jitter},
     {"include_route_points_as_spawn_points",
      &CrowdLayoutSettings::include_route_points_as_spawn_points}}};

// The picker also holds animate_crowd, use_route_paths, fill_all_static_spots and
// static_spot_animal_cap. They are left out of this table because set_value copies them from the
// settings that own them.
const engine::FieldTable<MotionKindSettings> MOTION_KIND_TUNING{
    "Trouve l'animal",
    {{"target_static_chance", &MotionKindSettings::target_static_chance,
      engine::FieldRule::range(0, 1)},
     {"static_spot_ratio", &MotionKindSettings::static_spot_ratio, engine::FieldRule::range(0, 1)},
     {"route_motion_ratio", &MotionKindSettings::route_motion_ratio,
      engine::FieldRule::range(0, 1)},
     {"primary_route_takes_remainder", &MotionKindSettings::primary_route_takes_remainder},
     {"secondary_route_animal_cap", &MotionKindSettings::secondary_route_animal_cap,
      engine::FieldRule::range(0, 12)}}};

}  // namespace

// Offers the property to each table in turn and falls back to the base class when none of them
// knows the key. The seed is handled first, since it goes to the generator and not to a settings
// field.
bool FindAnimalGame::set_value(const std::string& key, const engine::Variant& value) {
    if (key == "random_seed") {
        rng_.set_seed(uint64_t(value.as_int(0)));
        // Tells _ready to keep this seed; without the flag it would be replaced there and rounds
        // could not be repeated.
        seeded_ = true;
        return true;
    }
    bool taken = ROUND_TUNING.apply(round_settings, key, value);
    // The call stands to the left of || so that it runs even when an earlier table took the key.
    // With the operands swapped, short-circuiting would skip it.
    taken = DIFFICULTY_TUNING.apply(difficulty.settings, key, value) || taken;
    taken = MOTION_TUNING.apply(motion.settings, key, value) || taken;
    taken = MOTION_KIND_TUNING.apply(motion_picker.settings, key, value) || taken;
    taken = LAYOUT_TUNING.apply(layout.settings, key, value) || taken;
    if (!taken) return engine::Node2D::set_value(key, value);
    // The motion choice reads the same switches as the rounds and the motion.
    motion_picker.settings.animate_crowd = motion.settings.animate_crowd;
    // The copies go one way, from the owners to the picker. Code that changes an owner's field
    // directly, without set_value, leaves the picker on its old value until the next accepted key.
    motion_picker.settings.use_route_paths = round_settings.use_route_paths;
    motion_picker.settings.fill_all_static_spots = difficulty.settings.fill_all_static_spots;
    motion_picker.settings.static_spot_animal_cap = difficulty.settings.static_spot_animal_cap;
    return true;
}

Vector2 FindAnimalGame::viewport_size() const {
    const engine::Viewport* vp = engine::Viewport::for_tree(get_tree());
    // Without a viewport the layout still gets a size it can divide up, instead of zero.
    return vp ? vp->get_size() : Vector2(1152, 648);
}

std::string FindAnimalGame::text(const char* key, const char* fallback) const {
    return loc_text(get_tree(), key, fallback);
}

// The order of the steps matters. configure_ui finds the card and labels that layout_screen
// places; crowd_ must be set before routes and markers are converted to its space; and the layout
// must exist before default routes are laid over the play area. start_round needs the results of
// them all.
void FindAnimalGame::_ready() {
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME))
        music->play_music_playlist(MusicCatalog::CHILD_GAME_PLAYLIST);
    // The clock is mixed in so that two launches differ even if the default generator starts from
    // the same state.
    if (!seeded_)
        rng_.set_seed(engine::default_random().randi() ^
                      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The connection is kept so that _exit_tree can end it; its handler uses this screen.
    if (engine::Viewport* vp = engine::Viewport::for_tree(get_tree()))
        size_connection_ = vp->size_changed.connect(this, [this] { on_viewport_size_changed(); });
    load_eligible_animals();
    configure_ui();
    choice_spots_.clear();
    // A missing crowd node is logged but does not stop the screen: points then stay in global
    // coordinates, and build_crowd returns without placing anything.
    crowd_ = engine::WeakRef<engine::Node2D>(get_node_as<engine::Node2D>("AnimalCrowd"));
    if (!crowd_)
        engine::log_error(std::string(LOG_PREFIX) + "AnimalCrowd introuvable dans la scene.");
    layout_screen();
    collect_route_paths();
    collect_static_spot_markers();
    start_round();
}

// Pending steps capture this screen, so both run groups are cancelled here; otherwise a delayed
// start_round could still be due after the player has left.
void FindAnimalGame::_exit_tree() {
    engine::Node2D::_exit_tree();
    size_connection_.disconnect();
    round_runs_.cancel();
    feedback_runs_.cancel();
}

// Motion is advanced on each frame, while the nodes are moved only when the pace allows it. During
// the success feedback input is locked, so the pace is not ticked and the spots stay where they
// were last drawn.
void FindAnimalGame::_process(double delta) {
    motion.update_route_motion(delta, input_locked_);
    motion.update_crowd_motion(delta, input_locked_);
    // The crowd never stops: left alone it is drawn at a third of the display's rate.
    if (!input_locked_ && crowd_pace_.tick(get_tree(), delta)) apply_poses();
}

void FindAnimalGame::apply_poses() {
    // Stops at the shorter of the two lists. A spot that has been freed is skipped, not removed,
    // because removing it would shift the later spots onto other animals' poses.
    for (size_t i = 0; i < choice_spots_.size() && i < motion.poses.size(); ++i) {
        FindAnimalChoiceSpot* spot = choice_spots_[i].get();
        if (!spot) continue;
        SpotPose& pose = motion.poses[i];
        // On whole pixels: a bobbing animal then changes the picture only when it has moved a
        // pixel, not at every drawn frame by a fraction of one.
        const Vector2 at = clear_of_card(i, pose.position);
        // A place of 101.4, 57.6 is drawn at 101, 58. The pose itself keeps its fractions, so
        // rounding errors do not add up from frame to frame.
        spot->set_position({std::round(at.x), std::round(at.y)});
        spot->set_z_index(pose.z_index);
        spot->set_visible(pose.visible);
        // Mirroring is applied once and then forgotten. While the value is empty, the flip already
        // on the picture stays, including the one build_crowd chose from the spot's style.
        if (pose.mirrored) {
            if (engine::Sprite2D* s = spot->sprite()) s->set_flip_h(*pose.mirrored);
            pose.mirrored.reset();
        }
    }
}

// Builds the list that both the target and the distractors are drawn from. They are passed around
// as pointers into eligible_, so the list must not be changed while a round is being put together;
// it is filled only here.
void FindAnimalGame::load_eligible_animals() {
    eligible_.clear();
    std::set<std::string> seen;
    for (const engine::Variant& v : database_.get_all_animals()) {
        if (!v.is_dictionary()) continue;
        const Dictionary& d = v.dictionary();
        const std::string id = trimmed_id(d);
        if (id.empty() || seen.count(id)) continue;
        if (engine::trim(d.get("image_path").as_string()).empty()) continue;
        // The id is noted only once the picture path has passed. An entry without a picture
        // therefore does not block a later entry with the same id, while of two complete ones the
        // first wins.
        seen.insert(id);
        eligible_.push_back(d);
    }
    // This is only a warning: round_choice_count later cuts the crowd to the number of eligible
    // animals.
    if (int64_t(eligible_.size()) < difficulty.settings.crowd_count_min)
        engine::log_warning(std::string(LOG_PREFIX) +
                            "pas assez d'animaux illustres pour une foule dense.");
}

// Looks up the scene's controls by path, styles them and keeps weak references. A control that the
// scene lacks is passed over, and later code tests each reference before using it.
void FindAnimalGame::configure_ui() {
    back_ = engine::WeakRef<engine::Button>(get_node_as<engine::Button>("UI/TopBar/BackButton"));
    if (engine::Button* b = back_.get()) {
        ui::FlatButtonLook look;
        look.fill = Color(1.0, 0.72, 0.38);
        look.border = Color(0.36, 0.22, 0.1);
        look.hover_lighten = 0.1;
        ui::style_flat_button(*b, look, 30);
        b->pressed.connect(this, [this] { return_to_origin(); });
    }
    // The controls must exist first, because the refresh writes the level and the button states
    // through the references set there.
    ensure_difficulty_controls();
    refresh_difficulty_ui();
    if (auto* title = get_node_as<engine::Label>("UI/TopBar/TitleLabel")) {
        title->set_text("");
        title->hide();
    }
    feedback_ = engine::WeakRef<engine::Label>(get_node_as<engine::Label>("UI/FeedbackLabel"));
    if (engine::Label* l = feedback_.get()) {
        l->set_text("");
        // Large, with a cream outline, so that it reads over the busy fair.
        l->add_theme_font_size_override("font_size", 40);
        l->add_theme_color_override("font_color", Color(0.12, 0.4, 0.12));
        l->add_theme_constant_override("outline_size", 8);
        l->add_theme_color_override("font_outline_color", Color(1.0, 0.97, 0.86));
        l->set_horizontal_alignment(engine::HAlign::Center);
        l->set_vertical_alignment(engine::VAlign::Center);
        // The line spans nearly the full width over the crowd, so it must let taps through to the
        // animals behind it.
        l->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    card_ =
        engine::WeakRef<FindAnimalTargetCard>(get_node_as<FindAnimalTargetCard>("UI/TargetCard"));
}

// Uses the controls found in the scene and creates each missing piece on its own, so a scene may
// provide the box, one button or nothing. Without a top bar the references stay empty and the
// level simply cannot be changed from the screen.
void FindAnimalGame::ensure_difficulty_controls() {
    auto* bar = get_node_as<engine::HBoxContainer>("UI/TopBar");
    if (!bar) return;
    auto* box = bar->get_node_as<engine::HBoxContainer>("DifficultyControls");
    if (!box) {
        box = bar->add_new_child<engine::HBoxContainer>("DifficultyControls");
        box->set_custom_minimum_size({154, 50});
        box->add_theme_constant_override("separation", 8);
    }
    auto make_button = [box](const char* name, const char* caption) {
        auto* b = box->add_new_child<engine::Button>(name);
        b->set_text(caption);
        b->set_custom_minimum_size({46, 50});
        return b;
    };
    // Minus, label and plus are looked up or added in this order, which is also their order from
    // left to right in a box created here.
    auto* minus = box->get_node_as<engine::Button>("MinusButton");
    if (!minus) minus = make_button("MinusButton", "-");
    auto* label = box->get_node_as<engine::Label>("DifficultyLabel");
    if (!label) {
        label = box->add_new_child<engine::Label>("DifficultyLabel");
        label->set_custom_minimum_size({44, 50});
        label->add_theme_font_size_override("font_size", 24);
        label->set_horizontal_alignment(engine::HAlign::Center);
        label->set_vertical_alignment(engine::VAlign::Center);
    }
    // The feedback line's cream outline: the number sits over the fair's red balloon.
    label->add_theme_color_override("font_color", Color(0.36, 0.22, 0.1));
    label->add_theme_constant_override("outline_size", 6);
    label->add_theme_color_override("font_outline_color", Color(1.0, 0.97, 0.86));
    auto* plus = box->get_node_as<engine::Button>("PlusButton");
    if (!plus) plus = make_button("PlusButton", "+");
    minus_ = engine::WeakRef<engine::Button>(minus);
    plus_ = engine::WeakRef<engine::Button>(plus);
    level_label_ = engine::WeakRef<engine::Label>(label);
    ui::FlatButtonLook look;
    look.fill = Color(0.68, 0.84, 1.0);
    look.border = Color(0.36, 0.22, 0.1);
    look.hover_lighten = 0.1;
    for (engine::Button* b : {minus, plus}) ui::style_flat_button(*b, look, 30);
    // The handlers are added on each call, so this method is meant to run once per screen, as
    // configure_ui does.
    minus->pressed.connect(this, [this] { change_difficulty(-1); });
    plus->pressed.connect(this, [this] { change_difficulty(1); });
}

// Writes the bounded level back before showing it, so the label and the stored value agree. A
// stored 12 in a range of 1 to 8 becomes 8.
void FindAnimalGame::refresh_difficulty_ui() {
    difficulty.settings.difficulty_level = difficulty.level_in_use();
    if (engine::Label* l = level_label_.get())
        l->set_text(std::to_string(difficulty.settings.difficulty_level));
    set_difficulty_controls_enabled(true);
}

// The flag can only restrict: with it set, the minus button still stays disabled at the lowest
// level and the plus button at the highest.
void FindAnimalGame::set_difficulty_controls_enabled(bool enabled) {
    if (engine::Button* m = minus_.get()) m->set_disabled(!difficulty.can_decrease(enabled));
    if (engine::Button* p = plus_.get()) p->set_disabled(!difficulty.can_increase(enabled));
}

// During the success feedback a change is stored and shown but starts no round; the round already
// due reads the new level. Otherwise a changed level replaces the current round at once, and a
// step that changes nothing leaves it alone.
void FindAnimalGame::change_difficulty(int step) {
    const bool changed = difficulty.change_difficulty(step);
    refresh_difficulty_ui();
    // This must follow the refresh, which enables the buttons again.
    if (input_locked_) set_difficulty_controls_enabled(false);
    if (changed && !input_locked_ && is_inside_tree()) start_round();
}

// The navigation service decides where the player came from, with the world map passed as its
// argument; the direct scene change serves only when that service is absent.
void FindAnimalGame::return_to_origin() {
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(scene_paths::WORLD_MAP);
        return;
    }
    if (engine::SceneTree* tree = get_tree())
        tree->change_scene_to_file(std::string("res://") + scene_paths::WORLD_MAP + ".scene");
}

// Runs on entering the screen, on each resize and at the start of each round. It sets card_top_y_
// and own_play_area_, from which the crowd plan, the default routes and the lowest y of each spot
// are worked out, so it must come before them.
void FindAnimalGame::layout_screen() {
    const Vector2 size = viewport_size();
    const FindAnimalScreenLayout l = find_animal_screen_layout(size);
    // With the card on top, nothing stands under the crowd but the window's edge.
    card_top_y_ = l.card_on_top ? CrowdLayout::effective_viewport(size).y : l.card.position.y;
    // Only the upright and sideways layouts bring a play area of their own. An empty value tells
    // the users of this field to derive the area from the viewport and card_top_y_.
    own_play_area_ = l.tall || l.card_on_top ? std::optional<Rect2>(l.play_area) : std::nullopt;
    fair_fits_width_ = l.tall;
    if (FindAnimalTargetCard* card = card_.get()) {
        // Anchored to the top left, so the position and size below are plain pixels and not
        // offsets from other edges of the parent.
        card->set_anchors_preset(engine::LayoutPreset::TopLeft);
        card->set_position(l.card.position);
        card->set_size(l.card.size);
        // With the pivot in the middle, scaling or turning the card keeps its centre in place.
        card->set_pivot_offset(l.card.size * 0.5);
    }
    if (engine::Label* f = feedback_.get()) {
        f->set_anchors_preset(engine::LayoutPreset::TopLeft);
        f->set_position(l.feedback.position);
        f->set_size(l.feedback.size);
    }
    const Vector2 vp = CrowdLayout::effective_viewport(size);
    const CrowdLayout::Bands bands =
        own_play_area_ ? CrowdLayout::habitat_bands_around(vp, *own_play_area_, card_top_y_)
                       : CrowdLayout::habitat_bands(vp, card_top_y_);
    // The corners are listed around the rectangle from the top left. Listing the lower two the
    // other way round would make the outline cross itself.
    auto band = [this](const char* path, const Rect2& r) {
        if (auto* p = get_node_as<engine::Polygon2D>(path))
            p->set_polygon({r.position, r.position + Vector2(r.size.x, 0), r.position + r.size,
                            r.position + Vector2(0, r.size.y)});
    };
    band("Background/SkyBand", bands.sky);
    band("Background/LandBand", bands.land);
    band("Background/OceanBand", bands.ocean);
    // Upright, the fair is drawn whole across the width, not cropped to its middle tent.
    if (auto* picture = get_node_as<engine::TextureRect>("Background"))
        picture->set_stretch_mode(fair_fits_width_ ? engine::StretchMode::KeepAspectCentered
                                                   : engine::StretchMode::KeepAspectCovered);
}

Rect2 FindAnimalGame::current_play_area() const {
    return own_play_area_ ? *own_play_area_
                          : CrowdLayout::crowd_play_area(viewport_size(), card_top_y_);
}

// Only the screen is laid out again. The animals already in play keep their planned places until
// start_round plans a crowd for the new area.
void FindAnimalGame::on_viewport_size_changed() {
    layout_screen();
}

// Walks the tree under the route root and accepts two kinds of route: a Path2D with at least two
// curve points, or a Node2D with at least two Marker2D children. If the walk finds none, default
// routes are generated over the play area.
void FindAnimalGame::collect_route_paths() {
    motion.routes.clear();
    default_routes_area_ = Rect2();
    // The list then stays empty, and rebuild_default_routes_if_needed leaves an empty list alone.
    if (!round_settings.use_route_paths) return;
    engine::Node* root = get_node(round_settings.route_root_path);
    if (!root) root = add_new_child<engine::Node2D>("Routes");
    engine::Node2D* crowd = crowd_.get();
    // The spots are children of the crowd node and are placed with local positions, so route
    // points must be in that same space.
    auto to_crowd = [crowd](Vector2 global) { return crowd ? crowd->to_local(global) : global; };
    // Gathers the names from this screen down to the route, for example " Game Routes Sky Loop".
    // The habitat can thus come from a group above the route and not just from the route's own
    // name.
    auto joined_names = [this](engine::Node* n) {
        std::string names;
        for (engine::Node* a = n; a; a = a->get_parent()) {
            names = " " + a->get_name() + names;
            if (a == this) break;
        }
        return names;
    };
    auto setting = [](engine::Node* n, const char* key, const engine::Variant& fallback) {
        return route_setting(*n, key, fallback);
    };
    std::function<void(engine::Node*)> search = [&](engine::Node* n) {
        if (auto* path = dynamic_cast<engine::Path2D*>(n);
            path && path->get_curve()->get_point_count() >= 2) {
            // A disabled path ends the search of its branch, whereas a disabled group of markers
            // further down is passed over and its children are still searched.
            if (!setting(n, "animal_route_enabled", true).as_bool(true)) return;
            std::vector<Vector2> pts;
            for (int i = 0; i < path->get_curve()->get_point_count(); ++i)
                pts.push_back(to_crowd(path->to_global(path->get_curve()->get_point_position(i))));
            CrowdRoute r = make_route(n->get_name(), std::move(pts));
            r.scene_route = true;
            r.habitat = route_habitat_for_name(joined_names(n));
            // A negative weight is raised to 0.
            r.weight = std::max<int64_t>(setting(n, "animal_route_weight", 1).as_int(1), 0);
            // A setting on the node decides; without one, the route is primary when its name
            // equals primary_route_name, ignoring case and surrounding spaces.
            r.primary =
                setting(n, "animal_route_primary",
                        lower_trim(n->get_name()) == lower_trim(motion.settings.primary_route_name))
                    .as_bool(false);
            const engine::Variant events = n->get_meta("route_events");
            if (events.is_array()) r.own_events = route_events_from_list(events.array());
            motion.routes.push_back(std::move(r));
            return;
        }
        auto* node2d = dynamic_cast<engine::Node2D*>(n);
        // Marker2D is itself a Node2D, so it has to be excluded from being read as a route of its
        // own.
        if (node2d && !dynamic_cast<engine::Marker2D*>(n)) {
            std::vector<Vector2> pts;
            for (engine::Node* c : n->get_children())
                if (auto* m = dynamic_cast<engine::Marker2D*>(c))
                    pts.push_back(to_crowd(node2d->get_global_position() + m->get_position()));
            const bool enabled = setting(n, "animal_route_enabled", true).as_bool(true);
            if (pts.size() >= 2 && enabled) {
                // The event builder gets the markers' own positions inside the group, in the same
                // child order as the route points.
                std::vector<Vector2> local;
                for (engine::Node* c : n->get_children())
                    if (auto* m = dynamic_cast<engine::Marker2D*>(c))
                        local.push_back(m->get_position());
                CrowdRoute r = make_route(n->get_name(), std::move(pts));
                r.scene_route = true;
                r.habitat = route_habitat_for_name(joined_names(n));
                r.weight = std::max<int64_t>(setting(n, "animal_route_weight", 1).as_int(1), 0);
                r.primary = setting(n, "animal_route_primary",
                                    lower_trim(n->get_name()) ==
                                        lower_trim(motion.settings.primary_route_name))
                                .as_bool(false);
                // Here 0 means that no such point is set, and negative values are raised to it.
                // Events are built as soon as one of the two is given.
                const int64_t hide = std::max<int64_t>(setting(n, "hide_at_point", 0).as_int(0), 0);
                const int64_t show = std::max<int64_t>(setting(n, "show_at_point", 0).as_int(0), 0);
                if (hide > 0 || show > 0) r.own_events = marker_route_events(local, hide, show);
                motion.routes.push_back(std::move(r));
                return;
            }
        }
        for (engine::Node* c : n->get_children()) search(c);
    };
    search(root);
    if (motion.routes.empty()) {
        // Laid over the play area the screen has now; a later round rebuilds them when it moved.
        default_routes_area_ = current_play_area();
        motion.routes = default_routes(default_routes_area_, motion.settings.primary_route_name);
    }
}

// Moves generated routes to the area the round will use. Default routes are generated as a whole,
// so looking at the first is enough to know the kind, and routes from the scene are never touched.
// last_play_area_ must be up to date before the call.
void FindAnimalGame::rebuild_default_routes_if_needed() {
    if (motion.routes.empty() || !motion.routes.front().generated_default) return;
    if (last_play_area_ == default_routes_area_) return;
    motion.routes = default_routes(last_play_area_, motion.settings.primary_route_name);
    default_routes_area_ = last_play_area_;
}

// Collects the markers under the groups Sky, Land and Water, at any depth, in the crowd's local
// space. A missing group leaves its list empty, and a missing root leaves all three empty.
void FindAnimalGame::collect_static_spot_markers() {
    for (auto& list : static_markers_) list.clear();
    engine::Node* root = get_node(round_settings.static_spots_root_path);
    if (!root) return;
    engine::Node2D* crowd = crowd_.get();
    const char* names[] = {"Sky", "Land", "Water"};
    for (size_t h = 0; h < 3; ++h) {
        engine::Node* group = root->get_node(names[h]);
        if (!group) continue;
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            for (engine::Node* c : n->get_children()) {
                if (auto* m = dynamic_cast<engine::Marker2D*>(c)) {
                    const Vector2 g = m->get_global_position();
                    static_markers_[h].push_back(crowd ? crowd->to_local(g) : g);
                    // A marker is an end point of the walk: nodes placed below it are not
                    // searched.
                    continue;
                }
                walk(c);
            }
        };
        walk(group);
    }
}

// Takes a snapshot of what the scene offers each habitat for the motion picker. It reads the
// current routes and markers, so it has to be taken after both are up to date.
CrowdMotionScene FindAnimalGame::motion_scene() const {
    CrowdMotionScene s;
    s.route_count = int64_t(motion.routes.size());
    for (const CrowdRoute& r : motion.routes)
        if (r.primary) ++s.primary_route_count;
    // The offers, the habitat names and static_markers_ are read with the same index, so their
    // order must match.
    HabitatMotionOffer* offers[] = {&s.sky, &s.land, &s.water};
    const char* habitats[] = {"sky", "land", "water"};
    for (size_t h = 0; h < 3; ++h) {
        offers[h]->static_markers = static_markers_[h];
        offers[h]->scene_route_count = int64_t(motion.scene_routes(habitats[h]).size());
        offers[h]->secondary_route_count = int64_t(motion.secondary_routes(habitats[h]).size());
    }
    s.scene_placed = scene_spawn_points().scene_spawn_points_control_positions();
    return s;
}

// Generated default routes give no spawn points; only routes found in the scene do. Otherwise a
// scene without any authored point would seem to have placed its animals by hand.
SceneSpawnPoints FindAnimalGame::scene_spawn_points() const {
    SceneSpawnPoints spawn;
    spawn.static_markers = static_markers_;
    for (const CrowdRoute& r : motion.routes)
        if (r.scene_route)
            for (Vector2 p : r.points)
                spawn.scene_route_points[habitat_slot(r.habitat)].push_back(p);
    spawn.scene_spawn_points_take_priority = difficulty.settings.scene_spawn_points_take_priority;
    spawn.include_route_points_as_spawn_points =
        layout.settings.include_route_points_as_spawn_points;
    return spawn;
}

bool FindAnimalGame::primary_route_distribution() const {
    return motion_picker.scene_primary_route_distribution_enabled(motion_scene());
}

// Markers from the three habitats are merged and reduced to unique places before counting, so two
// markers counted as the same place do not raise the crowd twice.
int64_t FindAnimalGame::round_choice_count() const {
    RoundSizeContext ctx;
    std::vector<Vector2> all;
    for (const auto& m : static_markers_) all.insert(all.end(), m.begin(), m.end());
    ctx.static_marker_count = int64_t(CrowdLayout::unique_spawn_points(all).size());
    ctx.scene_spawn_point_count = int64_t(scene_spawn_points().manual_spawn_position_count());
    ctx.primary_route_distribution = primary_route_distribution();
    ctx.eligible_animal_count = int64_t(eligible_.size());
    return difficulty.round_choice_count(ctx);
}

std::optional<ReadyEntry> FindAnimalGame::entry_with_texture(const Dictionary& entry) {
    if (entry.empty()) return std::nullopt;
    // The lookup works on a copy, so it cannot alter the entry kept in eligible_.
    Dictionary copy = entry;
    auto texture = database_.texture_for(copy, 256);
    if (!texture) return std::nullopt;
    return ReadyEntry{copy, std::move(texture), trimmed_id(copy)};
}

// Shuffles the candidates and takes the first whose picture loads. When locked descriptions are
// preferred, animals whose encyclopedia page is not yet unlocked are tried first, and the rest
// only if none of those loads.
std::optional<ReadyEntry> FindAnimalGame::pick_target_animal() {
    std::vector<const Dictionary*> locked, all;
    // One read of the save per round: the unlocked pages as a set.
    std::set<std::string> unlocked;
    if (round_settings.prefer_locked_descriptions)
        for (const std::string& id : SaveGame::get_unlocked_encyclopedia_text_pages())
            unlocked.insert(engine::trim(id));
    for (const Dictionary& e : eligible_) {
        all.push_back(&e);
        const std::string id = trimmed_id(e);
        if (round_settings.prefer_locked_descriptions && !id.empty() && !unlocked.count(id))
            locked.push_back(&e);
    }
    // The pool is taken by value, so shuffling it leaves the caller's list as it was.
    auto first_loading = [this](std::vector<const Dictionary*> pool) -> std::optional<ReadyEntry> {
        rng_.shuffle(pool);
        for (const Dictionary* e : pool)
            if (auto ready = entry_with_texture(*e)) return ready;
        return std::nullopt;
    };
    if (!locked.empty()) {
        if (auto t = first_loading(locked)) return t;
        // Every locked page's picture failed: the other animals still make a game.
        std::vector<const Dictionary*> others;
        // Animals that have just failed are left out, so their pictures are not asked for a second
        // time.
        std::set<const Dictionary*> tried(locked.begin(), locked.end());
        for (const Dictionary* e : all)
            if (!tried.count(e)) others.push_back(e);
        return first_loading(others);
    }
    return first_loading(all);
}

// Animals of another group than the target come first and those of the same group follow, so the
// target's own kind appears once the others run out. An animal with no group goes to the second
// list, and so does everyone when the target has none. No picture is loaded here; start_round does
// that as it fills the crowd.
std::vector<const Dictionary*> FindAnimalGame::pick_distractors(const ReadyEntry& target) {
    std::vector<const Dictionary*> preferred, fallback;
    const std::string target_group = lower_trim(target.entry.get("group").as_string());
    for (const Dictionary& e : eligible_) {
        const std::string id = trimmed_id(e);
        if (id.empty() || id == target.id) continue;
        const std::string group = lower_trim(e.get("group").as_string());
        if (!group.empty() && !target_group.empty() && group != target_group)
            preferred.push_back(&e);
        else
            fallback.push_back(&e);
    }
    rng_.shuffle(preferred);
    rng_.shuffle(fallback);
    std::vector<const Dictionary*> out;
    std::set<std::string> seen;
    for (auto* list : {&preferred, &fallback})
        for (const Dictionary* e : *list)
            if (seen.insert(trimmed_id(*e)).second) out.push_back(e);
    return out;
}

// Adds animals until each habitat has as many distractors as markers, where its eligible animals
// allow it. The additions can take the crowd past the number returned by round_choice_count.
void FindAnimalGame::ensure_static_marker_habitat_coverage() {
    const auto& d = difficulty.settings;
    if (!d.fill_all_static_spots || d.static_spot_animal_cap <= 0 || !primary_route_distribution())
        return;
    std::array<int64_t, 3> counts{};
    std::set<std::string> in_round;
    for (size_t i = 0; i < choices_.size(); ++i) {
        in_round.insert(choices_[i].id);
        // Index 0 is the target, which is recorded as used but not counted towards filling a
        // marker.
        if (i > 0) ++counts[habitat_slot(habitat_for_entry(choices_[i].entry))];
    }
    const char* habitats[] = {"sky", "land", "water"};
    for (size_t h = 0; h < 3; ++h) {
        // Three water markers and one water distractor leave 2 to add; zero or less means the
        // habitat is already covered.
        int64_t missing = int64_t(static_markers_[h].size()) - counts[h];
        if (missing <= 0) continue;
        std::vector<const Dictionary*> pool;
        for (const Dictionary& e : eligible_)
            if (habitat_for_entry(e) == habitats[h] && !in_round.count(trimmed_id(e)))
                pool.push_back(&e);
        rng_.shuffle(pool);
        // One pass through the habitat's remaining animals: fewer animals than markers ends
        // the pass with what it found.
        for (const Dictionary* e : pool) {
            if (missing <= 0) break;
            if (auto ready = entry_with_texture(*e)) {
                in_round.insert(ready->id);
                choices_.push_back(std::move(*ready));
                --missing;
            }
        }
    }
}

// Frees whatever stands under the crowd node, not just spots, so nothing lasting should be placed
// there. Deletion is queued, which means old spots can still exist for a moment after the lists
// are emptied.
void FindAnimalGame::clear_spots() {
    if (engine::Node2D* crowd = crowd_.get())
        for (engine::Node* c : crowd->get_children()) c->queue_free();
    choice_spots_.clear();
    lowest_y_.clear();
    motion.clear();
}

// The y axis points down, so taking the smaller value lifts a spot: with a lowest y of 400, a
// place at 430 becomes 400. A spot with no entry yet keeps its place.
Vector2 FindAnimalGame::clear_of_card(size_t spot, Vector2 p) const {
    if (spot < lowest_y_.size()) p.y = std::min(p.y, lowest_y_[spot]);
    return p;
}

// Replaces the current round. Pending steps, choices, message and spots are dropped first, then
// the layout is refreshed, and only then are the routes, the crowd size and the animals chosen. On
// an early return the old crowd is already gone.
void FindAnimalGame::start_round(std::optional<std::string> forced) {
    round_runs_.cancel();
    input_locked_ = false;
    target_ = ReadyEntry{};
    choices_.clear();
    target_spot_.reset();
    feedback_runs_.cancel();
    if (engine::Label* l = feedback_.get()) l->set_text("");
    clear_spots();
    layout_screen();
    // This must be set before the next call, which compares it with the area the default routes
    // were made for.
    last_play_area_ = current_play_area();
    rebuild_default_routes_if_needed();
    const int64_t n = round_choice_count();
    std::optional<ReadyEntry> target;
    if (forced) {
        // A forced animal that is unknown or has no loadable picture ends the start here, without
        // a message; target_ is left empty, which debug_force_round_for_test relies on.
        for (const Dictionary& e : eligible_)
            if (trimmed_id(e) == *forced) target = entry_with_texture(e);
        if (!target) return;
    } else {
        target = pick_target_animal();
    }
    const std::string not_enough = text("find_animal.not_enough_animals", "Pas assez d’animaux.");
    if (!target) {
        show_feedback(not_enough, 1.0);
        return;
    }
    target_ = *target;
    choices_.push_back(*target);
    // The limit counts the target too: with a crowd size of 36, up to 35 distractors are added. An
    // animal whose picture does not load is skipped and the next one takes its place.
    for (const Dictionary* e : pick_distractors(target_)) {
        if (int64_t(choices_.size()) >= n) break;
        if (auto ready = entry_with_texture(*e)) choices_.push_back(std::move(*ready));
    }
    ensure_static_marker_habitat_coverage();
    // round_choice_count asks for at least 2 even when fewer can be had, so the real number has to
    // be checked here.
    if (choices_.size() < 2) {
        show_feedback(not_enough, 1.0);
        return;
    }
    if (FindAnimalTargetCard* card = card_.get()) card->setup(target_.entry, target_.texture);
    build_crowd();
    set_difficulty_controls_enabled(true);
}

// Lets the planner assign each choice a place and a kind of motion, then creates one spot per
// placement and registers its motion under the same index. The draws from rng_ happen in a fixed
// order, so moving a step that uses it changes the rounds a given seed produces.
void FindAnimalGame::build_crowd() {
    engine::Node2D* crowd = crowd_.get();
    if (!crowd) return;
    motion.clear();
    CrowdPlanInput input;
    input.viewport = viewport_size();
    input.card_top_y = card_top_y_;
    input.play_area = own_play_area_;
    // The same order as choices_, because each placement refers back to its animal through
    // entry_index.
    for (const ReadyEntry& c : choices_) input.choices.push_back(c.entry);
    input.motion_scene = motion_scene();
    input.spawn_points = scene_spawn_points();
    // The planner asks for route starts through this function, which draws from the same generator
    // as the plan itself. An empty answer means that no route start was found.
    input.route_start = [this](const std::string& habitat, int index,
                               const std::string& group) -> std::optional<RouteStart> {
        auto info = motion.pick_route_spawn_info(habitat, index, group, rng_);
        if (!info) return std::nullopt;
        return RouteStart{info->route, info->progress, info->position};
    };
    const CrowdPlan plan = build_crowd_plan(layout, motion_picker, input, rng_);
    last_play_area_ = plan.play_area;
    last_target_safe_rect_ = plan.target_safe_rect;
    // Worked out once, since the level is the same for the whole crowd.
    const double size_multiplier = difficulty.difficulty_size_multiplier();
    auto packed = engine::SceneLoader::load(round_settings.choice_spot_scene);

    for (const CrowdPlacement& p : plan.placements) {
        const ReadyEntry& ready = choices_[p.entry_index];
        std::unique_ptr<engine::Node> node = packed ? packed->instantiate() : nullptr;
        auto* spot = dynamic_cast<FindAnimalChoiceSpot*>(node.get());
        // Covers both a scene that did not load and one whose root is of another type. The
        // children are added before the spot joins the crowd, so they are there when its _ready
        // runs.
        if (!spot) {
            auto made = std::make_unique<FindAnimalChoiceSpot>("FindAnimalChoiceSpot");
            made->add_new_child<engine::Sprite2D>("Sprite");
            made->add_new_child<engine::TouchArea2D>("TouchArea");
            node = std::move(made);
            spot = static_cast<FindAnimalChoiceSpot*>(node.get());
        }
        // Set before add_child, because joining a crowd that is already in the tree runs the
        // spot's _ready.
        spot->branch_visible = false;
        crowd->add_child(std::move(node));
        // Taken before the spot is appended, so it equals the spot's own place in choice_spots_.
        const int index = int(choice_spots_.size());
        choice_spots_.emplace_back(spot);
        if (p.target) target_spot_ = engine::WeakRef<FindAnimalChoiceSpot>(spot);
        const double depth = CrowdLayout::depth_in_play_area(p.position.y, plan.play_area);
        spot->setup_choice(ready.entry, ready.texture,
                           layout.display_size(depth, p.target, size_multiplier, rng_));
        if (auto* branch = spot->get_node_as<engine::Node2D>("Branch")) branch->hide();
        const CrowdSpotStyle style = crowd_spot_style(depth, p.target, p.scene_point_locked, rng_);
        const bool faces_right =
            source_faces_right_for_entry(ready.entry, layout.settings.default_source_faces_right);
        // Tilt and raise must be applied before the picture is measured below, as both change how
        // far it reaches down.
        if (engine::Sprite2D* s = spot->sprite()) {
            s->set_flip_h(style.mirrored);
            s->set_modulate(style.tint);
            s->set_rotation(style.tilt_degrees * M_PI / 180.0);
            s->set_position({0.0, -style.raise});
        }
        // Lower pictures are larger: near the card the centre alone would leave half of one
        // under it, so each spot gets the lowest y at which its whole picture stays above.
        double below = 0.0;
        // Runs the four corners through the picture's and the spot's transforms and keeps the
        // greatest distance below the spot's origin. An upright picture reaching 50 below its
        // centre and raised by 10 gives 40; with the card at 443.6, the spot's lowest y is 443.6 -
        // 4 - 40 = 399.6.
        if (engine::Sprite2D* s = spot->sprite()) {
            const Rect2 r = s->get_rect();
            const engine::Transform2D to_spot = spot->get_transform() * s->get_transform();
            const Vector2 origin = spot->get_transform().origin;
            for (Vector2 c : {r.position, r.position + Vector2(r.size.x, 0), r.position + r.size,
                              r.position + Vector2(0, r.size.y)})
                below = std::max(below, to_spot.xform(c).y - origin.y);
        }
        // The top of the play area is the other bound: a picture too tall for the room above the
        // card is not pushed out over the area's upper edge.
        lowest_y_.push_back(
            std::max(card_top_y_ - PICTURE_CARD_CLEARANCE - below, plan.play_area.position.y));
        const int bias = CrowdLayout::visual_z_bias_for_order(index, p.target);
        spot->set_position(clear_of_card(size_t(index), p.position));
        spot->set_z_index(CrowdLayout::visual_z_index(p.position, bias));
        spot->animal_selected.connect(
            this, [this](std::string id, FindAnimalChoiceSpot* s) { on_animal_selected(id, s); });
        MotionAnimal animal;
        animal.id = ready.id;
        animal.habitat = p.habitat;
        // Animals without speeds of their own get 30 to 80.
        animal.speed_min = ready.entry.get("speed_min").as_real(30.0);
        animal.speed_max = ready.entry.get("speed_max").as_real(80.0);
        animal.faces_right = faces_right;
        animal.target = p.target;
        animal.depth = depth;
        animal.z_bias = bias;
        // Registering on a route can fail. The animal then falls through to free crowd motion,
        // since its kind is not static, and so does not end up without any motion.
        bool moving = false;
        if (p.motion_kind == "route")
            moving =
                motion.register_route_motion(index, animal, rng_, p.route_path, p.route_progress);
        if (!moving && p.motion_kind == "static")
            motion.register_static_motion(index, animal, p.position, p.scene_point_locked,
                                          plan.play_area, rng_);
        else if (!moving)
            motion.register_crowd_motion(index, animal, p.position, p.area, plan.target_safe_rect,
                                         rng_);
    }
    // Puts the spots on their first poses at once, without waiting for the next tick of the
    // drawing pace.
    apply_poses();
}

std::vector<std::string> FindAnimalGame::choice_ids() const {
    std::vector<std::string> out;
    for (const ReadyEntry& c : choices_) out.push_back(c.id);
    return out;
}

// Freed spots are left out, so an index into this list need not match choice_spots_ or the poses.
std::vector<FindAnimalChoiceSpot*> FindAnimalGame::spots() const {
    std::vector<FindAnimalChoiceSpot*> out;
    for (const auto& s : choice_spots_)
        if (FindAnimalChoiceSpot* p = s.get()) out.push_back(p);
    return out;
}

std::string FindAnimalGame::feedback_text() const {
    engine::Label* l = feedback_.get();
    return l ? l->get_text() : std::string();
}

// A tap on another animal still counts as right when it lies close enough to the target, since
// crowded touch areas overlap. The feedback then plays on the target and not on the animal that
// received the tap.
void FindAnimalGame::on_animal_selected(const std::string& animal_id, FindAnimalChoiceSpot* spot) {
    if (input_locked_) return;
    if (!target_.id.empty() && engine::trim(animal_id) == target_.id)
        on_correct_animal(target_.id, spot);
    else if (!target_.id.empty() && inside_target_touch_protection(spot))
        on_correct_animal(target_.id, target_spot_.get());
    else
        on_wrong_animal(spot);
}

// Accepts the tap if the finger landed within the protection radius around the target, or if the
// tapped spot itself stands close by. With a least radius of 60, a target touch radius of 58 and
// an extra of 12, the first limit is max(60, 70) = 70; for a neighbour whose touch radius is 58
// the second is 70 + 0.45 * 58 = 96.1.
bool FindAnimalGame::inside_target_touch_protection(FindAnimalChoiceSpot* spot) const {
    FindAnimalChoiceSpot* target = target_spot_.get();
    // Spots from an earlier round may still exist while waiting for deletion, and they must not be
    // matched with the present one.
    if (!spot || !target || spot->is_queued_for_deletion() || target->is_queued_for_deletion())
        return false;
    if (spot == target) return true;
    const double radius = std::max(round_settings.target_touch_protection_min_radius,
                                   std::max(target->get_touch_radius(), 1.0) +
                                       round_settings.target_touch_protection_extra_radius);
    const Vector2 centre = target->get_global_position();
    const Vector2 touch = spot->get_last_touch_global_position();
    // A spot that was never tapped reports an infinite touch position, so only the distance
    // between the spots counts for it.
    if (finite(touch) && touch.distance_to(centre) <= radius) return true;
    return spot->get_global_position().distance_to(centre) <=
           radius + 0.45 * std::max(spot->get_touch_radius(), 1.0);
}

// Locks input before anything else, so a second tap cannot score the same round again. The spot
// may be null, in which case only the card and the message react.
void FindAnimalGame::on_correct_animal(const std::string& animal_id, FindAnimalChoiceSpot* spot) {
    input_locked_ = true;
    set_difficulty_controls_enabled(false);
    for (FindAnimalChoiceSpot* s : spots()) s->set_choice_enabled(false);
    // Progress is recorded before the wait, so leaving during the animation does not lose it.
    SaveGame::encounter_animal(animal_id);
    SaveGame::unlock_encyclopedia_text_page(animal_id);
    const double d = round_settings.success_animation_duration;
    if (spot) spot->play_correct_feedback(d);
    if (FindAnimalTargetCard* card = card_.get()) card->play_success_feedback(d);
    show_feedback(text("common.bravo", "Bravo !"), 0.8);
    // The least wait is repeated here because the setting can also be changed without passing
    // through the tuning table. The wait runs alongside the success animation, not after it.
    const double wait = std::max(round_settings.next_round_delay, 0.2);
    run_after(this, wait, round_runs_.start(), [this] { start_round(); });
}

// Input stays open and the round goes on, so the player can try again at once.
void FindAnimalGame::on_wrong_animal(FindAnimalChoiceSpot* spot) {
    if (input_locked_) return;
    if (spot) spot->play_try_again_feedback();
    show_feedback(text("find_animal.try_again", "Encore"), 0.7);
}

void FindAnimalGame::show_feedback(const std::string& message, double duration) {
    engine::Label* l = feedback_.get();
    if (!l) return;
    l->set_text(message);
    // The token is taken before the duration is tested, so a message meant to stay opens a run of
    // its own too.
    engine::RunToken token = feedback_runs_.start();
    if (duration > 0.0)
        run_after(this, duration, token, [this] {
            // The label is looked up again through the weak reference, as it may have been freed
            // during the wait.
            if (engine::Label* label = feedback_.get()) label->set_text("");
        });
}

// Eligibility is checked first because start_round drops the running round before it looks for the
// animal. The message is saved and put back for the same reason: starting a round clears it. The
// result is true only if the target's picture loaded as well.
bool FindAnimalGame::debug_force_round_for_test(const std::string& animal_id) {
    const std::string id = engine::trim(animal_id);
    bool eligible = false;
    for (const Dictionary& e : eligible_) eligible = eligible || trimmed_id(e) == id;
    if (!eligible) return false;
    const std::string feedback = feedback_text();
    start_round(id);
    if (engine::Label* l = feedback_.get()) l->set_text(feedback);
    return target_.id == id;
}

// Goes through the normal tap handling when a spot shows this animal. Without such a spot the
// answer is judged by id alone, and no spot plays feedback.
void FindAnimalGame::debug_submit_choice(const std::string& animal_id) {
    for (FindAnimalChoiceSpot* s : spots())
        if (s->animal_id() == animal_id) {
            on_animal_selected(animal_id, s);
            return;
        }
    // on_correct_animal does not test the lock itself, so this path has to do it.
    if (input_locked_) return;
    if (!target_.id.empty() && engine::trim(animal_id) == target_.id)
        on_correct_animal(target_.id, nullptr);
    else
        on_wrong_animal(nullptr);
}

}  // namespace pelko::find_animal
