/*
 * Puts a colouring model on screen as a control. Pointer events, size changes and frame ticks are
 * passed into model_, which holds the drawing state; _draw and place_overlay read that state back
 * to paint it. The model answers through the hooks set in init: one emits drawing_changed, one
 * refreshes overlay, canvas and frame processing together, and one postpones work through the
 * scene tree. While a fill is being revealed, a child TextureRect with a shader shows the picture
 * and _draw leaves it out.
 */
#include "game/drawing/draw_area.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/strings.h"
#include "engine/input/input_event.h"
#include "engine/io/file_system.h"
#include "engine/render/style_box.h"
#include "engine/scene/scene_tree.h"
#include "game/core/pelko_texture_cache.h"

namespace pelko {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {

// Cursor strokes come in pairs, a wide white one first and a narrower dark one over it, so the
// edge shows on light and dark paint alike.
const Color CURSOR_WHITE(1, 1, 1, 0.96);
const Color CURSOR_DARK(0.12, 0.1, 0.08, 0.92);
const Color PANEL_FILL(1, 0.98, 0.88, 0.94);
const Color PANEL_BORDER(0.58, 0.42, 0.25, 0.72);
const Color PANEL_TRACK(0.84, 0.76, 0.6, 0.7);
const Color PANEL_BAR(0.18, 0.6, 0.72, 0.95);
const Color PANEL_OUTLINE(0.4, 0.3, 0.2, 0.45);

/// The reveal shader's text, read once per run; empty (logged once) when it is missing.
const std::string& paint_spread_source() {
    // The lambda runs at the first call only, so a missing file is not looked for again. The empty
    // result makes place_overlay skip the reveal, and _draw goes on painting the layer itself.
    static const std::string source = [] {
        std::optional<std::string> text =
            engine::files().read_text(std::string(DrawArea::PAINT_SPREAD_SHADER_PATH));
        if (!text || text->empty()) {
            engine::log_warning("DrawArea: shader de diffusion introuvable: " +
                                std::string(DrawArea::PAINT_SPREAD_SHADER_PATH));
            return std::string();
        }
        return *text;
    }();
    return source;
}

// Keys that set_value writes into the model's settings. A key that is in neither table goes on to
// engine::Control.
const engine::FieldTable<DrawAreaSettings> DRAW_AREA_TUNING{
    "DrawArea",
    {{"pen_width", &DrawAreaSettings::pen_width, engine::FieldRule::range(1.0, 256.0)},
     {"pen_color", &DrawAreaSettings::pen_color},
     {"paper_color", &DrawAreaSettings::paper_color},
     {"paper_border_color", &DrawAreaSettings::paper_border_color},
     {"background_tint", &DrawAreaSettings::background_tint},
     {"auto_random_page_on_ready", &DrawAreaSettings::auto_random_page_on_ready},
     {"max_zoom", &DrawAreaSettings::max_zoom, engine::FieldRule::range(1.0, 64.0)},
     {"mouse_wheel_zoom_step", &DrawAreaSettings::mouse_wheel_zoom_step,
      engine::FieldRule::range(0.0, 16.0)},
     {"debug_draw", &DrawAreaSettings::debug_draw}}};

/// The scene names the random pages by path; the canvas holds their textures.
struct ColoringPageList {
    // Holds paths rather than textures, so the table can check the value's type before any image
    // is loaded.
    std::vector<std::string> paths;
};

const engine::FieldTable<ColoringPageList> COLORING_PAGE_LIST{
    "DrawArea", {{"coloring_pages", &ColoringPageList::paths}}};

}  // namespace

DrawArea::DrawArea() : engine::Control("DrawArea") {
    init();
}

DrawArea::DrawArea(std::string name) : engine::Control(std::move(name)) {
    init();
}

void DrawArea::init() {
    set_mouse_filter(engine::MouseFilter::Stop);
    model_.on_drawing_changed = [this](const std::string& path) { drawing_changed.emit(path); };
    // The overlay goes first because _draw tests its visibility to decide whether to paint the
    // picture. Processing is synchronised last, since the change may have started or ended an
    // animation.
    model_.on_redraw = [this] {
        place_overlay();
        queue_redraw();
        sync_process();
    };
    // Held weakly because a deferred call can run after the control is gone.
    engine::WeakRef<DrawArea> self(this);
    model_.defer = [self](std::function<void()> fn) {
        DrawArea* area = self.get();
        engine::SceneTree* tree = area ? area->get_tree() : nullptr;
        // Outside a tree there is no queue to wait in, so the work runs at once, inside the
        // model's own call. Inside a tree it runs later, and is dropped if the area has died
        // meanwhile.
        if (!tree) {
            fn();
            return;
        }
        tree->call_deferred([self, fn = std::move(fn)] {
            if (self.get()) fn();
        });
    };
    set_process(false);
}

void DrawArea::_enter_tree() {
    model_.set_canvas_size(get_size());
    // Guards the first entry only: taking the control out of the tree and putting it back must not
    // replace the picture with another random page. The page list and auto_random_page_on_ready
    // therefore have to be set before that entry to count here.
    if (!seeded_) {
        model_.seed_random(engine::default_random().randi());
        seeded_ = true;
        if (model_.settings().auto_random_page_on_ready)
            model_.load_random_coloring_page(coloring_pages, false);
    }
    sync_process();
}

// The overlay has its own rectangle, so it must be placed again whenever the canvas changes size.
void DrawArea::_size_changed() {
    model_.set_canvas_size(get_size());
    place_overlay();
    queue_redraw();
}

// Frame callbacks run only while the model asks for them, so an idle canvas costs nothing per
// frame. Call this after anything that may start or end such work.
void DrawArea::sync_process() {
    set_process(model_.needs_frames());
}

void DrawArea::_process(double delta) {
    model_.step(delta);
    sync_process();
}

bool DrawArea::load_coloring_page_from_path(std::string_view path, bool clear) {
    // Pushing the size first lets the page load against the control's current dimensions.
    model_.set_canvas_size(get_size());
    return model_.load_coloring_page_from_path(path, clear);
}
bool DrawArea::load_coloring_texture(const std::shared_ptr<engine::Texture>& texture, bool clear) {
    model_.set_canvas_size(get_size());
    return model_.load_coloring_texture(texture, clear);
}
void DrawArea::load_random_coloring_page(bool clear) {
    model_.load_random_coloring_page(coloring_pages, clear);
}
void DrawArea::set_tool(std::string_view name) {
    model_.set_tool(name);
}
void DrawArea::set_pen_color(const Color& color) {
    model_.set_pen_color(color);
}
void DrawArea::set_brush_width(double width) {
    model_.set_brush_width(width);
}
void DrawArea::clear_drawing() {
    model_.clear_drawing();
}
bool DrawArea::undo_last_action() {
    return model_.undo_last_action();
}
void DrawArea::recenter_view() {
    model_.recenter_view();
}
bool DrawArea::has_player_drawing() const {
    return model_.has_player_drawing();
}
engine::Image DrawArea::export_current_color_layer_image(int max_side) const {
    return model_.export_current_color_layer_image(max_side);
}
engine::Image DrawArea::export_current_art_image(int max_side) const {
    return model_.export_current_art_image(max_side);
}
bool DrawArea::import_player_drawing_image(std::string_view path) {
    return model_.import_player_drawing_image(path);
}
bool DrawArea::is_paint_spreading() const {
    return model_.is_paint_spreading();
}

void DrawArea::set_coloring_pages(const std::vector<std::string>& paths) {
    coloring_pages.clear();
    for (const std::string& raw : paths) {
        const std::string path = engine::trim(raw);
        if (path.empty()) continue;
        if (TextureRef page = PelkoTextureCache::texture(path))
            coloring_pages.push_back(std::move(page));
        else
            engine::log_warning("DrawArea: image de coloriage introuvable: " + path);
    }
}

// Tries the page list, then the tuning table, then the base class. A page key returns true even
// when its value is refused, because the key itself was recognised.
bool DrawArea::set_value(const std::string& key, const engine::Variant& value) {
    if (COLORING_PAGE_LIST.find(key)) {
        // A value of the wrong kind is logged by the table and keeps the pages as they were.
        engine::Dictionary one;
        one.set(key, value);
        ColoringPageList list;
        if (COLORING_PAGE_LIST.read(one, list).clean()) set_coloring_pages(list.paths);
        return true;
    }
    // The table writes straight into the settings, not through a model method, so the repaint is
    // requested here.
    if (DRAW_AREA_TUNING.apply(model_.settings(), key, value)) {
        queue_redraw();
        return true;
    }
    return engine::Control::set_value(key, value);
}

void DrawArea::_gui_input(const engine::InputEvent& event) {
    using Kind = engine::InputEvent::Kind;
    model_.set_canvas_size(get_size());
    switch (event.kind()) {
        case Kind::MouseButton: {
            // The cast relies on kind() naming the event's real class; a new case must pair the
            // two in the same way.
            const auto& e = static_cast<const engine::InputEventMouseButton&>(event);
            if (e.canceled) break;
            model_.mouse_button(e.pos, int(e.button), e.pressed);
            break;
        }
        case Kind::MouseMotion:
            model_.mouse_motion(static_cast<const engine::InputEventMouseMotion&>(event).pos);
            break;
        case Kind::ScreenTouch: {
            const auto& e = static_cast<const engine::InputEventScreenTouch&>(event);
            model_.touch(e.index, e.pos, e.pressed);
            break;
        }
        case Kind::ScreenDrag: {
            const auto& e = static_cast<const engine::InputEventScreenDrag&>(event);
            model_.drag(e.index, e.pos);
            break;
        }
        default:
            // Returns instead of breaking, so kinds the canvas does not use are left unaccepted.
            return;
    }
    accept_event();
    sync_process();
}

void DrawArea::place_overlay() {
    // The page test also protects the m.page() dereference further down.
    const bool spreading =
        model_.is_paint_spreading() && model_.page() && !paint_spread_source().empty();
    if (!spreading) {
        // Hidden rather than removed, so the next reveal reuses the same node and material.
        if (overlay_) overlay_->hide();
        return;
    }
    if (!overlay_) {
        overlay_ = add_new_child<engine::TextureRect>("PaintSpreadOverlay");
        // Pointer input has to reach the canvas underneath while the reveal is running.
        overlay_->set_mouse_filter(engine::MouseFilter::Ignore);
        overlay_->set_stretch_mode(engine::StretchMode::Scale);
        // Lets the rectangle follow the zoomed picture even when that is smaller than the texture.
        overlay_->set_expand_mode(engine::ExpandMode::IgnoreSize);
        material_ = std::make_shared<engine::ShaderMaterial2D>(paint_spread_source());
        overlay_->set_material(material_);
    }
    const DrawAreaModel& m = model_;
    const engine::Image& layer = m.color_image();
    // The inputs are refreshed at each call because the reveal moves on between calls. The shader
    // receives the layer from before the fill here, and the current layer as the overlay's own
    // texture.
    material_->set_shader_texture("previous_layer", m.reveal_previous_texture());
    material_->set_shader_texture("line_art", m.page()->texture);
    material_->set_shader_parameter("line_tint", m.settings().background_tint);
    material_->set_shader_parameter("image_size", Vector2(layer.width(), layer.height()));
    material_->set_shader_parameter("origin", m.reveal_origin());
    material_->set_shader_parameter("radius", m.reveal_radius());
    overlay_->set_texture(m.color_texture());
    // The same rectangle _draw uses, so the picture does not jump when the overlay appears or
    // hides.
    const Rect2 r = m.picture_rect();
    overlay_->set_position(r.position);
    overlay_->set_size(r.size);
    overlay_->show();
    overlay_->queue_redraw();
}

void DrawArea::_draw() {
    const DrawAreaModel& m = model_;
    const DrawAreaSettings& s = m.settings();
    const Vector2 size = get_size();
    draw_rect(Rect2(Vector2(), size), s.paper_color);
    const Color dot(s.paper_border_color.r, s.paper_border_color.g, s.paper_border_color.b, 0.22);
    // Dots start one spacing in and stop before the far edge: a side of exactly three spacings
    // gets dots at one and two.
    for (double y = DOT_SPACING; y < size.y; y += DOT_SPACING)
        for (double x = DOT_SPACING; x < size.x; x += DOT_SPACING)
            draw_circle(Vector2(x, y), DOT_RADIUS, dot);

    const ColoringPageData* page = m.page();
    if (!page) {
        draw_rect(Rect2(2, 2, size.x - 4, size.y - 4), s.paper_border_color, false, 3.0);
    } else {
        const Rect2 r = m.picture_rect();
        const bool overlay_shown = overlay_ && overlay_->is_visible();
        // Painting the layer here as well would put the finished fill on the canvas before the
        // reveal reaches it. Colour goes down first and the line art over it, so outlines stay
        // visible.
        if (!overlay_shown) {
            if (m.color_texture()) draw_texture_rect(m.color_texture(), r);
            draw_texture_rect(page->texture, r, s.background_tint);
        }
        // The frame is grown by 2 on each side: a picture at (100, 50) sized 400 x 300 gets a
        // frame at (98, 48) sized 404 x 304.
        draw_rect(Rect2(r.position - Vector2(2, 2), r.size + Vector2(4, 4)), s.paper_border_color,
                  false, 3.0);
    }
    draw_fill_cursor();
    draw_progress_panel();
}

void DrawArea::draw_fill_cursor() {
    const DrawAreaModel& m = model_;
    if (!m.fill_pointer_active()) return;
    const Vector2 t = m.fill_pointer_target();
    const Vector2 finger = m.fill_pointer_input();
    // The line ties a finger to the point it aims at. Within the cursor's radius it would lie
    // inside the ring, so it is left out.
    if (m.fill_pointer_is_finger() && finger.distance_to(t) > DrawAreaModel::FILL_CURSOR_RADIUS) {
        draw_line(finger, t, CURSOR_WHITE, 6.0, true);
        draw_line(finger, t, CURSOR_DARK, 2.0, true);
    }
    draw_arc(t, 21.0, 0.0, 2.0 * M_PI, 48, CURSOR_WHITE, 6.0, true);
    draw_arc(t, DrawAreaModel::FILL_CURSOR_RADIUS, 0.0, 2.0 * M_PI, 48, CURSOR_DARK, 3.0, true);
    const Color pen = m.settings().pen_color;
    // The centre dot previews the pen colour; the cross is drawn after it to stay on top.
    draw_circle(t, 5.0, Color(pen.r, pen.g, pen.b, 0.96));
    draw_line(t - Vector2(10, 0), t + Vector2(10, 0), CURSOR_DARK, 2.0, true);
    draw_line(t - Vector2(0, 10), t + Vector2(0, 10), CURSOR_DARK, 2.0, true);
}

void DrawArea::draw_progress_panel() {
    const DrawAreaModel& m = model_;
    if (!m.fill_job_active()) return;
    const Vector2 size = get_size();
    // Leaves 16 on each side up to a width of 260: a canvas 800 wide gives 260, one 200 wide gives
    // 168, and at 80 or less the panel is not drawn.
    const double width = std::min(size.x - 32.0, 260.0);
    if (width <= 48.0) return;
    // Normally 18 remain below the panel: height 400 puts it at 348 to 382. Under a height of 66
    // the top is held at 14.
    const Rect2 panel((size.x - width) / 2.0, std::max(14.0, size.y - 52.0), width, 34.0);
    engine::StyleBox box;
    box.bg_color = PANEL_FILL;
    box.border_color = PANEL_BORDER;
    box.set_border_width_all(2);
    box.set_corner_radius_all(8);
    draw_style_box(box, panel);
    // Insets of 14 at the sides and 13 above and below centre the track; a panel of 260 has a
    // track of 232.
    const Rect2 track(panel.position.x + 14.0, panel.position.y + 13.0, width - 28.0, 8.0);
    draw_rect(track, PANEL_TRACK);
    // At least 4 wide, so the bar shows from the start; half progress on a track of 232 gives 116.
    draw_rect(Rect2(track.position, Vector2(std::max(4.0, track.size.x * m.fill_progress()), 8.0)),
              PANEL_BAR);
    draw_rect(track, PANEL_OUTLINE, false, 1.0);
}

}  // namespace pelko
