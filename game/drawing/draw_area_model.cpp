/*
 * Holds a colouring page and a colour layer of the same size, and turns pen, mouse, wheel and
 * touch input into edits of that layer. Pen strokes and fills follow one path: a snapshot goes on
 * the undo list, pixels change, the layer texture is refreshed and the change callback is called;
 * an edit that changes nothing takes its snapshot back. Fills use the page's region index, plus
 * records of solid and touched regions, to choose between an immediate fill and a job spread over
 * frames. A completed fill starts a timed reveal; step() advances both the job and the reveal.
 * Applying a page creates the layer, so drawing and filling do nothing before that.
 */
#include "game/drawing/draw_area_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/image/image_codec.h"
#include "engine/io/file_system.h"
#include "engine/scene/resource_loader.h"
#include "game/core/pelko_texture_cache.h"
#include "game/drawing/coloring_region_cache.h"
#include "game/drawing/flood_fill_tool.h"

namespace pelko {

using engine::Color;
using engine::Image;
using engine::Rect2;
using engine::Rect2i;
using engine::Vector2;

namespace {

// Zoom differences below this count as no change in zoom_at.
constexpr double TINY = 1e-9;

// Packs four RGBA bytes into one number, so a region's recorded fill can be compared in one step.
// Bytes 1, 2, 3, 255 give 16777216 + 131072 + 768 + 255 = 16909311. The 64-bit type keeps a red
// byte of 128 or more from overflowing.
int64_t color_key(const uint8_t* c) {
    return int64_t(c[0]) * 16777216 + int64_t(c[1]) * 65536 + int64_t(c[2]) * 256 + c[3];
}

// Compares channel by channel, limits included, with a separate limit for alpha. One channel
// outside its limit is enough to fail, however close the others are.
bool within(const uint8_t* a, const uint8_t* b) {
    return std::abs(int(a[0]) - int(b[0])) <= DrawAreaModel::FILL_COLOR_TOLERANCE_BYTE &&
           std::abs(int(a[1]) - int(b[1])) <= DrawAreaModel::FILL_COLOR_TOLERANCE_BYTE &&
           std::abs(int(a[2]) - int(b[2])) <= DrawAreaModel::FILL_COLOR_TOLERANCE_BYTE &&
           std::abs(int(a[3]) - int(b[3])) <= DrawAreaModel::FILL_ALPHA_TOLERANCE_BYTE;
}

/// Runs a fill walks: the widened paint runs, else the region's own runs.
const std::shared_ptr<const RunList>& fill_runs(const CompactRegionIndex& index) {
    return index.paint_runs ? index.paint_runs : index.region_runs;
}

/// Triples of a run sequence clipped to the layer, so a damaged index never writes outside.
template <class F>
void for_each_run(const RunSequence& runs, int width, int height, F&& f) {
    // A triple is row, first column, last column, with both ends included; an incomplete tail is
    // ignored. On a layer 100 wide, the triple 4, -3, 120 is passed on as row 4, columns 0 to 99.
    for (size_t i = 0; i + 2 < runs.size(); i += 3) {
        const int y = runs[i];
        const int left = std::max(0, runs[i + 1]);
        const int right = std::min(width - 1, runs[i + 2]);
        if (y < 0 || y >= height || right < left) continue;
        f(y, left, right);
    }
}

// Shrinks but never enlarges; a max_side of 0 or less keeps the size. With max_side 256, a 1000 x
// 500 picture has ratio 0.256 and becomes 256 x 128. The floor of 1 keeps a very thin picture from
// rounding to zero pixels.
Image fitted(Image image, int max_side) {
    const int longer = std::max(image.width(), image.height());
    if (max_side > 0 && longer > max_side) {
        const double ratio = double(max_side) / double(longer);
        image.resize(std::max(1, int(std::lround(image.width() * ratio))),
                     std::max(1, int(std::lround(image.height() * ratio))),
                     engine::Interpolation::Lanczos);
    }
    return image;
}

bool is_packaged(const std::string& path) {
    if (path.empty() || path[0] == '/' || engine::starts_with(path, "user://")) return false;
    return engine::ResourceLoader::exists(path);
}

}  // namespace

DrawAreaModel::DrawAreaModel() : random_(engine::default_random().randi()) {}

// Pages.

void DrawAreaModel::to_working_image(Image& image) {
    // Changes the image in place. An empty image stays empty, which lets callers test for failure
    // afterwards.
    if (image.is_empty()) return;
    if (image.format() != engine::ImageFormat::RGBA8) image.convert(engine::ImageFormat::RGBA8);
    ColoringRegionCache::resize_coloring_image_for_work(image);
}

Image DrawAreaModel::read_picture(const std::string& path) const {
    Image image;
    if (is_packaged(path)) {
        // The cache tool's own reader, so a prebuilt index matches these very pixels.
        if (std::optional<Image> read = ColoringRegionCache::load_coloring_image_for_cache(path))
            image = std::move(*read);
        // Returns even when the cache reader failed, so a packaged picture is never replaced by
        // pixels from another reader that might not fit its prebuilt index.
        return image;
    }
    // Sources are tried in order: the file, the resource loader, then the texture cache. Each
    // later one runs only while the image is still empty, and an empty result tells the caller
    // that all of them failed.
    if (engine::files().exists(path)) image = engine::load_image(path);
    if (image.is_empty() && engine::ResourceLoader::exists(path))
        image = engine::ResourceLoader::load_image(path);
    if (image.is_empty()) {
        TextureRef t = PelkoTextureCache::texture(path, FULL_COLORING_TEXTURE_CACHE_LIMIT,
                                                  DRAWING_PAGE_MAX_SIDE);
        if (t) image = t->get_image();
    }
    to_working_image(image);
    return image;
}

// Loads a page through a small cache of records, kept in order of last use. The current page keeps
// its state when loading fails before apply_page, because nothing is changed until then.
bool DrawAreaModel::load_coloring_page_from_path(std::string_view path_in,
                                                 bool clear_player_drawing) {
    const std::string path = engine::trim(path_in);
    if (path.empty()) {
        engine::log_warning("DrawArea: chemin de coloriage vide.");
        return false;
    }
    // A hit moves the path to the end of the order list, which makes it the last to be dropped.
    // The record is shared with page_, so an index or boundary mask built during an earlier visit
    // is still there.
    if (auto it = page_cache_.find(path); it != page_cache_.end()) {
        page_cache_order_.erase(
            std::remove(page_cache_order_.begin(), page_cache_order_.end(), path),
            page_cache_order_.end());
        page_cache_order_.push_back(path);
        return apply_page(it->second, clear_player_drawing);
    }
    if (!engine::ResourceLoader::exists(path) && !engine::files().exists(path)) {
        engine::log_warning("DrawArea: image de coloriage introuvable: " + path);
        return false;
    }
    Image image = read_picture(path);
    if (image.is_empty()) {
        engine::log_warning("DrawArea: image de coloriage non chargee: " + path);
        return false;
    }
    auto record = std::make_shared<ColoringPageData>();
    record->source_path = path;
    record->texture = engine::Texture::create(image);
    // The texture and the index must be made before the image is moved into the record below,
    // since both read from it.
    record->fill_region_index =
        ColoringRegionCache::region_index_for_path(path, image.width(), image.height());
    record->image = std::move(image);
    if (!record->texture) {
        engine::log_warning("DrawArea: image de coloriage non chargee: " + path);
        return false;
    }
    // Makes room before inserting, oldest first, so the cache never exceeds its limit. Dropping
    // the record of the page on screen does not destroy it, because page_ shares ownership.
    while (page_cache_order_.size() >= size_t(MAX_COLORING_PAGE_CACHE_ENTRIES)) {
        page_cache_.erase(page_cache_order_.front());
        page_cache_order_.erase(page_cache_order_.begin());
    }
    page_cache_[path] = record;
    page_cache_order_.push_back(path);
    return apply_page(record, clear_player_drawing);
}

// A page loaded this way has no source path: it is not cached by path, its region index has to be
// built from its pixels, and change notices carry an empty path.
bool DrawAreaModel::load_coloring_texture(const std::shared_ptr<engine::Texture>& texture,
                                          bool clear_player_drawing) {
    if (!texture) {
        engine::log_warning("DrawArea: texture de coloriage vide.");
        return false;
    }
    Image image = texture->get_image();
    if (image.is_empty()) image = texture->pixels_for_upload();
    if (image.is_empty()) {
        engine::log_warning("DrawArea: impossible de lire l'image du coloriage.");
        return false;
    }
    // Scaling comes before the record is made, so the texture, the picture and the later colour
    // layer agree on one size.
    to_working_image(image);
    auto record = std::make_shared<ColoringPageData>();
    record->texture = engine::Texture::create(image);
    record->image = std::move(image);
    return apply_page(record, clear_player_drawing);
}

void DrawAreaModel::load_random_coloring_page(
    const std::vector<std::shared_ptr<engine::Texture>>& pages, bool clear_player_drawing) {
    if (pages.empty()) {
        engine::log_warning("DrawArea: aucune image de coloriage assignee dans l'inspecteur.");
        return;
    }
    // Both ends of the range are included, hence the minus one; the empty list was turned away
    // above because it would give the range 0 to -1.
    const int64_t index = random_.randi_range(0, int64_t(pages.size()) - 1);
    if (settings_.debug_draw)
        engine::log_info("DrawArea: coloriage random charge index " + std::to_string(index));
    load_coloring_texture(pages[size_t(index)], clear_player_drawing);
}

// Makes a record the current page and resets what belonged to the previous one. The fill pointer,
// the running job and the reveal are dropped even if the record is then rejected.
bool DrawAreaModel::apply_page(const std::shared_ptr<ColoringPageData>& record,
                               bool clear_player_drawing) {
    cancel_fill_pointer();
    cancel_fill_job();
    if (!record || !record->texture || record->image.is_empty()) return false;
    stroke_ = {};
    page_ = record;
    const int w = record->image.width();
    const int h = record->image.height();
    // A layer of another size cannot be kept, since layer pixels and page pixels are matched one
    // to one. The layer is then cleared even when the caller asked to keep it.
    const bool size_differs =
        color_image_.is_empty() || color_image_.width() != w || color_image_.height() != h;
    // A new transparent layer matches empty region records, so they can be trusted. A kept layer
    // may hold paint that the records know nothing of, so fills must look at its pixels.
    reset_fill_state(clear_player_drawing || size_differs);
    if (clear_player_drawing || size_differs) {
        if (size_differs) color_texture_.reset();
        color_image_ = Image::create(w, h, Color(0, 0, 0, 0));
    }
    update_color_texture();
    zoom_ = 1.0;
    pan_ = {};
    constrain_pan();
    // Snapshots belong to the former page and may have another size, so undo must not reach back
    // across a page change.
    undo_.clear();
    // With the pen chosen, the index is left until a fill needs it.
    if (tool_ == DrawTool::Fill) schedule_fill_region_index_build();
    redraw();
    return true;
}

// Layer and undo.

void DrawAreaModel::update_color_texture() {
    // A reveal shows the change from an earlier layer state, so it ends whenever the layer is
    // uploaded again. Fills therefore call start_paint_spread after this method; the other order
    // would end the reveal at once.
    stop_paint_spread();
    if (color_image_.is_empty()) return;
    // The texture is updated in place while the size matches, and created again only for the first
    // upload or a new size.
    if (!color_texture_ || color_texture_->width() != color_image_.width() ||
        color_texture_->height() != color_image_.height())
        color_texture_ = engine::Texture::create(color_image_);
    else
        color_texture_->update(color_image_);
    redraw();
}

// Stores the layer as it is now and returns an id for taking the snapshot back. An id of 0 means
// there was no layer to store. Call it before changing pixels; past the step limit the oldest
// snapshot is dropped.
uint64_t DrawAreaModel::push_undo_snapshot() {
    if (color_image_.is_empty()) return 0;
    const uint64_t id = next_snapshot_id_++;
    undo_.push_back({id, color_image_});
    while (undo_.size() > size_t(MAX_UNDO_STEPS)) undo_.pop_front();
    return id;
}

// Looks the snapshot up by id instead of popping the last one, so an edit can only withdraw its
// own. An id already dropped by the step limit is not found, and nothing happens.
void DrawAreaModel::remove_snapshot(uint64_t id) {
    if (id == 0) return;
    for (auto it = undo_.begin(); it != undo_.end(); ++it) {
        if (it->id == id) {
            undo_.erase(it);
            return;
        }
    }
}

void DrawAreaModel::emit_changed() {
    if (on_drawing_changed) on_drawing_changed(page_ ? engine::trim(page_->source_path) : "");
}

void DrawAreaModel::redraw() {
    if (on_redraw) on_redraw();
}

void DrawAreaModel::set_tool(std::string_view name) {
    cancel_fill_pointer();
    // Any name other than "fill" selects the pen.
    tool_ = name == "fill" ? DrawTool::Fill : DrawTool::Pen;
    // An open stroke is closed here, which reports it or withdraws its snapshot, so it cannot stay
    // open under the fill tool.
    end_stroke();
    if (tool_ == DrawTool::Fill) ensure_fill_region_index();
}

void DrawAreaModel::set_pen_color(const Color& color) {
    // The alpha given by the caller is ignored; strokes and fills share one fixed alpha.
    settings_.pen_color = Color(color.r, color.g, color.b, PEN_ALPHA);
}

void DrawAreaModel::set_brush_width(double width) {
    // Widths are held between 4 and 28: 2 becomes 4 and 40 becomes 28. NaN and infinity give 12,
    // since clamping a NaN would leave it NaN.
    settings_.pen_width = std::isfinite(width) ? std::clamp(width, 4.0, 28.0) : 12.0;
}

void DrawAreaModel::clear_drawing() {
    if (color_image_.is_empty()) return;
    cancel_fill_pointer();
    // The running job goes first. It would otherwise write its own copy of the old layer over the
    // cleared one, and its snapshot would remain on the undo list.
    cancel_fill_job();
    push_undo_snapshot();
    color_image_.fill(Color(0, 0, 0, 0));
    // The layer is now known to be transparent everywhere, so the empty region records describe it
    // exactly.
    reset_fill_state(true);
    update_color_texture();
    emit_changed();
}

bool DrawAreaModel::undo_last_action() {
    cancel_fill_pointer();
    // Undo during a running job only cancels it. The job paints on a copy, so the layer needs no
    // restoring, older snapshots stay, and no change is reported.
    if (fill_job_.active) {
        cancel_fill_job();
        redraw();
        return true;
    }
    if (undo_.empty()) return false;
    color_image_ = std::move(undo_.back().image);
    undo_.pop_back();
    stroke_ = {};
    // The restored pixels may hold any mix of fills and pen marks, and snapshots do not carry
    // region records. From here on fills read the pixels, until the layer is cleared.
    reset_fill_state(false);
    update_color_texture();
    emit_changed();
    return true;
}

void DrawAreaModel::recenter_view() {
    zoom_ = 1.0;
    pan_ = {};
    constrain_pan();
    redraw();
}

// Pictures out and in.

bool DrawAreaModel::has_player_drawing() const {
    if (color_image_.is_empty()) return false;
    // Starts at the first alpha byte and steps from pixel to pixel. An alpha of 8 or less counts
    // as empty, so faint leftovers are not taken for a drawing.
    const std::vector<uint8_t>& d = color_image_.data();
    for (size_t i = 3; i < d.size(); i += 4)
        if (d[i] > 8) return true;
    return false;
}

Image DrawAreaModel::export_current_color_layer_image(int max_side) const {
    if (color_image_.is_empty()) return {};
    return fitted(color_image_.converted(engine::ImageFormat::RGBA8), max_side);
}

Image DrawAreaModel::export_current_art_image(int max_side) const {
    if (!page_ || page_->image.is_empty()) return {};
    const Image& art = page_->image;
    // Colour is blended first and the page over it, so the page's lines stay visible above the
    // paint. If the layer's size differs, the result shows the page alone.
    Image out = Image::create(art.width(), art.height(), Color(0, 0, 0, 0));
    if (color_image_.width() == art.width() && color_image_.height() == art.height())
        out.blend_rect(color_image_, color_image_.rect(), 0, 0);
    out.blend_rect(art, art.rect(), 0, 0);
    return fitted(std::move(out), max_side);
}

bool DrawAreaModel::import_player_drawing_image(std::string_view path_in) {
    if (color_image_.is_empty()) return false;
    Image picture = read_picture(engine::trim(path_in));
    if (picture.is_empty()) return false;
    // A saved picture may have been exported at a smaller size, so it is stretched to the layer.
    // The size is checked again afterwards because the bytes are copied straight into the layer.
    if (picture.width() != color_image_.width() || picture.height() != color_image_.height())
        picture.resize(color_image_.width(), color_image_.height(), engine::Interpolation::Lanczos);
    if (picture.width() != color_image_.width() || picture.height() != color_image_.height())
        return false;
    // A running fill would later put its own copy back over the imported layer.
    cancel_fill_pointer();
    cancel_fill_job();
    // Onto a transparent layer, source-over is the picture itself: copy the bytes so a saved
    // colouring comes back exactly, every visit, instead of drifting by rounding.
    std::vector<uint8_t> bytes = picture.data();
    // Colour bytes hidden under zero alpha are cleared too: 200, 10, 10, 0 becomes 0, 0, 0, 0, the
    // same bytes as an untouched pixel.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        if (bytes[i + 3] == 0) std::memset(&bytes[i], 0, 4);
    color_image_.set_data(picture.width(), picture.height(), std::move(bytes));
    stroke_ = {};
    reset_fill_state(false);
    update_color_texture();
    emit_changed();
    return true;
}

// View.

double DrawAreaModel::view_scale() const {
    if (!page_ || page_->image.is_empty()) return 1.0;
    const double w = page_->image.width();
    const double h = page_->image.height();
    return std::min(canvas_size_.x / w, canvas_size_.y / h) * zoom_;
}

// The picture is centred on the canvas and then moved by pan_, so a pan of zero means centred at
// any zoom.
Rect2 DrawAreaModel::picture_rect() const {
    if (!page_ || page_->image.is_empty()) return Rect2(Vector2(), canvas_size_);
    const double s = view_scale();
    const Vector2 size(page_->image.width() * s, page_->image.height() * s);
    return Rect2((canvas_size_ - size) * 0.5 + pan_, size);
}

// Converts a canvas point to picture pixels with fractions. Outside the picture it returns false
// and leaves out untouched. The 0.01 floor on the scale avoids dividing by zero on a canvas
// without size.
bool DrawAreaModel::image_point_at(Vector2 p, Vector2& out) const {
    if (!page_ || page_->image.is_empty()) return false;
    const Rect2 r = picture_rect();
    if (!r.has_point(p)) return false;
    out = (p - r.position) / std::max(view_scale(), 0.01);
    return true;
}

bool DrawAreaModel::image_pixel_at(Vector2 p, int& x, int& y) const {
    Vector2 ip;
    if (!image_point_at(p, ip)) return false;
    // The clamp keeps a point on the far edge inside: 1000.0 in a picture 1000 wide becomes column
    // 999.
    x = engine::clamp_safe(int(std::floor(ip.x)), 0, page_->image.width() - 1);
    y = engine::clamp_safe(int(std::floor(ip.y)), 0, page_->image.height() - 1);
    return true;
}

void DrawAreaModel::constrain_pan() {
    if (!page_ || page_->image.is_empty()) {
        pan_ = {};
        return;
    }
    const double s = view_scale();
    const Vector2 size(page_->image.width() * s, page_->image.height() * s);
    // A picture that fits along an axis is centred there. A larger one may move until its edge
    // meets the canvas edge: with canvas 500 and picture 800, c is -150 and the pan may run from
    // -150 to 150.
    auto axis = [](double pan, double canvas, double picture) {
        if (picture <= canvas) return 0.0;
        const double c = (canvas - picture) / 2.0;
        return engine::clamp_safe(pan, canvas - picture - c, -c);
    };
    pan_.x = axis(pan_.x, canvas_size_.x, size.x);
    pan_.y = axis(pan_.y, canvas_size_.y, size.y);
}

void DrawAreaModel::zoom_at(Vector2 point, double requested) {
    if (!page_ || page_->image.is_empty()) return;
    // Zoom 1 shows the whole picture and is the lower limit. A request that is not finite keeps
    // the present zoom, and a maximum that is not finite or is below 1 acts as 1.
    const double z = engine::clamp_safe(
        std::isfinite(requested) ? requested : zoom_, 1.0,
        std::max(1.0, std::isfinite(settings_.max_zoom) ? settings_.max_zoom : 1.0));
    // The pan is still limited here, because gesture_update moves it before calling, even when the
    // zoom stays the same.
    if (std::fabs(z - zoom_) < TINY) {
        constrain_pan();
        redraw();
        return;
    }
    Vector2 ip;
    // The picture point must be read before zoom_ changes, since the conversion depends on the
    // zoom.
    const bool on_picture = image_point_at(point, ip);
    zoom_ = z;
    if (on_picture) {
        const double s = view_scale();
        const Vector2 size(page_->image.width() * s, page_->image.height() * s);
        // Solves for the pan that keeps the same picture point under the given canvas point. For a
        // 500 x 500 picture on an equal canvas, going from zoom 1 to 2 at x = 100: 100 - (500 -
        // 1000) / 2 - 100 * 2 = 150. The left edge is then at -100, and picture column 100 is
        // again at 100.
        pan_ = point - (canvas_size_ - size) * 0.5 - ip * s;
    }
    constrain_pan();
    redraw();
}

// Pen.

double DrawAreaModel::pen_radius() const {
    // The width is given in canvas units, so dividing by the scale keeps a stroke equally thick on
    // screen at any zoom. Width 12 at scale 0.5 gives a radius of 12 picture pixels; the radius
    // never drops below 1.
    return std::max((settings_.pen_width / 2.0) / std::max(view_scale(), 0.01), 1.0);
}

// Writes the pen colour over the pixels instead of blending, so overlapping circles in a stroke do
// not build up. Returns true only if a byte changed, which decides later whether the stroke keeps
// its undo step.
bool DrawAreaModel::draw_brush_circle(Vector2 c) {
    if (color_image_.is_empty()) return false;
    const CompactRegionIndex* index = page_ ? &page_->fill_region_index : nullptr;
    // Without an index there is no way to note which regions the pen touches, so the solid-fill
    // records can no longer be relied on.
    if (!index || index->region_count() == 0) region_fill_state_trusted_ = false;
    const double r = pen_radius();
    const int w = color_image_.width();
    const int h = color_image_.height();
    const int x0 = std::max(0, int(std::floor(c.x - r)));
    const int x1 = std::min(w - 1, int(std::ceil(c.x + r)));
    const int y0 = std::max(0, int(std::floor(c.y - r)));
    const int y1 = std::min(h - 1, int(std::ceil(c.y + r)));
    uint8_t pen[4];
    pen[0] = FloodFillTool::color_channel_to_byte(settings_.pen_color.r);
    pen[1] = FloodFillTool::color_channel_to_byte(settings_.pen_color.g);
    pen[2] = FloodFillTool::color_channel_to_byte(settings_.pen_color.b);
    pen[3] = FloodFillTool::color_channel_to_byte(settings_.pen_color.a);
    bool changed = false;
    const double r2 = r * r;
    for (int y = y0; y <= y1; ++y) {
        uint8_t* row = color_image_.row(y);
        // Distance is measured from the pixel's centre, hence the half.
        const double dy = y + 0.5 - c.y;
        // Tracks the first and last changed pixel in the row. Unchanged pixels between them fall
        // inside the span, which can mark a region as touched too often but never too seldom.
        int left = -1, right = -1;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - c.x;
            if (dx * dx + dy * dy > r2) continue;
            uint8_t* p = row + size_t(x) * 4;
            if (std::memcmp(p, pen, 4) == 0) continue;
            std::memcpy(p, pen, 4);
            if (left < 0) left = x;
            right = x;
        }
        if (left >= 0) {
            changed = true;
            mark_regions_dirty_in_span(y, left, right);
        }
    }
    return changed;
}

