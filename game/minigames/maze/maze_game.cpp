/*
 * Runs the maze screen: it binds or builds the controls, lays them out, hands pointer input to
 * `trace_` and paints the board from a snapshot of the current state. `trace_` answers through
 * signals, and a completed trace raises the level and starts play_success, a coroutine that burns
 * the fuse, shows the burst and may open the next maze. While the fuse burns, new_maze does
 * nothing, so the animation can finish and put back the state it changed. The drawing reads the
 * fields that the coroutine writes, so each step of it asks for a redraw.
 */
#include "game/minigames/maze/maze_game.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/ui/press_feedback.h"
#include "game/ui/shape_painter.h"
#include "game/ui/ui_style.h"

namespace pelko::maze {

using engine::Color;
using engine::Vector2;

namespace {

// Resumes in the next frame and adds that frame's time to `elapsed`.
engine::SequenceWait next_frame_adding(engine::Node* owner, std::shared_ptr<double> elapsed,
                                       engine::RunToken run) {
    // The callback holds a share of the counter, so the counter lives as long as the wait does.
    // Returning true ends the wait at its first call.
    return engine::SequenceWait(owner, std::move(run), [elapsed](double delta) {
        *elapsed += delta;
        return true;
    });
}

const engine::FieldTable<MazeGameSettings> MAZE_TUNING{
    "MazeGame",
    {{"reuse_scene_nodes", &MazeGameSettings::reuse_scene_nodes},
     {"auto_validate_trace", &MazeGameSettings::auto_validate_trace},
     {"draw_validate_button", &MazeGameSettings::draw_validate_button},
     {"auto_advance_after_success", &MazeGameSettings::auto_advance_after_success},
     {"auto_advance_delay", &MazeGameSettings::auto_advance_delay, engine::FieldRule::range(0, 30)},
     {"editable_endpoint_root_path", &MazeGameSettings::editable_endpoint_root_path},
     {"score_bar_enabled", &MazeGameSettings::score_bar_enabled},
     {"score_round_time_base", &MazeGameSettings::score_round_time_base,
      engine::FieldRule::range(0, 3600)},
     {"score_round_time_per_maze_cell", &MazeGameSettings::score_round_time_per_maze_cell,
      engine::FieldRule::range(0, 600)}}};

// A table of its own because these values land in `difficulty`, the struct that the maze size and
// the layout are computed from, and a table writes into one type of struct.
const engine::FieldTable<MazeDifficultySettings> MAZE_DIFFICULTY{
    "MazeGame",
    {{"choose_dead_end_endpoints", &MazeDifficultySettings::choose_dead_end_endpoints},
     {"maze_seed_attempts_base", &MazeDifficultySettings::maze_seed_attempts_base,
      engine::FieldRule::range(1, 220)},
     {"maze_seed_attempts_per_level", &MazeDifficultySettings::maze_seed_attempts_per_level,
      engine::FieldRule::range(0, 220)},
     {"maze_seed_attempts_max", &MazeDifficultySettings::maze_seed_attempts_max,
      engine::FieldRule::range(1, 220)},
     {"maze_extra_size_every_levels", &MazeDifficultySettings::maze_extra_size_every_levels,
      engine::FieldRule::range(0, 100)}}};

constexpr double TOP_BAR = 92.0;   // the board's top below the screen's top
constexpr double BUTTON_H = 64.0;  // a child's finger
// Narrower than this between the buttons, the status line takes a row of its own.
constexpr double STATUS_MIN_W = 320.0;
constexpr double STATUS_ROW_H = 60.0;  // two lines at the phone's font size

// Tries the paths in order and returns the first match, so a node under "UI" wins over one
// directly under the screen. Null means that none was found.
template <class T>
T* find_as(engine::Node* root, std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (auto* n = root->get_node_as<T>(p)) return n;
    return nullptr;
}

// Gives the look and the press feedback to buttons made in code; a button bound from the scene
// does not pass through here.
engine::Button* make_button(engine::Control& parent, const char* name) {
    auto* b = parent.add_new_child<engine::Button>(name);
    ui::FlatButtonLook look;
    look.border = ui::INK;
    ui::style_flat_button(*b, look, 19);
    b->set_focus_mode_none();
    PressFeedback::attach(*b);
    return b;
}

}  // namespace

MazeGame::MazeGame() : engine::Control("MazeGame") {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The address is mixed in so that two screens alive together get different seeds even when the
    // clock reads the same.
    rng_.set_seed(uint64_t(now) ^ uint64_t(reinterpret_cast<uintptr_t>(this)));
}

// Offers the key to both tables before the base class. Several settings, such as
// `reuse_scene_nodes` and `auto_validate_trace`, are read only in _ready, so they have to be set
// before it runs.
bool MazeGame::set_value(const std::string& key, const engine::Variant& value) {
    if (MAZE_TUNING.apply(settings, key, value)) return true;
    if (MAZE_DIFFICULTY.apply(difficulty, key, value)) return true;
    return engine::Control::set_value(key, value);
}

// Full time up to the start tier, then a fixed step less for each tier, until the minimum stops
// the fall.
double MazeGame::maze_timer_duration_multiplier(int tier) {
    if (tier < FAST_TIMER_START_TIER) return 1.0;
    return std::clamp(
        FAST_TIMER_INITIAL_MULTIPLIER - FAST_TIMER_STEP * (tier - FAST_TIMER_START_TIER),
        FAST_TIMER_MIN_MULTIPLIER, 1.0);
}

// The time grows with the number of cells: a base of 20 and 0.5 per cell on a maze of size 7 give
// 20 + 49 * 0.5 = 44.5 seconds before the multiplier. Levels start at 0 while the multiplier is
// asked for the level plus one.
double MazeGame::maze_score_round_time(int level) const {
    const int n = MazeGenerator::maze_size_for_level(level, difficulty);
    return (settings.score_round_time_base +
            double(n) * n * settings.score_round_time_per_maze_cell) *
           maze_timer_duration_multiplier(level + 1);
}

std::string MazeGame::loc(const std::string& key) const {
    return loc_text(get_tree(), key, MazeTraceChecker::fallback_text(key));
}

// The order matters: build_ui makes the nodes that the rest works on, the signals of `trace_` are
// connected before anything can be traced, layout_ui gives it the board size, and new_maze comes
// last because it uses all of these.
void MazeGame::_ready() {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    set_mouse_filter(engine::MouseFilter::Stop);
    build_ui();
    trace_.auto_validate_trace = settings.auto_validate_trace;
    trace_.draw_validate_button = settings.draw_validate_button;
    trace_.set_text_lookup([this](const std::string& key) { return loc(key); });
    trace_.status_changed.connect(this, [this](const std::string& t) {
        // A blank text hides the label instead of leaving an empty line on the screen.
        if (status_label_) {
            status_label_->set_text(t);
            status_label_->set_visible(!engine::trim(t).empty());
        }
    });
    trace_.redraw_requested.connect(this, [this] {
        if (board_) board_->queue_redraw();
    });
    // The bar takes penalties only while the timer is in use; the same test guards the other calls
    // that start, finish or advance a round.
    trace_.penalty_applied.connect(this, [this] {
        if (timer_on()) score_bar()->apply_wrong_answer_penalty();
    });
    trace_.trace_completed.connect(this, [this] { on_completed(); });
    if (auto* loc_service = localization_service(get_tree()))
        loc_service->locale_changed.connect(this, [this](const std::string&) { apply_texts(); });
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { layout_ui(); });
    resized.connect(this, [this] { layout_ui(); });
    hand_ = PelkoTextureCache::texture(HAND_PICTURE);
    apply_texts();
    layout_ui();
    new_maze();
}

