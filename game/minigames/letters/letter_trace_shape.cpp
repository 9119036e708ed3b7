/*
 * Turns authored letter shapes into strokes whose coordinates lie between 0 and 1.
 * authored_letter_strokes walks the root's children in order, compares normalized letters, and
 * reads the first match through LetterTraceShape::anchor_strokes or read_plain_shape_node. Both
 * rely on read_children and differ in how they scale a point and which points they keep. Nothing
 * is cached, so a call reflects the data it is given.
 */
#include "game/minigames/letters/letter_trace_shape.h"

#include <algorithm>

#include "engine/core/strings.h"

namespace pelko::letters {

using engine::Vector2;

namespace {

Vector2 clamp01(Vector2 p) {
    return {std::clamp(p.x, 0.0, 1.0), std::clamp(p.y, 0.0, 1.0)};
}

bool is_background(const LetterShapeNode& n) {
    return n.name == LetterTraceShape::EDITOR_BACKGROUND_NODE_NAME;
}

// Child strokes, else the direct children as one stroke; `keep` decides on a point.
template <class Convert, class Keep>
AnchorStrokes read_children(const std::vector<LetterShapeNode>& children, Convert convert,
                            Keep keep) {
    AnchorStrokes strokes;
    for (const LetterShapeNode& stroke_node : children) {
        if (is_background(stroke_node)) continue;
        AnchorStroke stroke;
        // Only two levels are read: nodes below a point are ignored, and a child without usable
        // points adds no stroke.
        for (const LetterShapeNode& p : stroke_node.children)
            if (p.positioned && !is_background(p) && keep(p.position))
                stroke.push_back(convert(p.position));
        if (!stroke.empty()) strokes.push_back(std::move(stroke));
    }
    // One stroke found above is enough to ignore loose points lying directly under the parent; the
    // two layouts are not mixed.
    if (!strokes.empty()) return strokes;
    AnchorStroke single;
    for (const LetterShapeNode& p : children)
        if (p.positioned && !is_background(p) && keep(p.position))
            single.push_back(convert(p.position));
    if (!single.empty()) strokes.push_back(std::move(single));
    return strokes;
}

}  // namespace

std::string normalized_letter(const std::string& value) {
    return engine::to_upper(engine::trim(value));
}

Vector2 LetterTraceShape::convert(Vector2 p, Vector2 canvas_size) const {
    if (points_are_normalized) return clamp01(p);
    Vector2 divisor = design_canvas_size;
    // A design size of 1 or less on either axis counts as unset, and both axes then come from the
    // canvas.
    if (divisor.x <= 1.0 || divisor.y <= 1.0) divisor = canvas_size;
    divisor = {std::max(divisor.x, 1.0), std::max(divisor.y, 1.0)};
    // With the default 1224 by 592 design size, (612, 148) becomes (0.5, 0.25); points outside the
    // canvas land on its edge.
    return clamp01(p / divisor);
}

AnchorStrokes LetterTraceShape::anchor_strokes(Vector2 canvas_size) const {
    auto conv = [&](Vector2 p) { return convert(p, canvas_size); };
    // The test sees the raw point and looks at x alone: a negative x drops the point, a negative y
    // is clamped to 0.
    AnchorStrokes strokes = read_children(children, conv, [](Vector2 p) { return p.x >= 0.0; });
    if (!strokes.empty()) return strokes;
    // Packed lists count only when the child nodes gave nothing. No point is dropped here, so a
    // negative x clamps to 0.
    for (const auto& packed : packed_strokes) {
        if (packed.empty()) continue;
        AnchorStroke stroke;
        for (Vector2 p : packed) stroke.push_back(conv(p));
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

std::string LetterTraceShape::matched_letter() const {
    std::string l = normalized_letter(letter);
    return l.empty() ? normalized_letter(name) : l;
}

std::string LetterTraceShape::letter_texture_path() const {
    std::string l = normalized_letter(letter);
    if (l.empty()) return {};
    std::string root = letter_texture_root;
    if (!root.empty() && root.back() != '/') root += '/';
    // Letter " a " with root "assets/Lettres" gives "assets/Lettres/A.png"; an empty root gives
    // just "A.png".
    return root + l + ".png";
}

AnchorStrokes read_plain_shape_node(const LetterShapeNode& node, Vector2 canvas_size) {
    // At least 1 on each axis, so a control without a size yet does not cause a division by zero.
    Vector2 size{std::max(canvas_size.x, 1.0), std::max(canvas_size.y, 1.0)};
    return read_children(
        node.children, [&](Vector2 p) { return clamp01(p / size); }, [](Vector2) { return true; });
}

AnchorStrokes authored_letter_strokes(const LetterShapeRoot& root, const std::string& letter,
                                      Vector2 canvas_size) {
    std::string target = normalized_letter(letter);
    for (const LetterShapeRootChild& child : root) {
        AnchorStrokes raw;
        if (const auto* shape = std::get_if<LetterTraceShape>(&child)) {
            if (shape->matched_letter() != target) continue;
            raw = shape->anchor_strokes(canvas_size);
        } else {
            const auto& node = std::get<LetterShapeNode>(child);
            std::string l = node.letter ? normalized_letter(*node.letter) : std::string();
            // A missing or blank `letter` property falls back to the node name, the same rule as
            // matched_letter.
            if (l.empty()) l = normalized_letter(node.name);
            if (l != target) continue;
            raw = read_plain_shape_node(node, canvas_size);
        }
        AnchorStrokes cleaned;
        for (AnchorStroke& s : raw) {
            for (Vector2& p : s) p = clamp01(p);
            if (!s.empty()) cleaned.push_back(std::move(s));
        }
        return cleaned;  // the first matching child wins, even when it yields nothing
    }
    return {};
}

}  // namespace pelko::letters