bool DrawAreaModel::draw_brush_line(Vector2 a, Vector2 b) {
    const double r = pen_radius();
    // Circles are at most 0.45 of a radius apart, or one pixel for a tiny pen, so they overlap
    // into a line. A length of 20 with radius 10 needs ceil(20 / 4.5) = 5 steps, thus 6 circles.
    // At least one step avoids dividing by zero.
    const int n = std::max(int(std::ceil((b - a).length() / std::max(0.45 * r, 1.0))), 1);
    bool changed = false;
    for (int i = 0; i <= n; ++i)
        changed = draw_brush_circle(a + (b - a) * (double(i) / n)) || changed;
    return changed;
}

void DrawAreaModel::start_stroke(Vector2 pos, bool mouse) {
    // No stroke starts while a fill is running or being revealed: the job would later replace the
    // layer with its own copy, and the stroke's texture refresh would cut the reveal short.
    if (fill_job_.active || reveal_.active || color_image_.is_empty()) return;
    Vector2 ip;
    if (!image_point_at(pos, ip)) return;
    // Closes a stroke left open by the other kind of pointer, so its change is still reported or
    // its snapshot withdrawn.
    if (stroke_.open) end_stroke();
    stroke_.open = true;
    stroke_.mouse = mouse;
    // The snapshot must come before the first circle, or undo would leave that dot behind.
    stroke_.snapshot = push_undo_snapshot();
    stroke_.changed = draw_brush_circle(ip);
    stroke_.last = ip;
    update_color_texture();
}

