/*
 * Counts a round down as a progress bar and turns the share of time left into points.
 * `start_round` fills the clock; `tick` and the wrong-answer penalty drain it, repaint the bar and
 * then check for the time-out. The time-out, `finish_round` and `cancel_round` clear `running`,
 * and while it is clear neither `tick` nor the penalty has any effect. Score, fill colour and
 * markers read the same two thresholds, so the colour on screen matches the points a finish would
 * give.
 */
#include "game/ui/minigame_timing_bar.h"

#include <algorithm>

#include "engine/core/field_table.h"
#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/ui/ui_style.h"

namespace pelko {

namespace {
const engine::Color GREEN(0.36, 0.78, 0.42, 0.95);
const engine::Color ORANGE(0.95, 0.68, 0.2, 0.95);
const engine::Color RED_ORANGE(0.95, 0.45, 0.25, 0.95);
}  // namespace

MinigameTimingBar::MinigameTimingBar() : MinigameTimingBar("MinigameTimingBar") {}

MinigameTimingBar::MinigameTimingBar(std::string name) : engine::ProgressBar(std::move(name)) {
    // With a range of 0..1 the bar's value is the remaining-time ratio itself, so
    // `refresh_display` needs no conversion.
    set_min(0.0);
    set_max(1.0);
    set_step(0.0);
    set_show_percentage(false);
    set_custom_minimum_size({180, 18});
    set_h_size_flags(engine::SizeExpandFill);
    set_v_size_flags(engine::SizeShrinkCenter);
}

void MinigameTimingBar::_enter_tree() {
    engine::ProgressBar::_enter_tree();
    auto background = ui::flat_box(engine::Color(0.03, 0.04, 0.05, 0.86),
                                   engine::Color(0.2, 0.28, 0.34, 0.84), 1.0, 6.0, 0.0);
    add_theme_stylebox_override("background", background);
    if (time_limit <= 0.0) set_value_no_signal(1.0);
    refresh_display();
    // Entering the tree hides the bar, and so does `start_round`; an owner that wants it visible
    // has to show it after these calls.
    hide();
}

double MinigameTimingBar::upper_threshold() const {
    // Keeps the tiers in order when the settings are swapped: perfect 0.4 with half 0.5 gives 0.5,
    // so the middle tier becomes empty and any ratio from 0.5 up scores as perfect.
    return std::max(settings.perfect_threshold, settings.half_threshold);
}

void MinigameTimingBar::start_round(std::string_view game_id, double limit) {
    const std::string id = engine::trim(game_id);
    if (!id.empty()) settings.game_id = id;
    if (limit > 0.0) time_limit = limit;
    // Guarantees a positive limit for the ratio's division. A first round started without a limit
    // lasts 0.1 s, since `time_limit` is still 0 then.
    time_limit = std::max(time_limit, 0.1);
    time_left = time_limit;
    running = true;
    timeout_reported_ = false;
    hide();
    refresh_display();
}

void MinigameTimingBar::tick(double seconds) {
    if (!running) return;
    // Negative seconds count as 0, so a tick can't give time back.
    time_left = std::max(0.0, time_left - std::max(0.0, seconds));
    refresh_display();
    report_timeout_if_due();
}

void MinigameTimingBar::apply_wrong_answer_penalty() {
    if (!running || time_limit <= 0.0) return;
    const double share = engine::clamp_safe(settings.wrong_answer_penalty_ratio, 0.0, 1.0);
    // The cost is a share of the whole limit, not of the time left, so each mistake costs the
    // same. With a 20 s limit and a ratio of 0.1 it is 2 s; with 1.5 s left the clock stops at 0
    // and the round times out at once.
    time_left = std::max(0.0, time_left - time_limit * share);
    refresh_display();
    report_timeout_if_due();
}

void MinigameTimingBar::report_timeout_if_due() {
    if (time_left > 0.0 || timeout_reported_) return;
    // Both flags change before the signal goes out, so a handler may call `start_round` and the
    // new round's state is not overwritten afterwards.
    timeout_reported_ = true;
    running = false;
    timed_out.emit();
}

// Does not look at `running`, so a round that timed out can still be scored: its ratio is 0, which
// earns `slow_points` with the default thresholds. For example, 12 s left of 20 s is 0.6, which
// earns `fast_points`. Each call saves its points again, so call it once per round.
int64_t MinigameTimingBar::finish_round() {
    running = false;
    if (time_limit <= 0.0) return 0;
    const double ratio = remaining_ratio();
    int64_t points = settings.slow_points;
    if (ratio >= upper_threshold())
        points = settings.perfect_points;
    else if (ratio >= settings.half_threshold)
        points = settings.fast_points;
    const std::string id = engine::trim(settings.game_id);
    if (!id.empty() && points != 0) SaveGame::add_minigame_score(id, points);
    return points;
}

void MinigameTimingBar::cancel_round(bool reset_to_full) {
    running = false;
    // Marked as reported so that no later check can emit `timed_out` for the cancelled round;
    // `start_round` arms it again.
    timeout_reported_ = true;
    if (reset_to_full && time_limit > 0.0) {
        time_left = time_limit;
        refresh_display();
    }
}

double MinigameTimingBar::remaining_ratio() const {
    if (time_limit <= 0.0) return 1.0;
    return engine::clamp_safe(time_left / time_limit, 0.0, 1.0);
}

// `std::to_string` already writes the minus sign, so only positive points need a sign added.
std::string MinigameTimingBar::score_suffix(int64_t points) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on literal + string.
    if (points > 0) return std::string(" +").append(std::to_string(points));
    if (points < 0) return std::string(" ").append(std::to_string(points));
    return {};
}

