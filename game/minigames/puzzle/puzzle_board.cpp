/*
 * Keeps the state of one jigsaw round: which piece lies on which cell, where the loose ones sit in
 * the tray, what is being dragged and whether the round is solved. Pieces are created first and
 * laid out second, because the cells do not exist until relayout has run and a drop before that
 * finds no target. A drag runs from begin_drag through move_drag to finish_drag, which either
 * sends the piece back to the tray or hands it to place_on, where the layout is renewed and
 * completion tested. Jitter and tilt are indexed by piece, whereas the tray order maps a slot to a
 * piece.
 */
#include "game/minigames/puzzle/puzzle_board.h"

#include <algorithm>
#include <cmath>

#include "game/minigames/puzzle/puzzle_tray.h"

namespace pelko::puzzle {

// The last board and tray rectangles are kept, so the relayout without arguments still has them.
void PuzzleBoard::clear() {
    columns_ = rows_ = 0;
    pieces_.clear();
    targets_.clear();
    tray_order_.clear();
    tray_jitter_.clear();
    tray_rotation_.clear();
    dragging_ = -1;
    drag_offset_ = {};
    finished_ = false;
}

void PuzzleBoard::create_pieces(int columns, int rows, engine::Random& random,
                                bool mobile_profile) {
    clear();
    // The old round is already cleared at this point, so a refused size leaves an empty board. The
    // upper limit allows 64 x 64 = 4096 pieces.
    if (columns < 1 || rows < 1 || columns > 64 || rows > 64) return;
    columns_ = columns;
    rows_ = rows;
    const int n = columns * rows;
    for (int i = 0; i < n; ++i) {
        PuzzlePiece p;
        p.piece_index = i;
        pieces_.push_back(p);
        tray_order_.push_back(i);
        // Jitter is kept as a share from -1 to 1 and scaled during layout, so a piece keeps its
        // place in the slot when the window changes size. The order of the draws decides which
        // board a given seed produces.
        double jx = random.randf_range(-1.0, 1.0);
        double jy = random.randf_range(-1.0, 1.0);
        tray_jitter_.push_back({jx, jy});
        tray_rotation_.push_back(
            mobile_profile ? 0.0
                           : random.randf_range(-TRAY_MAX_TILT_DEGREES, TRAY_MAX_TILT_DEGREES));
    }
    shuffle_tray_order(tray_order_, random);
}

void PuzzleBoard::relayout(const engine::Rect2& board, const engine::Rect2& tray) {
    board_ = board;
    tray_ = tray;
    targets_.clear();
    if (pieces_.empty()) return;
    // Pieces exist only when both grid sizes are at least 1, so neither division meets a zero.
    const engine::Vector2 cell(board.size.x / columns_, board.size.y / rows_);
    for (int i = 0; i < int(pieces_.size()); ++i) {
        targets_.push_back(engine::Rect2(
            board.position + engine::Vector2((i % columns_) * cell.x, (i / columns_) * cell.y),
            cell));
    }
    TrayLayout layout = tray_layout_for_piece_count(int(pieces_.size()), cell, tray.size);
    tray_columns_ = std::max(layout.columns, 1);
    const engine::Vector2 size = layout.piece;
    const engine::Vector2 max_jitter(tray_max_jitter(size.x), tray_max_jitter(size.y));
    for (int s = 0; s < int(tray_order_.size()); ++s) {
        PuzzlePiece& p = pieces_[size_t(tray_order_[size_t(s)])];
        // A placed piece still uses up its slot number, so the loose pieces stay where they are
        // when one leaves the tray.
        if (p.placed) {
            p.rect = targets_[size_t(p.target_index)];
            p.rotation_degrees = 0.0;
            continue;
        }
        // Slots fill row by row: with 3 tray columns, slot 4 lies in column 1 of row 1, both
        // counted from zero.
        engine::Vector2 slot =
            tray.position + engine::Vector2((s % tray_columns_) * (size.x + TRAY_GAP),
                                            (s / tray_columns_) * (size.y + TRAY_GAP));
        engine::Vector2 corner = slot + tray_jitter_[size_t(p.piece_index)] * max_jitter;
        // max before min: a piece larger than the tray keeps to the tray's left/top edge.
        corner.x = std::max(std::min(corner.x, tray.end().x - size.x), tray.position.x);
        corner.y = std::max(std::min(corner.y, tray.end().y - size.y), tray.position.y);
        p.rect = engine::Rect2(corner, size);
        p.rotation_degrees = tray_rotation_[size_t(p.piece_index)];
    }
}

bool PuzzleBoard::begin_drag(int piece, engine::Vector2 pointer) {
    if (finished_ || !valid_piece(piece)) return false;
    PuzzlePiece& p = pieces_[size_t(piece)];
    p.placed = false;
    p.target_index = -1;
    dragging_ = piece;
    const engine::Rect2& r = p.rect;
    // The caller may have hit a tilted corner that lies outside the upright rectangle. The piece
    // is then held by its centre, at (40, 30) for a size of 80 x 60.
    bool inside = pointer.x >= r.position.x && pointer.y >= r.position.y &&
                  pointer.x <= r.end().x && pointer.y <= r.end().y;
    drag_offset_ = inside ? pointer - r.position : r.size * 0.5;
    p.rotation_degrees = 0.0;
    return true;
}

void PuzzleBoard::move_drag(engine::Vector2 pointer) {
    if (!valid_piece(dragging_)) return;
    pieces_[size_t(dragging_)].rect.position = pointer - drag_offset_;
}

PuzzleDropOutcome PuzzleBoard::finish_drag() {
    PuzzleDropOutcome out;
    if (!valid_piece(dragging_)) return out;
    int piece = dragging_;
    dragging_ = -1;
    int cell = nearest_target_index(piece);
    if (cell < 0) {
        // Back to the tray: unplaced, every piece laid out again.
        pieces_[size_t(piece)].placed = false;
        pieces_[size_t(piece)].target_index = -1;
        relayout();
        return out;
    }
    return place_on(piece, cell);
}

PuzzleDropOutcome PuzzleBoard::drop_on_cell(int piece, int cell) {
    if (finished_ || !valid_piece(piece) || cell < 0 || cell >= int(targets_.size())) return {};
    PuzzlePiece& p = pieces_[size_t(piece)];
    p.placed = false;
    p.target_index = -1;
    if (dragging_ == piece) dragging_ = -1;
    return place_on(piece, cell);
}

PuzzleDropOutcome PuzzleBoard::place_on(int piece, int cell) {
    PuzzleDropOutcome out;
    // The old occupant is evicted first, so that a cell never holds two pieces. Its slot in the
    // tray order is unchanged, and the relayout below takes it back there.
    int other = piece_on_target(cell, piece);
    if (other >= 0) {
        pieces_[size_t(other)].placed = false;
        pieces_[size_t(other)].target_index = -1;
        out.displaced_piece = other;
    }
    PuzzlePiece& p = pieces_[size_t(piece)];
    p.placed = true;
    p.target_index = cell;
    p.rect = targets_[size_t(cell)];
    p.rotation_degrees = 0.0;
    out.placed = true;
    out.wrong_cell = cell != p.piece_index;
    relayout();
    out.completion = check_complete();
    return out;
}

int PuzzleBoard::nearest_target_index(int piece) const {
    if (!valid_piece(piece) || targets_.empty()) return -1;
    engine::Vector2 centre = pieces_[size_t(piece)].rect.center();
    int best = -1;
    double best_distance = 0.0;
    for (int i = 0; i < int(targets_.size()); ++i) {
        double d = centre.distance_to(targets_[size_t(i)].center());
        if (best < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    const engine::Rect2& cell = targets_[size_t(best)];
    // Distance runs from centre to centre: a 100 x 80 cell catches pieces up to 54 px away. On a
    // tie the lower cell index wins.
    double reach = SNAP_DISTANCE_RATIO * std::max(cell.size.x, cell.size.y);
    return best_distance <= reach ? best : -1;
}

int PuzzleBoard::piece_on_target(int cell, int skip) const {
    for (const PuzzlePiece& p : pieces_)
        if (p.piece_index != skip && p.placed && p.target_index == cell) return p.piece_index;
    return -1;
}

PuzzleCompletion PuzzleBoard::check_complete() {
    // Once solved, later calls answer Incomplete, so Solved is reported a single time per round.
    if (finished_ || pieces_.empty()) return PuzzleCompletion::Incomplete;
    bool all_home = true;
    for (const PuzzlePiece& p : pieces_) {
        if (!p.placed) return PuzzleCompletion::Incomplete;
        if (p.target_index != p.piece_index) all_home = false;
    }
    if (!all_home) return PuzzleCompletion::WrongShape;
    finished_ = true;
    return PuzzleCompletion::Solved;
}

engine::Rect2 PuzzleBoard::piece_region(int piece, engine::Vector2 picture_size) const {
    if (!valid_piece(piece) || columns_ < 1 || rows_ < 1) return {};
    // A 1000 x 600 picture cut 4 x 3 has regions of 250 x 200, and piece 5 starts at (250, 200).
    engine::Vector2 region(picture_size.x / columns_, picture_size.y / rows_);
    return engine::Rect2(
        engine::Vector2((piece % columns_) * region.x, (piece / columns_) * region.y), region);
}

}  // namespace pelko::puzzle