void DrawAreaModel::move_stroke(Vector2 pos) {
    if (!stroke_.open) return;
    Vector2 ip;
    // Points off the picture are skipped and the last point is kept, so a pointer that comes back
    // is joined to where it left by a straight line.
    if (!image_point_at(pos, ip)) return;
    // The minimum distance is in canvas units and is scaled to picture pixels. Short moves add up,
    // because the last point is not advanced.
    if (ip.distance_to(stroke_.last) < MIN_TOUCH_DISTANCE / std::max(view_scale(), 0.01)) return;
    stroke_.changed = draw_brush_line(stroke_.last, ip) || stroke_.changed;
    stroke_.last = ip;
    update_color_texture();
}

void DrawAreaModel::end_stroke() {
    const Stroke ended = stroke_;
    // The stroke is cleared before the change is reported, so a listener that calls back finds no
    // open stroke. Without one, this method does nothing, so callers need not check first.
    stroke_ = {};
    if (!ended.open) return;
    // Only the stroke that pushed a snapshot takes it back, and only when it changed nothing.
    if (ended.changed)
        emit_changed();
    else
        remove_snapshot(ended.snapshot);
}

// Input.

void DrawAreaModel::mouse_button(Vector2 pos, int button, bool pressed) {
    // Buttons 4 and 5 are the wheel: 4 zooms in and 5 zooms out, about the pointer. Releases are
    // swallowed, so one notch counts once.
    if (button == 4 || button == 5) {
        if (pressed)
            zoom_at(pos, zoom_ + (button == 4 ? 1.0 : -1.0) * settings_.mouse_wheel_zoom_step);
        return;
    }
    if (button != 1) return;
    if (pressed) {
        if (tool_ == DrawTool::Fill)
            start_fill_pointer(pos, -1);
        else
            start_stroke(pos, true);
    } else {
        if (tool_ == DrawTool::Fill)
            finish_fill_pointer(pos, -1);
        else if (stroke_.open && stroke_.mouse)
            end_stroke();
    }
}

