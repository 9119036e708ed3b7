#pragma once
// The colouring canvas without a window: the template and the child's colour layer, the page
// cache, undo, the pen, the view, pointer and finger state, the region fill with its
// frame-sliced variant and the timing of the spreading reveal. The `DrawArea` control feeds it
// engine input and frame time and draws what it exposes; tests drive it directly.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/image/image.h"
#include "engine/image/rect2i.h"
#include "engine/image/texture.h"
#include "game/drawing/compact_region_index.h"

namespace pelko {

/// One loaded template. The active page and its page-cache entry are the same record, so a
/// mask and an index built later stay with the cached template.
struct ColoringPageData {
    /// The trimmed path the template was read from; empty for a page made from a texture.
    std::string source_path;
    /// Texture of the working image (the line art).
    std::shared_ptr<engine::Texture> texture;
    /// The working image, RGBA8, longest side at most 768.
    engine::Image image;
    /// One byte per pixel, 1 on a line or its margin; empty until built.
    std::vector<uint8_t> boundary_mask;
    /// The region index, or the empty record.
    CompactRegionIndex fill_region_index;
};

/// Values a scene may override on the canvas.
struct DrawAreaSettings {
    double pen_width = 12.0;
    engine::Color pen_color{0.06, 0.05, 0.05, 0.92};
    engine::Color paper_color{1.0, 0.98, 0.92, 1.0};
    engine::Color paper_border_color{0.75, 0.62, 0.42, 1.0};
    engine::Color background_tint{1, 1, 1, 1};
    bool auto_random_page_on_ready = true;
    double max_zoom = 4.0;
    double mouse_wheel_zoom_step = 0.18;
    bool debug_draw = false;
};

enum class DrawTool { Pen, Fill };

class DrawAreaModel {
  public:
    static constexpr int MAX_UNDO_STEPS = 8;
    static constexpr double MIN_TOUCH_DISTANCE = 8.0;
    static constexpr int MAX_COLORING_PAGE_CACHE_ENTRIES = 3;
    static constexpr int FULL_COLORING_TEXTURE_CACHE_LIMIT = 4;
    static constexpr int DRAWING_PAGE_MAX_SIDE = 768;
    static constexpr engine::Vector2 FILL_CURSOR_TOUCH_OFFSET{0.0, -64.0};
    static constexpr double FILL_CURSOR_RADIUS = 18.0;
    static constexpr int FILL_SYNC_PIXEL_LIMIT = 90000;
    static constexpr int FILL_PIXELS_PER_FRAME = 220000;
    static constexpr int FILL_COLOR_TOLERANCE_BYTE = 20;
    static constexpr int FILL_ALPHA_TOLERANCE_BYTE = 20;
    static constexpr double PAINT_SPREAD_DURATION = 0.6;
    static constexpr double PEN_ALPHA = 0.92;

    DrawAreaModel();

    // Hooks the control (or a test) sets. All optional.

    /// Every change of the child's colour layer, with the active page's source path.
    std::function<void(const std::string&)> on_drawing_changed;
    /// Something the canvas shows changed.
    std::function<void()> on_redraw;
    /// Runs a call at the end of the current frame; without it the call runs at once.
    std::function<void(std::function<void()>)> defer;

    DrawAreaSettings& settings() { return settings_; }
    const DrawAreaSettings& settings() const { return settings_; }
    void seed_random(uint64_t seed) { random_.set_seed(seed); }

    /// The control's size in its own pixels; the view follows it at every query.
    void set_canvas_size(engine::Vector2 size) { canvas_size_ = size; }
    engine::Vector2 canvas_size() const { return canvas_size_; }

    // Pages.
    bool load_coloring_page_from_path(std::string_view path, bool clear_player_drawing = true);
    bool load_coloring_texture(const std::shared_ptr<engine::Texture>& texture,
                               bool clear_player_drawing = true);
    /// Loads one of `pages` at random.
    void load_random_coloring_page(const std::vector<std::shared_ptr<engine::Texture>>& pages,
                                   bool clear_player_drawing = true);

