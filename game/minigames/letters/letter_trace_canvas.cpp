/*
 * Connects the headless checker to the scene: setters, pointer events, size changes and frames go
 * into the checker, and drawing reads its state back. Nearly every entry point ends in
 * after_change(), which turns the checker's redraw requests into queued redraws and brings the
 * mouse filter up to date. Drawing is split in two, with the hand demonstration on a child control
 * and everything else on this one. Authored shapes are read into a member that the checker points
 * at, so they have to be refreshed before a call that rebuilds the guide.
 */
#include "game/minigames/letters/letter_trace_canvas.h"

#include "game/core/pelko_texture_cache.h"
#include "game/minigames/letters/letter_trace_drawing.h"
#include "game/minigames/letters/letter_trace_shape_node.h"
#include "game/ui/shape_painter.h"

namespace pelko::letters {

LetterTraceCanvas::LetterTraceCanvas() : LetterTraceCanvas("TraceCanvas") {}

LetterTraceCanvas::LetterTraceCanvas(std::string name) : engine::Control(std::move(name)) {
    set_clip_contents(true);
    set_mouse_filter(engine::MouseFilter::Ignore);
    demonstration_ = add_new_child<engine::Control>("Demonstration");
    // The child covers the whole control once sized, so it must ignore the pointer or it would
    // take the events meant for tracing.
    demonstration_->set_mouse_filter(engine::MouseFilter::Ignore);
    demonstration_->draw.connect(this, [this] {
        ui::CanvasPainter painter(*demonstration_);
        draw_letter_trace(painter, checker_, hand_, clock_, TraceLayers::Demonstration);
    });
}

void LetterTraceCanvas::_ready() {
    hand_ = PelkoTextureCache::texture(HAND_ONE_TEXTURE);
    refresh_shapes();
    checker_.set_size(get_size());
    after_change();
}

void LetterTraceCanvas::after_change() {
    // While tracing is off the pointer goes through to what lies beneath.
    set_mouse_filter(checker_.trace_enabled() ? engine::MouseFilter::Stop
                                              : engine::MouseFilter::Ignore);
    // Both requests are taken before either is tested, because taking one clears it. A
    // demonstration request that falls between two paced frames is dropped here, and the checker
    // raises a new one on the next update while the demonstration runs.
    const bool all = checker_.take_redraw_request();
    const bool demonstration = checker_.take_demonstration_redraw_request();
    if (all) queue_redraw();
    if (all || (demonstration && demonstration_due_)) demonstration_->queue_redraw();
}

void LetterTraceCanvas::refresh_shapes() {
    // In place: the checker keeps pointing at `shapes_`.
    shapes_ = read_letter_shape_root(shape_root_.get());
}

void LetterTraceCanvas::set_editable_shape_root(engine::Node* root) {
    shape_root_ = engine::WeakRef<engine::Node>(root);
    // Filled before the checker gets the pointer, since the checker rebuilds its guide from it at
    // once.
    shapes_ = read_letter_shape_root(root);
    checker_.set_editable_shape_root(root ? &shapes_ : nullptr);
    after_change();
}

void LetterTraceCanvas::set_letter(const std::string& letter) {
    refresh_shapes();
    checker_.set_letter(letter);
    after_change();
}
void LetterTraceCanvas::set_trace_enabled(bool enabled) {
    checker_.set_trace_enabled(enabled);
    after_change();
}
void LetterTraceCanvas::set_guided_trace_mode(bool guided) {
    checker_.set_guided_trace_mode(guided);
    after_change();
}
void LetterTraceCanvas::set_reference_path_visible(bool visible) {
    checker_.set_reference_path_visible(visible);
    after_change();
}
void LetterTraceCanvas::set_reference_alpha(double alpha) {
    checker_.set_reference_alpha(alpha);
    after_change();
}
void LetterTraceCanvas::clear_trace() {
    checker_.clear_trace();
    after_change();
}
bool LetterTraceCanvas::validate_trace() {
    const bool ok = checker_.validate_trace();
    after_change();
    return ok;
}
void LetterTraceCanvas::play_wrong_tutorial() {
    checker_.play_wrong_tutorial();
    after_change();
}
void LetterTraceCanvas::play_success_melt_animation() {
    checker_.play_success_melt_animation();
    after_change();
}

void LetterTraceCanvas::_size_changed() {
    refresh_shapes();
    // The checker ignores a size equal to its current one, so reshaped points take effect here
    // only when the size really changes.
    checker_.set_size(get_size());
    demonstration_->set_position({0, 0});
    demonstration_->set_size(get_size());
    after_change();
}

void LetterTraceCanvas::_process(double delta) {
    clock_ += delta;
    checker_.update(delta, is_visible_in_tree());
    // The demonstration alone moves at its own pace; anything else still draws at once.
    demonstration_due_ = checker_.tutorial_active() && demonstration_pace_.tick(get_tree(), delta);
    after_change();
    // Set back to true so that a redraw asked for between frames, by a pointer event or a setter,
    // is not held back by the pace.
    demonstration_due_ = true;
}

void LetterTraceCanvas::_gui_input(const engine::InputEvent& e) {
    using K = engine::InputEvent::Kind;
    bool used = false;
    switch (e.kind()) {
        case K::MouseButton: {
            const auto& m = static_cast<const engine::InputEventMouseButton&>(e);
            if (m.button != engine::MouseButton::Left) break;
            // The checker answers true even when it ignores the pointer during a demonstration, so
            // the event is still accepted. With tracing off it answers false and the event is left
            // alone.
            used = m.pressed ? checker_.press(m.pos) : checker_.release();
            break;
        }
        case K::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(e);
            used = t.pressed ? checker_.press(t.pos) : checker_.release();
            break;
        }
        case K::MouseMotion:
            used = checker_.drag(static_cast<const engine::InputEventMouseMotion&>(e).pos);
            break;
        case K::ScreenDrag:
            used = checker_.drag(static_cast<const engine::InputEventScreenDrag&>(e).pos);
            break;
        default:
            break;
    }
    if (used) accept_event();
    after_change();
}

void LetterTraceCanvas::_draw() {
    ui::CanvasPainter painter(*this);
    draw_letter_trace(painter, checker_, hand_, clock_, TraceLayers::AllButDemonstration);
}

}  // namespace pelko::letters
