/*
 * Turns the checker's state into painter calls and keeps nothing between passes. draw_letter_trace
 * picks the parts to draw and their order, and later parts are painted over earlier ones. Motion
 * comes from two sources: the strokes and the melt pulse follow the clock passed in, while the
 * demonstration, the melt's fade and the sparkle bursts follow progress or ages held by the
 * checker. Widths and radii come from the checker's derived sizes, so the picture scales with the
 * same values the checks use.
 */
#include "game/minigames/letters/letter_trace_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pelko::letters {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {

Color with_alpha(Color c, double a) {
    c.a = a;
    return c;
}

// The rotation turns about the hand's own centre: move the centre to the origin, turn, move back.
// Afterwards the painter is set to the identity, not to an earlier transform, so a caller's own
// transform does not survive a tilted hand.
void draw_hand_at(ui::ShapePainter& p, const std::shared_ptr<const engine::Texture>& hand,
                  Vector2 centre, double side, double angle, double alpha) {
    if (!hand) return;
    if (angle != 0.0)
        p.set_transform(engine::Transform2D::translation(centre) * engine::Transform2D(angle, {}) *
                        engine::Transform2D::translation(-centre));
    p.picture(hand, Rect2(centre - Vector2(side, side) * 0.5, {side, side}), Color(1, 1, 1, alpha));
    if (angle != 0.0) p.set_transform(engine::Transform2D());
}

void draw_reference(ui::ShapePainter& p, const LetterTraceChecker& c) {
    const double w = 1.15 * c.trace_width();
    const Color col(0.88, 0.22, 0.08, std::clamp(c.reference_alpha(), 0.0, 1.0));
    for (const auto& stroke : c.guide().guide_strokes) {
        if (stroke.empty()) continue;
        for (size_t i = 1; i < stroke.size(); ++i) p.line(stroke[i - 1], stroke[i], w, col);
        p.disc(stroke.front(), w * 0.5, col);
        // A one-point stroke has the same front and back. Painting that translucent disc twice
        // would make the dot denser than the rest of the path.
        if (stroke.size() >= 2) p.disc(stroke.back(), w * 0.5, col);
    }
}

void draw_guides(ui::ShapePainter& p, const LetterTraceChecker& c,
                 const std::shared_ptr<const engine::Texture>& hand) {
    const LetterGuide& g = c.guide();
    if (g.guide_points.empty()) return;
    const Vector2 size = c.size();
    const double s = std::min(size.x, size.y);
    const double lw = std::clamp(0.01 * s, 3.0, 7.0);
    for (const auto& stroke : g.guide_strokes)
        for (size_t i = 1; i < stroke.size(); ++i)
            p.line(stroke[i - 1], stroke[i], lw, GUIDE_LINE_COLOR);
    const int next = c.next_guide_bubble_index();
    // Once the last bubble is popped the index equals the bubble count, so the faint path stays
    // but no bubble or hint hand is drawn.
    if (next < 0 || next >= int(g.guide_bubbles.size())) return;
    const GuideBubble& b = g.guide_bubbles[size_t(next)];
    const double r = c.guide_bubble_radius();
    p.disc(b.hit_point, 1.12 * r, GUIDE_FILL_COLOR);
    p.ring(b.hit_point, 1.12 * r, 4.0, GUIDE_BORDER_COLOR);
    const int font = int(std::clamp(0.98 * r, 28.0, 46.0));
    p.text(b.hit_point.x, b.hit_point.y - font * 0.5 + 0.72 * font, 2.0 * r,
           std::to_string(b.number), font, Color(0.18, 0.11, 0.04, 1.0));
    const double side = 2.35 * r;
    Vector2 centre = b.hit_point + Vector2(1.35 * r, 0.75 * r);
    // Half the picture plus 4 px keeps the whole hand inside the control: with r = 48 the side is
    // 112.8 and the margin 60.4. The inner max keeps the upper bound from falling below the lower
    // one when the control is narrower than two margins.
    const double m = std::max(side * 0.5 + 4.0, 10.0);
    centre = {engine::clamp_safe(centre.x, m, std::max(m, size.x - m)),
              engine::clamp_safe(centre.y, m, std::max(m, size.y - m))};
    draw_hand_at(p, hand, centre, side, 0.0, 0.78);
}

