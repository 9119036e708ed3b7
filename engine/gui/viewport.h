#pragma once
// Viewport: the screen of one scene tree. It owns the view size, lays out the interface,
// collects what to draw in order, and dispatches input in three stages: raw-input handlers,
// then the control under the pointer (bubbling by mouse filter), then the front-most 2D
// touch area under a press, then unhandled-input handlers. It also runs drag and drop between
// controls.
#include <map>
#include <memory>
#include <vector>

#include "engine/canvas/canvas_view.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/transform2d.h"
#include "engine/core/variant.h"
#include "engine/gui/cursor_shape.h"
#include "engine/input/input_event.h"

namespace engine {

class SceneTree;
class Node;
class CanvasItem;
class Control;
class Camera2D;
class Renderer2D;

/// One item to draw, in order.
struct CanvasDrawItem {
    CanvasItem* item;
    Transform2D transform;
    Color modulate;
    bool has_clip = false;
    Rect2 clip;
    /// Draw the item's over-children list instead of its own.
    bool overlay = false;
};

class Viewport : public CanvasView {
  public:
    explicit Viewport(SceneTree& tree, Vector2 size = {1280, 720});
    ~Viewport() override;

    /// The viewport attached to a tree, or null.
    static Viewport* for_tree(const SceneTree* tree);
    SceneTree& tree() const { return tree_; }

    Vector2 get_size() const { return size_; }
    /// Resizes the view (window resize, tests); emits size_changed and lays out again.
    void set_size(Vector2 size);
    Rect2 get_visible_rect() const override { return {Vector2(), size_}; }
    Signal<> size_changed;

    /// The default canvas's transform (from the current Camera2D).
    Transform2D get_canvas_transform() const override;
    Camera2D* get_camera_2d() const override;
    void set_camera_2d(Camera2D* cam) override;

    /// Lays out every control now (the main loop does it before drawing and input).
    void update_layout();
    void queue_layout() { layout_dirty_ = true; }

    /// What to draw this frame, back to front.
    std::vector<CanvasDrawItem> collect_draw_items();
    /// Adds every item to the renderer (between its begin_frame and end_frame).
    void draw(Renderer2D& renderer);

    /// Dispatches one event through the three stages; true when something consumed it.
    bool push_input(const InputEvent& event);
    /// Consumes the event being dispatched (from `_input` / `_unhandled_input`).
    void set_input_as_handled() { handled_ = true; }
    bool is_input_handled() const { return handled_; }
    /// Consumes the event being delivered to controls (Control::accept_event).
    void gui_accept_event() {
        gui_accepted_ = true;
        handled_ = true;
    }

    /// The top-most control that takes pointer events at a screen point, or null.
    Control* gui_find_control(Vector2 screen_pos) const;
    Vector2 get_mouse_position() const override { return mouse_pos_; }
    /// The control that receives the pointer for a finger (or -1 for the mouse), or null.
    Control* gui_get_pressed_control(int finger = -1) const;

    /// The control holding the keyboard focus while it is visible, else null.
    Control* gui_get_focus_owner() const;
    void gui_set_focus(Control* c);
    void gui_release_focus();

    bool gui_is_dragging() const { return dragging_; }
    const Variant& gui_get_drag_data() const { return drag_data_; }
    /// Ends a running drag without a drop.
    void gui_cancel_drag();
    /// Distance (pixels) a pressed pointer moves before a drag starts.
    double drag_threshold = 10.0;
    Control* get_drag_preview() const { return drag_preview_.get(); }

    /// Seconds the mouse must rest on a control before its tooltip shows.
    double tooltip_delay = 0.7;
    /// The tooltip shown now (drawn on top of everything), or null.
    Control* get_tooltip() const { return tooltip_.get(); }
    /// The look of the pointer now: the hovered control's own, else the arrow.
    CursorShape get_cursor_shape() const;

    /// Emitted when a drag ends: whether it was dropped on a control that took it.
    Signal<bool> gui_drag_ended;

    // Used by Control.
    void control_exiting(Control* c);
    void set_drag_preview(std::unique_ptr<Control> preview);

  private:
    struct PointerState {
        WeakRef<Control> pressed;   // control that took the press; gets motion and release
        Vector2 press_pos;          // screen position of the press
        bool drag_checked = false;  // a drag was tried (or started) for this press
    };
    void dispatch_handlers(const InputEvent& event, bool unhandled);
    void gui_input(const InputEvent& event);
    void deliver_to_focus(const InputEvent& event);
    /// Hands a press no control took to the front-most touch area under it.
    void pick_touch_area(const InputEvent& event);
    bool deliver_to_control(Control* target, const InputEvent& event, bool bubble);
    void update_hover(Vector2 pos);
    void update_tooltip();
    void hide_tooltip();
    void begin_drag_if_needed(int pointer, Vector2 pos);
    void finish_drag(Vector2 pos);
    /// Clears the drag, then tells the source and the `gui_drag_ended` listeners.
    void end_drag(bool success);
    void cancel_press(int pointer);
    /// Lets an ancestor of the pressed control take the pointer over; true when one did.
    bool offer_intercept(int pointer, const InputEvent& event);
    std::unique_ptr<InputEvent> localized(const InputEvent& event, const Control* c) const;

    SceneTree& tree_;
    Vector2 size_;
    WeakRef<Camera2D> camera_;
    bool layout_dirty_ = true;
    Vector2 last_layout_size_;
    uint64_t last_layout_change_ = ~uint64_t(0);
    bool handled_ = false;
    bool gui_accepted_ = false;
    Vector2 mouse_pos_;
    WeakRef<Control> hovered_;
    WeakRef<Control> focus_;
    std::map<int, PointerState> pointers_;  // -1: mouse left button; 0..: fingers
    bool dragging_ = false;
    int drag_pointer_ = -1;
    Variant drag_data_;
    WeakRef<Control> drag_source_;
    std::unique_ptr<Control> drag_preview_;
    std::unique_ptr<Control> tooltip_;
    double hover_since_ = 0.0;  // clock seconds when the mouse last moved
    Connection frame_connection_;
};

}  // namespace engine
