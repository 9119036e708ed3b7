#include "game/minigames/letters/letter_trace_checker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math.h"

namespace pelko {

using engine::Vector2;

namespace {

// Guide segments this short (squared length in px²) count as their start point.
constexpr double DEGENERATE_SEGMENT = 0.001;

double guide_segment_distance(Vector2 p, Vector2 a, Vector2 b) {
    return engine::distance_to_segment(p, a, b, DEGENERATE_SEGMENT);
}

}  // namespace

LetterTraceChecker::LetterTraceChecker() {
    rebuild_guide_points();
}

// ---- sizes ----

double LetterTraceChecker::guide_bubble_radius() const {
    return std::clamp(0.085 * std::min(size_.x, size_.y), 48.0, 58.0);
}
double LetterTraceChecker::guide_hit_radius() const {
    return guide_bubble_radius() * GUIDE_HIT_RADIUS_MULTIPLIER;
}
double LetterTraceChecker::trace_wrong_radius() const {
    return std::clamp(0.115 * std::min(size_.x, size_.y), 44.0, 86.0);
}
double LetterTraceChecker::validation_radius() const {
    return std::clamp(0.13 * std::min(size_.x, size_.y), 40.0, 92.0);
}
double LetterTraceChecker::cell_size() const {
    return std::clamp(0.03 * std::min(size_.x, size_.y), 14.0, 24.0);
}
double LetterTraceChecker::target_radius() const {
    return guide_bubble_radius() * FREE_FILL_TARGET_RADIUS_MULTIPLIER;
}
double LetterTraceChecker::brush_radius() const {
    return std::max(1.15 * cell_size(), guide_bubble_radius() * FREE_FILL_BRUSH_RADIUS_MULTIPLIER);
}
double LetterTraceChecker::free_fill_zone() const {
    return target_radius() + brush_radius();
}
double LetterTraceChecker::trace_width() const {
    if (!guided_) return 2.0 * brush_radius();
    return std::clamp(0.065 * std::min(size_.x, size_.y), 22.0, 46.0);
}

// ---- path measures ----

double LetterTraceChecker::guide_total_length() const {
    double total = 0.0;
    for (const auto& s : guide_.guide_strokes) {
        if (s.size() == 1) total += 0.6 * trace_width();
        for (size_t i = 1; i < s.size(); ++i) total += s[i - 1].distance_to(s[i]);
    }
    return total;
}

Vector2 LetterTraceChecker::guide_point_at_fraction(double f) const {
    double target = std::clamp(f, 0.0, 1.0) * guide_total_length();
    double travelled = 0.0;
    Vector2 last = size_ * 0.5;
    for (const auto& s : guide_.guide_strokes) {
        if (s.empty()) continue;
        if (s.size() == 1) {
            travelled += 0.6 * trace_width();
            last = s[0];
            if (travelled >= target) return s[0];
            continue;
        }
        last = s[0];
        for (size_t i = 1; i < s.size(); ++i) {
            double len = s[i - 1].distance_to(s[i]);
            if (len <= 0.01) continue;
            if (travelled + len >= target)
                return s[i - 1] + (s[i] - s[i - 1]) * ((target - travelled) / len);
            travelled += len;
            last = s[i];
        }
    }
    return last;
}

std::vector<Vector2> LetterTraceChecker::guide_sample_points(int count) const {
    count = std::max(count, 1);
    std::vector<Vector2> points;
    for (int i = 0; i < count; ++i) points.push_back(guide_point_at_fraction(double(i) / count));
    return points;
}

double LetterTraceChecker::distance_to_guide_path(Vector2 p) const {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& s : guide_.guide_strokes) {
        if (s.size() == 1) best = std::min(best, p.distance_to(s[0]));
        for (size_t i = 1; i < s.size(); ++i)
            best = std::min(best, guide_segment_distance(p, s[i - 1], s[i]));
    }
    return best;
}

double LetterTraceChecker::drawn_length() const {
    double total = 0.0;
    for (const auto& s : strokes_)
        for (size_t i = 1; i < s.size(); ++i) total += s[i - 1].distance_to(s[i]);
    return total;
}

