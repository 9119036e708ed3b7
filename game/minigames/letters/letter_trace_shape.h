#pragma once
// An authored letter shape: a scene author places point nodes over the letter picture;
// the tracing control asks it for the strokes in ratios of its own size.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "game/minigames/letters/anchor_strokes.h"

namespace pelko::letters {

/// A plain node under a shape: a stroke (its children are points) or a point.
struct LetterShapeNode {
    std::string name;                   ///< node name
    std::optional<std::string> letter;  ///< its `letter` property, when it has one
    bool positioned = true;             ///< a 2D node or interface control (has a position)
    engine::Vector2 position;           ///< position relative to its parent
    std::vector<LetterShapeNode> children;
};

class LetterTraceShape {
  public:
    /// Name of the child sprite that shows the letter picture; never a stroke or point.
    static constexpr const char* EDITOR_BACKGROUND_NODE_NAME = "LetterBackground";
    /// Draw order of that sprite behind the preview.
    static constexpr int EDITOR_BACKGROUND_Z_INDEX = -100;
    static constexpr engine::Color EDITOR_LINE_COLOR{0.18, 0.5, 1.0, 0.72};
    static constexpr engine::Color EDITOR_POINT_COLOR{1.0, 0.82, 0.18, 0.92};
    static constexpr engine::Color EDITOR_POINT_OUTLINE{0.12, 0.08, 0.04, 0.72};

    std::string name;                                    ///< node name, used when `letter` is empty
    std::string letter = "A";                            ///< the letter it defines
    bool points_are_normalized = false;                  ///< points are already ratios
    engine::Vector2 design_canvas_size{1224.0, 592.0};   ///< size the points were placed on
    bool show_editor_preview = true;                     ///< editor only
    bool show_letter_background = true;                  ///< editor only
    double letter_background_alpha = 0.46;               ///< editor only, 0..1
    std::string letter_texture_root = "assets/Lettres";  ///< folder of letter pictures
    std::array<std::vector<engine::Vector2>, 6> packed_strokes;  ///< `stroke_1` .. `stroke_6`
    std::vector<LetterShapeNode> children;                       ///< strokes (or points) as nodes

    /// The strokes in ratios of `canvas_size`; empty when the shape has no point.
    AnchorStrokes anchor_strokes(engine::Vector2 canvas_size) const;
    /// The letter this shape answers for: `letter` trimmed and upper-cased, else its name.
    std::string matched_letter() const;
    /// Path of the letter picture shown behind the editor preview; empty without a letter.
    std::string letter_texture_path() const;

  private:
    engine::Vector2 convert(engine::Vector2 p, engine::Vector2 canvas_size) const;
};

/// The children of the shapes root: authored shapes or plain nodes read by the control.
using LetterShapeRootChild = std::variant<LetterTraceShape, LetterShapeNode>;
using LetterShapeRoot = std::vector<LetterShapeRootChild>;

/// Strokes read from a plain node the way a shape reads its children, positions divided by
/// the control's size and clamped (negative coordinates clamp to 0 here).
AnchorStrokes read_plain_shape_node(const LetterShapeNode& node, engine::Vector2 canvas_size);

/// The authored strokes for `letter` under `root` (first matching child), cleaned; empty
/// when none matches or the match yields no point.
AnchorStrokes authored_letter_strokes(const LetterShapeRoot& root, const std::string& letter,
                                      engine::Vector2 canvas_size);

/// `value` trimmed and upper-cased, as letters are matched.
std::string normalized_letter(const std::string& value);

}  // namespace pelko::letters
