/*
 * Collects pointer strokes in pixels and measures them. begin opens a stroke and makes it current,
 * and keep appends to that one, so keep needs a begin after the last clear or end.
 */
#include "game/minigames/letters/letter_trace_strokes.h"

namespace pelko::letters {

using engine::Vector2;

void TraceStrokes::clear() {
    strokes_.clear();
    current_ = -1;
    drawing = false;
}

void TraceStrokes::begin() {
    strokes_.emplace_back();
    current_ = int(strokes_.size()) - 1;
}

void TraceStrokes::keep(Vector2 q, Vector2 last) {
    auto& stroke = strokes_[size_t(current_)];
    // With `last` at (0, 0), the point (3, 2) is too near and dropped, while (0, 4) is kept.
    if (stroke.empty() || q.distance_to(last) >= MIN_POINT_DISTANCE) stroke.push_back(q);
}

double TraceStrokes::drawn_length() const {
    double total = 0.0;
    // Gaps between strokes do not count, and a one-point stroke adds 0.
    for (const auto& s : strokes_)
        for (size_t i = 1; i < s.size(); ++i) total += s[i - 1].distance_to(s[i]);
    return total;
}

int TraceStrokes::stored_point_count() const {
    int n = 0;
    for (const auto& s : strokes_) n += int(s.size());
    return n;
}

std::vector<Vector2> TraceStrokes::all_points() const {
    std::vector<Vector2> all;
    for (const auto& s : strokes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void TraceStrokes::scale(engine::Vector2 k) {
    for (auto& stroke : strokes_)
        for (engine::Vector2& p : stroke) p = {p.x * k.x, p.y * k.y};
}

}  // namespace pelko::letters