int LetterTraceChecker::stored_point_count() const {
    int n = 0;
    for (const auto& s : strokes_) n += int(s.size());
    return n;
}

// ---- operations ----

void LetterTraceChecker::rebuild_guide_points() {
    guide_ = LetterGeometry::build_guide(letter_value_, size_, shapes_);
    targets_.clear();
    targets_built_ = false;
    reset_guide_progress();
    build_free_fill_target_cells();
    redraw_ = true;
}

void LetterTraceChecker::reset_guide_progress() {
    idle_time_ = 0.0;
    has_interaction_ = false;
    popped_.clear();
    next_bubble_ = 0;
    sparkles_.clear();
    completion_emitted_ = false;
    travel_ = 0.0;
}

void LetterTraceChecker::set_size(Vector2 size) {
    if (!(std::isfinite(size.x) && std::isfinite(size.y))) size = {};
    size_ = {std::max(size.x, 0.0), std::max(size.y, 0.0)};
    rebuild_guide_points();
}

void LetterTraceChecker::set_letter(const std::string& letter) {
    letter_value_ = normalized_letter(letter);
    stop_tutorial_silently();
    melt_active_ = false;
    clear_trace();
    rebuild_guide_points();
}

void LetterTraceChecker::set_reference_path_visible(bool visible) {
    reference_visible_ = visible;
    redraw_ = true;
}

void LetterTraceChecker::set_reference_alpha(double alpha) {
    reference_alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.32;
    redraw_ = true;
}

void LetterTraceChecker::set_editable_shape_root(const LetterShapeRoot* root) {
    shapes_ = root;
    rebuild_guide_points();
}

void LetterTraceChecker::set_trace_enabled(bool enabled) {
    trace_enabled_ = enabled;
    drawing_active_ = false;
    redraw_ = true;
}

void LetterTraceChecker::set_guided_trace_mode(bool guided) {
    guided_ = guided;
    stop_tutorial_silently();
    clear_trace();
}

void LetterTraceChecker::discard_attempt() {
    strokes_.clear();
    current_stroke_ = -1;
    validation_success_ = false;
    reset_guide_progress();
    covered_.clear();
    drawing_active_ = false;
}

void LetterTraceChecker::clear_trace() {
    stop_tutorial_silently();
    melt_active_ = false;
    discard_attempt();
    redraw_ = true;
}

void LetterTraceChecker::emit_completed() {
    if (completion_emitted_) return;
    completion_emitted_ = true;
    trace_completed.emit();
}

bool LetterTraceChecker::validate_trace() {
    redraw_ = true;
    if (!guided_) {
        bool ok = free_fill_is_complete();
        validation_success_ = ok;
        if (ok) emit_completed();
        return ok;
    }
    double length = guide_total_length();
    if (stored_point_count() < 8 || guide_.guide_points.empty() ||
        drawn_length() < std::max(0.42 * length, 3.0 * MIN_TRAVEL))
        return false;
    std::vector<Vector2> all;
    for (const auto& s : strokes_) all.insert(all.end(), s.begin(), s.end());
    double radius = validation_radius();
    size_t from = 0;
    for (Vector2 g : guide_.guide_points) {
        size_t i = from;
        while (i < all.size() && all[i].distance_to(g) > radius) ++i;
        if (i == all.size()) return false;
        from = i;
    }
    validation_success_ = true;
    // A listener may reset the progress from within `guide_point_hit`; stop then.
    const int total = int(guide_.guide_bubbles.size());
    for (int i = next_bubble_; i < total && next_bubble_ == i; ++i) pop_guide_bubble();
    emit_completed();
    return true;
}

void LetterTraceChecker::play_wrong_tutorial() {
    start_wrong_tutorial(true, true);
}

