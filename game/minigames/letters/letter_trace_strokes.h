#pragma once
// The child's strokes as pointer input leaves them: one list of points per press, points at
// least MIN_POINT_DISTANCE apart, and whether a press is drawing now.
#include <vector>

#include "engine/core/math.h"

namespace pelko::letters {

class TraceStrokes {
  public:
    static constexpr double MIN_POINT_DISTANCE = 4.0;  ///< px between stored points

    /// Forgets every stroke and ends any press.
    void clear();
    /// Opens a new, empty stroke as the current one.
    void begin();
    /// The press ended: later points open a new stroke.
    void end() { current_ = -1; }
    bool has_current() const { return current_ >= 0 && current_ < int(strokes_.size()); }
    /// Only with has_current().
    const std::vector<engine::Vector2>& current() const { return strokes_[size_t(current_)]; }
    /// Keeps `q` on the current stroke when it is the first point or far enough from `last`.
    void keep(engine::Vector2 q, engine::Vector2 last);

    /// Moves every stored point to a control resized by `k` on each axis.
    void scale(engine::Vector2 k);

    double drawn_length() const;
    int stored_point_count() const;
    /// Every stored point, strokes in order.
    std::vector<engine::Vector2> all_points() const;

    const std::vector<std::vector<engine::Vector2>>& strokes() const { return strokes_; }
    int current_index() const { return current_; }

    /// A press is drawing (pointer down on an enabled control).
    bool drawing = false;

  private:
    std::vector<std::vector<engine::Vector2>> strokes_;
    int current_ = -1;
};

}  // namespace pelko::letters