void DrawAreaModel::mouse_motion(Vector2 pos) {
    if (tool_ == DrawTool::Fill) {
        // The mouse flag keeps mouse movement from steering a fill or stroke that a finger began.
        if (pointer_.active && pointer_.mouse) move_fill_pointer(pos);
    } else if (stroke_.open && stroke_.mouse) {
        move_stroke(pos);
    }
}

void DrawAreaModel::touch(int finger, Vector2 pos, bool pressed) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const auto& t) { return t.first == finger; });
    if (pressed) {
        // A finger that is already known only gets its position updated; a second entry would
        // count as two fingers and start a gesture.
        if (it != touches_.end())
            it->second = pos;
        else
            touches_.emplace_back(finger, pos);
        // A second finger turns drawing into pan and zoom. The aimed fill is dropped, while a
        // stroke is ended normally, so what was drawn stays. The lock holds until the last finger
        // lifts, so the finger left after a pinch does not draw.
        if (touches_.size() >= 2) {
            cancel_fill_pointer();
            end_stroke();
            touch_lock_ = true;
            gesture_rebase();
            return;
        }
        if (touch_lock_) return;
        if (tool_ == DrawTool::Fill)
            start_fill_pointer(pos, finger);
        else
            start_stroke(pos, false);
        return;
    }
    // After a gesture the fill pointer has already been cancelled, so this release paints nothing.
    if (tool_ == DrawTool::Fill) finish_fill_pointer(pos, finger);
    if (it != touches_.end()) touches_.erase(it);
    if (touches_.empty()) {
        touch_lock_ = false;
        gesture_ = {};
        if (tool_ == DrawTool::Pen && stroke_.open && !stroke_.mouse) end_stroke();
    } else if (gesture_.active) {
        // One finger fewer changes the centre and distance, so the gesture restarts from those
        // remaining to avoid a jump. With a single finger left, the restart ends it.
        gesture_rebase();
    }
}

