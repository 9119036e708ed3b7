#pragma once
// CanvasItem: a node that draws in 2D. It records its drawing into a DrawList when asked to
// redraw (`queue_redraw`), and is drawn by the viewport in tree order with its children on top.
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/transform2d.h"
#include "engine/render/draw_list.h"
#include "engine/scene/node.h"
#include "engine/text/font.h"

namespace engine {

class Texture;
class CanvasLayer;
class CanvasView;

class CanvasItem : public Node {
  public:
    CanvasItem();
    explicit CanvasItem(std::string name);
    ~CanvasItem() override;

    /// Own visibility; hidden items and their children are neither drawn nor hit.
    bool is_visible() const { return visible_; }
    void set_visible(bool v);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    /// Visible and every CanvasItem ancestor (up to the layer) visible.
    bool is_visible_in_tree() const;

    /// Tint of this item and its children.
    const Color& get_modulate() const { return modulate_; }
    void set_modulate(const Color& c);
    /// Tint of this item's own drawing only (applied when drawn, not baked into the list).
    const Color& get_self_modulate() const { return self_modulate_; }
    void set_self_modulate(const Color& c);
    /// Product of the modulate colours from the layer down to this item (without self).
    Color get_modulate_in_tree() const;

    /// Draw order among siblings and their subtrees: higher draws later. With z-as-relative
    /// (default) it adds to the parent's; a negative value draws behind the parent's own
    /// drawing.
    int get_z_index() const { return z_index_; }
    void set_z_index(int z);
    bool is_z_relative() const { return z_relative_; }
    void set_z_as_relative(bool r);
    int get_effective_z() const;
    /// Draws before the parent's own drawing.
    bool is_show_behind_parent() const { return show_behind_parent_; }
    void set_show_behind_parent(bool b);

    /// Asks for `_draw` to run again before the next frame.
    void queue_redraw();
    /// The recorded drawing (runs `_draw` first when a redraw is pending).
    const DrawList& get_draw_list();
    /// What `_draw_over_children` recorded: drawn after the children (scroll bars, frames).
    const DrawList& get_overlay_draw_list();

    /// Local transform (Node2D: position, rotation, scale; Control: its rect).
    virtual Transform2D get_transform() const { return {}; }
    /// From this item's space to the layer's canvas (up through CanvasItem parents).
    Transform2D get_global_transform() const;
    /// From this item's space to the screen (adds the layer's or the camera's transform).
    Transform2D get_global_transform_with_canvas() const;
    /// The layer this item draws on (null: the default canvas, under every layer).
    CanvasLayer* get_canvas_layer() const;
    /// The screen of the tree, or null outside a tree / without a viewport.
    CanvasView* get_canvas_view() const;
    /// Screen-space rectangle of the viewport.
    Rect2 get_viewport_rect() const;
    /// Pointer position in this item's local space.
    Vector2 get_local_mouse_position() const;
    /// Parent CanvasItem, or null.
    CanvasItem* get_parent_item() const;

    // Drawing, valid inside `_draw` (and from a `draw` signal handler).
    void draw_line(Vector2 from, Vector2 to, const Color& c, double width = 1.0, bool aa = true);
    void draw_polyline(std::span<const Vector2> pts, const Color& c, double width = 1.0,
                       bool aa = true);
    void draw_rect(const Rect2& r, const Color& c, bool filled = true, double width = 1.0);
    void draw_circle(Vector2 center, double radius, const Color& c, bool filled = true,
                     double width = 1.0);
    void draw_arc(Vector2 center, double radius, double from, double to, int segments,
                  const Color& c, double width = 1.0, bool aa = true);
    void draw_polygon(std::span<const Vector2> pts, const Color& c, bool aa = true);
    void draw_style_box(const StyleBox& style, const Rect2& r);
    void draw_texture(const std::shared_ptr<const Texture>& tex, Vector2 pos,
                      const Color& modulate = Color::white());
    void draw_texture_rect(const std::shared_ptr<const Texture>& tex, const Rect2& r,
                           const Color& modulate = Color::white(), bool flip_h = false,
                           bool flip_v = false);
    /// `src` in the texture's own pixels (a region texture adds its offset).
    void draw_texture_rect_region(const std::shared_ptr<const Texture>& tex, const Rect2& r,
                                  const Rect2& src, const Color& modulate = Color::white(),
                                  bool flip_h = false, bool flip_v = false);
    /// One line of text with its baseline at `pos`.
    void draw_string(const std::shared_ptr<Font>& font, Vector2 pos, std::string_view text,
                     int size, const TextStyle& style);
    /// What is drawn next is moved, turned (radians) and scaled by this; each `_draw` starts
    /// from the identity.
    void draw_set_transform(Vector2 position, double rotation = 0.0, Vector2 scale = {1, 1});
    void draw_set_transform_matrix(const Transform2D& t) { canvas().set_transform(t); }
    DrawList& canvas() { return drawing_overlay_ ? overlay_list_ : list_; }

    /// After `_draw`, for code that draws from outside the class.
    Signal<> draw;
    Signal<> visibility_changed;
    /// Tree order, visibility or z changed: the viewport re-sorts.
    static uint64_t order_revision();

    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    virtual void _draw() {}
    /// Like `_draw`, but what it draws lands on top of the children.
    virtual void _draw_over_children() {}
    void _enter_tree() override;
    void _exit_tree() override;
    /// Called when visibility in tree may have changed (after set_visible on self or ancestor).
    virtual void _visibility_changed() {}

  private:
    void propagate_visibility();
    DrawList list_;
    Color modulate_ = Color::white();
    Color self_modulate_ = Color::white();
    int z_index_ = 0;
    bool z_relative_ = true;
    bool show_behind_parent_ = false;
    bool visible_ = true;
    bool dirty_ = true;
    DrawList overlay_list_;
    bool drawing_overlay_ = false;
};

/// Bumps the global draw-order revision and asks the tree for a new frame.
void canvas_changed(const Node* node);

}  // namespace engine
