#pragma once
// CanvasLayer: a separate 2D layer with its own order number and transform, drawn over the 3D
// view; higher layers draw later. Items outside any layer draw on the default canvas (layer 0,
// below layer 1 and above negative layers), moved by the current Camera2D.
#include "engine/core/transform2d.h"
#include "engine/scene/node.h"

namespace engine {

class CanvasLayer : public Node {
  public:
    CanvasLayer();
    explicit CanvasLayer(std::string name);

    int get_layer() const { return layer_; }
    void set_layer(int layer);
    bool is_visible() const { return visible_; }
    void set_visible(bool v);
    const Transform2D& get_transform() const { return transform_; }
    void set_transform(const Transform2D& t);
    Vector2 get_offset() const { return transform_.origin; }
    void set_offset(Vector2 o);
    /// When set, the layer follows the default canvas's camera (like the world itself).
    bool follow_viewport() const { return follow_viewport_; }
    void set_follow_viewport(bool f);

    bool set_value(const std::string& key, const Variant& value) override;

  private:
    int layer_ = 1;
    bool visible_ = true;
    bool follow_viewport_ = false;
    Transform2D transform_;
};

}  // namespace engine