void DrawAreaModel::drag(int finger, Vector2 pos) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const auto& t) { return t.first == finger; });
    // A drag without a known press is ignored.
    if (it == touches_.end()) return;
    it->second = pos;
    if (touches_.size() >= 2) gesture_update();
    if (touch_lock_) return;
    if (tool_ == DrawTool::Fill) {
        if (pointer_.active && !pointer_.mouse && pointer_.finger == finger) move_fill_pointer(pos);
    } else if (stroke_.open && !stroke_.mouse) {
        move_stroke(pos);
    }
}

void DrawAreaModel::gesture_rebase() {
    if (touches_.size() < 2) {
        gesture_ = {};
        return;
    }
    // The two fingers that have been down longest steer the gesture; further ones have no effect.
    // The distance is kept at 1 or more because gesture_update divides by it.
    const Vector2 a = touches_[0].second;
    const Vector2 b = touches_[1].second;
    gesture_.active = true;
    gesture_.center = (a + b) * 0.5;
    gesture_.distance = std::max(a.distance_to(b), 1.0);
}

void DrawAreaModel::gesture_update() {
    if (!gesture_.active) {
        gesture_rebase();
        return;
    }
    if (touches_.size() < 2) {
        gesture_ = {};
        return;
    }
    const Vector2 a = touches_[0].second;
    const Vector2 b = touches_[1].second;
    const Vector2 center = (a + b) * 0.5;
    const double distance = std::max(a.distance_to(b), 1.0);
    // The pan follows the centre first and the zoom then works about the new centre, so the
    // picture stays under the fingers. A distance growing from 100 to 150 multiplies the zoom by
    // 1.5. Centre and distance are then stored, so the next event adds only its own movement.
    pan_ += center - gesture_.center;
    zoom_at(center, zoom_ * distance / gesture_.distance);
    gesture_.center = center;
    gesture_.distance = distance;
    constrain_pan();
    redraw();
}

// A negative finger stands for the mouse. Painting waits for the release; until then only the
// target moves.
void DrawAreaModel::start_fill_pointer(Vector2 pos, int finger) {
    if (fill_job_.active || reveal_.active || !page_ || color_image_.is_empty()) return;
    pointer_.active = true;
    pointer_.mouse = finger < 0;
    pointer_.finger = finger < 0 ? -1 : finger;
    move_fill_pointer(pos);
}

void DrawAreaModel::move_fill_pointer(Vector2 pos) {
    pointer_.input = pos;
    // A finger hides what lies below it, so for touch the target is set off from the contact
    // point; the mouse aims exactly.
    Vector2 target = pointer_.mouse ? pos : pos + FILL_CURSOR_TOUCH_OFFSET;
    const Rect2 r = picture_rect();
    // The target is held half a unit inside the picture, so letting go outside still fills at the
    // nearest edge. A picture of one unit or less is left out, because the limits would meet or
    // cross.
    if (r.size.x > 1.0 && r.size.y > 1.0) {
        target.x = engine::clamp_safe(target.x, r.position.x + 0.5, r.end().x - 0.5);
        target.y = engine::clamp_safe(target.y, r.position.y + 0.5, r.end().y - 0.5);
    }
    pointer_.target = target;
    redraw();
}