void LetterTraceChecker::play_success_melt_animation() {
    stop_tutorial_silently();
    strokes_.clear();
    current_stroke_ = -1;
    drawing_active_ = false;
    validation_success_ = true;
    melt_active_ = true;
    melt_progress_ = 0.0;
    std::vector<Vector2> points = guide_sample_points(28);
    for (int i = 0; i < 28; ++i)
        sparkles_.push_back({points[size_t(i)], -0.018 * (i % 9), 19 * i + 11});
    redraw_ = true;
}

// ---- pointer input ----

bool LetterTraceChecker::press(Vector2 p) {
    if (!trace_enabled_) return false;
    if (tutorial_active_) {
        bool may_take_over = !tutorial_show_no_ || tutorial_elapsed_ >= TUTORIAL_TAKEOVER_DELAY;
        if (!may_take_over) return true;
        finish_tutorial(true);
    }
    drawing_active_ = true;
    begin_stroke(p);
    return true;
}

bool LetterTraceChecker::release() {
    if (!trace_enabled_) return false;
    if (tutorial_active_) return true;
    drawing_active_ = false;
    current_stroke_ = -1;
    return true;
}

bool LetterTraceChecker::drag(Vector2 p) {
    if (!trace_enabled_) return false;
    if (tutorial_active_) return true;
    if (drawing_active_) add_trace_point(p);
    return true;
}

Vector2 LetterTraceChecker::clamped(Vector2 p) const {
    double x = std::isfinite(p.x) ? p.x : 0.0, y = std::isfinite(p.y) ? p.y : 0.0;
    return {std::clamp(x, 0.0, size_.x), std::clamp(y, 0.0, size_.y)};
}

void LetterTraceChecker::begin_stroke(Vector2 p) {
    if (tutorial_active_ || completion_emitted_) return;
    has_interaction_ = true;
    p = clamped(p);
    if (!guided_) {
        if (!guide_.guide_strokes.empty() && distance_to_guide_path(p) > free_fill_zone()) {
            start_wrong_tutorial(true, true);
            return;
        }
    } else if (next_bubble_ < int(guide_.guide_bubbles.size())) {
        Vector2 next = guide_.guide_bubbles[size_t(next_bubble_)].hit_point;
        if (p.distance_to(next) > 1.7 * guide_hit_radius() &&
            distance_to_guide_path(p) > 0.74 * trace_wrong_radius()) {
            start_wrong_tutorial(true, true);
            return;
        }
    }
    validation_success_ = false;
    strokes_.emplace_back();
    current_stroke_ = int(strokes_.size()) - 1;
    add_trace_point(p);
}

void LetterTraceChecker::add_trace_point(Vector2 p) {
    if (tutorial_active_ || completion_emitted_) return;
    if (current_stroke_ < 0 || current_stroke_ >= int(strokes_.size())) {
        begin_stroke(p);
        return;
    }
    Vector2 q = clamped(p);
    const bool empty = strokes_[size_t(current_stroke_)].empty();
    Vector2 o = empty ? q : strokes_[size_t(current_stroke_)].back();
    if (!empty && segment_is_wrong(o, q)) {
        start_wrong_tutorial(true, true);
        return;
    }
    bool hit = false;
    size_t covered_before = covered_.size();
    if (guided_)
        hit = advance_guide_progress(o, q, empty);
    else
        advance_free_fill_progress(o, q, empty);
    // A listener of the signals above may have cleared or completed the trace.
    if (completion_emitted_ || current_stroke_ < 0 || current_stroke_ >= int(strokes_.size())) {
        redraw_ = true;
        return;
    }
    if (hit || covered_.size() > covered_before) idle_time_ = 0.0;
    if (!hit) travel_ += o.distance_to(q);
    auto& stroke = strokes_[size_t(current_stroke_)];
    if (stroke.empty() || q.distance_to(o) >= MIN_POINT_DISTANCE) stroke.push_back(q);
    redraw_ = true;
}

bool LetterTraceChecker::segment_is_wrong(Vector2 o, Vector2 q) const {
    double d = o.distance_to(q);
    int n = std::max(1, int(std::ceil(d / 12.0)));
    double radius = trace_wrong_radius();
    for (int k = 1; k <= n; ++k)
        if (distance_to_guide_path(o + (q - o) * (double(k) / n)) > radius) return true;
    return false;
}

