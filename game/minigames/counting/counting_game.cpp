/*
 * Deals rounds in which a child counts copies of one animal and presses the matching number.
 * start_round() picks the animal and the count, spawns tiles and answer buttons, then hands over
 * to arrival_sequence(), which opens the answers once the tiles have landed. A right answer runs
 * success_sequence(), which ends by dealing the next round; a wrong one or a time-out lowers the
 * success count behind the level and leaves the round open. Run tokens tie the sequences to their
 * round, and a serial number does the same for taps on tiles.
 */
#include "game/minigames/counting/counting_game.h"

#include <algorithm>
#include <chrono>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/viewport.h"
#include "engine/image/texture.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/core/loc_text.h"
#include "game/core/music_catalog.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/scene_paths.h"
#include "game/minigames/coloring_request.h"
#include "game/ui/counting_widgets.h"
#include "game/ui/finger_count_display.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/minigame_timing_bar.h"
#include "game/ui/picture_rect.h"
#include "game/ui/ui_style.h"

namespace pelko::counting {

namespace {

// Names under which set_value() accepts the timing settings. The time per animal may be 0, the
// base time may not.
const engine::FieldTable<CountingSettings> COUNTING_TUNING{
    "CountingGame",
    {{"score_bar_enabled", &CountingSettings::score_bar_enabled},
     {"score_round_time_base", &CountingSettings::score_round_time_base,
      engine::FieldRule::range(0.1, 600.0)},
     {"score_round_time_per_animal", &CountingSettings::score_round_time_per_animal,
      engine::FieldRule::range(0.0, 60.0)}}};

// Paths from this node into its scene. Renaming a node there makes the lookup return null, and the
// code then skips that part of the screen instead of stopping.
constexpr const char* HEADER = "MainMargin/MainLayout/Header";
constexpr const char* TITLE_LABEL = "MainMargin/MainLayout/Header/TitleLabel";
constexpr const char* FEEDBACK_LABEL = "MainMargin/MainLayout/Header/FeedbackLabel";
constexpr const char* ANIMAL_AREA = "MainMargin/MainLayout/AnimalArea";
constexpr const char* STAGE = "MainMargin/MainLayout/AnimalArea/AnimalContainer";
constexpr const char* ANSWER_GRID = "MainMargin/MainLayout/NumberButtonContainer";

constexpr engine::Color GOLDEN{1.0, 0.86, 0.28, 1.0};

/// A widget from its scene file, or made in code when the scene is missing or of another type.
template <class T>
std::unique_ptr<T> instance_of(const char* scene_path) {
    if (auto packed = engine::SceneLoader::load(scene_path)) {
        std::unique_ptr<engine::Node> node = packed->instantiate();
        if (auto* typed = dynamic_cast<T*>(node.get())) {
            // Ownership passes on only once the cast has succeeded. With a wrong type, node still
            // owns the instance and deletes it before the fallback is made.
            node.release();
            return std::unique_ptr<T>(typed);
        }
    }
    return std::make_unique<T>();
}

// Changes the alpha and keeps the colour, so a tile turned gold stays gold while it fades out.
void set_tile_alpha(CountingAnimal* tile, double alpha) {
    engine::Color c = tile->get_modulate();
    c.a = alpha;
    tile->set_modulate(c);
}

}  // namespace

CountingGame::CountingGame() : engine::Control("CountingGame") {
    // Seeded from the low 32 bits of a clock reading, so deals differ from one run to the next.
    rng_.seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                    0xffffffffu));
}