    // Tools and actions.
    void set_tool(std::string_view name);
    DrawTool current_tool() const { return tool_; }
    /// Red, green and blue of the colour with alpha 0.92, whatever alpha was given.
    void set_pen_color(const engine::Color& color);
    /// Clamped to 4..28.
    void set_brush_width(double width);
    void clear_drawing();
    bool undo_last_action();
    void recenter_view();

    // Pictures out and in.
    bool has_player_drawing() const;
    engine::Image export_current_color_layer_image(int max_side = 0) const;
    engine::Image export_current_art_image(int max_side = 256) const;
    bool import_player_drawing_image(std::string_view path);

    // Input, in canvas pixels.
    void mouse_button(engine::Vector2 pos, int button, bool pressed);
    void mouse_motion(engine::Vector2 pos);
    void touch(int finger, engine::Vector2 pos, bool pressed);
    void drag(int finger, engine::Vector2 pos);

    /// One frame: the sliced fill's step, then the reveal's.
    void step(double delta);
    /// True while a sliced fill or a reveal needs frames.
    bool needs_frames() const { return fill_job_.active || reveal_.active; }

    // What the control draws.
    const ColoringPageData* page() const { return page_.get(); }
    const engine::Image& color_image() const { return color_image_; }
    const std::shared_ptr<engine::Texture>& color_texture() const { return color_texture_; }
    /// Where the picture lies on the canvas (the whole canvas without a page).
    engine::Rect2 picture_rect() const;
    double zoom() const { return zoom_; }
    engine::Vector2 pan_offset() const { return pan_; }
    /// The image point under a canvas point, when it lies on the picture.
    bool image_point_at(engine::Vector2 canvas_point, engine::Vector2& out) const;
    /// Pen radius in image pixels at the current zoom.
    double pen_radius() const;

    bool fill_pointer_active() const { return pointer_.active; }
    bool fill_pointer_is_finger() const { return pointer_.finger >= 0; }
    engine::Vector2 fill_pointer_input() const { return pointer_.input; }
    engine::Vector2 fill_pointer_target() const { return pointer_.target; }

    bool fill_job_active() const { return fill_job_.active; }
    /// 0..0.98 while a sliced fill runs.
    double fill_progress() const { return fill_job_.progress; }
    /// Pixels the running sliced fill has visited.
    int64_t fill_job_visited() const { return fill_job_.visited; }

    bool is_paint_spreading() const { return reveal_.active; }
    engine::Vector2 reveal_origin() const { return reveal_.origin; }
    double reveal_radius() const { return reveal_.radius; }
    double reveal_final_radius() const { return reveal_.final_radius; }
    const std::shared_ptr<engine::Texture>& reveal_previous_texture() const {
        return reveal_.previous;
    }

    bool stroke_open() const { return stroke_.open; }
    bool touch_locked() const { return touch_lock_; }
    size_t undo_steps() const { return undo_.size(); }

  private:
    friend struct DrawAreaModelProbe;

    struct Snapshot {
        uint64_t id = 0;
        engine::Image image;
    };
    struct Stroke {
        bool open = false;
        bool mouse = false;
        bool changed = false;
        uint64_t snapshot = 0;
        engine::Vector2 last;
    };
    struct FillPointer {
        bool active = false;
        bool mouse = false;
        int finger = -1;
        engine::Vector2 input;
        engine::Vector2 target;
    };
    struct Gesture {
        bool active = false;
        engine::Vector2 center;
        double distance = 1.0;
    };
    struct FillJob {
        bool active = false;
        uint64_t snapshot = 0;
        std::vector<uint8_t> bytes;
        int width = 0;
        int height = 0;
        std::shared_ptr<const RunList> runs;
        int region = -1;
        size_t next_triple = 0;
        bool in_run = false;
        int row = 0;
        int x = 0;
        int right = 0;
        uint8_t target[4]{};
        bool transparent = false;
        uint8_t fill[4]{};
        int64_t total = 0;
        int64_t visited = 0;
        int64_t filled = 0;
        int min_x = 0, min_y = 0, max_x = 0, max_y = 0;
        double progress = 0.0;
    };
    struct Reveal {
        bool active = false;
        engine::Vector2 origin;
        engine::Vector2 origin_pixel;
        double elapsed = 0.0;
        double final_radius = 1.0;
        double radius = 1.0;
        std::shared_ptr<engine::Texture> previous;
    };