void DrawAreaModel::finish_fill_pointer(Vector2 pos, int finger) {
    if (!pointer_.active) return;
    // Only the pointer that began the fill may finish it; releases of the mouse or of another
    // finger are ignored.
    if (pointer_.mouse != (finger < 0)) return;
    if (!pointer_.mouse && pointer_.finger != finger) return;
    move_fill_pointer(pos);
    // Copied and cancelled before filling, so the cursor is already gone when the change is
    // reported.
    const Vector2 target = pointer_.target;
    cancel_fill_pointer();
    fill_at_canvas_point(target);
}

void DrawAreaModel::cancel_fill_pointer() {
    const bool was = pointer_.active;
    pointer_.active = false;
    pointer_.finger = -1;
    if (was) redraw();
}

// Region fill state and index.

void DrawAreaModel::reset_fill_state(bool trusted) {
    region_solid_fill_colors_.clear();
    region_dirty_.clear();
    region_fill_state_trusted_ = trusted;
}

// Finds the index by the cheapest way first: the one on the page, then the one cached for its
// path, then a build from the picture. The mask stays on the page, where fill_at_image_pos can use
// it if the index has no regions.
void DrawAreaModel::ensure_fill_region_index() {
    if (!page_ || page_->image.is_empty() || !page_->fill_region_index.empty()) return;
    const Image& image = page_->image;
    const std::string path = engine::trim(page_->source_path);
    if (!path.empty()) {
        CompactRegionIndex cached =
            ColoringRegionCache::region_index_for_path(path, image.width(), image.height());
        if (!cached.empty()) {
            page_->fill_region_index = std::move(cached);
            return;
        }
    }
    if (page_->boundary_mask.empty())
        page_->boundary_mask = ColoringRegionCache::build_boundary_mask_for_image(image);
    if (page_->boundary_mask.empty()) return;
    // Counts real builds only; indexes taken from the cache return earlier.
    ++index_builds_;
    page_->fill_region_index = ColoringRegionCache::compact_region_index(
        FloodFillTool::build_region_index(page_->boundary_mask, image.width(), image.height()));
}

void DrawAreaModel::schedule_fill_region_index_build() {
    if (index_build_queued_ || !page_ || page_->image.is_empty() ||
        !page_->fill_region_index.empty())
        return;
    if (!defer) {
        ensure_fill_region_index();
        return;
    }
    // The flag keeps repeated page loads from queuing several builds. The task works on the page
    // that is current when it runs, and it captures this, so the model must still exist then.
    index_build_queued_ = true;
    defer([this] {
        index_build_queued_ = false;
        ensure_fill_region_index();
    });
}

// Turns the runs per region into runs per row, so a pen span checks one row instead of every
// region. Region 3 with the run row 10, columns 5 to 20 adds 5, 20, 3 to row 10. The table is
// rebuilt only when the page's runs are another object. Needs a page.
void DrawAreaModel::ensure_paint_rows() {
    const CompactRegionIndex& index = page_->fill_region_index;
    const std::shared_ptr<const RunList>& runs = fill_runs(index);
    if (paint_rows_for_ == runs) return;
    paint_rows_for_ = runs;
    reached_.clear();
    paint_rows_.assign(size_t(std::max(index.height, 0)), {});
    if (!runs) return;
    for (size_t id = 0; id < runs->size(); ++id)
        for_each_run((*runs)[id], index.width, index.height, [&](int row, int l, int r) {
            paint_rows_[size_t(row)].insert(paint_rows_[size_t(row)].end(), {l, r, int32_t(id)});
        });
}

void DrawAreaModel::mark_regions_dirty_in_span(int y, int left, int right) {
    if (!page_ || !fill_runs(page_->fill_region_index)) return;
    // Every region whose fill would reach a changed pixel counts as touched, so a later solid
    // fill of any of them never paints over the pen.
    ensure_paint_rows();
    if (y < 0 || size_t(y) >= paint_rows_.size()) return;
    const std::vector<int32_t>& row = paint_rows_[size_t(y)];
    for (size_t i = 0; i + 2 < row.size(); i += 3) {
        // Skips runs that do not overlap, ends included. A span from 18 to 25 touches the run 5 to
        // 20, and a span from 21 on does not.
        if (row[i] > right || row[i + 1] < left) continue;
        region_dirty_.insert(row[i + 2]);
        region_solid_fill_colors_.erase(row[i + 2]);
    }
}

// Lists the other regions whose row runs overlap the runs a fill of this region paints; widened
// runs can cross into neighbours. The answer is kept per region until the runs change. An unknown
// region gives an empty list.
const std::vector<int>& DrawAreaModel::regions_reached_by(int region) {
    const CompactRegionIndex& index = page_->fill_region_index;
    const std::shared_ptr<const RunList>& runs = fill_runs(index);
    ensure_paint_rows();  // also forgets what was reached under an older index
    auto it = reached_.find(region);
    if (it != reached_.end()) return it->second;
    std::vector<int> out;
    if (runs && region >= 0 && size_t(region) < runs->size() && index.row_runs) {
        for_each_run((*runs)[size_t(region)], index.width, index.height, [&](int y, int l, int r) {
            if (size_t(y) >= index.row_runs->size()) return;
            const RunSequence& row = (*index.row_runs)[size_t(y)];
            for (size_t i = 0; i + 2 < row.size(); i += 3)
                if (row[i + 2] != region && row[i] <= r && row[i + 1] >= l)
                    out.push_back(row[i + 2]);
        });
    }
    // A neighbour is found once for each overlapping run, so duplicates are removed; unique needs
    // the list sorted.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return reached_[region] = std::move(out);
}

void DrawAreaModel::fill_color_bytes(uint8_t out[4]) const {
    out[0] = FloodFillTool::color_channel_to_byte(settings_.pen_color.r);
    out[1] = FloodFillTool::color_channel_to_byte(settings_.pen_color.g);
    out[2] = FloodFillTool::color_channel_to_byte(settings_.pen_color.b);
    out[3] = FloodFillTool::color_channel_to_byte(PEN_ALPHA);
}

// Fills.

void DrawAreaModel::fill_at_canvas_point(Vector2 point) {
    if (fill_job_.active || reveal_.active) return;
    int x = 0, y = 0;
    if (!image_pixel_at(point, x, y)) return;
    // The index may still be waiting in the deferred task or may never have been asked for, so it
    // is made sure of here.
    ensure_fill_region_index();
    if (!begin_indexed_fill_job(x, y)) fill_at_image_pos(x, y);
}