// The tuning table is asked first; a key it does not take goes on to the base control.
bool CountingGame::set_value(const std::string& key, const engine::Variant& value) {
    if (COUNTING_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

engine::Control* CountingGame::stage() const {
    return get_node_as<engine::Control>(STAGE);
}
engine::Control* CountingGame::animal_area() const {
    return get_node_as<engine::Control>(ANIMAL_AREA);
}
engine::GridContainer* CountingGame::answer_grid() const {
    return get_node_as<engine::GridContainer>(ANSWER_GRID);
}
CountingResultPopup* CountingGame::result_popup() const {
    return get_node_as<CountingResultPopup>("ResultPopup");
}
bool CountingGame::result_visible() const {
    // A scene without the popup counts as showing no result, so answers are not blocked.
    CountingResultPopup* popup = result_popup();
    return popup && popup->is_visible();
}

// Leaves out tiles that are gone or waiting for deletion, so callers may use the pointers at once.
// Do not keep them across a wait; ask again afterwards.
std::vector<CountingAnimal*> CountingGame::animal_tiles() const {
    std::vector<CountingAnimal*> out;
    for (const auto& t : tiles_)
        if (CountingAnimal* tile = t.get(); tile && !tile->is_queued_for_deletion())
            out.push_back(tile);
    return out;
}

// Same rule as animal_tiles(), for the answer buttons.
std::vector<NumberButton*> CountingGame::number_buttons() const {
    std::vector<NumberButton*> out;
    for (const auto& b : buttons_)
        if (NumberButton* button = b.get(); button && !button->is_queued_for_deletion())
            out.push_back(button);
    return out;
}

// --- Start ---------------------------------------------------------------------------------------

void CountingGame::_ready() {
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME))
        music->play_music_playlist(MusicCatalog::CHILD_GAME_PLAYLIST);
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    for (const char* path : {TITLE_LABEL, FEEDBACK_LABEL})
        if (auto* label = get_node_as<engine::Label>(path)) {
            // Both header labels are emptied and hidden; the round is played without a written
            // title or feedback.
            label->set_text({});
            label->hide();
        }
    style_menu_button();
    if (auto* menu = get_node_as<engine::Button>("MenuButton"))
        menu->pressed.connect(this, [this] { on_menu_pressed(); });
    // The button, bar and hands must exist before the calls at the end: apply_localized_texts()
    // sets the button's tooltip, and start_round() starts the bar and shows the hands.
    make_draw_button();
    make_score_bar();
    make_hands();
    if (PelkoLocalization* loc = localization_service(get_tree());
        loc && !loc->locale_changed.is_connected_to(this))
        loc->locale_changed.connect(this, [this](const std::string&) {
            // A language change also renews the current animal's name, which the drawing request
            // may use as title. An empty record has no name to look up.
            apply_localized_texts();
            if (!current_animal_data_.empty())
                current_animal_name_ = content_title(get_tree(), current_animal_data_);
        });
    // The connection tests here keep a second call from attaching the same handler twice.
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { relayout_sequence(this); });
    if (auto* area = animal_area(); area && !area->resized.is_connected_to(this))
        area->resized.connect(this, [this] { layout_hands(); });
    apply_localized_texts();
    // The pool is read once here; start_round() reads it again only if it is empty.
    valid_animals_ = get_valid_animals();
    update_difficulty();
    start_round();
}

// Drives the countdown, which reports its end through timed_out. Switching the bar off in the
// settings therefore also stops time-outs.
void CountingGame::_process(double delta) {
    if (MinigameTimingBar* bar = score_bar_.get(); bar && settings.score_bar_enabled)
        bar->tick(delta);
}

void CountingGame::style_menu_button() {
    auto* menu = get_node_as<engine::Button>("MenuButton");
    if (!menu) return;
    ui::FlatButtonLook look;
    look.fill = engine::Color(1.0, 0.95, 0.84);
    look.border = engine::Color(0.55, 0.38, 0.22);
    look.text = ui::INK;
    ui::style_flat_button(*menu, look, 24);
    for (const char* state : {"normal", "hover", "pressed", "disabled"}) {
        // Works on a copy of the box, because the one the theme returns may be shared with other
        // controls. The pressed state keeps the border style_flat_button() gave it.
        auto box = std::make_shared<engine::StyleBoxFlat>(*menu->get_theme_stylebox(state));
        if (std::string(state) != "pressed") box->set_border_width_all(2.0);
        menu->add_theme_stylebox_override(state, box);
    }
}

void CountingGame::make_draw_button() {
    auto* button = get_node_as<engine::Button>("DrawCurrentButton");
    // Uses the button from the scene if there is one and makes it otherwise; both get the same
    // look and place below.
    if (!button) button = add_new_child<engine::Button>("DrawCurrentButton");
    draw_button_ = button;
    ui::FlatButtonLook look;
    look.fill = engine::Color(1.0, 0.95, 0.84);
    look.border = engine::Color(0.55, 0.38, 0.22);
    ui::style_flat_button(*button, look, 24);
    button->set_anchors_preset(engine::LayoutPreset::TopRight);
    // Offsets count from the top right corner: -98 to -22 is 76 wide, and 20 to 78 is 58 high, the
    // same as the minimum size set below.
    button->set_offset(engine::SideLeft, -22.0 - 76.0);
    button->set_offset(engine::SideRight, -22.0);
    button->set_offset(engine::SideTop, 20.0);
    button->set_offset(engine::SideBottom, 20.0 + 58.0);
    button->set_custom_minimum_size({76.0, 58.0});
    button->show();
    button->set_disabled(false);
    IconButtonArt::attach(*button, IconButtonArt::PENCIL, IconButtonArt::DEFAULT_STROKE);
    if (!button->pressed.is_connected_to(this))
        button->pressed.connect(this, [this] { on_draw_current_pressed(); });
}

void CountingGame::make_score_bar() {
    auto* header = get_node_as<engine::Control>(HEADER);
    if (!header) return;  // no header: no timer, so no points and no time-out
    auto* bar = header->add_new_child<MinigameTimingBar>("ScoreBar");
    bar->settings.slow_points = COUNTING_SLOW_POINTS;
    bar->settings.wrong_answer_penalty_ratio = COUNTING_WRONG_ANSWER_TIME_PENALTY;
    // A bar switched off by the settings is neither started nor ticked here, so it must not begin
    // visible.
    bar->hide();
    bar->timed_out.connect(this, [this] { on_timed_out(); });
    score_bar_ = bar;
}