// Each control is first looked for in the scene and made in code when it is not there. With
// `reuse_scene_nodes` off, `bind` leaves the references empty, so these controls are made anew
// even if the scene has some of the same name.
void MazeGame::build_ui() {
    const bool reuse = settings.reuse_scene_nodes;
    auto bind = [&](auto& ref, auto* found) {
        if (reuse && found) ref = found;
    };
    using engine::Button;
    bind(background_, find_as<engine::ColorRect>(this, {"Background"}));
    bind(board_, find_as<engine::Control>(this, {"MazeBoard"}));
    bind(menu_button_, find_as<Button>(this, {"UI/MenuButton", "MenuButton"}));
    bind(validate_button_, find_as<Button>(this, {"UI/ValidateButton", "ValidateButton"}));
    bind(next_button_, find_as<Button>(this, {"UI/NextButton", "NextButton"}));
    bind(status_label_, find_as<engine::Label>(this, {"UI/StatusLabel", "StatusLabel"}));
    bind(score_bar_, find_as<MinigameTimingBar>(this, {"UI/ScoreBar", "ScoreBar"}));
    if (!background_) {
        background_ = add_new_child<engine::ColorRect>("Background");
        background_->set_color(Color(0.99, 0.9, 0.76));
        move_child(background_.get(), 0);
    }
    background_->set_mouse_filter(engine::MouseFilter::Ignore);
    if (!board_) board_ = add_new_child<engine::Control>("MazeBoard");
    board_->set_mouse_filter(engine::MouseFilter::Stop);
    if (!menu_button_) menu_button_ = make_button(*this, "MenuButton");
    if (!validate_button_) validate_button_ = make_button(*this, "ValidateButton");
    if (!next_button_) next_button_ = make_button(*this, "NextButton");
    if (!status_label_) status_label_ = add_new_child<engine::Label>("StatusLabel");
    // Applies to a bound label as well as to a new one. layout_ui sets the font size again once it
    // knows how much room there is.
    status_label_->add_theme_font_size_override("font_size", 28);
    status_label_->add_theme_color_override("font_color", ui::INK);
    status_label_->set_horizontal_alignment(engine::HAlign::Center);
    status_label_->set_vertical_alignment(engine::VAlign::Center);
    status_label_->set_autowrap_mode(engine::TextWrap::Word);
    status_label_->set_mouse_filter(engine::MouseFilter::Ignore);
    if (!score_bar_) score_bar_ = add_new_child<MinigameTimingBar>("ScoreBar");
    score_bar_->hide();
    // Connections are made once, even over scene nodes that were bound again.
    if (!board_->gui_input.is_connected_to(this))
        board_->gui_input.connect(this, [this](const engine::InputEvent& e) { on_board_input(e); });
    if (!board_->draw.is_connected_to(this))
        board_->draw.connect(this, [this] { draw_layer(board_.get(), draw_maze_board); });
    // Looked up under the board whatever `reuse_scene_nodes` says. As the board's child at
    // position (0, 0) it has the same origin, so one set of metrics serves both layers.
    hint_ = dynamic_cast<engine::Control*>(board_->find_child("StartHint", false));
    if (!hint_) hint_ = board_->add_new_child<engine::Control>("StartHint");
    // The hint covers the whole board, so it must let presses through or no trace could begin.
    hint_->set_mouse_filter(engine::MouseFilter::Ignore);
    if (!hint_->draw.is_connected_to(this))
        hint_->draw.connect(this, [this] { draw_layer(hint_.get(), draw_maze_start_hint); });
    if (!menu_button_->pressed.is_connected_to(this))
        menu_button_->pressed.connect(this, [this] { return_menu(); });
    if (!validate_button_->pressed.is_connected_to(this))
        validate_button_->pressed.connect(this, [this] { trace_.validate_trace(); });
    if (!next_button_->pressed.is_connected_to(this))
        next_button_->pressed.connect(this, [this] { new_maze(); });
    if (!score_bar_->timed_out.is_connected_to(this))
        score_bar_->timed_out.connect(this, [this] { on_timed_out(); });
}

