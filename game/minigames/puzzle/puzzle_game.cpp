/*
 * Runs the jigsaw screen: it builds the controls, starts rounds, cuts the picture into piece
 * controls and turns mouse and touch events into drags. The board object owns the pieces'
 * rectangles and the controls merely mirror them, so a change to the board shows after
 * sync_piece_controls. The flow object decides when a new round may start and hands out serial
 * numbers for the timed waits. A new round passes from request_new_puzzle through a deferred
 * run_pending_new_puzzle to start_new_puzzle and rebuild_current_split, which ends with a full
 * layout. A drop passes through after_drop, which may schedule the next round.
 */
#include "game/minigames/puzzle/puzzle_game.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/field_table.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/image/region_texture.h"
#include "engine/image/texture.h"
#include "engine/platform/os.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sequence.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/scene_paths.h"
#include "game/minigames/puzzle/puzzle_grid.h"
#include "game/ui/minigame_timing_bar.h"
#include "game/ui/ui_style.h"

namespace pelko::puzzle {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {
using S = PuzzleGameSettings;
// These strings are the keys that set_value accepts, so renaming one breaks whoever sets it. The
// last key differs from its field, which lacks the "puzzle_" prefix.
const engine::FieldTable<PuzzleGameSettings> PUZZLE_TUNING{
    "PuzzleGame",
    {{"score_bar_enabled", &S::score_bar_enabled},
     {"score_round_time_base", &S::score_round_time_base},
     {"score_round_time_per_piece", &S::score_round_time_per_piece},
     {"restart_button_cooldown", &S::restart_button_cooldown},
     {"auto_advance_after_completion", &S::auto_advance_after_completion},
     {"auto_advance_delay", &S::auto_advance_delay},
     {"mobile_max_grid_step", &S::mobile_max_grid_step},
     {"puzzle_theme_override", &S::puzzle_theme_override, engine::FieldRule::text()},
     {"puzzle_board_reference_enabled", &S::puzzle_board_reference_enabled},
     {"puzzle_background_hint_alpha", &S::puzzle_background_hint_alpha},
     {"puzzle_force_tablet_profile", &S::force_tablet_profile}}};

const Color SKY_BLUE{0.6, 0.84, 0.92};
const Color CREAM{1.0, 0.96, 0.82};
const Color FRAME_BROWN{0.4, 0.25, 0.12};

// With all anchors at zero the offsets are plain pixel positions in the parent. Width and height
// are raised to at least 1, so a cramped layout never gives an inverted control.
void place(engine::Control* c, double x, double y, double w, double h) {
    if (!c) return;
    for (engine::Side s :
         {engine::SideLeft, engine::SideTop, engine::SideRight, engine::SideBottom})
        c->set_anchor(s, 0.0);
    c->set_offset(engine::SideLeft, x);
    c->set_offset(engine::SideTop, y);
    c->set_offset(engine::SideRight, x + std::max(w, 1.0));
    c->set_offset(engine::SideBottom, y + std::max(h, 1.0));
}
}  // namespace

// Narrower than this between the buttons, the status line takes a row of its own.
constexpr double STATUS_MIN_W = 160.0;
// Splits into 44 px for the status label and 8 px for the timing bar below it, and pushes the
// board down from 124 to 176.
constexpr double STATUS_ROW_H = 52.0;

// Depends on the window size alone, so the same size gives the same layout. A 960 x 540 window
// gets a 392 px board at x 24 and a 496 px wide tray at x 440, which leaves 24 px on the right.
PuzzleLayout puzzle_layout_for(Vector2 window) {
    const double w = window.x, h = window.y;
    PuzzleLayout l;
    l.selector_width = std::min(248.0, std::max(190.0, w - 48.0));
    l.selector_x = (w - l.selector_width) / 2.0;
    l.status_width = std::max(120.0, w - 300.0);
    // The 300 px cover both top buttons with their margins, so windows narrower than 460 px get
    // the separate row.
    l.status_row = w - 300.0 < STATUS_MIN_W;
    const double top = l.status_row ? 124.0 + STATUS_ROW_H : 124.0;
    const double content = std::max(220.0, h - 24.0 - top);
    l.side_by_side = w >= 760.0 && w > 0.92 * h;
    if (l.side_by_side) {
        // The board takes at most 56% of the width and never more than the height allows; the
        // upper limit keeps 320 px for the tray and the gaps. The inner max keeps that limit from
        // falling below 260.
        const double b =
            engine::clamp_safe(std::min(0.56 * w, content), 260.0, std::max(260.0, w - 320.0));
        // The fixed 124 is right here because a window of at least 760 px never needs the status
        // row.
        l.board = Rect2(24, 124, b, b);
        l.tray = Rect2(b + 48, 124, std::max(220.0, w - b - 72), b);
    } else {
        // Height set aside for the tray before the board is sized. In a 400 x 800 window it is
        // 190, the board becomes 368 px at y 176, and the tray gets 220 px of height from y 560.
        const double allowance = engine::clamp_safe(0.27 * h, 126.0, 190.0);
        const double b = std::max(180.0, std::min(w - 32.0, content - allowance - 18.0));
        l.board = Rect2((w - b) / 2.0, top, b, b);
        l.tray = Rect2(16, top + b + 16, w - 32, std::max(112.0, h - top - b - 36));
    }
    return l;
}

PuzzleBoardView::PuzzleBoardView() : engine::Control("Board") {
    // Pointer events are handled in PuzzleGame::_input, so the board takes none itself.
    set_mouse_filter(engine::MouseFilter::Ignore);
}

void PuzzleBoardView::_draw() {
    const Rect2 r(Vector2(), get_size());
    draw_rect(r, CREAM);
    if (reference && reference_alpha > 0.0)
        draw_texture_rect(reference, r,
                          Color(1, 1, 1, engine::clamp_safe(reference_alpha, 0.0, 1.0)));
    // Before the first split the counts may be zero; raising them to 1 keeps the divisions valid
    // and draws no inner lines.
    const int cols = std::max(columns, 1), rws = std::max(rows, 1);
    const Vector2 cell(r.size.x / cols, r.size.y / rws);
    const Color line = FRAME_BROWN.with_alpha(0.18);
    for (int c = 1; c < cols; ++c) draw_line({c * cell.x, 0}, {c * cell.x, r.size.y}, line, 2.0);
    for (int y = 1; y < rws; ++y) draw_line({0, y * cell.y}, {r.size.x, y * cell.y}, line, 2.0);
    // The frame as four bands inside the square, so that nothing lies outside the board.
    const double f = std::min(4.0, std::min(r.size.x, r.size.y) / 2.0);
    draw_rect(Rect2(0, 0, r.size.x, f), FRAME_BROWN);
    draw_rect(Rect2(0, r.size.y - f, r.size.x, f), FRAME_BROWN);
    draw_rect(Rect2(0, 0, f, r.size.y), FRAME_BROWN);
    draw_rect(Rect2(r.size.x - f, 0, f, r.size.y), FRAME_BROWN);
}

PuzzleGame::PuzzleGame() : engine::Control("PuzzleGame") {}
PuzzleGame::~PuzzleGame() = default;

// Keys missing from the table go on to the base control. The round and composer settings are
// copied in _ready, so values set after that do not reach those two objects.
bool PuzzleGame::set_value(const std::string& key, const engine::Variant& value) {
    if (PUZZLE_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

bool PuzzleGame::mobile_profile() const {
    return puzzle_mobile_profile_enabled(settings.force_tablet_profile, engine::OS::is_mobile(),
                                         engine::OS::get_name());
}

int PuzzleGame::max_grid_step_index() const {
    return puzzle::max_grid_step_index(mobile_profile(), settings.mobile_max_grid_step);
}

// --- Start ----------------------------------------------------------------------------------

void PuzzleGame::_ready() {
    // The multiplication spreads neighbouring clock ticks far apart, and the added 7 keeps the
    // seed from being zero at tick 0.
    random_.set_seed(engine::clock().ticks_msec() * 0x9E3779B97F4A7C15ULL + 7);
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    set_mouse_filter(engine::MouseFilter::Stop);
    flow_ = PuzzleRoundFlow(PuzzleRoundSettings{settings.restart_button_cooldown,
                                                settings.auto_advance_after_completion,
                                                settings.auto_advance_delay});
    themes_ = std::make_unique<PuzzleThemePicker>(random_);
    PuzzleComposerSettings composer;
    composer.mobile_profile = mobile_profile();
    composer.puzzle_board_reference_enabled = settings.puzzle_board_reference_enabled;
    composer_ = std::make_unique<PuzzlePictureComposer>(composer, random_);
    // The controls must exist before the texts are applied, because apply_localized_texts uses the
    // buttons without a null test.
    build_ui();
    // Ticking the score bar is all that _process does, so without the bar no per-frame call is
    // needed.
    set_process(settings.score_bar_enabled);
    if (auto* loc = localization_service(get_tree()))
        loc->locale_changed.connect(this, [this](const std::string&) { apply_localized_texts(); });
    if (auto* vp = get_viewport()) vp->size_changed.connect(this, [this] { layout_ui(); });
    apply_localized_texts();
    // Forced, as no player pressed a button for this first round.
    request_new_puzzle(true);
}

void PuzzleGame::build_ui() {
    background_ = add_new_child<engine::ColorRect>("Background", SKY_BLUE);
    background_->set_mouse_filter(engine::MouseFilter::Ignore);
    ui::FlatButtonLook look;
    look.border = Color(0.55, 0.42, 0.31, 1.0);
    // Each button starts from a copy of the shared look, so setting its fill does not tint the
    // others.
    auto button = [&](const char* name, const char* text, Color fill) {
        auto* b = add_new_child<engine::Button>(name, text);
        ui::FlatButtonLook l = look;
        l.fill = fill;
        l.hover_lighten = 0.10;
        ui::style_flat_button(*b, l, 19);
        b->set_focus_mode_none();
        return b;
    };
    menu_button_ = button("MenuButton", "Menu", Color(1.0, 0.89, 0.72));
    next_button_ = button("NextButton", "Encore", Color(0.72, 0.9, 0.62));
    fewer_button_ = button("FewerPiecesButton", "-", Color(1.0, 0.84, 0.6));
    count_label_ = add_new_child<engine::Label>("PieceCountLabel");
    more_button_ = button("MorePiecesButton", "+", Color(1.0, 0.84, 0.6));
    status_label_ = add_new_child<engine::Label>("StatusLabel");
    for (engine::Label* l : {count_label_, status_label_}) {
        l->set_horizontal_alignment(engine::HAlign::Center);
        l->set_vertical_alignment(engine::VAlign::Center);
        l->add_theme_color_override("font_color", ui::INK);
        l->set_mouse_filter(engine::MouseFilter::Ignore);
        l->set_clip_text(true);
    }
    count_label_->add_theme_font_size_override("font_size", 20);
    status_label_->add_theme_font_size_override("font_size", 26);
    // Without the setting no bar is created and score_bar_ stays null, which is why its other uses
    // test it first.
    if (settings.score_bar_enabled) {
        auto* bar = add_new_child<MinigameTimingBar>("ScoreBar");
        bar->set_visible(false);
        bar->timed_out.connect(this, [this] { on_score_bar_timed_out(); });
        score_bar_ = bar;
    }
    board_view_ = add_new_child<PuzzleBoardView>();
    tray_ = add_new_child<engine::Control>("Tray");
    tray_->set_mouse_filter(engine::MouseFilter::Ignore);
    pieces_layer_ = add_new_child<engine::Control>("Pieces");
    pieces_layer_->set_mouse_filter(engine::MouseFilter::Ignore);
    // The layer covers the whole screen because pieces travel between board and tray, and their
    // rectangles are in screen pixels. The raised z index draws them above both.
    pieces_layer_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    pieces_layer_->set_z_index(10);

    menu_button_->pressed.connect(this, [this] { return_menu(); });
    next_button_->pressed.connect(this, [this] { request_new_puzzle(false); });
    fewer_button_->pressed.connect(this, [this] { change_grid_step(-1); });
    more_button_->pressed.connect(this, [this] { change_grid_step(+1); });
    update_piece_count_controls();
    layout_ui();
}

void PuzzleGame::layout_ui() {
    // The viewport size comes first, then the control's own, then a fixed 960 x 540, so the layout
    // never works from an empty size.
    Vector2 size = get_viewport() ? get_viewport()->get_size() : get_size();
    if (size.x < 1.0 || size.y < 1.0) size = get_size();
    if (size.x < 1.0 || size.y < 1.0) size = {960, 540};
    const double w = size.x, h = size.y;
    layout_ = puzzle_layout_for(size);
    place(background_, 0, 0, w, h);
    place(menu_button_, 16, 16, 116, 54);
    place(next_button_, w - 140, 16, 124, 54);
    if (layout_.status_row) {
        status_label_->add_theme_font_size_override("font_size", 22);
        place(status_label_, 16, 118, w - 32, STATUS_ROW_H - 8);
    } else {
        status_label_->add_theme_font_size_override("font_size", 26);
        place(status_label_, 150, 18, layout_.status_width, 50);
    }
    const double x = layout_.selector_x, s = layout_.selector_width;
    // On a phone the selector spans the width under the two top buttons: it starts below
    // them, just over the status row.
    const double sy = layout_.status_row ? 74 : 68, sh = layout_.status_row ? 44 : 46;
    // For a selector 248 px wide the minus button takes 0 to 50, the label 58 to 190 and the plus
    // button 198 to 248, with gaps of 8 px.
    place(fewer_button_, x, sy, 50, sh);
    place(count_label_, x + 58, sy, s - 116, sh);
    place(more_button_, x + s - 50, sy, 50, sh);
    if (score_bar_) {
        if (layout_.status_row)
            place(score_bar_.get(), 16, 118 + STATUS_ROW_H - 8, w - 32, 8);
        else
            place(score_bar_.get(), 150, 118, layout_.status_width, 16);
    }
    place(board_view_, layout_.board.position.x, layout_.board.position.y, layout_.board.size.x,
          layout_.board.size.y);
    place(tray_, layout_.tray.position.x, layout_.tray.position.y, layout_.tray.size.x,
          layout_.tray.size.y);
    // Runs after layout_ is renewed, since the pieces are laid out from its board and tray
    // rectangles.
    relayout_pieces();
    if (board_view_) board_view_->queue_redraw();
}

void PuzzleGame::apply_localized_texts() {
    engine::SceneTree* tree = get_tree();
    menu_button_->set_text(loc_text(tree, "common.menu", "Menu"));
    next_button_->set_text(loc_text(tree, "common.next", "Encore"));
    update_piece_count_controls();
    // A status set by key is looked up again in the new language. A composed text is rebuilt only
    // when it can be the title of a round in play, so the praise after a solved round stays as it
    // was written.
    if (!status_key_.empty())
        status_label_->set_text(loc_text(tree, status_key_, status_fallback_));
    else if (source_item_.size() > 0 && !board_.puzzle_finished() && board_.piece_count() > 0)
        set_status(content_title(tree, source_item_));
}

void PuzzleGame::update_piece_count_controls() {
    const int last = max_grid_step_index();
    // The step is clamped before it indexes GRID_STEPS, because the mobile profile may allow fewer
    // steps than the one selected.
    flow_.selected_grid_step = clamp_grid_step(flow_.selected_grid_step, last);
    const int count = GRID_STEPS[size_t(flow_.selected_grid_step)].pieces();
    if (count_label_)
        count_label_->set_text(
            fill_placeholder(loc_text(get_tree(), "puzzle.pieces_count", "{count} pièces"), "count",
                             std::to_string(count)));
    if (fewer_button_) fewer_button_->set_disabled(flow_.selected_grid_step <= 0);
    if (more_button_) more_button_->set_disabled(flow_.selected_grid_step >= last);
}

void PuzzleGame::set_status(const std::string& text) {
    // An empty key marks the text as composed, so a change of language does not look it up again.
    status_key_.clear();
    status_fallback_ = text;
    if (status_label_) status_label_->set_text(text);
}

void PuzzleGame::set_status_key(const PuzzleStatusText& status) {
    // Key and fallback are both kept, since apply_localized_texts needs the pair for its new
    // lookup.
    status_key_ = std::string(status.key);
    status_fallback_ = std::string(status.fallback);
    if (status_label_) status_label_->set_text(loc_text(get_tree(), status_key_, status_fallback_));
}

std::string PuzzleGame::status_text() const {
    return status_label_ ? status_label_->get_text() : std::string();
}

void PuzzleGame::return_menu() {
    // The navigation service knows where the player came from; without it the title screen is
    // loaded directly.
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(scene_paths::TITLE_SCREEN);
        return;
    }
    if (get_tree()) get_tree()->change_scene_to_file(scene_paths::TITLE_SCREEN);
}

// --- Rounds ---------------------------------------------------------------------------------

void PuzzleGame::request_new_puzzle(bool force) {
    // The flow may refuse the request, in which case the running round, its bar and the button
    // stay untouched.
    if (!flow_.request_new_puzzle(force)) return;
    if (score_bar_) score_bar_->cancel_round(true);
    next_button_->set_disabled(true);
    // The start waits for the end of the frame, never inside the button's own handling.
    if (engine::SceneTree* tree = get_tree())
        tree->call_deferred([self = engine::WeakRef<PuzzleGame>(this)] {
            // The game may be gone by the time the deferred call runs; the weak reference is then
            // empty and nothing happens.
            if (self) self->run_pending_new_puzzle();
        });
}

void PuzzleGame::run_pending_new_puzzle() {
    // Taking the pending start also tells whether there is one, so a call without a waiting
    // request does nothing.
    if (!flow_.take_pending_start(is_inside_tree())) return;
    start_new_puzzle();
    start_restart_cooldown();
}

void PuzzleGame::start_restart_cooldown() {
    // A serial of 0 means there is no wait to run. Any other value goes back to the flow when the
    // time is up, so that it can tell this wait from a later one.
    const int64_t serial = flow_.start_restart_cooldown();
    next_button_->set_disabled(!flow_.next_button_enabled);
    if (serial == 0) return;
    // The values come in as parameters, not captures: parameters are copied into the coroutine's
    // own frame, whereas captures would die with the temporary lambda at the first suspension.
    [](PuzzleGame* self, double seconds, int64_t s) -> engine::Sequence {
        co_await engine::wait_seconds(self, seconds);
        self->flow_.on_cooldown_elapsed(s, self->is_inside_tree());
        self->next_button_->set_disabled(!self->flow_.next_button_enabled);
    }(this, settings.restart_button_cooldown, serial);
}

void PuzzleGame::start_new_puzzle() {
    // Cleared first, so that the early returns below leave an empty board with a message and not
    // the pieces of the old round.
    clear_current_pieces();
    current_puzzle_theme_id_ = themes_->selected_theme_id(settings.puzzle_theme_override);
    current_background_path_ = background_path_for_theme(current_puzzle_theme_id_);
    source_item_ = themes_->random_content_item_for_theme(current_puzzle_theme_id_);
    if (source_item_.size() == 0) return set_status_key(STATUS_NO_IMAGES);
    engine::Image picture;
    if (!load_source_picture(picture)) return set_status_key(STATUS_IMAGE_MISSING);
    rebuild_current_split(picture, image_path_for_source_item(source_item_));
}

bool PuzzleGame::load_source_picture(engine::Image& out) {
    const std::string path = image_path_for_source_item(source_item_);
    if (!puzzle_asset_exists(path)) return false;
    // A loading-screen picture serves as its own background, replacing the one chosen for the
    // theme.
    if (source_item_is_loading_screen(source_item_)) current_background_path_ = path;
    out = composer_->load_image(path);
    return !out.is_empty();
}

void PuzzleGame::change_grid_step(int delta) {
    // The flow reports whether the step really changed; at either end of the range the picture is
    // not cut again.
    if (!flow_.change_grid_step(delta, max_grid_step_index())) return;
    update_piece_count_controls();
    resplit_current_puzzle();
}

void PuzzleGame::resplit_current_puzzle() {
    // A waiting new round will use the new step anyway, so cutting the old picture again would be
    // wasted work.
    if (flow_.restart_request_pending || source_item_.size() == 0) return;
    engine::Image picture;
    // The picture is loaded before anything is cleared, so a failure leaves the current pieces and
    // the running bar in place.
    if (!load_source_picture(picture)) return set_status_key(STATUS_IMAGE_MISSING);
    if (score_bar_) score_bar_->cancel_round(true);
    rebuild_current_split(picture, image_path_for_source_item(source_item_));
}

void PuzzleGame::rebuild_current_split(const engine::Image& picture, const std::string& path) {
    clear_current_pieces();
    update_piece_count_controls();
    // The call above has just clamped the selected step, so this index is within the table.
    const GridStep step = GRID_STEPS[size_t(flow_.selected_grid_step)];
    PuzzlePictureRequest request;
    request.image_path = path;
    request.theme_id = current_puzzle_theme_id_;
    request.background_path = current_background_path_;
    request.columns = step.columns;
    request.rows = step.rows;
    request.loading_screen_item = source_item_is_loading_screen(source_item_);
    request.theme_object_paths = themes_->available_theme_object_paths(current_puzzle_theme_id_);
    const PuzzlePictures pictures = composer_->prepare_puzzle_textures(picture, request);
    source_texture_ = pictures.source && !pictures.source->is_empty()
                          ? engine::Texture::create(*pictures.source)
                          : nullptr;
    // The old pieces are already gone and no new ones are made, so input is ignored until another
    // round succeeds.
    if (!source_texture_) return set_status_key(STATUS_IMAGE_MISSING);
    board_view_->columns = step.columns;
    board_view_->rows = step.rows;
    board_view_->reference =
        pictures.reference ? engine::Texture::create(*pictures.reference) : nullptr;
    // An alpha of 0 makes the board view skip the reference picture, even if the composer
    // delivered one.
    board_view_->reference_alpha =
        settings.puzzle_board_reference_enabled ? settings.puzzle_background_hint_alpha : 0.0;
    board_.create_pieces(step.columns, step.rows, random_, mobile_profile());
    const Vector2 picture_size(source_texture_->width(), source_texture_->height());
    // Controls are added in piece order, so position i in piece_controls_ belongs to piece i;
    // piece_control relies on this.
    for (int i = 0; i < board_.piece_count(); ++i) {
        const Rect2 region = board_.piece_region(i, picture_size);
        auto* piece =
            pieces_layer_->add_new_child<engine::TextureRect>("Piece" + std::to_string(i));
        // Regions may be fractional while textures need whole pixels. A 1000 px picture in 3
        // columns starts its pieces at 0, 333 and 667, each 333 px wide, and a tiny picture still
        // gives at least one pixel.
        piece->set_texture(engine::RegionTexture::create(
            source_texture_,
            engine::Rect2i(int(std::lround(region.position.x)), int(std::lround(region.position.y)),
                           std::max(1, int(std::lround(region.size.x))),
                           std::max(1, int(std::lround(region.size.y))))));
        // The control's size comes from the layout, not from the texture, so one piece can be
        // small in the tray and full size on its cell.
        piece->set_expand_mode(engine::ExpandMode::IgnoreSize);
        piece->set_stretch_mode(engine::StretchMode::Scale);
        piece->set_mouse_filter(engine::MouseFilter::Ignore);
        piece_controls_.push_back(piece);
    }
    set_status(content_title(get_tree(), source_item_));
    // More pieces give more time: a base of 20 with 3 per piece makes 56 for 12 pieces.
    if (score_bar_)
        score_bar_->start_round("puzzle",
                                settings.score_round_time_base +
                                    board_.piece_count() * settings.score_round_time_per_piece);
    // Comes last because it places the controls just created and redraws the board with its new
    // grid.
    layout_ui();
}

void PuzzleGame::clear_current_pieces() {
    for (const auto& ref : piece_controls_)
        if (engine::TextureRect* p = ref.get()) pieces_layer_->remove_child(p);
    piece_controls_.clear();
    board_.clear();
    // The value -2 means nobody holds a piece, -1 stands for the mouse, and a finger is stored by
    // its touch index.
    drag_pointer_ = -2;
}

engine::TextureRect* PuzzleGame::piece_control(int piece) const {
    if (piece < 0 || piece >= int(piece_controls_.size())) return nullptr;
    return piece_controls_[size_t(piece)].get();
}

void PuzzleGame::relayout_pieces() {
    if (!pieces_layer_ || board_.piece_count() == 0) return;
    // The board remembers both rectangles and uses them again when a drop makes it lay out the
    // pieces by itself.
    board_.relayout(layout_.board, layout_.tray);
    sync_piece_controls();
}

void PuzzleGame::sync_piece_controls() {
    for (const PuzzlePiece& p : board_.pieces()) {
        engine::TextureRect* c = piece_control(p.piece_index);
        if (!c) continue;
        place(c, p.rect.position.x, p.rect.position.y, p.rect.size.x, p.rect.size.y);
        // The pivot is set to the centre, so that the tilt turns the piece on the spot, as
        // piece_at assumes.
        c->set_pivot_offset(p.rect.size * 0.5);
        c->set_rotation(p.rotation_degrees * M_PI / 180.0);
    }
}

int PuzzleGame::piece_at(Vector2 global) const {
    // The topmost first: the last child of the pieces layer is drawn last.
    for (int i = pieces_layer_->get_child_count() - 1; i >= 0; --i) {
        auto* c = dynamic_cast<engine::TextureRect*>(pieces_layer_->get_child(i));
        if (!c) continue;
        for (const PuzzlePiece& p : board_.pieces()) {
            // Grabbing a piece changes the order of the children, so the piece is found through
            // its control and not by the child index.
            if (piece_control(p.piece_index) != c) continue;
            // The tilted piece: the pointer turned back about the piece's centre.
            const Vector2 centre = p.rect.center();
            const double a = -p.rotation_degrees * M_PI / 180.0;
            const Vector2 d = global - centre;
            // For a 100 x 40 piece tilted by 6 degrees, a pointer 45 right of and 23 below the
            // centre turns back to about (47.2, 18.2). That is a hit, although it lies outside the
            // upright rectangle.
            const Vector2 local(d.x * std::cos(a) - d.y * std::sin(a),
                                d.x * std::sin(a) + d.y * std::cos(a));
            if (std::abs(local.x) <= p.rect.size.x / 2 && std::abs(local.y) <= p.rect.size.y / 2)
                return p.piece_index;
        }
    }
    return -1;
}

void PuzzleGame::begin_piece_drag(int piece, Vector2 pointer, int pointer_id) {
    // The board refuses once the round is solved; the pointer must then stay free, or later
    // presses would be ignored.
    if (!board_.begin_drag(piece, pointer)) return;
    drag_pointer_ = pointer_id;
    // Moved to the end of the children, the piece is drawn over the others and is also the first
    // one piece_at tests.
    if (engine::TextureRect* c = piece_control(piece)) pieces_layer_->move_child(c, -1);
    sync_piece_controls();
}

void PuzzleGame::finish_piece_drag() {
    // The pointer is released before the drop is judged, so the next press can grab a piece
    // whatever the outcome.
    drag_pointer_ = -2;
    after_drop(board_.finish_drag());
}

void PuzzleGame::after_drop(const PuzzleDropOutcome& outcome) {
    // A wrong cell costs time at once, even while other pieces are loose. If that drop also fills
    // the board, the WrongShape message below replaces this one.
    if (outcome.wrong_cell) {
        if (score_bar_) score_bar_->apply_wrong_answer_penalty();
        set_status_key(STATUS_FUNNY_SHAPE);
    }
    sync_piece_controls();
    // This can follow a correct drop too: the last piece may be home while an earlier one lies on
    // the wrong cell.
    if (outcome.completion == PuzzleCompletion::WrongShape) set_status_key(STATUS_WEIRD_SHAPE);
    if (outcome.completion == PuzzleCompletion::Solved) {
        if (score_bar_) score_bar_->finish_round();
        set_status(loc_text(get_tree(), STATUS_BRAVO.key, STATUS_BRAVO.fallback));
        schedule_auto_advance(flow_.schedule_auto_advance());
    }
}

void PuzzleGame::schedule_auto_advance(int64_t serial) {
    // The flow answers 0 when no automatic round is to follow, and the next button is then left as
    // it is.
    if (serial == 0) return;
    next_button_->set_disabled(true);
    [](PuzzleGame* self, double seconds, int64_t s) -> engine::Sequence {
        co_await engine::wait_seconds(self, seconds);
        // The state is judged again after the wait, because the player may have changed the split
        // or left the screen meanwhile. The serial lets the flow recognise an outdated wait.
        const bool requested = self->flow_.on_auto_advance_elapsed(s, self->is_inside_tree(),
                                                                   self->board_.puzzle_finished());
        if (requested) {
            if (self->score_bar_) self->score_bar_->cancel_round(true);
            if (engine::SceneTree* tree = self->get_tree())
                tree->call_deferred([w = engine::WeakRef<PuzzleGame>(self)] {
                    if (w) w->run_pending_new_puzzle();
                });
        }
        // Set from the flow whether or not a round was requested, so the button is not left in the
        // disabled state given before the wait.
        self->next_button_->set_disabled(!self->flow_.next_button_enabled);
    }(this, flow_.auto_advance_wait(), serial);
}

void PuzzleGame::on_score_bar_timed_out() {
    // Running out of time does not end the round: the message changes and the pieces can still be
    // moved.
    if (!board_.puzzle_finished()) set_status_key(STATUS_KEEP_PLAYING);
}

void PuzzleGame::_process(double delta) {
    if (settings.score_bar_enabled && score_bar_) score_bar_->tick(delta);
}

void PuzzleGame::_input(const engine::InputEvent& event) {
    engine::Viewport* vp = get_viewport();
    if (!vp || board_.piece_count() == 0) return;
    using K = engine::InputEvent::Kind;
    // One pointer at a time holds a piece. Events that do not concern the pieces return without
    // being marked as handled, so the buttons can still receive them.
    const bool held = drag_pointer_ != -2;
    switch (event.kind()) {
        case K::MouseButton: {
            const auto& m = static_cast<const engine::InputEventMouseButton&>(event);
            if (m.button != engine::MouseButton::Left) return;
            if (m.pressed && !held) {
                // A solved board gives no piece to grab, so the press passes on to the controls.
                const int piece = board_.puzzle_finished() ? -1 : piece_at(m.pos);
                if (piece < 0) return;
                begin_piece_drag(piece, m.pos, -1);
                vp->set_input_as_handled();
            } else if (!m.pressed && drag_pointer_ == -1) {
                // The release position is applied first, because the pointer may have moved since
                // the last motion event and the snap is measured from the piece's final place.
                board_.move_drag(m.pos);
                finish_piece_drag();
                vp->set_input_as_handled();
            }
            return;
        }
        case K::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
            if (t.pressed && !held) {
                const int piece = board_.puzzle_finished() ? -1 : piece_at(t.pos);
                if (piece < 0) return;
                begin_piece_drag(piece, t.pos, t.index);
                vp->set_input_as_handled();
            } else if (held && t.index == drag_pointer_) {
                // Only the finger that grabbed the piece moves or drops it; other fingers
                // neither steal it nor grab another piece while it is held.
                if (!t.pressed) {
                    board_.move_drag(t.pos);
                    finish_piece_drag();
                }
                vp->set_input_as_handled();
            } else if (held && t.pressed && piece_at(t.pos) >= 0) {
                // A second finger on a piece is swallowed without effect; elsewhere its press
                // passes on, so a button still works during a drag.
                vp->set_input_as_handled();
            }
            return;
        }
        case K::MouseMotion:
            // Motion counts only while the mouse itself holds the piece, so it cannot pull one
            // held by a finger.
            if (drag_pointer_ != -1) return;
            board_.move_drag(event.position());
            sync_piece_controls();
            vp->set_input_as_handled();
            return;
        case K::ScreenDrag: {
            const auto& d = static_cast<const engine::InputEventScreenDrag&>(event);
            // Drags of other fingers are left unhandled and do not move the held piece.
            if (!held || d.index != drag_pointer_) return;
            board_.move_drag(d.pos);
            sync_piece_controls();
            vp->set_input_as_handled();
            return;
        }
        default:
            return;
    }
}

}  // namespace pelko::puzzle
