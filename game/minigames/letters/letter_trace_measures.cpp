/*
 * Derives the control's sizes from its shorter side and measures along the guide path. Each size
 * is clamped to a pixel range, so fingers get usable targets on small controls and marks stay
 * moderate on large ones. The path functions treat the strokes as one continuous walk: gaps
 * between strokes cost nothing, and a one-point stroke costs 0.6 trace widths. Total length and
 * position must count dots alike, or fractions would drift.
 */
#include "game/minigames/letters/letter_trace_measures.h"

#include <algorithm>
#include <limits>

#include "engine/core/math.h"

namespace pelko::letters {

using engine::Vector2;

namespace {

// Guide segments this short (squared length in px²) count as their start point.
constexpr double DEGENERATE_SEGMENT = 0.001;

}  // namespace

double TraceSizes::guide_bubble_radius() const {
    // The radius follows the size only for shorter sides of about 565 to 682 px; below that it is
    // 48, above it 58.
    return std::clamp(0.085 * std::min(size.x, size.y), 48.0, 58.0);
}
double TraceSizes::guide_hit_radius() const {
    return guide_bubble_radius() * GUIDE_HIT_RADIUS_MULTIPLIER;
}
double TraceSizes::trace_wrong_radius() const {
    return std::clamp(0.115 * std::min(size.x, size.y), 44.0, 86.0);
}
double TraceSizes::validation_radius() const {
    return std::clamp(0.13 * std::min(size.x, size.y), 40.0, 92.0);
}
double TraceSizes::cell_size() const {
    return std::clamp(0.03 * std::min(size.x, size.y), 14.0, 24.0);
}
double TraceSizes::target_radius() const {
    return guide_bubble_radius() * FREE_FILL_TARGET_RADIUS_MULTIPLIER;
}
double TraceSizes::brush_radius() const {
    return std::max(1.15 * cell_size(), guide_bubble_radius() * FREE_FILL_BRUSH_RADIUS_MULTIPLIER);
}
double TraceSizes::free_fill_zone() const {
    return target_radius() + brush_radius();
}
double TraceSizes::trace_width() const {
    // In free fill the line is as wide as the brush's diameter, so what is seen drawn matches what
    // the brush covers.
    if (!guided) return 2.0 * brush_radius();
    return std::clamp(0.065 * std::min(size.x, size.y), 22.0, 46.0);
}

double guide_segment_distance(Vector2 p, Vector2 a, Vector2 b) {
    return engine::distance_to_segment(p, a, b, DEGENERATE_SEGMENT);
}

double guide_total_length(const LetterGuide& guide, double trace_width) {
    double total = 0.0;
    for (const auto& s : guide.guide_strokes) {
        if (s.size() == 1) total += 0.6 * trace_width;
        for (size_t i = 1; i < s.size(); ++i) total += s[i - 1].distance_to(s[i]);
    }
    return total;
}

Vector2 guide_point_at_fraction(const LetterGuide& guide, double trace_width, Vector2 size,
                                double f) {
    double target = std::clamp(f, 0.0, 1.0) * guide_total_length(guide, trace_width);
    double travelled = 0.0;
    Vector2 last = size * 0.5;
    for (const auto& s : guide.guide_strokes) {
        if (s.empty()) continue;
        if (s.size() == 1) {
            travelled += 0.6 * trace_width;
            last = s[0];
            // The position rests on a dot for the dot's whole share. With a 76 px line, then a dot
            // at trace width 40 (24 px), f = 0.9 gives a target of 90, which falls inside the dot.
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
    // Reached when the path is empty, or when skipped tiny pieces or rounding leave the walk just
    // short of the target; then the last point passed is the answer.
    return last;
}

double distance_to_guide_path(const LetterGuide& guide, Vector2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& s : guide.guide_strokes) {
        if (s.size() == 1) best = std::min(best, p.distance_to(s[0]));
        for (size_t i = 1; i < s.size(); ++i)
            best = std::min(best, guide_segment_distance(p, s[i - 1], s[i]));
    }
    return best;
}

}  // namespace pelko::letters