    // Pages.
    bool apply_page(const std::shared_ptr<ColoringPageData>& page, bool clear_player_drawing);
    engine::Image read_picture(const std::string& path) const;
    static void to_working_image(engine::Image& image);

    // Layer and undo.
    void update_color_texture();
    uint64_t push_undo_snapshot();
    void remove_snapshot(uint64_t id);
    void emit_changed();
    void redraw();

    // View.
    double view_scale() const;
    void constrain_pan();
    void zoom_at(engine::Vector2 point, double requested);
    bool image_pixel_at(engine::Vector2 canvas_point, int& x, int& y) const;

    // Pen.
    bool draw_brush_circle(engine::Vector2 center);
    bool draw_brush_line(engine::Vector2 from, engine::Vector2 to);
    void start_stroke(engine::Vector2 pos, bool mouse);
    void move_stroke(engine::Vector2 pos);
    void end_stroke();

    // Fill pointer and fingers.
    void start_fill_pointer(engine::Vector2 pos, int finger);
    void move_fill_pointer(engine::Vector2 pos);
    void finish_fill_pointer(engine::Vector2 pos, int finger);
    void cancel_fill_pointer();
    void gesture_rebase();
    void gesture_update();

    // Region fill.
    void reset_fill_state(bool trusted);
    void ensure_fill_region_index();
    void schedule_fill_region_index_build();
    void ensure_paint_rows();
    void mark_regions_dirty_in_span(int y, int left, int right);
    const std::vector<int>& regions_reached_by(int region);
    void fill_at_canvas_point(engine::Vector2 point);
    bool begin_indexed_fill_job(int x, int y);
    void fill_at_image_pos(int x, int y);
    void start_fill_job(int x, int y, int region, const std::shared_ptr<const RunList>& runs,
                        const uint8_t* target, bool transparent, const uint8_t* fill,
                        int64_t total);
    void step_fill_job();
    void finish_fill_job();
    void cancel_fill_job();
    void clear_fill_job();
    void start_paint_spread(const engine::Rect2i& changed);
    void step_paint_spread(double delta);
    void stop_paint_spread();
    void fill_color_bytes(uint8_t out[4]) const;

    DrawAreaSettings settings_;
    engine::Random random_;
    engine::Vector2 canvas_size_;

    std::shared_ptr<ColoringPageData> page_;
    std::map<std::string, std::shared_ptr<ColoringPageData>> page_cache_;
    std::vector<std::string> page_cache_order_;  // least recently used first

    engine::Image color_image_;
    std::shared_ptr<engine::Texture> color_texture_;
    std::deque<Snapshot> undo_;
    uint64_t next_snapshot_id_ = 1;

    DrawTool tool_ = DrawTool::Pen;
    Stroke stroke_;
    FillPointer pointer_;
    std::vector<std::pair<int, engine::Vector2>> touches_;  // in the order they went down
    bool touch_lock_ = false;
    Gesture gesture_;
    double zoom_ = 1.0;
    engine::Vector2 pan_;

    std::unordered_map<int, int64_t> region_solid_fill_colors_;
    std::unordered_set<int> region_dirty_;
    bool region_fill_state_trusted_ = true;
    bool index_build_queued_ = false;
    int index_builds_ = 0;
    // Per row, the paint runs of every region as (left, right, region id), for the pen's
    // dirty marks; built from the active index on first use.
    std::vector<std::vector<int32_t>> paint_rows_;
    std::shared_ptr<const RunList> paint_rows_for_;
    std::unordered_map<int, std::vector<int>> reached_;

    FillJob fill_job_;
    Reveal reveal_;
};

}  // namespace pelko