// Returns true when the fill has been dealt with, even if nothing needed painting, and false when
// the caller should try fill_at_image_pos instead. Despite the name, many fills finish right here;
// only large repaints start a job.
bool DrawAreaModel::begin_indexed_fill_job(int x, int y) {
    reveal_.origin_pixel = Vector2(x, y);
    if (color_image_.is_empty() || !page_) return false;
    const CompactRegionIndex& index = page_->fill_region_index;
    const int w = color_image_.width();
    const int h = color_image_.height();
    // The index must have exactly the layer's size, otherwise its runs would point at the wrong
    // pixels.
    if (index.region_count() == 0 || w <= 0 || h <= 0 || x < 0 || y < 0 || x >= w || y >= h ||
        index.width != w || index.height != h)
        return false;
    if (color_image_.format() != engine::ImageFormat::RGBA8)
        color_image_.convert(engine::ImageFormat::RGBA8);
    const int region = FloodFillTool::region_id_at(index, x, y);
    if (region < 0) return false;
    // Held by value, so the runs stay alive for this fill and can be handed to a job that outlasts
    // the call.
    const std::shared_ptr<const RunList> runs = fill_runs(index);
    if (!runs || size_t(region) >= runs->size() || (*runs)[size_t(region)].empty()) return false;
    const RunSequence& seq = (*runs)[size_t(region)];
    uint8_t fill[4];
    fill_color_bytes(fill);
    const int64_t key = color_key(fill);

    // Paint has gone beyond this region, so the regions it reached no longer have one known
    // colour. Their next fill has to look at the pixels.
    auto mark_reached = [&] {
        for (int other : regions_reached_by(region)) {
            region_dirty_.insert(other);
            region_solid_fill_colors_.erase(other);
        }
    };

    // Here the region is either unpainted or solidly filled, with no pen mark on it, so its runs
    // can be overwritten without comparing old colours.
    if (region_fill_state_trusted_ && !region_dirty_.count(region)) {
        auto recorded = region_solid_fill_colors_.find(region);
        // Filling again with the same colour ends here, without an undo step or a change notice.
        if (recorded != region_solid_fill_colors_.end() && recorded->second == key) return true;
        const uint64_t snap = push_undo_snapshot();
        int64_t changed = 0;
        int min_x = w, min_y = h, max_x = -1, max_y = -1;
        for_each_run(seq, w, h, [&](int ry, int l, int r) {
            uint8_t* row = color_image_.row(ry);
            for (int px = l; px <= r; ++px) {
                uint8_t* p = row + size_t(px) * 4;
                if (std::memcmp(p, fill, 4) != 0) {
                    std::memcpy(p, fill, 4);
                    ++changed;
                }
            }
            min_x = std::min(min_x, l);
            max_x = std::max(max_x, r);
            min_y = std::min(min_y, ry);
            max_y = std::max(max_y, ry);
        });
        // Nothing was left of the runs after clipping, so the other fill method gets its turn.
        if (max_x < 0) {
            remove_snapshot(snap);
            return false;
        }
        // Recorded even when no byte changed: the region is now known to be solid, so the next
        // fill of this colour can stop early.
        region_solid_fill_colors_[region] = key;
        region_dirty_.erase(region);
        if (changed == 0) {
            remove_snapshot(snap);
            return true;
        }
        mark_reached();
        update_color_texture();
        start_paint_spread(Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1));
        emit_changed();
        return true;
    }

    const std::vector<uint8_t>& data = color_image_.data();
    if (data.size() < size_t(w) * size_t(h) * 4) return false;
    const uint8_t* target = data.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
    const bool transparent = target[3] <= FILL_ALPHA_TOLERANCE_BYTE;
    // A tap on paint that already has nearly the fill colour counts as done.
    if (within(target, fill)) return true;
    if (transparent) {
        // Only fully transparent pixels take the colour: pen marks, earlier fills and faint
        // pixels stay. Counted, so a fill that finds none changes and reports nothing.
        int64_t changed = 0;
        int min_x = w, min_y = h, max_x = -1, max_y = -1;
        const uint64_t snap = push_undo_snapshot();
        for_each_run(seq, w, h, [&](int ry, int l, int r) {
            uint8_t* row = color_image_.row(ry);
            for (int px = l; px <= r; ++px) {
                uint8_t* p = row + size_t(px) * 4;
                if (p[3] != 0) continue;
                std::memcpy(p, fill, 4);
                ++changed;
                min_x = std::min(min_x, px);
                max_x = std::max(max_x, px);
                min_y = std::min(min_y, ry);
                max_y = std::max(max_y, ry);
            }
        });
        if (changed == 0) {
            remove_snapshot(snap);
            return true;
        }
        // Pen marks may remain between the newly filled pixels, so the region is noted as touched
        // and not as solid.
        region_dirty_.insert(region);
        region_solid_fill_colors_.erase(region);
        mark_reached();
        update_color_texture();
        start_paint_spread(Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1));
        emit_changed();
        return true;
    }
    int64_t total = 0;
    // Both ends of a run count: columns 5 to 20 are 16 pixels.
    for (size_t i = 0; i + 2 < seq.size(); i += 3) total += int64_t(seq[i + 2]) - seq[i + 1] + 1;
    if (total <= 0) return false;
    // A small region is repainted at once; a larger one is spread over frames so that a single
    // frame does not stall.
    if (total <= FILL_SYNC_PIXEL_LIMIT) {
        fill_at_image_pos(x, y);
        return true;
    }
    // The job gets its own copy of the tapped colour, since target points into the layer's buffer.
    uint8_t target_copy[4];
    std::memcpy(target_copy, target, 4);
    start_fill_job(x, y, region, runs, target_copy, false, fill, total);
    return true;
}

void DrawAreaModel::fill_at_image_pos(int x, int y) {
    reveal_.origin_pixel = Vector2(x, y);
    if (color_image_.is_empty() || !page_) return;
    const CompactRegionIndex& index = page_->fill_region_index;
    const bool has_index = index.region_count() > 0;
    // With neither an index nor a mask nothing marks the region borders, so nothing is painted.
    if (!has_index && page_->boundary_mask.empty()) return;
    // The fill tool edits the layer directly, so the snapshot has to be taken first. A result
    // without area means nothing changed, and the snapshot is withdrawn.
    const uint64_t snap = push_undo_snapshot();
    const Color fill(settings_.pen_color.r, settings_.pen_color.g, settings_.pen_color.b,
                     PEN_ALPHA);
    const Rect2i changed =
        has_index ? FloodFillTool::fill_region_from_index(color_image_, index, x, y, fill)
                  : FloodFillTool::fill_region(color_image_, page_->boundary_mask, x, y, fill);
    if (!changed.has_area()) {
        remove_snapshot(snap);
        return;
    }
    update_color_texture();
    start_paint_spread(changed);
    emit_changed();
}