void draw_strokes(ui::ShapePainter& p, const LetterTraceChecker& c, double t) {
    const double w = c.trace_width();
    const Color col = c.validation_success() ? TRACE_VALID_COLOR : TRACE_COLOR;
    for (const auto& stroke : c.trace_strokes()) {
        if (stroke.empty()) continue;
        if (stroke.size() == 1) {
            p.disc(stroke[0], w * 0.5, col);
            continue;
        }
        for (size_t i = 1; i < stroke.size(); ++i) {
            p.line(stroke[i - 1], stroke[i], 1.65 * w, TRACE_GLOW_COLOR);
            p.line(stroke[i - 1], stroke[i], w, col);
            // The disc at the segment's start fills the notch between two lines that meet at an
            // angle, and covers the glow this segment has just laid over the joint. The stroke's
            // last point gets its disc after the loop.
            p.disc(stroke[i - 1], w * 0.5, col);
        }
        p.disc(stroke.back(), w * 0.5, col);
        // Sparkles need a second loop, because segments painted later in the stroke would
        // otherwise cover them.
        for (size_t i = 1; i < stroke.size(); ++i) {
            const Vector2 a = stroke[i - 1], b = stroke[i];
            const int count = sparkle_count_for_segment(a.distance_to(b));
            for (int k = 0; k < count; ++k) {
                // Only the fractional part is kept, so each sparkle runs from a to b in about 1.16
                // s (1 / 0.86) and starts again. The offsets for segment and sparkle spread them
                // out: at t = 0, the second segment's (i = 2) second sparkle (k = 1) stands at
                // 0.37 + 0.53 = 0.90 of the way.
                double drift = 0.86 * t + 0.37 * double(i - 1) + 0.53 * k;
                drift -= std::floor(drift);
                // The pulse is zero at both ends of the run, so a sparkle is smallest and faintest
                // when it jumps back to the start.
                const double pulse = std::sin(engine::PI * drift);
                const double radius = w * (0.1 + 0.1 * pulse);
                const double alpha = 0.18 + 0.6 * pulse;
                const Vector2 at = a + (b - a) * drift;
                p.disc(at, 2.1 * radius, Color(0.72, 0.88, 1.0, 0.16 * alpha));
                p.disc(at, radius, Color(1, 1, 1, alpha));
            }
        }
    }
}

void draw_melt(ui::ShapePainter& p, const LetterTraceChecker& c, double t) {
    const double fade = 1.0 - c.success_melt_progress();
    if (fade <= 0.02) return;
    const double w = c.trace_width();
    // The pulse swings the disc size between 0.56 and 1.0 at 22 radians per second, about 3.5
    // beats a second. The discs stay in place on the path while the fade thins them out.
    const double pulse = 0.78 + 0.22 * std::sin(0.022 * t * 1000.0);
    for (int i = 0; i < 24; ++i) {
        const Vector2 at = c.guide_point_at_fraction(i / 24.0);
        p.disc(at, 0.22 * w * pulse, Color(1, 1, 1, 0.78 * fade));
        p.disc(at, 0.42 * w * pulse, Color(0.7, 0.88, 1.0, 0.18 * fade));
    }
}

// Paints the path from its start up to `fraction` of its length. The walk uses the same 0.6-width
// cost for a dot and the same 0.01 px cut-off as guide_point_at_fraction, so the painted end and
// the hand placed by that function stay together.
void draw_guide_fraction(ui::ShapePainter& p, const LetterTraceChecker& c, double fraction) {
    const double w = c.trace_width();
    const double target = c.guide_total_length() * std::clamp(fraction, 0.0, 1.0);
    if (target <= 0.01) return;
    const Color core = with_alpha(TRACE_VALID_COLOR, TRACE_VALID_COLOR.a * 0.96);
    const Color glow = with_alpha(TRACE_GLOW_COLOR, TRACE_GLOW_COLOR.a * 0.96);
    double walked = 0.0;
    for (const auto& stroke : c.guide().guide_strokes) {
        if (stroke.size() == 1) {
            // A dot cannot be drawn in part: it appears whole as soon as the walk gets past
            // everything before it.
            if (walked < target) p.disc(stroke[0], w * 0.5, core);
            walked += 0.6 * w;
            if (walked >= target) return;
            continue;
        }
        for (size_t i = 1; i < stroke.size(); ++i) {
            const Vector2 a = stroke[i - 1], b = stroke[i];
            const double piece = a.distance_to(b);
            if (piece <= 0.01) continue;
            Vector2 end = b;
            const bool cut = walked + piece > target;
            // Only the piece that crosses the target is shortened. With pieces of 100 and 50 px
            // and a target of 120, the second is cut at (120 - 100) / 50 = 0.4. Skipping tiny
            // pieces above keeps this division away from zero.
            if (cut) end = a + (b - a) * ((target - walked) / piece);
            p.line(a, end, 1.6 * w, glow);
            p.line(a, end, w, core);
            p.disc(a, w * 0.5, core);
            if (cut) {
                p.disc(end, w * 0.5, core);
                return;
            }
            walked += piece;
        }
    }
}

