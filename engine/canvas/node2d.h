#pragma once
// 2D nodes: Node2D (position, rotation, scale), Sprite2D, Polygon2D, Marker2D and Camera2D.
#include <memory>
#include <vector>

#include "engine/canvas/canvas_item.h"

namespace engine {

class Texture;

class Node2D : public CanvasItem {
  public:
    Node2D() = default;
    explicit Node2D(std::string name) : CanvasItem(std::move(name)) {}

    Vector2 get_position() const { return position_; }
    void set_position(Vector2 p);
    /// Radians, clockwise on screen.
    double get_rotation() const { return rotation_; }
    void set_rotation(double r);
    Vector2 get_scale() const { return scale_; }
    void set_scale(Vector2 s);
    void translate(Vector2 d) { set_position(position_ + d); }
    void rotate(double a) { set_rotation(rotation_ + a); }
    void look_at(Vector2 global_point);

    Transform2D get_transform() const override;
    void set_transform(const Transform2D& t);
    Vector2 get_global_position() const { return get_global_transform().origin; }
    void set_global_position(Vector2 p);
    double get_global_rotation() const { return get_global_transform().get_rotation(); }
    void set_global_transform(const Transform2D& t);
    Vector2 to_local(Vector2 global_point) const;
    Vector2 to_global(Vector2 local_point) const;
    /// Moves the node under `new_parent` keeping where it is on screen.
    bool reparent_keep_global(Node* new_parent);

    bool set_value(const std::string& key, const Variant& value) override;

  private:
    Vector2 position_;
    double rotation_ = 0.0;
    Vector2 scale_{1.0, 1.0};
};

class Sprite2D : public Node2D {
  public:
    Sprite2D() = default;
    explicit Sprite2D(std::string name) : Node2D(std::move(name)) {}

    const std::shared_ptr<const Texture>& get_texture() const { return texture_; }
    void set_texture(std::shared_ptr<const Texture> t);
    /// Centre the picture on the node's origin (default) or put its corner there.
    bool is_centered() const { return centered_; }
    void set_centered(bool c);
    Vector2 get_offset() const { return offset_; }
    void set_offset(Vector2 o);
    bool is_flipped_h() const { return flip_h_; }
    void set_flip_h(bool f);
    bool is_flipped_v() const { return flip_v_; }
    void set_flip_v(bool f);
    bool is_region_enabled() const { return region_enabled_; }
    void set_region_enabled(bool e);
    const Rect2& get_region_rect() const { return region_; }
    void set_region_rect(const Rect2& r);
    /// Rectangle covered in local space.
    Rect2 get_rect() const;

  protected:
    void _draw() override;

  private:
    std::shared_ptr<const Texture> texture_;
    bool centered_ = true;
    Vector2 offset_;
    bool flip_h_ = false, flip_v_ = false;
    bool region_enabled_ = false;
    Rect2 region_;
};

class Polygon2D : public Node2D {
  public:
    Polygon2D() = default;
    explicit Polygon2D(std::string name) : Node2D(std::move(name)) {}
    const std::vector<Vector2>& get_polygon() const { return polygon_; }
    void set_polygon(std::vector<Vector2> pts);
    const Color& get_color() const { return color_; }
    void set_color(const Color& c);
    /// Scene files give "polygon": [[x, y], …] and "color".
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _draw() override;

  private:
    std::vector<Vector2> polygon_;
    Color color_ = Color::white();
};

/// A named point in 2D (spawn spots, anchors).
class Marker2D : public Node2D {
  public:
    Marker2D() = default;
    explicit Marker2D(std::string name) : Node2D(std::move(name)) {}
};

/// Moves the default canvas: what is at the camera's position appears at the viewport centre.
class Camera2D : public Node2D {
  public:
    Camera2D() = default;
    explicit Camera2D(std::string name) : Node2D(std::move(name)) {}

    /// Extra offset (pixels) added to the position, e.g. by a shake.
    Vector2 get_offset() const { return offset_; }
    void set_offset(Vector2 o);
    /// Zoom: 2 shows things twice as large.
    Vector2 get_zoom() const { return zoom_; }
    void set_zoom(Vector2 z);
    bool is_enabled() const { return enabled_; }
    void set_enabled(bool e);
    /// Makes this the viewport's current camera.
    void make_current();
    bool is_current() const;
    bool is_rotating() const { return rotating_; }
    void set_rotating(bool r);
    /// Shakes the view for `duration` seconds with the given amplitude (pixels), fading out.
    void shake(double amplitude, double duration);

    /// The canvas transform this camera gives a viewport of `size`.
    Transform2D get_canvas_transform(Vector2 viewport_size) const;

    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

  private:
    Vector2 offset_;
    Vector2 zoom_{1.0, 1.0};
    bool enabled_ = true;
    bool rotating_ = false;
    double shake_amplitude_ = 0.0;
    double shake_time_left_ = 0.0;
    double shake_duration_ = 0.0;
    Vector2 shake_offset_;
};

}  // namespace engine