void DrawAreaModel::start_fill_job(int x, int y, int region,
                                   const std::shared_ptr<const RunList>& runs,
                                   const uint8_t* target, bool transparent, const uint8_t* fill,
                                   int64_t total) {
    FillJob& j = fill_job_;
    j = {};
    j.snapshot = push_undo_snapshot();
    j.active = true;
    // The job paints on its own copy of the bytes. The layer stays unchanged until
    // finish_fill_job, which is why cancelling needs no repair.
    j.bytes = color_image_.data();
    j.width = color_image_.width();
    j.height = color_image_.height();
    j.runs = runs;
    j.region = region;
    std::memcpy(j.target, target, 4);
    j.transparent = transparent;
    std::memcpy(j.fill, fill, 4);
    j.total = total;
    // The changed area starts at the tapped pixel and grows from there.
    j.min_x = j.max_x = x;
    j.min_y = j.max_y = y;
    redraw();
}

void DrawAreaModel::step_fill_job() {
    FillJob& j = fill_job_;
    if (!j.active) return;
    const RunSequence& seq = (*j.runs)[size_t(j.region)];
    // The budget counts visited pixels, painted or not, so the work per frame has a fixed limit. A
    // run can be left halfway: row, x, right and in_run hold the place for the next frame.
    int64_t budget = FILL_PIXELS_PER_FRAME;
    while (budget > 0 && j.active) {
        if (!j.in_run) {
            if (j.next_triple + 2 >= seq.size()) {
                finish_fill_job();
                // Must return at once, because finishing resets the job and releases its hold on
                // the runs that seq refers to.
                return;
            }
            j.row = seq[j.next_triple];
            j.x = seq[j.next_triple + 1];
            j.right = seq[j.next_triple + 2];
            j.next_triple += 3;
            j.in_run = true;
        }
        while (budget > 0 && j.x <= j.right) {
            --budget;
            ++j.visited;
            // Pixels outside the layer are skipped but still counted as visited, in step with the
            // total, which was taken from unclipped runs.
            if (j.row >= 0 && j.row < j.height && j.x >= 0 && j.x < j.width) {
                uint8_t* p = j.bytes.data() + (size_t(j.row) * size_t(j.width) + size_t(j.x)) * 4;
                const bool match =
                    j.transparent ? p[3] <= FILL_ALPHA_TOLERANCE_BYTE : within(p, j.target);
                if (match) {
                    std::memcpy(p, j.fill, 4);
                    ++j.filled;
                    j.min_x = std::min(j.min_x, j.x);
                    j.max_x = std::max(j.max_x, j.x);
                    j.min_y = std::min(j.min_y, j.row);
                    j.max_y = std::max(j.max_y, j.row);
                }
            }
            ++j.x;
        }
        if (j.x > j.right) j.in_run = false;
    }
    // 25000 of 100000 pixels visited shows 0.25. The cap of 0.98 keeps the display short of
    // complete until the result is in the layer.
    j.progress = std::clamp(double(j.visited) / double(std::max<int64_t>(j.total, 1)), 0.0, 0.98);
    redraw();
}

void DrawAreaModel::finish_fill_job() {
    FillJob& j = fill_job_;
    // The result is used only if something was painted and the layer still has the size the copy
    // was taken at; otherwise the snapshot is withdrawn.
    if (j.filled > 0 && color_image_.width() == j.width && color_image_.height() == j.height) {
        color_image_.set_data(j.width, j.height, std::move(j.bytes));
        // The area is copied out before the job is cleared, because j refers to the same object.
        // Clearing before the notice lets a listener find no running job.
        const Rect2i box(j.min_x, j.min_y, j.max_x - j.min_x + 1, j.max_y - j.min_y + 1);
        clear_fill_job();
        update_color_texture();
        start_paint_spread(box);
        emit_changed();
    } else {
        remove_snapshot(j.snapshot);
        clear_fill_job();
    }
    redraw();
}

void DrawAreaModel::cancel_fill_job() {
    // Ends a reveal too, even without a running job. Page loads, clearing and imports rely on
    // this.
    stop_paint_spread();
    if (fill_job_.active) {
        remove_snapshot(fill_job_.snapshot);
        clear_fill_job();
        redraw();
    }
}

void DrawAreaModel::clear_fill_job() {
    fill_job_ = {};
}

// Reveal.

void DrawAreaModel::start_paint_spread(const Rect2i& changed) {
    if (color_image_.is_empty() || undo_.empty()) return;
    reveal_.previous = engine::Texture::create(undo_.back().image);
    const Vector2 o = reveal_.origin_pixel;
    reveal_.origin = o + Vector2(0.5, 0.5);
    double far = 0.0;
    const Vector2 corners[] = {Vector2(changed.x, changed.y),
                               Vector2(double(changed.end_x()), changed.y),
                               Vector2(double(changed.end_x()), double(changed.end_y())),
                               Vector2(changed.x, double(changed.end_y()))};
    // The final radius reaches the farthest corner of the changed area, so the circle covers all
    // of it. From origin 10, 10 to a corner at 40, 50 the distance is 50, giving 51.
    for (const Vector2& c : corners) far = std::max(far, o.distance_to(c) + 1.0);
    reveal_.final_radius = std::max(1.0, far);
    reveal_.elapsed = 0.0;
    reveal_.active = true;
    // A step of zero time sets the starting radius to 1, so the first drawn frame does not use a
    // radius left from an earlier reveal.
    step_paint_spread(0.0);
}

void DrawAreaModel::step_paint_spread(double delta) {
    if (!reveal_.active) return;
    // Negative or non-finite frame times count as zero, so the reveal never runs backwards or gets
    // stuck on a NaN.
    reveal_.elapsed += std::isfinite(delta) && delta > 0 ? delta : 0.0;
    const double t = std::min(reveal_.elapsed / PAINT_SPREAD_DURATION, 1.0);
    if (t >= 1.0) {
        stop_paint_spread();
        return;
    }
    // The sine makes the circle start fast and slow down: halfway through the time it has about
    // 0.707 of the final radius, so 100 gives 70.7.
    reveal_.radius = std::max(1.0, reveal_.final_radius * std::sin(t * M_PI / 2.0));
    redraw();
}

void DrawAreaModel::stop_paint_spread() {
    if (!reveal_.active) return;
    reveal_.active = false;
    // Releases the picture from before the fill, which is needed only while the reveal runs.
    reveal_.previous.reset();
    redraw();
}

void DrawAreaModel::step(double delta) {
    // The job comes first, so a fill that finishes in this call begins its reveal with the same
    // frame's time.
    step_fill_job();
    step_paint_spread(delta);
}

}  // namespace pelko
