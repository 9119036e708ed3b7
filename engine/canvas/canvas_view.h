#pragma once
// CanvasView: the screen of one scene tree as canvas items see it: its rectangle, the pointer,
// the default canvas's transform and the current camera. The interface's Viewport is the one
// implementation; the canvas reaches it through this class so that it never includes the gui.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform2d.h"

namespace engine {

class SceneTree;
class Camera2D;

class CanvasView : public Object {
  public:
    CanvasView(const CanvasView&) = delete;
    CanvasView& operator=(const CanvasView&) = delete;

    /// The view attached to a tree, or null.
    static CanvasView* for_tree(const SceneTree* tree);

    virtual Rect2 get_visible_rect() const = 0;
    virtual Vector2 get_mouse_position() const = 0;
    /// The default canvas's transform (from the current Camera2D).
    virtual Transform2D get_canvas_transform() const = 0;
    virtual Camera2D* get_camera_2d() const = 0;
    virtual void set_camera_2d(Camera2D* cam) = 0;

  protected:
    /// Attaches the view to `tree` (replacing an earlier one) until it is destroyed.
    explicit CanvasView(const SceneTree& tree);
    ~CanvasView() override;
    /// Leaves the tree at once (a derived view starts its destructor with it, so that nothing
    /// it frees finds it half destroyed).
    void detach_view();

  private:
    const SceneTree* tree_;  // null once detached
};

}  // namespace engine