void CountingGame::make_hands() {
    engine::Control* area = animal_area();
    // Without the area both hand references stay null, and layout_hands() and show_hands() pass
    // over them.
    if (!area) return;
    auto* left = area->add_new_child<CountingHand>("LeftCountingHand");
    left->setup(true);
    auto* right = area->add_new_child<CountingHand>("RightCountingHand");
    right->setup(false);
    left_hand_ = left;
    right_hand_ = right;
    layout_hands();
}

// Called at the start and again on each language change, so texts set here must not depend on the
// round.
void CountingGame::apply_localized_texts() {
    if (auto* menu = get_node_as<engine::Button>("MenuButton"))
        menu->set_text(loc_text(get_tree(), "common.menu", "Menu"));
    if (engine::Button* pencil = draw_button_.get())
        pencil->set_tooltip_text(loc_text(get_tree(), "common.draw", "Dessiner"));
}

// --- Pool and deal -------------------------------------------------------------------------------

engine::Array CountingGame::get_valid_animals() {
    // Builds fresh records holding just the four fields used here. Whether the picture really
    // loads is not tested at this point; pick_animal() does that when dealing.
    engine::Array pool;
    std::vector<std::string> taken;
    for (const engine::Variant& entry : animals_.get_all_animals()) {
        if (!entry.is_dictionary()) continue;
        const engine::Dictionary& record = entry.dictionary();
        const std::string id = engine::trim(record.get("id").as_string());
        const std::string image = engine::trim(record.get("image_path").as_string());
        if (id.empty() || image.empty()) continue;
        // The first record with an id wins; later ones with the same id are dropped.
        if (std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
        taken.push_back(id);
        std::string title = engine::trim(record.get("title").as_string());
        std::string key = engine::trim(record.get("translation_key").as_string());
        // A missing translation key is derived from the id: cat gives animal.cat.
        pool.push_back(engine::Dictionary{{"id", id},
                                          {"title", title},
                                          {"translation_key", key.empty() ? "animal." + id : key},
                                          {"image_path", image}});
    }
    return pool;
}

void CountingGame::update_difficulty() {
    // The level depends on the success count alone, so calling this repeatedly does no harm.
    level_ = level_for_successes(success_count_);
}

engine::Dictionary CountingGame::pick_animal() {
    // Dropped first, so a pick that fails does not leave the last animal's picture beside an empty
    // record.
    current_texture_.reset();
    if (valid_animals_.empty()) return {};
    const size_t n = valid_animals_.size();
    const size_t start = std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
    // Walks once round the pool from a random start until a picture loads: with 5 animals and
    // start 3 the order is 3, 4, 0, 1, 2. An empty record means none had one.
    for (size_t k = 0; k < n; ++k) {
        engine::Variant& entry = valid_animals_[(start + k) % n];
        if (!entry.is_dictionary()) continue;
        engine::Dictionary& record = entry.dictionary_mut();
        TextureRef texture = animals_.texture_for(record, 384);
        if (!texture) continue;
        current_texture_ = texture;
        return record;
    }
    return {};
}

void CountingGame::start_round() {
    // Tiles carry the serial of their round, so a late tap on an old tile no longer matches and is
    // ignored.
    ++round_serial_;
    const engine::RunToken run = rounds_.start();
    // Must be zero before show_hands() below, which reads it to fold the fingers.
    counted_animals_ = 0;
    round_open_ = true;
    arriving_ = false;
    show_hands();
    // Old nodes are queued rather than deleted on the spot, then dropped from the lists, so what
    // is spawned next is alone in them.
    for (CountingAnimal* tile : animal_tiles()) tile->queue_free();
    for (NumberButton* button : number_buttons()) button->queue_free();
    tiles_.clear();
    buttons_.clear();
    if (auto* feedback = get_node_as<engine::Label>(FEEDBACK_LABEL)) feedback->set_text({});
    if (CountingResultPopup* popup = result_popup()) popup->hide();

    update_difficulty();
    if (valid_animals_.empty()) valid_animals_ = get_valid_animals();
    current_animal_data_ = pick_animal();
    current_animal_id_ = engine::trim(current_animal_data_.get("id").as_string());
    // With no usable picture the round is still dealt, under the stand-by id "animal" and with an
    // empty name.
    if (current_animal_id_.empty()) current_animal_id_ = "animal";
    current_animal_name_ = current_animal_data_.empty()
                               ? std::string()
                               : content_title(get_tree(), current_animal_data_);

    // Both ends of the level's range can come up.
    current_count_ = std::uniform_int_distribution<int>(level_.min_number, level_.max_number)(rng_);
    spawn_animals(current_animal_data_, current_count_);
    spawn_number_buttons(level_.max_number);

    // The time limit grows from the count just drawn, so the bar can start only after it.
    if (MinigameTimingBar* bar = score_bar_.get(); bar && settings.score_bar_enabled)
        bar->start_round(SCORE_ID, round_time_limit(current_count_, settings.score_round_time_base,
                                                    settings.score_round_time_per_animal));
    // Acts on the buttons that exist, hence after spawning them.
    set_answers_enabled(false);
    // The round counts as arriving from the deal, so no answer slips in before the first frame.
    arriving_ = !animal_tiles().empty();
    // Without tiles the sequence opens the answers itself after one frame, so the round does not
    // stay locked.
    arrival_sequence(this, run);
}

void CountingGame::spawn_animals(const engine::Dictionary& record, int count) {
    engine::Control* area = stage();
    if (!area) return;
    const std::shared_ptr<const engine::Texture> texture = current_texture_;
    std::uniform_real_distribution<double> scale(0.9, 1.1), turn(-5.0, 5.0);
    // Copied into the tap handlers, which keeps the number of this round even after round_serial_
    // has moved on.
    const int serial = round_serial_;
    for (int i = 0; i < count; ++i) {
        auto owned = instance_of<CountingAnimal>(scene_paths::COUNTING_ANIMAL);
        owned->set_name("Animal" + std::to_string(i + 1));
        // The raw pointer is taken before the stage becomes owner of the tile; tiles_ merely
        // refers to it.
        auto* tile = owned.get();
        area->add_child(std::move(owned));
        tile->setup(current_animal_id_, current_animal_name_, record.get("image_path").as_string(),
                    texture);
        // Drawn in its own statement because C++ leaves the order of arguments open, and two draws
        // in one call could swap.
        const double s = scale(rng_);
        tile->set_visual_variation(s, turn(rng_));
        tile->show();
        tile->set_modulate(engine::Color(1, 1, 1, 1));
        tile->set_scale({1.0, 1.0});
        tile->count_requested.connect(
            this, [this, serial](CountingAnimal* t) { on_animal_count_requested(t, serial); });
        tiles_.emplace_back(tile);
    }
    // Done after the loop, since the tile size depends on how many there are.
    layout_spawned_animals();
}

void CountingGame::spawn_number_buttons(int largest) {
    engine::GridContainer* grid = answer_grid();
    if (!grid) return;
    // Works on a copy, so the level itself keeps its own upper bound.
    CountingLevel range = level_;
    range.max_number = largest;
    const std::vector<int> answers = answers_from(first_answer(current_count_, range, rng_));
    // As many columns as answers keeps them in a single row, which fit_answer_row() counts on.
    grid->set_columns(static_cast<int>(answers.size()));
    for (int number : answers) {
        auto owned = instance_of<NumberButton>(scene_paths::COUNTING_NUMBER_BUTTON);
        owned->set_name("NumberButton" + std::to_string(number));
        auto* button = owned.get();
        grid->add_child(std::move(owned));
        button->setup(number);
        button->number_pressed.connect(this, [this](int n) { on_number_pressed(n); });
        buttons_.emplace_back(button);
    }
    fit_answer_row();
}

void CountingGame::fit_answer_row() {
    engine::GridContainer* grid = answer_grid();
    const std::vector<NumberButton*> buttons = number_buttons();
    if (!grid || buttons.empty()) return;
    // The row must fit the window less the screen's side margins.
    engine::Vector2 window = get_viewport() ? get_viewport()->get_visible_rect().size : get_size();
    const double gap = grid->get_theme_constant("h_separation");
    const double n = static_cast<double>(buttons.size());
    // Shares what remains after margins and gaps: with a 1280 wide window, 3 buttons and a gap of
    // 16, (1280 - 32 - 32) / 3 gives about 405 each.
    const double width = (window.x - 32.0 - gap * (n - 1.0)) / n;
    // A phone held sideways leaves the hat no room above full-height buttons.
    const double height = window.y < 480 ? 84.0 : NumberButton::FULL_HEIGHT;
    for (NumberButton* b : buttons) {
        b->set_button_height(height);
        // The lower buttons of a short window are kept at least 150 wide.
        b->set_button_width(height < NumberButton::FULL_HEIGHT ? std::max(width, 150.0) : width);
    }
}

void CountingGame::set_answers_enabled(bool enabled) {
    for (NumberButton* button : number_buttons()) {
        button->set_disabled(!enabled);
        // The digit is a separate label inside the button, so its colour has to be switched by
        // hand along with the disabled state.
        if (auto* label = button->get_node_as<engine::Label>("Content/NumberLabel"))
            label->add_theme_color_override(
                "font_color", enabled ? ui::INK : engine::Color(0.5, 0.48, 0.46, 1.0));
    }
}

// --- Layout --------------------------------------------------------------------------------------

engine::Vector2 CountingGame::stage_size() const {
    // A size of 10 or less is taken to mean that the layout has not run yet. The animal area is
    // tried next, then the window.
    if (engine::Control* s = stage(); s && s->get_size().x > 10.0 && s->get_size().y > 10.0)
        return s->get_size();
    if (engine::Control* a = animal_area(); a && a->get_size().x > 10.0 && a->get_size().y > 10.0)
        return {std::max(300.0, a->get_size().x), std::max(220.0, a->get_size().y)};
    engine::Vector2 window = get_viewport() ? get_viewport()->get_visible_rect().size : get_size();
    // Estimates the room from the window: 1280 by 720 gives 1208 by 490. The minimums keep a tiny
    // window from yielding a useless or negative size.
    return {std::max(300.0, window.x - 72.0), std::max(220.0, window.y - 230.0)};
}

// The point is a fixed share of the window, turned into stage coordinates because tiles are
// positioned inside the stage. It is worked out anew on each call, so it follows a resize.
engine::Vector2 CountingGame::magic_point() const {
    engine::Vector2 window = get_viewport() ? get_viewport()->get_visible_rect().size : get_size();
    const engine::Vector2 global{window.x * MAGIC_SOURCE_VIEWPORT_RATIO.x,
                                 window.y * MAGIC_SOURCE_VIEWPORT_RATIO.y};
    engine::Control* s = stage();
    return s ? global - s->get_global_position() : global;
}

// Averages the backdrop picture behind a rectangle given in global coordinates, then lays the
// veil's colour over it. Gives nothing when there is no picture to sample.
std::optional<engine::Color> CountingGame::backdrop_color_at(const engine::Rect2& global) {
    auto* backdrop = get_node_as<engine::TextureRect>("Backdrop");
    if (!backdrop) return std::nullopt;
    const auto* picture = dynamic_cast<PictureRect*>(backdrop);
    const std::string path = picture ? picture->picture_path() : std::string();
    // The image is kept between calls and loaded again only when the path changes, since layout
    // asks for colours often. A failed load is not retried for the same path.
    if (path != backdrop_path_) {
        backdrop_path_ = path;
        backdrop_image_ = path.empty() ? engine::Image() : engine::ResourceLoader::load_image(path);
    }
    if (backdrop_image_.is_empty()) return std::nullopt;
    // The picture covers the backdrop keeping its proportions, centred and cut at the edges.
    const engine::Vector2 size = backdrop->get_size();
    const double iw = backdrop_image_.width(), ih = backdrop_image_.height();
    // The larger ratio fills both sides. A 1600 by 900 picture in a 1000 by 1000 backdrop takes
    // 1.111, becomes about 1778 by 1000 and starts at x = -389.
    const double scale = std::max(size.x / iw, size.y / ih);
    // A backdrop without a size gives scale 0, which would divide by zero below; written this way,
    // the test also stops a NaN.
    if (!(scale > 0.0)) return std::nullopt;
    const engine::Vector2 offset = (size - engine::Vector2(iw, ih) * scale) * 0.5;
    const engine::Vector2 local = global.position - backdrop->get_global_position();
    double r = 0.0, g = 0.0, b = 0.0;
    int n = 0;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 9; ++i) {
            // Samples lie at the centres of a 9 by 5 grid, so the first is half a cell in from the
            // edge.
            const engine::Vector2 p = local + engine::Vector2(global.size.x * (i + 0.5) / 9,
                                                              global.size.y * (j + 0.5) / 5);
            // Undoes the scaling and offset to find the image pixel. Clamping makes points outside
            // the picture read its nearest edge.
            const int x = std::clamp(int((p.x - offset.x) / scale), 0, int(iw) - 1);
            const int y = std::clamp(int((p.y - offset.y) / scale), 0, int(ih) - 1);
            const engine::Color c = backdrop_image_.get_pixel(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    engine::Color behind(r / n, g / n, b / n, 1.0);
    if (auto* veil = get_node_as<engine::ColorRect>("BackdropVeil"); veil && veil->is_visible())
        behind = behind.blend(veil->get_color());
    return behind;
}

// Follows the hat painted in the backdrop: its place is worked out with the picture's scaling,
// then moved into the coordinates of the area. Without a texture the result is an empty rectangle.
engine::Rect2 CountingGame::hat_brim_in(const engine::Control& area) const {
    const auto* backdrop = get_node_as<engine::TextureRect>("Backdrop");
    if (!backdrop || !backdrop->get_texture()) return {};
    engine::Rect2 brim =
        covered_rect(backdrop->get_texture()->size(), backdrop->get_size(), HAT_BRIM_IN_BACKDROP);
    brim.position += backdrop->get_global_position() - area.get_global_position();
    return brim;
}

void CountingGame::layout_hands() {
    engine::Control* area = animal_area();
    if (!area) return;
    // The digit's line under the picture, as the hand lays it out.
    double digit_line = 48.0;
    if (CountingHand* hand = left_hand_.get()) {
        // A trial width to measure with; the final one is set in the loop below. The height beyond
        // the picture is the digit's line: a minimum of 126 gives 126 - 72 = 54, and less than 48
        // counts as 48.
        hand->set_hand_width(72.0);
        digit_line = std::max(digit_line, hand->get_combined_minimum_size().y - 72.0);
    }
    const HandsLayout l = hands_layout(area->get_size(), hat_brim_in(*area), digit_line);
    for (auto [hand, rect] :
         {std::pair{left_hand_.get(), l.left_hand}, std::pair{right_hand_.get(), l.right_hand}}) {
        if (!hand) continue;
        hand->set_hand_width(l.hand_width);
        hand->set_position(rect.position);
        hand->set_size(rect.size);
        // The digit's line lies under the picture, a hand's width down.
        const engine::Rect2 digit(
            area->get_global_position() + rect.position + engine::Vector2(0.0, l.hand_width + 6.0),
            {rect.size.x, 42.0});
        // The hand is told what lies behind its digit. With no colour to be had, it keeps the one
        // it has.
        if (auto behind = backdrop_color_at(digit)) hand->set_backdrop_color(*behind);
    }
    // The stage gets its place from the same calculation, so code that measures the stage must run
    // after this.
    if (engine::Control* s = stage()) {
        s->set_position(l.stage.position);
        s->set_size(l.stage.size);
    }
}

void CountingGame::layout_spawned_animals() {
    // Comes first because it sizes the stage that stage_size() reads just below.
    layout_hands();
    const std::vector<CountingAnimal*> tiles = animal_tiles();
    const engine::Vector2 size = stage_size();
    const double side = tile_side(static_cast<int>(tiles.size()), size);
    const std::vector<engine::Vector2> places =
        tile_positions(static_cast<int>(tiles.size()), size, side);
    for (size_t i = 0; i < tiles.size() && i < places.size(); ++i) {
        tiles[i]->set_display_size({side, side});
        // The places are centres: for a side of 100, a place at 250, 140 puts the tile's corner at
        // 200, 90. The pivot goes to the middle so that scaling does not shift the tile.
        tiles[i]->set_position(places[i] - engine::Vector2(side, side) * 0.5);
        tiles[i]->set_pivot_offset(engine::Vector2(side, side) * 0.5);
    }
}

// The fingers are derived from the running count, so change counted_animals_ first and then call
// this.
void CountingGame::show_hands() {
    const HandSplit split = hand_split(counted_animals_);
    if (CountingHand* left = left_hand_.get()) left->set_fingers(split.left);
    if (CountingHand* right = right_hand_.get()) right->set_fingers(split.right);
}

// Takes its token from relayouts_, apart from rounds_, so resizing the window does not interrupt
// the arrival or success of a round.
engine::Sequence relayout_sequence(CountingGame* self) {
    // After the containers have taken the new size.
    const engine::RunToken run = self->relayouts_.start();
    co_await engine::next_frame(self, run);
    self->fit_answer_row();
    // Resizing the buttons can change the room left for the animal area, so the hands wait one
    // more frame for its new size.
    co_await engine::next_frame(self, run);
    self->layout_hands();
    if (!self->animal_tiles().empty()) self->layout_spawned_animals();
}

// --- Arrival and success -------------------------------------------------------------------------

engine::Sequence arrival_sequence(CountingGame* self, engine::RunToken run) {
    // Gives the containers a frame to settle; the layout after it then fixes the resting places
    // that the flight aims for.
    co_await engine::next_frame(self, run);
    self->layout_spawned_animals();
    const std::vector<CountingAnimal*> tiles = self->animal_tiles();
    if (tiles.empty()) {
        self->arriving_ = false;
        self->set_answers_enabled(true);
        co_return;
    }
    self->arriving_ = true;
    const engine::Vector2 magic = self->magic_point();
    std::uniform_real_distribution<double> jitter(-10.0, 10.0);
    for (size_t i = 0; i < tiles.size(); ++i) {
        CountingAnimal* tile = tiles[i];
        const engine::Vector2 half = tile->get_size() * 0.5;
        // Read before the tile is moved to the start, otherwise the resting place would be lost.
        const engine::Vector2 target = tile->get_position();
        // Subtracting half the size puts the tile's centre, not its corner, near the magic point:
        // up to 10 to either side and 10 below.
        const engine::Vector2 from = magic + engine::Vector2(jitter(self->rng_), 10.0) - half;
        tile->set_position(from);
        tile->set_scale({0.22, 0.22});
        set_tile_alpha(tile, 0.0);
        // The tween steps go through a weak reference, so a tile removed in mid-flight is skipped.
        engine::WeakRef<CountingAnimal> weak = tile;
        auto tween = tile->create_tween();
        // Tiles leave one after another: the first at once, the third after two staggers.
        tween->tween_interval(static_cast<double>(i) * ANIMAL_ARRIVAL_STAGGER);
        tween
            ->tween_method(
                [weak](engine::Vector2 p) {
                    if (auto* t = weak.get()) t->set_position(p);
                },
                from, target, ANIMAL_ARRIVAL_DURATION)
            .set_trans(engine::TransitionType::Back)
            .set_ease(engine::EaseType::Out);
        // Runs together with the flight and overshoots to 1.08; the step after the parallel ones
        // brings the tile back to 1.0.
        tween->parallel()
            .tween_method(
                [weak](double s) {
                    if (auto* t = weak.get()) t->set_scale({s, s});
                },
                0.22, 1.08, ANIMAL_ARRIVAL_DURATION)
            .set_trans(engine::TransitionType::Back)
            .set_ease(engine::EaseType::Out);
        tween->parallel().tween_method(
            [weak](double a) {
                if (auto* t = weak.get()) set_tile_alpha(t, a);
            },
            0.0, 1.0, ANIMAL_ARRIVAL_DURATION * 0.72);
        tween->tween_method(
            [weak](double s) {
                if (auto* t = weak.get()) t->set_scale({s, s});
            },
            1.08, 1.0, 0.1);
        // Last in the chain, so a tile can be counted once it has landed and settled, even while
        // later ones are still flying.
        tween->tween_callback([weak] {
            if (auto* t = weak.get()) t->counting_enabled = true;
        });
    }
    // Covers the last landing with one stagger to spare: of 5 tiles the last leaves after 4
    // staggers, and the wait allows for 5.
    co_await engine::wait_seconds(
        self, static_cast<double>(tiles.size()) * ANIMAL_ARRIVAL_STAGGER + ANIMAL_ARRIVAL_DURATION,
        run);
    // Asks for the tiles again, since those listed before the wait may be gone, and makes them
    // fully visible however far the fade came.
    for (CountingAnimal* tile : self->animal_tiles()) {
        tile->show();
        set_tile_alpha(tile, 1.0);
    }
    // Cleared along with enabling the buttons, because on_number_pressed() drops answers while it
    // is set.
    self->arriving_ = false;
    self->set_answers_enabled(true);
}

// Makes the tiles swell and turn gold, then shrink back to the magic point one after another, and
// deals the next round.
engine::Sequence success_sequence(CountingGame* self, engine::RunToken run) {
    const std::vector<CountingAnimal*> tiles = self->animal_tiles();
    const engine::Vector2 magic = self->magic_point();
    std::uniform_real_distribution<double> jitter(-8.0, 8.0);
    for (size_t i = 0; i < tiles.size(); ++i) {
        CountingAnimal* tile = tiles[i];
        // A tile on its way out must not be counted any more.
        tile->counting_enabled = false;
        const engine::Vector2 half = tile->get_size() * 0.5;
        const engine::Vector2 from = tile->get_position();
        const engine::Vector2 to = magic + engine::Vector2(jitter(self->rng_), 8.0) - half;
        const engine::Color start = tile->get_modulate();
        // Takes the tile's own alpha, so turning gold does not change how transparent it is.
        const engine::Color gold{GOLDEN.r, GOLDEN.g, GOLDEN.b, start.a};
        engine::WeakRef<CountingAnimal> weak = tile;
        auto tween = tile->create_tween();
        tween->set_trans(engine::TransitionType::Sine).set_ease(engine::EaseType::Out);
        tween->tween_interval(static_cast<double>(i) * ANIMAL_EXIT_STAGGER);
        tween->tween_method(
            [weak](double s) {
                if (auto* t = weak.get()) t->set_scale({s, s});
            },
            tile->get_scale().x, 1.28, ANIMAL_SUCCESS_POP_DURATION);
        tween->parallel().tween_method(
            [weak](engine::Color c) {
                if (auto* t = weak.get()) t->set_modulate(c);
            },
            start, gold, ANIMAL_SUCCESS_POP_DURATION);
        // Not parallel, so the flight starts when the swelling is over; the shrinking and fading
        // below run beside it.
        tween->tween_method(
            [weak](engine::Vector2 p) {
                if (auto* t = weak.get()) t->set_position(p);
            },
            from, to, ANIMAL_EXIT_DURATION);
        tween->parallel().tween_method(
            [weak](double s) {
                if (auto* t = weak.get()) t->set_scale({s, s});
            },
            1.28, 0.18, ANIMAL_EXIT_DURATION);
        tween->parallel().tween_method(
            [weak](double a) {
                if (auto* t = weak.get()) set_tile_alpha(t, a);
            },
            start.a, 0.0, ANIMAL_EXIT_DURATION);
    }
    // At least 1, so a round without tiles waits for 0 staggers and not -1. With 4 tiles the wait
    // is 3 staggers plus one swelling and one flight.
    const double count = static_cast<double>(std::max<size_t>(tiles.size(), 1));
    co_await engine::wait_seconds(
        self,
        (count - 1.0) * ANIMAL_EXIT_STAGGER + ANIMAL_SUCCESS_POP_DURATION + ANIMAL_EXIT_DURATION,
        run);
    co_await engine::wait_seconds(self, NEXT_ROUND_DELAY, run);
    // Comes last because it removes these tiles and starts a new run in rounds_.
    self->start_round();
}

// --- Counting and answers ------------------------------------------------------------------------

void CountingGame::on_animal_count_requested(CountingAnimal* tile, int serial) {
    if (serial != round_serial_ || !round_open_ || !tile) return;
    const std::vector<CountingAnimal*> tiles = animal_tiles();
    // The pointer is looked up among the live tiles before it is used, so a tile that is being
    // removed is not touched.
    if (std::find(tiles.begin(), tiles.end(), tile) == tiles.end()) return;
    // An order of 0 means not counted yet; a second tap on the same tile changes nothing.
    if (!tile->counting_enabled || tile->counted_order() != 0) return;
    // Kept to 10 at most before it goes to the tile and the hands.
    counted_animals_ = std::min(counted_animals_ + 1, 10);
    tile->mark_counted(counted_animals_);
    show_hands();
}

void CountingGame::on_number_pressed(int number) {
    // The buttons are disabled at these times as well; the test here also covers a press that
    // still gets through.
    if (result_visible() || arriving_ || !round_open_) return;
    if (number == current_count_)
        show_success();
    else
        show_try_again();
}

void CountingGame::show_success() {
    if (!round_open_) return;
    // Closed before anything else, so a second press or a late tap finds the round over and the
    // success counts once.
    round_open_ = false;
    ++success_count_;
    set_answers_enabled(false);
    if (MinigameTimingBar* bar = score_bar_.get(); bar && settings.score_bar_enabled)
        bar->finish_round();
    complete_counting_round(current_count_, current_animal_id_);
    update_difficulty();
    if (CountingResultPopup* popup = result_popup()) popup->hide();
    // Runs under the current round's token, the one on_draw_current_pressed() cancels.
    success_sequence(this, rounds_.token());
}

// The round goes on with the same animals and buttons; the lowered level takes effect at the next
// deal. The count stops at 0, so early mistakes leave no debt to work off.
void CountingGame::show_try_again() {
    if (MinigameTimingBar* bar = score_bar_.get(); bar && settings.score_bar_enabled)
        bar->apply_wrong_answer_penalty();
    success_count_ = std::max(0, success_count_ - 1);
    update_difficulty();
}

// Costs one success like a wrong answer, but leaves the round open so the child can still finish
// it.
void CountingGame::on_timed_out() {
    if (result_visible()) return;
    success_count_ = std::max(0, success_count_ - 1);
    update_difficulty();
    // During the arrival the buttons stay locked; arrival_sequence() opens them when the tiles
    // have landed.
    if (!arriving_ && round_open_) set_answers_enabled(true);
}

// Writes a log line and changes no state.
void CountingGame::complete_counting_round(int number, const std::string& animal_id) {
    engine::log_info("Counting round complete: number=" + std::to_string(number) +
                     " animal_id=" + animal_id);
}

// --- Leaving -------------------------------------------------------------------------------------

void CountingGame::leave_to(const std::string& path) {
    engine::SceneTree* tree = get_tree();
    if (!tree) return;
    // Checked first, so a missing scene leaves the child in the running game with an error logged.
    if (!engine::ResourceLoader::exists(path)) {
        engine::log_error("CountingGame: scene introuvable: " + path);
        return;
    }
    tree->change_scene_to_file(path);
}

void CountingGame::on_menu_pressed() {
    // The navigation service knows where the child came from, so it goes first; without it the
    // menu button leads straight to the title screen.
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(scene_paths::TITLE_SCREEN);
        return;
    }
    leave_to(scene_paths::TITLE_SCREEN);
}

void CountingGame::on_draw_current_pressed() {
    engine::SceneTree* tree = get_tree();
    if (current_animal_id_.empty() || !tree) return;
    // The dealt record holds no picture object (that stays beside it), so it copies as is.
    DrawingRequest request;
    request.animal_id = current_animal_id_;
    request.item = current_animal_data_;
    // A round dealt without a record still sends an id, the stand-by one.
    if (engine::trim(request.item.get("id").as_string()).empty())
        request.item.set("id", current_animal_id_);
    // Fills in a title only if the field is absent; one that is present but empty is left as it
    // is.
    if (!request.item.has("title")) request.item.set("title", current_animal_name_);
    request.has_item = true;
    request.return_scene_path = scene_paths::COUNTING;
    // Only a trip that can start drops the round in progress.
    if (!coloring_scene_exists(tree)) {
        // Nothing will pick the request up, so none may stay behind for a later visit.
        clear_drawing_request(tree);
        engine::log_error(std::string("CountingGame: scene Dessiner introuvable: ") +
                          scene_paths::DRAW);
        return;
    }
    // Stops the round's sequences before leaving, so none of them deals a new round during the
    // change of scene.
    rounds_.cancel();
    send_drawing_request(tree, request, "CountingGame");
}

}  // namespace pelko::counting
