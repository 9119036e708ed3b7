/*
 * Converts scene nodes into the plain shape data that the stroke reader works on. Values set on a
 * LetterTraceShapeNode gather in settings_, and shape() copies them and adds the node's current
 * name and child tree. read_letter_shape_root does this for a whole root, keeping child order,
 * which matters because the first matching letter wins later. The result holds copies and no node
 * pointers.
 */
#include "game/minigames/letters/letter_trace_shape_node.h"

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/gui/control.h"

namespace pelko::letters {

namespace {

// `name`, `children` and `packed_strokes` have no entry here: shape() takes the first two from the
// scene, and set_value handles the strokes itself.
const engine::FieldTable<LetterTraceShape> SHAPE_SETTINGS{
    "LetterTraceShape",
    {{"letter", &LetterTraceShape::letter},
     {"points_are_normalized", &LetterTraceShape::points_are_normalized},
     {"design_canvas_size", &LetterTraceShape::design_canvas_size},
     {"show_editor_preview", &LetterTraceShape::show_editor_preview},
     {"show_letter_background", &LetterTraceShape::show_letter_background},
     {"letter_background_alpha", &LetterTraceShape::letter_background_alpha,
      engine::FieldRule::range(0.0, 1.0)},
     {"letter_texture_root", &LetterTraceShape::letter_texture_root}}};

/// "stroke_1" .. "stroke_6" to 0 .. 5, else -1.
int packed_stroke_index(const std::string& key) {
    // The exact length rejects "stroke_10"; "stroke_3" gives n = 3 and so index 2.
    if (key.size() != 8 || key.compare(0, 7, "stroke_") != 0) return -1;
    const int n = key[7] - '0';
    return n >= 1 && n <= 6 ? n - 1 : -1;
}

LetterShapeNode plain_node(const engine::Node& node) {
    LetterShapeNode out;
    out.name = node.get_name();
    // Positions stay relative to the parent, and the stroke reader does not add a stroke node's
    // own position to its points.
    if (const auto* n2d = dynamic_cast<const engine::Node2D*>(&node))
        out.position = n2d->get_position();
    else if (const auto* control = dynamic_cast<const engine::Control*>(&node))
        out.position = control->get_position();
    else
        out.positioned = false;
    // Copies the whole subtree by recursion, although the stroke reader looks only two levels
    // down.
    for (const engine::Node* child : node.get_children())
        out.children.push_back(plain_node(*child));
    return out;
}

}  // namespace

LetterTraceShapeNode::LetterTraceShapeNode() : LetterTraceShapeNode("LetterTraceShape") {}

LetterTraceShapeNode::LetterTraceShapeNode(std::string name) : engine::Node2D(std::move(name)) {}

void LetterTraceShapeNode::_enter_tree() {
    // Only a designer's aid: the child sees the letter picture, not the points.
    hide();
    engine::Node2D::_enter_tree();
}

bool LetterTraceShapeNode::set_value(const std::string& key, const engine::Variant& value) {
    if (SHAPE_SETTINGS.apply(settings_, key, value)) return true;
    const int index = packed_stroke_index(key);
    // Keys that are neither a shape setting nor a packed stroke go to the base class.
    if (index < 0) return engine::Node2D::set_value(key, value);
    std::vector<engine::Vector2> points;
    if (value.is_array()) {
        for (const engine::Variant& item : value.array()) {
            engine::Vector2 p;
            // Items that do not read as a vector are skipped; the others keep their order.
            if (engine::field_detail::read_vector2(&item, p) ==
                engine::field_detail::Outcome::Taken)
                points.push_back(p);
        }
    } else {
        engine::log_warning("LetterTraceShape: " + key + " n'est pas une liste de points");
    }
    // Replaces the whole stroke. A value that is not a list leaves it empty, and the key still
    // counts as handled.
    settings_.packed_strokes[size_t(index)] = std::move(points);
    return true;
}

LetterTraceShape LetterTraceShapeNode::shape() const {
    LetterTraceShape out = settings_;
    out.name = get_name();
    out.children.clear();
    for (const engine::Node* child : get_children()) out.children.push_back(plain_node(*child));
    return out;
}

LetterShapeRoot read_letter_shape_root(const engine::Node* root) {
    LetterShapeRoot out;
    if (!root) return out;
    for (const engine::Node* child : root->get_children()) {
        // Tested first because plain_node would accept a shape node too and lose its settings and
        // packed strokes.
        if (const auto* shape = dynamic_cast<const LetterTraceShapeNode*>(child))
            out.emplace_back(shape->shape());
        else
            out.emplace_back(plain_node(*child));
    }
    return out;
}

}  // namespace pelko::letters
