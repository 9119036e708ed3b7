#pragma once
// Stroke geometry of every letter the tracing game offers, and the guide derived from it
// for a control of a given size.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/minigames/letters/anchor_strokes.h"
#include "game/minigames/letters/letter_trace_shape.h"

namespace pelko::letters {

/// The guide of one letter at one control size.
struct LetterGuide {
    std::vector<std::vector<engine::Vector2>> guide_strokes;  ///< densified, in pixels
    std::vector<engine::Vector2> guide_points;                ///< every guide point, flat
    std::vector<GuideBubble> guide_bubbles;                   ///< one per anchor point
};

class LetterGeometry {
  public:
    /// The built-in table for "A".."Z"; empty for any other value.
    static AnchorStrokes table_strokes(const std::string& letter);
    /// Picture coordinates (centred square of side min(w, h)) to ratios of the control.
    static engine::Vector2 image_uv_to_ratio(engine::Vector2 uv, engine::Vector2 size);
    /// The geometry of a trimmed, upper-cased value by the source order (digraph
    /// composition, Ç, Ë, authored shape, table, fallback diagonal).
    static AnchorStrokes guide_anchor_strokes_for_letter(const std::string& value,
                                                         engine::Vector2 size,
                                                         const LetterShapeRoot* shapes);
    /// Two characters side by side in the centred square.
    static AnchorStrokes compound_letter_strokes(const std::string& value, engine::Vector2 size,
                                                 const LetterShapeRoot* shapes);
    /// Each anchor segment cut into 1 to 4 equal pieces (0.18 ratio units each at most).
    static AnchorStrokes densify_anchor_strokes(const AnchorStrokes& strokes);
    /// One bubble per anchor point, numbered from 1, in pixels of `size`.
    static std::vector<GuideBubble> build_guide_bubbles(const AnchorStrokes& strokes,
                                                        engine::Vector2 size);
    /// The whole guide of `letter` for a control of `size`.
    static LetterGuide build_guide(const std::string& letter, engine::Vector2 size,
                                   const LetterShapeRoot* shapes);
};

}  // namespace pelko::letters