MinigameTimingBar* MazeGame::score_bar() const {
    return score_bar_.get();
}

Vector2 MazeGame::viewport_size() const {
    Vector2 s = get_viewport_rect().size;
    // Written as a negation so that NaN fails too, since any comparison with it is false. A
    // viewport without a usable size is laid out as 960 by 540.
    if (!(s.x >= 1.0 && s.y >= 1.0 && std::isfinite(s.x) && std::isfinite(s.y))) return {960, 540};
    return s;
}

// Places the buttons from both sides inwards; `right` moves left past each one, and what remains
// up to `left` is for the status line and the bar. At width 960 with the validate button shown,
// `left` is 184.8 and `right` ends at 609.6, so the line has 424.8 and stays between the buttons.
// At width 700 only 300 remain, below STATUS_MIN_W, and the line gets its own row.
void MazeGame::layout_ui() {
    const Vector2 vp = viewport_size();
    const double w = vp.x, h = vp.y;
    // Narrow screens give the buttons less width, never less than a finger's height.
    const double margin = std::clamp(w * 0.02, 10.0, 24.0);
    const double button_w = std::clamp(w * 0.16, 96.0, 200.0);
    // With the present constants this is (92 - 64) / 2 = 14, which centres the buttons in the top
    // bar.
    const double top = std::clamp((TOP_BAR - BUTTON_H) * 0.5, 8.0, 14.0);
    if (menu_button_) {
        menu_button_->set_position({margin, top});
        menu_button_->set_size({button_w, BUTTON_H});
    }
    double right = w - margin;
    if (next_button_) {
        next_button_->set_position({right - button_w, top});
        next_button_->set_size({button_w, BUTTON_H});
        right -= button_w + 12.0;
    }
    if (validate_button_) {
        // A hidden validate button gives its width to the status line, because `right` is not
        // moved for it.
        validate_button_->set_visible(settings.draw_validate_button);
        if (settings.draw_validate_button) {
            validate_button_->set_position({right - button_w, top});
            validate_button_->set_size({button_w, BUTTON_H});
            right -= button_w + 12.0;
        }
    }
    const double left = margin + button_w + 12.0;
    // Between the buttons when there is room for a line of words; on a phone the line gets a
    // row of its own under them and the board moves down.
    const bool own_row = right - left < STATUS_MIN_W;
    double board_top = TOP_BAR;
    if (status_label_) {
        status_label_->add_theme_font_size_override("font_size", own_row ? 22 : 28);
        if (own_row) {
            status_label_->set_position({margin, top + BUTTON_H + 4.0});
            status_label_->set_size({std::max(0.0, w - 2.0 * margin), STATUS_ROW_H});
            // With the present constants, 14 + 64 + 4 + 60 + 8 = 150.
            board_top = top + BUTTON_H + 4.0 + STATUS_ROW_H + 8.0;
        } else {
            status_label_->set_position({left, 4.0});
            status_label_->set_size({std::max(0.0, right - left), TOP_BAR - 8.0});
        }
    }
    if (score_bar_) {
        if (own_row) {
            score_bar_->set_position({margin, board_top - 10.0});
            score_bar_->set_size({std::max(0.0, w - 2.0 * margin), 8.0});
        } else {
            score_bar_->set_position({left, TOP_BAR - 10.0});
            score_bar_->set_size({std::max(0.0, right - left), 8.0});
        }
    }
    // The largest square that fits under the bar: 960 by 540 gives min(928, 540 - 92 - 34) = 414.
    // The lower limit of 180 wins on very small screens, where the board may then reach past the
    // edge.
    const double side =
        std::max(180.0, std::min(w - 32.0, h - board_top - (own_row ? 16.0 : 34.0)));
    if (board_) {
        board_->set_position({std::floor((w - side) * 0.5), board_top});
        board_->set_size({side, side});
        // `trace_` must learn the same size as the board control, or the cells it checks would not
        // match the ones drawn.
        trace_.set_board_size({side, side});
        board_->queue_redraw();
    }
    if (hint_) {
        hint_->set_position({0, 0});
        hint_->set_size({side, side});
    }
}

