/*
 * Keeps the running state of both checks, while the caller supplies geometry and sizes on each
 * call. Guided progress is tested with reaches_next and then moved on with pop_next, one bubble at
 * a time. Free fill needs build_targets before cover, since only target cells are ever marked.
 * Both work on pointer segments rather than single points, so fast movement does not skip over
 * anything.
 */
#include "game/minigames/letters/letter_trace_progress.h"

#include <algorithm>
#include <cmath>

#include "game/minigames/letters/letter_trace_measures.h"

namespace pelko::letters {

using engine::Vector2;

void GuidedTraceProgress::reset() {
    popped_.clear();
    next_ = 0;
    travel_ = 0.0;
}

// Adds the current segment to the stored travel without storing it. The index must be in range,
// which reaches_next checks first.
bool GuidedTraceProgress::can_be_hit_now(const LetterGuide& guide, double segment_length,
                                         bool first_point) const {
    const GuideBubble& b = guide.guide_bubbles[size_t(next_)];
    // A bubble with point_index 0 needs no travel, so the press itself can pop it.
    if (b.point_index == 0) return true;
    if (first_point) return false;
    double needed = MIN_TRAVEL;
    if (next_ > 0) {
        const GuideBubble& prev = guide.guide_bubbles[size_t(next_ - 1)];
        if (prev.stroke_index == b.stroke_index)
            needed =
                std::min(MIN_TRAVEL, std::max(4.0, 0.8 * prev.hit_point.distance_to(b.hit_point)));
    }
    return travel_ + segment_length >= needed;
}

bool GuidedTraceProgress::reaches_next(const LetterGuide& guide, double hit_radius, Vector2 o,
                                       Vector2 q, bool first_point) const {
    if (next_ >= int(guide.guide_bubbles.size())) return false;
    const GuideBubble& b = guide.guide_bubbles[size_t(next_)];
    if (guide_segment_distance(b.hit_point, o, q) > hit_radius) return false;
    return can_be_hit_now(guide, o.distance_to(q), first_point);
}

int GuidedTraceProgress::pop_next() {
    const int index = next_;
    popped_.insert(index);
    next_ = index + 1;
    travel_ = 0.0;
    return index;
}

FreeFillProgress::Cell FreeFillProgress::cell_of(Vector2 p, double c) {
    // Floor, unlike a plain cast, keeps points just left of or above the control out of cell 0.
    return {int(std::floor(p.x / c)), int(std::floor(p.y / c))};
}

void FreeFillProgress::drop_targets() {
    targets_.clear();
    targets_built_ = false;
}

void FreeFillProgress::build_targets(const LetterGuide& guide, double c, double r, Vector2 size) {
    targets_.clear();
    targets_built_ = true;
    auto consider = [&](Vector2 a, Vector2 b, bool dot) {
        // Only cells in the segment's bounding box, widened by r, are tested. The set merges cells
        // shared by neighbouring segments.
        int i0 = int(std::floor((std::min(a.x, b.x) - r) / c));
        int i1 = int(std::floor((std::max(a.x, b.x) + r) / c));
        int j0 = int(std::floor((std::min(a.y, b.y) - r) / c));
        int j1 = int(std::floor((std::max(a.y, b.y) + r) / c));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                Vector2 centre{(i + 0.5) * c, (j + 0.5) * c};
                if (centre.x < 0.0 || centre.x > size.x || centre.y < 0.0 || centre.y > size.y)
                    continue;
                double d = dot ? centre.distance_to(a) : guide_segment_distance(centre, a, b);
                if (d <= r) targets_.insert({i, j});
            }
    };
    for (const auto& s : guide.guide_strokes) {
        if (s.size() == 1) consider(s[0], s[0], true);
        for (size_t i = 1; i < s.size(); ++i) consider(s[i - 1], s[i], false);
    }
}

void FreeFillProgress::cover(Vector2 o, Vector2 q, bool stroke_empty, double c, double brush) {
    // Steps are at most 0.42 of a cell, or 7 px if that is more. With c = 20 a 50 px segment takes
    // ceil(50 / 8.4) = 6 steps. At least one step keeps the division valid when o equals q.
    int n = std::max(1, int(std::ceil(o.distance_to(q) / std::max(0.42 * c, 7.0))));
    // Within a stroke, o was already stamped as the end of the previous segment, so only a new
    // stroke starts at k = 0.
    for (int k = stroke_empty ? 0 : 1; k <= n; ++k) {
        Vector2 p = o + (q - o) * (double(k) / n);
        int i0 = int(std::floor((p.x - brush) / c)), i1 = int(std::floor((p.x + brush) / c));
        int j0 = int(std::floor((p.y - brush) / c)), j1 = int(std::floor((p.y + brush) / c));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                if (!targets_.count({i, j})) continue;
                if (Vector2{(i + 0.5) * c, (j + 0.5) * c}.distance_to(p) <= brush)
                    covered_.insert({i, j});
            }
    }
}

}  // namespace pelko::letters
