#pragma once
// The scene node a designer places once per letter under the letters screen's shapes root:
// its settings and its point nodes become a LetterTraceShape for the tracing control. It stays
// hidden while the game runs.
#include <string>

#include "engine/canvas/node2d.h"
#include "game/minigames/letters/letter_trace_shape.h"

namespace pelko::letters {

class LetterTraceShapeNode : public engine::Node2D {
  public:
    LetterTraceShapeNode();
    explicit LetterTraceShapeNode(std::string name);

    /// The shape as the tracing control reads it: the settings and the children as they are
    /// now, so a moved point counts at the next rebuild.
    LetterTraceShape shape() const;

    /// The settings of the shape (`letter`, `design_canvas_size`, ...) and `stroke_1` to
    /// `stroke_6` as lists of points.
    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _enter_tree() override;

  private:
    LetterTraceShape settings_;
};

/// The children of a shapes root as the tracing control reads them; empty without a root.
LetterShapeRoot read_letter_shape_root(const engine::Node* root);

}  // namespace pelko::letters
