#pragma once
// Status lines of the puzzle: localisation key and French fallback.
#include <string_view>

namespace pelko::puzzle {

/// One status text.
struct PuzzleStatusText {
    std::string_view key;       ///< localisation key
    std::string_view fallback;  ///< French text without the text service
};

/// No picture can be found at all.
inline constexpr PuzzleStatusText STATUS_NO_IMAGES{"puzzle.no_images",
                                                   "Ajoute des images pour le puzzle."};
/// The item's picture is missing or does not load.
inline constexpr PuzzleStatusText STATUS_IMAGE_MISSING{"puzzle.image_missing",
                                                       "Image introuvable."};
/// A piece dropped on a cell that is not its own.
inline constexpr PuzzleStatusText STATUS_FUNNY_SHAPE{"puzzle.funny_shape", "Forme rigolote !"};
/// Every cell filled, at least one wrongly.
inline constexpr PuzzleStatusText STATUS_WEIRD_SHAPE{"puzzle.weird_shape", "Forme bizarre !"};
/// Solved; shown as a plain text, taken once.
inline constexpr PuzzleStatusText STATUS_BRAVO{"common.bravo", "Bravo !"};
/// Round time ran out (optional timing only).
inline constexpr PuzzleStatusText STATUS_KEEP_PLAYING{"puzzle.keep_playing",
                                                      "Continue tranquillement"};

/// The status a drop leaves, or null when the status line stays as it is.
constexpr const PuzzleStatusText* status_for_drop(bool wrong_cell, bool every_cell_filled_wrongly) {
    if (every_cell_filled_wrongly) return &STATUS_WEIRD_SHAPE;
    if (wrong_cell) return &STATUS_FUNNY_SHAPE;
    return nullptr;
}

}  // namespace pelko::puzzle
