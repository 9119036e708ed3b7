#pragma once
// DrawArea: the colouring canvas control. It hands pointer input and frame time to its
// DrawAreaModel, draws the paper, the layers, the frames, the fill cursor and the progress panel,
// and shows the spreading reveal through a shader overlay. The colouring screen drives it by
// the operations below and listens to `drawing_changed`.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "engine/gui/controls.h"
#include "engine/render/shader_material.h"
#include "game/drawing/draw_area_model.h"

namespace pelko {

class DrawArea : public engine::Control {
  public:
    /// The reveal shader's text in the packaged resource folder.
    static constexpr std::string_view PAINT_SPREAD_SHADER_PATH =
        "res://scripts/drawing/paint_spread.glsl";
    /// Spacing and radius of the paper's dot grid (canvas pixels).
    static constexpr double DOT_SPACING = 42.0;
    static constexpr double DOT_RADIUS = 1.4;

    DrawArea();
    explicit DrawArea(std::string name);

    bool load_coloring_page_from_path(std::string_view path, bool clear_player_drawing = true);
    bool load_coloring_texture(const std::shared_ptr<engine::Texture>& texture,
                               bool clear_player_drawing = true);
    void load_random_coloring_page(bool clear_player_drawing = true);
    void set_tool(std::string_view name);
    void set_pen_color(const engine::Color& color);
    void set_brush_width(double width);
    void clear_drawing();
    bool undo_last_action();
    void recenter_view();
    bool has_player_drawing() const;
    engine::Image export_current_color_layer_image(int max_side = 0) const;
    engine::Image export_current_art_image(int max_side = 256) const;
    bool import_player_drawing_image(std::string_view path);
    bool is_paint_spreading() const;

    /// Pages for the random load when the canvas enters the tree.
    std::vector<std::shared_ptr<engine::Texture>> coloring_pages;
    /// Replaces the pages by the pictures at these paths; a missing one is logged and left out.
    void set_coloring_pages(const std::vector<std::string>& paths);

    /// Every change of the child's colour layer, with the active page's trimmed source path.
    engine::Signal<const std::string&> drawing_changed;

    DrawAreaModel& model() { return model_; }
    const DrawAreaModel& model() const { return model_; }
    /// The reveal overlay (null before the first reveal).
    const engine::TextureRect* reveal_overlay() const { return overlay_; }

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _draw() override;
    void _gui_input(const engine::InputEvent& event) override;
    void _size_changed() override;

  private:
    void init();
    void sync_process();
    void place_overlay();
    void draw_fill_cursor();
    void draw_progress_panel();

    DrawAreaModel model_;
    engine::TextureRect* overlay_ = nullptr;  // own child, made at the first reveal
    std::shared_ptr<engine::ShaderMaterial2D> material_;
    bool seeded_ = false;
};

}  // namespace pelko