// ---- guided trace ----

bool LetterTraceChecker::bubble_can_be_hit_now(int index, double segment_length,
                                               bool first_point) const {
    const GuideBubble& b = guide_.guide_bubbles[size_t(index)];
    if (b.point_index == 0) return true;
    if (first_point) return false;
    double needed = MIN_TRAVEL;
    if (index > 0) {
        const GuideBubble& prev = guide_.guide_bubbles[size_t(index - 1)];
        if (prev.stroke_index == b.stroke_index)
            needed =
                std::min(MIN_TRAVEL, std::max(4.0, 0.8 * prev.hit_point.distance_to(b.hit_point)));
    }
    return travel_ + segment_length >= needed;
}

bool LetterTraceChecker::advance_guide_progress(Vector2 o, Vector2 q, bool first_point) {
    if (next_bubble_ >= int(guide_.guide_bubbles.size())) return false;
    const GuideBubble& b = guide_.guide_bubbles[size_t(next_bubble_)];
    if (guide_segment_distance(b.hit_point, o, q) > guide_hit_radius()) return false;
    if (!bubble_can_be_hit_now(next_bubble_, o.distance_to(q), first_point)) return false;
    pop_guide_bubble();
    return true;
}

void LetterTraceChecker::pop_guide_bubble() {
    int index = next_bubble_;
    const GuideBubble b = guide_.guide_bubbles[size_t(index)];
    popped_.insert(index);
    next_bubble_ = index + 1;
    travel_ = 0.0;
    sparkles_.push_back({b.hit_point, 0.0, 31 * index + 7});
    int total = int(guide_.guide_bubbles.size());
    guide_point_hit.emit(b.number, total);
    if (next_bubble_ >= total && index == total - 1) {
        validation_success_ = true;
        emit_completed();
    }
}

// ---- free fill ----

LetterTraceChecker::Cell LetterTraceChecker::cell_of(Vector2 p) const {
    double c = cell_size();
    return {int(std::floor(p.x / c)), int(std::floor(p.y / c))};
}

void LetterTraceChecker::build_free_fill_target_cells() {
    targets_.clear();
    targets_built_ = true;
    double c = cell_size(), r = target_radius();
    auto consider = [&](Vector2 a, Vector2 b, bool dot) {
        int i0 = int(std::floor((std::min(a.x, b.x) - r) / c));
        int i1 = int(std::floor((std::max(a.x, b.x) + r) / c));
        int j0 = int(std::floor((std::min(a.y, b.y) - r) / c));
        int j1 = int(std::floor((std::max(a.y, b.y) + r) / c));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                Vector2 centre{(i + 0.5) * c, (j + 0.5) * c};
                if (centre.x < 0.0 || centre.x > size_.x || centre.y < 0.0 || centre.y > size_.y)
                    continue;
                double d = dot ? centre.distance_to(a) : guide_segment_distance(centre, a, b);
                if (d <= r) targets_.insert({i, j});
            }
    };
    for (const auto& s : guide_.guide_strokes) {
        if (s.size() == 1) consider(s[0], s[0], true);
        for (size_t i = 1; i < s.size(); ++i) consider(s[i - 1], s[i], false);
    }
}

const std::set<LetterTraceChecker::Cell>& LetterTraceChecker::free_fill_target_cells() {
    if (!targets_built_) build_free_fill_target_cells();
    return targets_;
}

void LetterTraceChecker::advance_free_fill_progress(Vector2 o, Vector2 q, bool stroke_empty) {
    const auto& targets = free_fill_target_cells();
    double c = cell_size(), brush = brush_radius();
    int n = std::max(1, int(std::ceil(o.distance_to(q) / std::max(0.42 * c, 7.0))));
    for (int k = stroke_empty ? 0 : 1; k <= n; ++k) {
        Vector2 p = o + (q - o) * (double(k) / n);
        int i0 = int(std::floor((p.x - brush) / c)), i1 = int(std::floor((p.x + brush) / c));
        int j0 = int(std::floor((p.y - brush) / c)), j1 = int(std::floor((p.y + brush) / c));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                if (!targets.count({i, j})) continue;
                if (Vector2{(i + 0.5) * c, (j + 0.5) * c}.distance_to(p) <= brush)
                    covered_.insert({i, j});
            }
    }
    if (free_fill_is_complete()) {
        validation_success_ = true;
        emit_completed();
    }
}