engine::Color MinigameTimingBar::fill_color_for(double ratio) const {
    if (ratio >= upper_threshold()) return GREEN;
    if (ratio >= settings.half_threshold) return ORANGE;
    return RED_ORANGE;
}

void MinigameTimingBar::refresh_display() {
    const double ratio = remaining_ratio();
    set_value_no_signal(ratio);
    // The fill colour depends on the ratio, so the box is built anew at each refresh.
    add_theme_stylebox_override(
        "fill", ui::flat_box(fill_color_for(ratio), engine::Color(0, 0, 0, 0), 0.0, 6.0, 0.0));
    queue_redraw();
}

void MinigameTimingBar::_draw() {
    engine::ProgressBar::_draw();
    const engine::Vector2 size = get_size();
    // Markers run from y = 1 to height - 1, so a bar 2 px high or less leaves them no length.
    if (size.x <= 0.0 || size.y <= 2.0) return;
    // Each marker stays half its width inside both ends of the bar.
    auto marker = [&](double ratio, double width, const engine::Color& c) {
        const double half = width / 2.0;
        const double x = engine::clamp_safe(size.x * ratio, half, size.x - half);
        draw_line({x, 1.0}, {x, size.y - 1.0}, c, width, false);
    };
    marker(upper_threshold(), 2.0, engine::Color(1.0, 0.86, 0.18, 0.94));
    // Drawn second and wider, so it covers the upper marker when both thresholds are equal.
    marker(settings.half_threshold, 3.0, engine::Color(1.0, 1.0, 1.0, 0.96));
}

namespace {
const engine::FieldTable<TimingBarSettings> TIMING_TUNING{
    "MinigameTimingBar",
    {{"game_id", &TimingBarSettings::game_id},
     {"perfect_points", &TimingBarSettings::perfect_points},
     {"fast_points", &TimingBarSettings::fast_points},
     {"slow_points", &TimingBarSettings::slow_points},
     {"perfect_threshold", &TimingBarSettings::perfect_threshold},
     {"half_threshold", &TimingBarSettings::half_threshold},
     {"wrong_answer_penalty_ratio", &TimingBarSettings::wrong_answer_penalty_ratio}}};
}  // namespace

bool MinigameTimingBar::set_value(const std::string& key, const engine::Variant& value) {
    if (!TIMING_TUNING.apply(settings, key, value))
        return engine::ProgressBar::set_value(key, value);
    // Trimmed after the table has stored it, so the id is kept in the same form as one given to
    // `start_round`.
    if (key == "game_id") settings.game_id = engine::trim(settings.game_id);
    return true;
}

}  // namespace pelko