void MazeGame::apply_texts() {
    if (menu_button_) menu_button_->set_text(return_button_text());
    if (validate_button_) {
        validate_button_->set_text(loc_text(get_tree(), "common.validate", "Valider"));
        validate_button_->set_visible(settings.draw_validate_button);
    }
    if (next_button_) next_button_->set_text(loc_text(get_tree(), "common.next", "Encore"));
    // A keyed status follows the language; a composed line stays as it was shown.
    if (!trace_.status_key().empty() && status_label_)
        status_label_->set_text(loc(trace_.status_key()));
}

// Asks the same service that return_menu uses, so the label agrees with where the button leads.
std::string MazeGame::return_button_text() const {
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME))
        return nav->return_button_text();
    return loc_text(get_tree(), "common.menu", "Menu");
}

// `found` tells a missing root from one without children, since both give an empty list. The
// markers are read afresh at each call, so a change to them counts from the next one.
MazeEndpointHints MazeGame::endpoint_hints(bool* found) const {
    MazeEndpointHints hints;
    engine::Node* root = get_node(settings.editable_endpoint_root_path);
    *found = root != nullptr;
    if (!root) return hints;
    for (engine::Node* child : root->get_children()) hints.push_back(endpoint_hint_of(*child));
    return hints;
}

void MazeGame::new_maze() {
    // Cancelling play_success halfway would leave the burning flag set and the buttons disabled,
    // because it restores them only at its end.
    if (trace_.trace_burning()) return;
    runs_.cancel();  // a pending advance of the previous maze is dropped
    bool found = false;
    const MazeEndpointHints hints = endpoint_hints(&found);
    MazeLayout m =
        MazeLayout::new_maze(level_, int64_t(rng_.randi()), difficulty, found ? &hints : nullptr);
    trace_.set_maze(m);
    scored_ = false;
    burn_progress_ = -1.0;
    boom_point_.reset();
    boom_radius_ = boom_alpha_ = 0.0;
    shake_ = {};
    ++mazes_started_;
    // The time is taken from the layout's own level, the one this maze was made for.
    if (timer_on()) score_bar()->start_round(SCORE_ID, maze_score_round_time(m.level));
    if (board_) board_->queue_redraw();
}

