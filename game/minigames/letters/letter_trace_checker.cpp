/*
 * Judges a traced letter without drawing anything: it holds the guide for the current letter and
 * size, takes pointer points, and reports hits, failure, completion and demonstrations through
 * signals. Points go from press() and drag() through begin_stroke() and add_trace_point() to one
 * of two modes, guided bubbles taken in order or a free fill measured in covered grid cells. A
 * wrong start or segment discards the attempt and starts the demonstration, which blocks tracing
 * while it is active. Listeners run inside these calls and may clear or rebuild the state, so the
 * code tests it again after emitting. The owner calls update() each frame and collects the redraw
 * flags.
 */
#include "game/minigames/letters/letter_trace_checker.h"

#include <algorithm>
#include <cmath>

namespace pelko::letters {

using engine::Vector2;

LetterTraceChecker::LetterTraceChecker() {
    // Gives the object a guide from the default letter and size, so the other methods need no
    // separate setup state.
    rebuild_guide_points();
}

// ---- path measures ----

double LetterTraceChecker::guide_total_length() const {
    return letters::guide_total_length(guide_, trace_width());
}

Vector2 LetterTraceChecker::guide_point_at_fraction(double f) const {
    return letters::guide_point_at_fraction(guide_, trace_width(), size_, f);
}

std::vector<Vector2> LetterTraceChecker::guide_sample_points(int count) const {
    count = std::max(count, 1);
    std::vector<Vector2> points;
    // Fractions run from 0 up to but not including 1: a count of 4 samples 0, 0.25, 0.5 and 0.75.
    for (int i = 0; i < count; ++i) points.push_back(guide_point_at_fraction(double(i) / count));
    return points;
}

double LetterTraceChecker::distance_to_guide_path(Vector2 p) const {
    return letters::distance_to_guide_path(guide_, p);
}

// ---- operations ----

void LetterTraceChecker::rebuild_guide_points() {
    guide_ = LetterGeometry::build_guide(letter_value_, size_, shapes_);
    // The targets belong to the previous guide, so they are dropped before the new guide's cells
    // are built. Covered cells are not cleared here; callers that need that do it themselves.
    free_fill_.drop_targets();
    reset_guide_progress();
    free_fill_.build_targets(guide_, cell_size(), target_radius(), size_);
    redraw_ = true;
}

void LetterTraceChecker::reset_guide_progress() {
    idle_.reset();
    guided_progress_.reset();
    effects_.clear_sparkles();
    completion_emitted_ = false;
}

void LetterTraceChecker::set_size(Vector2 size) {
    // Every stored size is finite and not negative, which clamped() relies on for its ranges.
    if (!(std::isfinite(size.x) && std::isfinite(size.y))) size = {};
    size = {std::max(size.x, 0.0), std::max(size.y, 0.0)};
    if (size == size_) return;
    // The strokes drawn so far follow the letter to its new size, and the cells they cover
    // are counted again on the new grid: nothing of the old grid may count toward the fill.
    const Vector2 k(size_.x > 0.0 ? size.x / size_.x : 0.0, size_.y > 0.0 ? size.y / size_.y : 0.0);
    size_ = size;
    // Going from 200 by 100 to 400 by 100 scales the strokes by 2 and 1. An old side of zero has
    // no ratio, so its factor is 0.
    strokes_.scale(k);
    rebuild_guide_points();
    free_fill_.clear_covered();
    if (!guided_) {
        free_fill_target_cells();
        // The first point of a stroke is covered as a dot and each later one as a segment from its
        // predecessor, as happens while drawing.
        for (const auto& stroke : strokes_.strokes())
            for (size_t i = 0; i < stroke.size(); ++i)
                free_fill_.cover(i == 0 ? stroke[0] : stroke[i - 1], stroke[i], i == 0, cell_size(),
                                 brush_radius());
    }
}

void LetterTraceChecker::set_letter(const std::string& letter) {
    letter_value_ = normalized_letter(letter);
    demo_.stop();
    effects_.stop_melt();
    clear_trace();
    rebuild_guide_points();
}

void LetterTraceChecker::set_reference_path_visible(bool visible) {
    reference_visible_ = visible;
    redraw_ = true;
}

void LetterTraceChecker::set_reference_alpha(double alpha) {
    // std::clamp does not replace NaN, hence the separate test and the fixed fallback.
    reference_alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.32;
    redraw_ = true;
}

void LetterTraceChecker::set_editable_shape_root(const LetterShapeRoot* root) {
    shapes_ = root;
    rebuild_guide_points();
}

void LetterTraceChecker::set_trace_enabled(bool enabled) {
    trace_enabled_ = enabled;
    // Moves after tracing is switched back on add nothing until a new press.
    strokes_.drawing = false;
    redraw_ = true;
}

void LetterTraceChecker::set_guided_trace_mode(bool guided) {
    guided_ = guided;
    demo_.stop();
    clear_trace();
}

// Drops the strokes, progress and covered cells but leaves demonstration and melt alone, so the
// tutorial methods can call it around their own state changes.
void LetterTraceChecker::discard_attempt() {
    strokes_.clear();
    validation_success_ = false;
    reset_guide_progress();
    free_fill_.clear_covered();
}

void LetterTraceChecker::clear_trace() {
    demo_.stop();
    effects_.stop_melt();
    discard_attempt();
    redraw_ = true;
}

void LetterTraceChecker::emit_completed() {
    if (completion_emitted_) return;
    // Set before the signal goes out, so a listener that calls back in cannot cause a second
    // emission. Resetting the progress arms it again.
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
    // On a guide 1000 long at least 420 must be drawn, unless three times the minimum travel is
    // more.
    if (strokes_.stored_point_count() < 8 || guide_.guide_points.empty() ||
        drawn_length() < std::max(0.42 * length, 3.0 * GuidedTraceProgress::MIN_TRAVEL))
        return false;
    const std::vector<Vector2> all = strokes_.all_points();
    double radius = validation_radius();
    // Walks the drawn points forward once, looking for one near each guide point in turn, so the
    // letter must be drawn in guide order. The search resumes at the same index, which lets one
    // drawn point serve several neighbouring guide points.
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
    for (int i = guided_progress_.next(); i < total && guided_progress_.next() == i; ++i)
        pop_guide_bubble();
    // Popping the last bubble may already have reported completion; the flag in emit_completed()
    // then makes this call do nothing.
    emit_completed();
    return true;
}

void LetterTraceChecker::play_wrong_tutorial() {
    start_wrong_tutorial(true, true);
}

void LetterTraceChecker::play_success_melt_animation() {
    demo_.stop();
    strokes_.clear();
    validation_success_ = true;
    effects_.start_melt();
    // The sparkles sit at 28 even steps along the guide, and their second value cycles from 0 to
    // -0.144 in groups of nine.
    std::vector<Vector2> points = guide_sample_points(28);
    for (int i = 0; i < 28; ++i)
        effects_.add_sparkle({points[size_t(i)], -0.018 * (i % 9), 19 * i + 11});
    redraw_ = true;
}

// ---- pointer input ----

bool LetterTraceChecker::press(Vector2 p) {
    if (!trace_enabled_) return false;
    if (demo_.active()) {
        // A demonstration that may not be interrupted yet swallows the press. Otherwise it ends as
        // interrupted and the same press goes on to start a stroke.
        if (!demo_.may_be_taken_over()) return true;
        finish_tutorial(true);
    }
    strokes_.drawing = true;
    begin_stroke(p);
    return true;
}

bool LetterTraceChecker::release() {
    if (!trace_enabled_) return false;
    if (demo_.active()) return true;
    strokes_.drawing = false;
    strokes_.end();
    return true;
}

bool LetterTraceChecker::drag(Vector2 p) {
    if (!trace_enabled_) return false;
    if (demo_.active()) return true;
    if (strokes_.drawing) add_trace_point(p);
    return true;
}

Vector2 LetterTraceChecker::clamped(Vector2 p) const {
    double x = std::isfinite(p.x) ? p.x : 0.0, y = std::isfinite(p.y) ? p.y : 0.0;
    return {std::clamp(x, 0.0, size_.x), std::clamp(y, 0.0, size_.y)};
}

void LetterTraceChecker::begin_stroke(Vector2 p) {
    if (demo_.active() || completion_emitted_) return;
    idle_.interacted();
    p = clamped(p);
    const int next = guided_progress_.next();
    if (!guided_) {
        // In free fill a stroke may start anywhere near the guide; a letter with no guide strokes
        // accepts any start.
        if (!guide_.guide_strokes.empty() && distance_to_guide_path(p) > free_fill_zone()) {
            start_wrong_tutorial(true, true);
            return;
        }
    } else if (next < int(guide_.guide_bubbles.size())) {
        Vector2 hit = guide_.guide_bubbles[size_t(next)].hit_point;
        // A guided start is wrong only when it is far from both the next bubble and the whole
        // path. With a hit radius of 20, a press within 34 of the bubble is accepted wherever the
        // path lies.
        if (p.distance_to(hit) > 1.7 * guide_hit_radius() &&
            distance_to_guide_path(p) > 0.74 * trace_wrong_radius()) {
            start_wrong_tutorial(true, true);
            return;
        }
    }
    validation_success_ = false;
    strokes_.begin();
    add_trace_point(p);
}

void LetterTraceChecker::add_trace_point(Vector2 p) {
    if (demo_.active() || completion_emitted_) return;
    // Begin and add call each other: without a current stroke the point goes to begin_stroke(),
    // which opens one and hands the point back here.
    if (!strokes_.has_current()) {
        begin_stroke(p);
        return;
    }
    Vector2 q = clamped(p);
    const bool empty = strokes_.current().empty();
    // The first point of a stroke is its own origin, giving a segment of length zero that skips
    // the wrong-path test.
    Vector2 o = empty ? q : strokes_.current().back();
    if (!empty && segment_is_wrong(o, q)) {
        start_wrong_tutorial(true, true);
        return;
    }
    bool hit = false;
    size_t covered_before = free_fill_.covered().size();
    if (guided_)
        hit = advance_guide_progress(o, q, empty);
    else
        advance_free_fill_progress(o, q, empty);
    // A listener of the signals above may have cleared or completed the trace.
    if (completion_emitted_ || !strokes_.has_current()) {
        redraw_ = true;
        return;
    }
    if (hit || free_fill_.covered().size() > covered_before) idle_.progressed();
    // Travel grows only with segments that reach no bubble.
    if (!hit) guided_progress_.add_travel(o.distance_to(q));
    strokes_.keep(q, o);
    redraw_ = true;
}

bool LetterTraceChecker::segment_is_wrong(Vector2 o, Vector2 q) const {
    double d = o.distance_to(q);
    // Samples lie at most 12 pixels apart, so a fast move cannot jump across a gap between two
    // good points. A segment of 30 gives 3 samples, at 10, 20 and 30; the start is left out, and a
    // zero length still tests the end point.
    int n = std::max(1, int(std::ceil(d / 12.0)));
    double radius = trace_wrong_radius();
    for (int k = 1; k <= n; ++k)
        if (distance_to_guide_path(o + (q - o) * (double(k) / n)) > radius) return true;
    return false;
}

// ---- guided trace ----

bool LetterTraceChecker::advance_guide_progress(Vector2 o, Vector2 q, bool first_point) {
    // One segment pops at most one bubble, even if it passes several.
    if (!guided_progress_.reaches_next(guide_, guide_hit_radius(), o, q, first_point)) return false;
    pop_guide_bubble();
    return true;
}

void LetterTraceChecker::pop_guide_bubble() {
    const int index = guided_progress_.pop_next();
    // Copied, because a listener of the signal below may rebuild the guide and its bubbles.
    const GuideBubble b = guide_.guide_bubbles[size_t(index)];
    effects_.add_sparkle({b.hit_point, 0.0, 31 * index + 7});
    int total = int(guide_.guide_bubbles.size());
    guide_point_hit.emit(b.number, total);
    // Read again after the signal: with 5 bubbles, completion needs index 4 popped and the
    // progress still at 5, which fails if a listener reset it.
    if (guided_progress_.next() >= total && index == total - 1) {
        validation_success_ = true;
        emit_completed();
    }
}

// ---- free fill ----

const std::set<LetterTraceChecker::Cell>& LetterTraceChecker::free_fill_target_cells() {
    // Targets are built on demand here if a rebuild has dropped them and no new ones exist yet.
    if (!free_fill_.targets_built())
        free_fill_.build_targets(guide_, cell_size(), target_radius(), size_);
    return free_fill_.targets();
}

void LetterTraceChecker::advance_free_fill_progress(Vector2 o, Vector2 q, bool stroke_empty) {
    // Targets must exist before covering starts, and covering comes before the completion test so
    // that this segment counts.
    free_fill_target_cells();
    free_fill_.cover(o, q, stroke_empty, cell_size(), brush_radius());
    if (free_fill_is_complete()) {
        validation_success_ = true;
        emit_completed();
    }
}

bool LetterTraceChecker::free_fill_is_complete() {
    const auto& targets = free_fill_target_cells();
    if (strokes_.stored_point_count() < 8) return false;
    if (drawn_length() <
        std::max(0.72 * guide_total_length(), 3.0 * GuidedTraceProgress::MIN_TRAVEL))
        return false;
    // Tested before the division below, so an empty guide is never complete.
    if (targets.empty()) return false;
    if (double(free_fill_.covered().size()) / double(targets.size()) <
        FreeFillProgress::REQUIRED_COVERAGE)
        return false;
    const auto& strokes = guide_.guide_strokes;
    const double c = cell_size();
    auto covered = [&](Vector2 p) { return free_fill_.covers(p, c); };
    // Coverage is a share of the whole letter and cannot tell which part is missing. These letters
    // therefore also need the end of their closing strokes covered, two for Ë and one for Ç.
    if (letter_value_ == "Ë" && strokes.size() >= 2)
        return covered(strokes[strokes.size() - 1].back()) &&
               covered(strokes[strokes.size() - 2].back());
    if (letter_value_ == "Ç" && !strokes.empty()) return covered(strokes.back().back());
    return true;
}

// ---- demonstration and hints ----

void LetterTraceChecker::start_wrong_tutorial(bool send_failed, bool show_no) {
    if (demo_.active()) return;
    // Sent before the attempt is discarded, so listeners can still look at the failed strokes. The
    // idle hint passes false and reports no failure.
    if (send_failed) trace_failed.emit();
    discard_attempt();
    effects_.stop_melt();
    demo_.start(show_no);
    redraw_ = true;
    tutorial_started.emit();
}

void LetterTraceChecker::finish_tutorial(bool interrupted) {
    demo_.stop();
    discard_attempt();
    redraw_ = true;
    tutorial_finished.emit(interrupted);
}

void LetterTraceChecker::update(double delta, bool visible) {
    // A bad frame time counts as zero, so timers never run backwards.
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    const bool had_sparkles = effects_.age_sparkles(delta);

    // The idle timer comes last in the condition, so it advances only while tracing is possible
    // and the control is visible. When the hint starts, the return keeps this frame's delta from
    // also advancing the new demonstration.
    if (trace_enabled_ && !demo_.active() && !completion_emitted_ && !effects_.melt_active() &&
        visible && idle_.step(delta)) {
        start_wrong_tutorial(false, false);
        return;
    }
    // Noted before stepping, so the frame on which the melt ends is still redrawn. The end of a
    // demonstration asks for a full redraw through finish_tutorial().
    const bool demo = demo_.active(), melt = effects_.melt_active();
    if (demo_.active() && demo_.step(delta)) finish_tutorial(false);
    if (effects_.melt_active()) effects_.step_melt(delta);
    if (had_sparkles || melt)
        redraw_ = true;
    else if (demo)
        demo_redraw_ = true;
}

bool LetterTraceChecker::take_redraw_request() {
    bool r = redraw_;
    redraw_ = false;
    return r;
}

bool LetterTraceChecker::take_demonstration_redraw_request() {
    bool r = demo_redraw_;
    demo_redraw_ = false;
    return r;
}

}  // namespace pelko::letters
