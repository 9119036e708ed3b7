#pragma once
// The two running checks of a trace. Guided: the guide bubbles popped in order, each only
// after some travel since the last one. Free fill: the grid cells along the path that the
// brush has covered.
#include <set>
#include <utility>

#include "engine/core/math.h"
#include "game/minigames/letters/letter_geometry.h"

namespace pelko::letters {

class GuidedTraceProgress {
  public:
    static constexpr double MIN_TRAVEL = 24.0;  ///< px between guide bubbles

    void reset();
    /// True when segment o-q reaches the next bubble and enough travel lies behind it.
    bool reaches_next(const LetterGuide& guide, double hit_radius, engine::Vector2 o,
                      engine::Vector2 q, bool first_point) const;
    /// Marks the next bubble popped and restarts the travel; answers its index.
    int pop_next();
    void add_travel(double distance) { travel_ += distance; }

    const std::set<int>& popped() const { return popped_; }
    int next() const { return next_; }
    double travel() const { return travel_; }

  private:
    bool can_be_hit_now(const LetterGuide& guide, double segment_length, bool first_point) const;

    std::set<int> popped_;
    int next_ = 0;
    double travel_ = 0.0;
};

class FreeFillProgress {
  public:
    using Cell = std::pair<int, int>;
    static constexpr double REQUIRED_COVERAGE = 0.9;

    static Cell cell_of(engine::Vector2 p, double cell_size);

    /// The cells whose centre lies within `radius` of the path (and inside the control).
    void build_targets(const LetterGuide& guide, double cell_size, double radius,
                       engine::Vector2 size);
    /// Targets must be built again before they are read.
    void drop_targets();
    bool targets_built() const { return targets_built_; }
    const std::set<Cell>& targets() const { return targets_; }

    /// Covers the target cells the brush touches along o-q (from o itself on a new stroke).
    void cover(engine::Vector2 o, engine::Vector2 q, bool stroke_empty, double cell_size,
               double brush_radius);
    void clear_covered() { covered_.clear(); }
    const std::set<Cell>& covered() const { return covered_; }
    bool covers(engine::Vector2 p, double cell_size) const {
        return covered_.count(cell_of(p, cell_size)) > 0;
    }

  private:
    bool targets_built_ = false;
    std::set<Cell> targets_;
    std::set<Cell> covered_;
};

}  // namespace pelko::letters