void MazeGame::on_completed() {
    // A solved maze traced again (auto-advance off) shows its praise but counts once.
    if (!scored_) {
        scored_ = true;
        if (timer_on()) score_bar()->finish_round();
        // Takes effect at the next new_maze; the maze just solved stays on the board.
        ++level_;
    }
    play_success(this, runs_.start());
}

// A timeout costs one level, never going below 0, but leaves the maze in place to be finished.
// From level 3 it drops to 2, and solving the same maze afterwards brings it back to 3. A timeout
// that arrives after the trace was validated, or during the fuse, changes nothing.
void MazeGame::on_timed_out() {
    if (trace_.trace_validated() || trace_.trace_burning()) return;
    level_ = std::max(level_ - 1, 0);
    trace_.set_status_key("maze.keep_going");
    if (board_) board_->queue_redraw();
}

void MazeGame::set_buttons_enabled(bool on) {
    for (engine::Button* b : {menu_button_.get(), validate_button_.get(), next_button_.get()})
        if (b) b->set_disabled(!on);
}

// Burns the fuse, shows the burst, then waits and advances if the settings ask for it. Each wait
// carries `run`, which ties it to the run that new_maze cancels. Time is counted from frame
// deltas, so the length of the animation does not depend on the frame rate.
engine::Sequence MazeGame::play_success(MazeGame* self, engine::RunToken run) {
    const MazeLayout maze = self->trace_.maze();
    // With fewer than two points there is no line to burn, and only the advance remains.
    if (self->trace_.drawn_points().size() >= 2) {
        self->trace_.set_trace_burning(true);
        self->set_buttons_enabled(false);
        self->burn_progress_ = 1.0;
        auto elapsed = std::make_shared<double>(0.0);
        while (*elapsed < FUSE_BURN_DURATION) {
            co_await next_frame_adding(self, elapsed, run);
            // Capped at 1, so a long last frame cannot push the progress below 0.
            const double t = std::min(*elapsed / FUSE_BURN_DURATION, 1.0);
            // The square makes the fuse start slowly and speed up: at half the time, three
            // quarters still glow. As the share counts from the first point, the fire runs back
            // from the trace's end to the start.
            self->burn_progress_ = 1.0 - t * t;
            if (self->board_) self->board_->queue_redraw();
        }
        self->burn_progress_ = 0.0;
        bool found = false;
        const MazeEndpointHints hints = self->endpoint_hints(&found);
        // Without a "boom" hint the burst happens at the cell the trace reached last.
        const MazeCell cell = configured_endpoint_cell(
            found ? &hints : nullptr, "boom", self->trace_.last_connected_cell(), maze.size);
        const MazeMetrics& mm = self->trace_.metrics();
        self->boom_point_ = mm.cell_center(cell);
        self->boom_radius_ = 0.18 * mm.cell_size;
        self->boom_alpha_ = 1.0;
        *elapsed = 0.0;
        while (*elapsed < BOOM_DURATION) {
            co_await next_frame_adding(self, elapsed, run);
            const double t = std::min(*elapsed / BOOM_DURATION, 1.0);
            const double falloff = 1.0 - t;
            const double amp = 10.0 * falloff;
            // The shake fades with the burst: up to 10 pixels each way at first, up to 5 at half
            // time, none at the end.
            self->shake_ = {self->rng_.randf_range(-amp, amp), self->rng_.randf_range(-amp, amp)};
            // The centre and radius are worked out again in each frame, because a resize during
            // the burst changes the metrics.
            self->boom_point_ = self->trace_.metrics().cell_center(cell);
            self->boom_radius_ = (0.22 + 0.66 * t) * self->trace_.metrics().cell_size;
            self->boom_alpha_ = falloff;
            if (self->board_) self->board_->queue_redraw();
        }
        self->shake_ = {};
        self->boom_point_.reset();
        self->boom_radius_ = self->boom_alpha_ = 0.0;
        // Back to "no fuse", so the trace is drawn as a plain line again. The drawing fields are
        // cleared before the burning flag falls, which is what lets new_maze run again.
        self->burn_progress_ = -1.0;
        self->trace_.set_trace_burning(false);
        self->set_buttons_enabled(true);
        if (self->board_) self->board_->queue_redraw();
    }
    if (!self->settings.auto_advance_after_success) co_return;
    co_await engine::wait_seconds(self, std::max(self->settings.auto_advance_delay, 0.0), run);
    // Has to stay the last step: new_maze cancels `runs_`, and this coroutine belongs to that run.
    self->new_maze();
}

