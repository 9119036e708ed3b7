/*
 * Turns the visit's stage and capture counts into the kraken's next due point, its difficulty, its
 * costs and the places of its tap circles. start_visit sets stage 0; schedule_next then moves both
 * gates on, and the stage too when the kraken was repelled. The other methods are const and read
 * the stage as it stands, so their answers can change after schedule_next.
 */
#include "game/minigames/aquarium/aquarium_kraken_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelko::aquarium {

int AquariumKrakenSchedule::max_stage() const {
    return std::max(s_.kraken_max_taps - s_.kraken_min_taps, 0);
}

// With the default settings stage 0 gives 40, stage 1 gives 80 and the last stage, 7, gives 320.
int AquariumKrakenSchedule::capture_gate_for_stage(int st) const {
    return std::max(s_.kraken_first_stage_capture_gate, 1) +
           std::max(st, 0) * std::max(s_.kraken_stage_capture_step, 1);
}

// Takes the larger of two ratios, so many captures raise the difficulty even at a low stage. With
// the defaults, stage 2 gives 2/7, about 0.29, while 320 captures give 0.65 and win.
double AquariumKrakenSchedule::difficulty_ratio(int session_captures) const {
    int m = std::max(s_.kraken_max_taps - s_.kraken_min_taps, 1);
    double by_stage = engine::clamp_safe(double(stage) / m, 0.0, 1.0);
    double by_captures = engine::clamp_safe(
        0.65 * double(session_captures) / double(capture_gate_for_stage(m)), 0.0, 1.0);
    return engine::clamp_safe(std::max(by_stage, by_captures), 0.0, 1.0);
}

int AquariumKrakenSchedule::required_taps() const {
    int lo = s_.kraken_min_taps;
    return engine::clamp_safe(s_.kraken_min_taps + stage, lo, std::max(s_.kraken_max_taps, lo));
}

double AquariumKrakenSchedule::approach_duration(int session_captures) const {
    return engine::lerp(s_.kraken_base_approach_time, s_.kraken_min_approach_time,
                        difficulty_ratio(session_captures));
}

int AquariumKrakenSchedule::tap_cost() const {
    return std::max(s_.kraken_tap_cost_fish, 1);
}

bool AquariumKrakenSchedule::has_capture_quality(int captures, int escapes) const {
    int attempts = captures + escapes;
    if (attempts <= 0) return false;
    // Strictly greater: at a ratio of 0.8, 8 catches in 10 attempts fail and 9 pass.
    return double(captures) / attempts >
           engine::clamp_safe(s_.kraken_min_capture_quality_ratio, 0.0, 1.0);
}

double AquariumKrakenSchedule::hitbox_size(double d) const {
    return std::max(engine::lerp(std::max(s_.kraken_hitbox_base_size, 1.0),
                                 std::max(s_.kraken_hitbox_min_size, 1.0), d),
                    24.0);
}

double AquariumKrakenSchedule::hitbox_min_distance(double d) const {
    return engine::lerp(0.45 * s_.kraken_hitbox_min_distance, 1.35 * s_.kraken_hitbox_min_distance,
                        d);
}

int AquariumKrakenSchedule::arrival_penalty() const {
    // Grows with the taps required: 3 taps add round(1.35) = 1 to the default 12, so 13 fish.
    return std::max(s_.kraken_failure_fish_penalty + int(std::lround(0.45 * required_taps())), 1);
}

void AquariumKrakenSchedule::start_visit(int64_t lifetime_captures) {
    stage = 0;
    next_session_capture_at = capture_gate_for_stage(0);
    schedule_next(false, 0, lifetime_captures);
}

int64_t AquariumKrakenSchedule::schedule_next(bool repelled, int session_captures,
                                              int64_t lifetime_captures) {
    if (repelled) {
        // The stage rises before the gate is read, so with the defaults a first win at 45 captures
        // gives max(80, 45 + 40) = 85.
        stage = std::min(stage + 1, max_stage());
        next_session_capture_at =
            std::max(capture_gate_for_stage(stage),
                     session_captures + std::max(s_.kraken_stage_capture_step, 1));
    } else {
        next_session_capture_at =
            std::max(capture_gate_for_stage(stage),
                     session_captures + std::max(s_.kraken_retry_capture_gap, 1));
    }
    // The lifetime gate lies as far ahead as the session gate: 40 captures to go from a total of
    // 500 gives 540.
    next_capture_at =
        lifetime_captures + std::max<int64_t>(next_session_capture_at - session_captures, 1);
    return next_capture_at;
}

std::vector<engine::Vector2> AquariumKrakenSchedule::place_circles(int count, double s, double d,
                                                                   const engine::Rect2& area,
                                                                   engine::Random& rng) const {
    std::vector<engine::Vector2> placed;
    double margin = std::max(s_.kraken_hitbox_margin, 0.62 * s);
    double x0 = area.position.x + margin, x1 = area.end().x - margin;
    double y0 = area.position.y + margin, y1 = area.end().y - margin;
    // An area narrower than its two margins would reverse the range, so the circles share its
    // centre line instead.
    if (x1 < x0) x0 = x1 = area.center().x;
    if (y1 < y0) y0 = y1 = area.center().y;
    double spacing = hitbox_min_distance(d);
    auto nearest = [&](engine::Vector2 p) {
        double best = std::numeric_limits<double>::max();
        for (engine::Vector2 q : placed) best = std::min(best, p.distance_to(q));
        return best;
    };
    auto draw = [&] { return engine::Vector2(rng.randf_range(x0, x1), rng.randf_range(y0, y1)); };
    for (int i = 0; i < count; ++i) {
        engine::Vector2 best = draw();
        bool taken = nearest(best) >= spacing;
        // Up to 18 redraws seek a spot with full spacing; failing that, the draw farthest from its
        // nearest neighbour stays, so a crowded area still yields `count` circles.
        for (int k = 0; k < 18 && !taken; ++k) {
            engine::Vector2 c = draw();
            double dist = nearest(c);
            if (dist >= spacing) {
                best = c;
                taken = true;
            } else if (dist > nearest(best)) {
                best = c;
            }
        }
        placed.push_back(best);
    }
    return placed;
}

}  // namespace pelko::aquarium
