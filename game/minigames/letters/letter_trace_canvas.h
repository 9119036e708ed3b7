#pragma once
// LetterTraceCanvas: the tracing control laid over the letter picture. It hands its size,
// pointer events and frames to the headless checker, lets the pointer through while tracing
// is off, clips to its rectangle and draws the guides, strokes, melt and demonstration.
#include <memory>
#include <string>

#include "engine/gui/control.h"
#include "engine/image/texture.h"
#include "game/minigames/letters/letter_trace_checker.h"
#include "game/ui/frame_pace.h"

namespace pelko::letters {

class LetterTraceCanvas : public engine::Control {
  public:
    static constexpr const char* HAND_ONE_TEXTURE = "assets/items/Hand1.png";

    LetterTraceCanvas();
    explicit LetterTraceCanvas(std::string name);

    LetterTraceChecker& checker() { return checker_; }
    const LetterTraceChecker& checker() const { return checker_; }

    void set_letter(const std::string& letter);
    /// The node whose children are authored letter shapes (null: none). It is read again at
    /// every rebuild, so a moved point counts at the next letter or size change.
    void set_editable_shape_root(engine::Node* root);
    void set_trace_enabled(bool enabled);
    void set_guided_trace_mode(bool guided);
    void set_reference_path_visible(bool visible);
    void set_reference_alpha(double alpha);
    void clear_trace();
    bool validate_trace();
    void play_wrong_tutorial();
    void play_success_melt_animation();

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _gui_input(const engine::InputEvent& event) override;
    void _draw() override;
    void _size_changed() override;

  private:
    void after_change();
    /// Reads the shapes root again into `shapes_`, which the checker points at.
    void refresh_shapes();
    LetterTraceChecker checker_;
    engine::WeakRef<engine::Node> shape_root_;
    LetterShapeRoot shapes_;
    /// Over the whole control: the hand demonstration alone, so that its frames redraw only it.
    engine::Control* demonstration_ = nullptr;
    ui::FramePace demonstration_pace_{ui::FramePace::DEMONSTRATION_RATE};
    bool demonstration_due_ = true;
    std::shared_ptr<const engine::Texture> hand_;
    double clock_ = 0.0;
};

}  // namespace pelko::letters
