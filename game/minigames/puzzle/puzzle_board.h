#pragma once
// The pieces of one split, the board cells and the tray slots: creating, laying out,
// dragging, snapping and the completion test. Rectangles are in screen pixels; the screen
// mirrors each piece's rectangle and tilt onto its control.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace pelko::puzzle {

/// Largest snapping distance as a share of the cell's larger side.
inline constexpr double SNAP_DISTANCE_RATIO = 0.54;
/// Largest tray tilt either way (degrees).
inline constexpr double TRAY_MAX_TILT_DEGREES = 6.0;

/// One piece; it shows region `piece_index` of the puzzle picture.
struct PuzzlePiece {
    int piece_index = 0;            ///< its own cell
    bool placed = false;            ///< lies on a board cell
    int target_index = -1;          ///< the cell it lies on, -1 while not placed
    engine::Rect2 rect;             ///< untilted rectangle on screen
    double rotation_degrees = 0.0;  ///< tilt about its centre
};

/// What the completion test found.
enum class PuzzleCompletion {
    Incomplete,  ///< a piece is still loose, or the round was already solved
    WrongShape,  ///< every cell filled, at least one wrongly
    Solved,      ///< every piece on its own cell
};

/// What a drop did, for the screen's status line and the optional timing.
struct PuzzleDropOutcome {
    bool placed = false;       ///< snapped onto a cell (else back to the tray)
    bool wrong_cell = false;   ///< snapped onto a cell that is not its own
    int displaced_piece = -1;  ///< the piece that lay on that cell and went back to the tray
    PuzzleCompletion completion = PuzzleCompletion::Incomplete;
};

class PuzzleBoard {
  public:
    /// Forgets every piece, cell, slot, jitter, tilt and the drag; not solved any more.
    void clear();
    /// Makes columns x rows pieces, draws each piece's jitter (x, y) and tilt (none under
    /// the mobile profile), then shuffles the tray order. Sizes below 1 give no pieces.
    void create_pieces(int columns, int rows, engine::Random& random, bool mobile_profile);
    /// Rebuilds the cells on the board and puts every piece on its cell or in its tray slot.
    void relayout(const engine::Rect2& board, const engine::Rect2& tray);
    /// Lays out again with the last board and tray.
    void relayout() { relayout(board_, tray_); }

    /// Starts dragging a piece; ignored once solved or for a bad index.
    bool begin_drag(int piece, engine::Vector2 pointer);
    /// Moves the dragged piece so that the grab point follows the pointer.
    void move_drag(engine::Vector2 pointer);
    /// Drops the dragged piece: snaps it or sends it back to the tray.
    PuzzleDropOutcome finish_drag();

    /// The cell whose centre is nearest the piece's centre, within reach; else -1.
    int nearest_target_index(int piece) const;
    /// The piece placed on the cell other than `skip`, or -1.
    int piece_on_target(int cell, int skip = -1) const;
    /// The completion rule; marks the round solved when every piece is home.
    PuzzleCompletion check_complete();
    /// Picture region of a piece for a picture of the given size (fractional for a picture
    /// whose sides are not multiples of the grid).
    engine::Rect2 piece_region(int piece, engine::Vector2 picture_size) const;

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int piece_count() const { return int(pieces_.size()); }
    const std::vector<PuzzlePiece>& pieces() const { return pieces_; }
    const std::vector<engine::Rect2>& targets() const { return targets_; }
    const std::vector<int>& tray_order() const { return tray_order_; }
    const std::vector<engine::Vector2>& tray_jitter() const { return tray_jitter_; }
    const std::vector<double>& tray_rotation() const { return tray_rotation_; }
    int dragging_piece() const { return dragging_; }
    engine::Vector2 drag_offset() const { return drag_offset_; }
    bool puzzle_finished() const { return finished_; }
    /// Tray columns of the last layout.
    int tray_columns() const { return tray_columns_; }

    /// Test hook: places a piece on a cell as a drop would, without the snap distance.
    PuzzleDropOutcome drop_on_cell(int piece, int cell);

  private:
    PuzzleDropOutcome place_on(int piece, int cell);
    bool valid_piece(int piece) const { return piece >= 0 && piece < int(pieces_.size()); }

    int columns_ = 0;
    int rows_ = 0;
    std::vector<PuzzlePiece> pieces_;
    std::vector<engine::Rect2> targets_;
    std::vector<int> tray_order_;
    std::vector<engine::Vector2> tray_jitter_;
    std::vector<double> tray_rotation_;
    int dragging_ = -1;
    engine::Vector2 drag_offset_;
    bool finished_ = false;
    engine::Rect2 board_;
    engine::Rect2 tray_;
    int tray_columns_ = 1;
};

}  // namespace pelko::puzzle
