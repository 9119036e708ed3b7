#include "engine/render/renderer2d.h"

#include <cmath>

#include "engine/render/gl_backend_2d.h"

namespace engine {

namespace {

std::optional<ClipRect> to_clip(const std::optional<Rect2>& r) {
    if (!r) return std::nullopt;
    if (!r->position.is_finite() || !r->size.is_finite()) return ClipRect{};
    Rect2 a = r->abs();
    auto lo_x = std::floor(a.position.x), lo_y = std::floor(a.position.y);
    auto hi_x = std::ceil(a.end().x), hi_y = std::ceil(a.end().y);
    auto clampi = [](double v) { return int(clamp_safe(v, -1e6, 1e6)); };
    return ClipRect{clampi(lo_x), clampi(lo_y), clampi(hi_x - lo_x), clampi(hi_y - lo_y)};
}

uint8_t mul8(uint8_t a, double m) {
    double v = a * m;
    return uint8_t(v <= 0.0 ? 0 : (v >= 255.0 ? 255 : v + 0.5));
}

}  // namespace

Renderer2D::Renderer2D() {
    auto white = std::make_shared<PixelTexture>(1, 1, 0xffffffffu);
    white->set_white_corner(true);
    white_ = white;
}

Renderer2D::~Renderer2D() {
    shutdown_gl();
}

bool Renderer2D::init_gl() {
    auto gl = std::make_unique<GlBackend2D>();
    if (!gl->init()) return false;
    gl_ = std::move(gl);
    return true;
}

void Renderer2D::shutdown_gl() {
    if (gl_) gl_->shutdown();
    gl_.reset();
}

void Renderer2D::begin_frame(Vector2 size, const Color& clear_color) {
    size_ = size;
    clear_ = clear_color;
    vertices_.clear();
    indices_.clear();
    calls_.clear();
    stats_ = {};
}

void Renderer2D::add(const DrawList& list, const Transform2D& t, const Color& modulate,
                     std::optional<Rect2> clip_rect) {
    if (list.empty() || modulate.a <= 0.0) return;
    const std::optional<ClipRect> clip = to_clip(clip_rect);
    if (clip && (clip->width <= 0 || clip->height <= 0)) return;

    // Vertices go in transformed; indices are rebased onto the frame's vertex array.
    const uint32_t base = uint32_t(vertices_.size());
    const float ax = float(t.x.x), ay = float(t.x.y), bx = float(t.y.x), by = float(t.y.y),
                ox = float(t.origin.x), oy = float(t.origin.y);
    const bool tint = !(modulate == Color::white());
    vertices_.reserve(vertices_.size() + list.vertices().size());
    for (const Vertex2D& v : list.vertices()) {
        Vertex2D o = v;
        o.x = ax * v.x + bx * v.y + ox;
        o.y = ay * v.x + by * v.y + oy;
        if (tint) {
            o.r = mul8(v.r, modulate.r);
            o.g = mul8(v.g, modulate.g);
            o.b = mul8(v.b, modulate.b);
            o.a = mul8(v.a, modulate.a);
        }
        vertices_.push_back(o);
    }

    const std::vector<uint32_t>& src = list.indices();
    for (const DrawRange& r : list.ranges()) {
        if (r.index_count == 0) continue;
        bool merged = false;
        if (!calls_.empty()) {
            DrawCall& c = calls_.back();
            if (c.clip == clip && c.material == r.material) {
                if (c.texture == r.texture) {
                    merged = true;
                } else if (!r.material && !r.texture && c.texture &&
                           c.texture->has_white_corner()) {
                    // Untextured geometry samples the white corner of the current page.
                    merged = true;
                } else if (!r.material && !c.texture && r.texture &&
                           r.texture->has_white_corner()) {
                    c.texture = r.texture;
                    merged = true;
                }
            }
        }
        if (!merged) calls_.push_back({r.texture, r.material, clip, uint32_t(indices_.size()), 0});
        DrawCall& c = calls_.back();
        const uint32_t end =
            std::min<uint32_t>(r.first_index + r.index_count, uint32_t(src.size()));
        for (uint32_t i = r.first_index; i < end; ++i) indices_.push_back(src[i] + base);
        c.index_count += end - r.first_index;
    }
}

void Renderer2D::end_frame() {
    stats_.draw_calls = calls_.size();
    stats_.vertices = vertices_.size();
    stats_.triangles = indices_.size() / 3;
    if (gl_) stats_.texture_uploads = gl_->draw(size_, clear_, vertices_, indices_, calls_, white_);
}

Image Renderer2D::capture_frame() const {
    if (!gl_) return {};
    return gl_->read_pixels(size_);
}

}  // namespace engine