void draw_tutorial(ui::ShapePainter& p, const LetterTraceChecker& c,
                   const std::shared_ptr<const engine::Texture>& hand) {
    const Vector2 size = c.size();
    const double s = std::min(size.x, size.y);
    // During the refusal wave the path is not painted. The hand swings 2.35 times sideways about
    // the control's centre, tilting up to 0.16 rad with the swing, and the trace progress is still
    // 0 when the wave ends.
    if (c.tutorial_show_no() && c.tutorial_elapsed() < TraceDemonstration::NO_DURATION) {
        const double u = c.tutorial_elapsed() / TraceDemonstration::NO_DURATION;
        const double wave = std::sin(engine::TAU * 2.35 * u);
        const Vector2 centre(size.x * 0.5 + wave * 0.1 * s,
                             size.y * 0.5 + 10.0 * std::sin(engine::TAU * u));
        draw_hand_at(p, hand, centre, std::clamp(0.2 * s, 92.0, 154.0), 0.16 * wave, 0.92);
        return;
    }
    const double fraction = c.tutorial_trace_progress();
    draw_guide_fraction(p, c, fraction);
    draw_hand_at(p, hand, c.guide_point_at_fraction(fraction), 3.2 * c.guide_bubble_radius(), 0.0,
                 0.88);
}

void draw_sparkle_bursts(ui::ShapePainter& p, const LetterTraceChecker& c) {
    const double r = c.guide_bubble_radius();
    for (const SparkleEffect& e : c.sparkle_effects()) {
        const double t = std::clamp(e.age / TraceEffects::SPARKLE_DURATION, 0.0, 1.0);
        const double a = 1.0 - t;
        for (int k = 0; k < 5; ++k) {
            // The double modulo keeps the step in 0..16 even for a negative seed: -5 becomes 12.
            // The stride of 3 gives five different directions, so seed 15 yields steps 15, 1, 4, 7
            // and 10.
            const int step = ((e.seed + 3 * k) % 17 + 17) % 17;
            const Vector2 dir = Vector2::from_angle(engine::TAU * step / 17.0);
            // Sparkles fly outward as t grows, and the factor with k sends each of the five a
            // little further than the one before.
            const Vector2 at = e.point + dir * (r * (0.14 + 0.58 * t) * (0.65 + 0.08 * k));
            p.disc(at, 0.1 * r, Color(1, 1, 1, 0.72 * a));
            p.disc(at, 0.18 * r, Color(0.72, 0.88, 1.0, 0.18 * a));
        }
    }
}

}  // namespace

int sparkle_count_for_segment(double length) {
    // Written as a negated test so that a NaN length also gives 0 instead of reaching the
    // conversion to int.
    if (!(length > 8.0)) return 0;
    // Lengths up to 92 px carry one sparkle, 100 px gives ceil(1.09) = 2, and anything above 184
    // px stays at 3.
    return std::clamp(int(std::ceil(length / 92.0)), 1, 3);
}

void draw_letter_trace(ui::ShapePainter& p, LetterTraceChecker& c,
                       const std::shared_ptr<const engine::Texture>& hand, double clock_seconds,
                       TraceLayers layers) {
    // The demonstration layer paints nothing but the hand and its path, so it can be redrawn alone
    // while the other layer stays as it is.
    if (layers == TraceLayers::Demonstration) {
        if (c.tutorial_active()) draw_tutorial(p, c, hand);
        return;
    }
    if (c.reference_path_visible()) draw_reference(p, c);
    if (c.guided_trace_mode() && c.trace_enabled() && !c.success_melt_active())
        draw_guides(p, c, hand);
    draw_strokes(p, c, clock_seconds);
    if (c.success_melt_active()) draw_melt(p, c, clock_seconds);
    // In a single pass the sparkle bursts still land on top of the demonstration.
    // AllButDemonstration must leave it out here, or it would be painted on both layers.
    if (layers == TraceLayers::All && c.tutorial_active()) draw_tutorial(p, c, hand);
    draw_sparkle_bursts(p, c);
}

}  // namespace pelko::letters