// Mouse and touch lead to the same three calls on `trace_`. Only input used here is accepted;
// other mouse buttons and other kinds of event return before that.
void MazeGame::on_board_input(const engine::InputEvent& e) {
    using K = engine::InputEvent::Kind;
    switch (e.kind()) {
        case K::MouseButton: {
            const auto& m = static_cast<const engine::InputEventMouseButton&>(e);
            if (m.button != engine::MouseButton::Left) return;
            if (m.pressed)
                trace_.press(m.pos);
            else
                trace_.release();
            break;
        }
        case K::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(e);
            if (t.pressed)
                trace_.press(t.pos);
            else
                trace_.release();
            break;
        }
        case K::MouseMotion:
            // Motion is passed on even with no button held, so `trace_` has to tell a drag from a
            // mere hover.
            trace_.drag(static_cast<const engine::InputEventMouseMotion&>(e).pos);
            break;
        case K::ScreenDrag:
            trace_.drag(static_cast<const engine::InputEventScreenDrag&>(e).pos);
            break;
        default:
            return;
    }
    if (board_) board_->accept_event();
}

// Collects what a drawing pass needs. The maze is only pointed to, inside `trace_`, so the view
// should be used at once and not kept across a new_maze; the other values are copies.
MazeBoardView MazeGame::board_view() const {
    MazeBoardView v;
    v.maze = &trace_.maze();
    v.metrics = trace_.metrics();
    v.points = trace_.drawn_points();
    v.activated_triggers = trace_.activated_triggers();
    v.error_points = trace_.trace_error_points();
    v.validated = trace_.trace_validated();
    v.burning = trace_.trace_burning();
    v.drawing = trace_.drawing_active();
    v.burn_progress = burn_progress_;
    bool found = false;
    const MazeEndpointHints hints = endpoint_hints(&found);
    // The cracked wall falls back to the exit cell, so it has a place before any trace exists.
    v.boom_cell = configured_endpoint_cell(found ? &hints : nullptr, "boom",
                                           trace_.maze().exit_cell, trace_.maze().size);
    v.boom_point = boom_point_;
    v.boom_radius = boom_radius_;
    v.boom_alpha = boom_alpha_;
    v.hand = hand_;
    v.clock_seconds = clock_;
    return v;
}

// Both layers go through here with their own drawing function, so they get the same view and the
// same shake. Outside the burst `shake_` is zero and the translation changes nothing.
void MazeGame::draw_layer(engine::Control* on,
                          void (*draw)(ui::ShapePainter&, const MazeBoardView&)) {
    if (!on) return;
    ui::CanvasPainter painter(*on);
    // The burst shakes the board's drawing only, so no node leaves the place the layout gave it.
    painter.set_transform(engine::Transform2D::translation(shake_));
    draw(painter, board_view());
    painter.set_transform(engine::Transform2D());
}

void MazeGame::_process(double delta) {
    clock_ += delta;
    if (timer_on()) score_bar()->tick(delta);
    // Drawn as it comes and goes, and at the hint's own pace between.
    const bool shown = hand_ && start_hint_visible(board_view());
    // The pace advances only while the hint shows, since `shown` is tested first.
    const bool due = shown && hint_pace_.tick(get_tree(), delta);
    // A change of `shown` needs a redraw in both directions: one to bring the hint up and one to
    // wipe it off the layer.
    if (hint_ && (shown != hint_shown_ || due)) hint_->queue_redraw();
    hint_shown_ = shown;
}

// The navigation service knows where the player came from and takes the title screen only as its
// fallback; without the service the scene is changed directly. With neither service nor tree,
// nothing happens.
void MazeGame::return_menu() {
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(FALLBACK_MENU_PATH);
        return;
    }
    if (engine::SceneTree* tree = get_tree()) tree->change_scene_to_file(FALLBACK_MENU_PATH);
}

}  // namespace pelko::maze