bool LetterTraceChecker::free_fill_is_complete() {
    const auto& targets = free_fill_target_cells();
    if (stored_point_count() < 8) return false;
    if (drawn_length() < std::max(0.72 * guide_total_length(), 3.0 * MIN_TRAVEL)) return false;
    if (targets.empty()) return false;
    if (double(covered_.size()) / double(targets.size()) < FREE_FILL_REQUIRED_COVERAGE)
        return false;
    const auto& strokes = guide_.guide_strokes;
    auto covered = [&](Vector2 p) { return covered_.count(cell_of(p)) > 0; };
    if (letter_value_ == "Ë" && strokes.size() >= 2)
        return covered(strokes[strokes.size() - 1].back()) &&
               covered(strokes[strokes.size() - 2].back());
    if (letter_value_ == "Ç" && !strokes.empty()) return covered(strokes.back().back());
    return true;
}

// ---- demonstration and hints ----

void LetterTraceChecker::start_wrong_tutorial(bool send_failed, bool show_no) {
    if (tutorial_active_) return;
    if (send_failed) trace_failed.emit();
    discard_attempt();
    melt_active_ = false;
    tutorial_active_ = true;
    tutorial_show_no_ = show_no;
    tutorial_elapsed_ = 0.0;
    tutorial_progress_ = 0.0;
    redraw_ = true;
    tutorial_started.emit();
}

void LetterTraceChecker::finish_tutorial(bool interrupted) {
    tutorial_active_ = false;
    tutorial_elapsed_ = 0.0;
    tutorial_progress_ = 0.0;
    discard_attempt();
    redraw_ = true;
    tutorial_finished.emit(interrupted);
}

void LetterTraceChecker::stop_tutorial_silently() {
    tutorial_active_ = false;
    tutorial_elapsed_ = 0.0;
    tutorial_progress_ = 0.0;
}

void LetterTraceChecker::update(double delta, bool visible) {
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    bool had_sparkles = !sparkles_.empty();
    for (auto& s : sparkles_) s.age += delta;
    std::erase_if(sparkles_, [](const SparkleEffect& s) { return s.age >= SPARKLE_DURATION; });

    if (trace_enabled_ && !tutorial_active_ && !completion_emitted_ && !melt_active_ && visible) {
        idle_time_ += delta;
        double delay = has_interaction_ ? NO_PROGRESS_HINT_DELAY : IDLE_HINT_DELAY;
        if (idle_time_ >= delay) {
            start_wrong_tutorial(false, false);
            return;
        }
    }
    bool ran = tutorial_active_ || melt_active_;
    if (tutorial_active_) {
        tutorial_elapsed_ += delta;
        double t0 = tutorial_show_no_ ? TUTORIAL_NO_DURATION : 0.0;
        if (tutorial_elapsed_ >= t0)
            tutorial_progress_ =
                std::clamp((tutorial_elapsed_ - t0) / TUTORIAL_TRACE_DURATION, 0.0, 1.0);
        if (tutorial_elapsed_ >= t0 + TUTORIAL_TRACE_DURATION + TUTORIAL_END_PAUSE)
            finish_tutorial(false);
    }
    if (melt_active_) {
        melt_progress_ = std::min(1.0, melt_progress_ + delta / SUCCESS_MELT_DURATION);
        if (melt_progress_ >= 1.0) melt_active_ = false;
    }
    if (had_sparkles || ran) redraw_ = true;
}

bool LetterTraceChecker::take_redraw_request() {
    bool r = redraw_;
    redraw_ = false;
    return r;
}

}  // namespace pelko
