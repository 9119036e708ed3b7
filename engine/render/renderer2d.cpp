#include "engine/render/renderer2d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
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

// A fast digest of what an item draws; only compared with itself from one frame to the next.
struct Digest {
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    void add(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdULL;
    }
    void add_double(double d) { add(std::bit_cast<uint64_t>(d)); }
    void add_pointer(const void* p) { add(uint64_t(reinterpret_cast<uintptr_t>(p))); }
};

void digest_texture(Digest& d, const TextureSource* t) {
    d.add_pointer(t);
    if (t) d.add(t->revision());
}

void digest_material(Digest& d, const ShaderMaterial2D* m) {
    d.add_pointer(m);
    if (!m) return;
    for (const auto& [name, value] : m->uniforms()) {
        d.add(std::hash<std::string>{}(name));
        d.add(value.index());
        if (auto* v = std::get_if<double>(&value)) {
            d.add_double(*v);
        } else if (auto* v2 = std::get_if<Vector2>(&value)) {
            d.add_double(v2->x);
            d.add_double(v2->y);
        } else if (auto* v3 = std::get_if<Vector3>(&value)) {
            d.add_double(v3->x);
            d.add_double(v3->y);
            d.add_double(v3->z);
        } else if (auto* c = std::get_if<Color>(&value)) {
            d.add_double(c->r);
            d.add_double(c->g);
            d.add_double(c->b);
            d.add_double(c->a);
        } else if (auto* t = std::get_if<std::shared_ptr<const TextureSource>>(&value)) {
            digest_texture(d, t->get());
        }
    }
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
    if (!full_redraw_) {
        const char* forced = std::getenv(FULL_REDRAW_ENV);
        full_redraw_ = forced && std::string_view(forced) == "1";
        if (*full_redraw_) log_info("Renderer2D: chaque image est dessinee entiere");
    }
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
    items_.clear();
    stats_ = {};
}

void Renderer2D::add(const DrawList& list, const Transform2D& t, const Color& modulate,
                     std::optional<Rect2> clip_rect) {
    // Every add leaves a record, an empty one too, so that an item fading out or leaving its
    // clip damages only where it was.
    ItemRecord& record = items_.emplace_back();
    if (list.empty() || modulate.a <= 0.0) return;
    const std::optional<ClipRect> clip = to_clip(clip_rect);
    if (clip && (clip->width <= 0 || clip->height <= 0)) return;

    // Vertices go in transformed; indices are rebased onto the frame's vertex array.
    const uint32_t base = uint32_t(vertices_.size());
    const float ax = float(t.x.x), ay = float(t.x.y), bx = float(t.y.x), by = float(t.y.y),
                ox = float(t.origin.x), oy = float(t.origin.y);
    const bool tint = !(modulate == Color::white());
    Digest digest;
    float lo_x = 1e30f, lo_y = 1e30f, hi_x = -1e30f, hi_y = -1e30f;
    bool finite = true, seen = false;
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
        seen = seen || o.a != 0;
        vertices_.push_back(o);
        digest.add(uint64_t(std::bit_cast<uint32_t>(o.x)) << 32 | std::bit_cast<uint32_t>(o.y));
        digest.add(uint64_t(std::bit_cast<uint32_t>(o.u)) << 32 | std::bit_cast<uint32_t>(o.v));
        digest.add(uint64_t(o.r) | uint64_t(o.g) << 8 | uint64_t(o.b) << 16 | uint64_t(o.a) << 24);
        if (!std::isfinite(o.x) || !std::isfinite(o.y)) finite = false;
        lo_x = std::min(lo_x, o.x);
        lo_y = std::min(lo_y, o.y);
        hi_x = std::max(hi_x, o.x);
        hi_y = std::max(hi_y, o.y);
    }
    // Wholly transparent with the standard shader, it would blend nothing anywhere (a day's
    // clear tint over the world): left out like a hidden item, so it damages and covers
    // nothing.
    const auto& ranges = list.ranges();
    if (!seen && std::none_of(ranges.begin(), ranges.end(),
                              [](const DrawRange& r) { return r.material != nullptr; })) {
        vertices_.resize(base);
        return;
    }
    // A pixel of margin for the edge smoothing and rounding; anything odd covers the canvas.
    const ClipRect canvas{0, 0, int(clamp_safe(std::ceil(size_.x), 0.0, 1e6)),
                          int(clamp_safe(std::ceil(size_.y), 0.0, 1e6))};
    ClipRect bounds = canvas;
    if (finite && lo_x <= hi_x) {
        auto clampi = [](double v) { return int(clamp_safe(v, -1e6, 1e6)); };
        const int x0 = clampi(std::floor(lo_x) - 1), y0 = clampi(std::floor(lo_y) - 1);
        const int x1 = clampi(std::ceil(hi_x) + 1), y1 = clampi(std::ceil(hi_y) + 1);
        bounds = canvas.intersection({x0, y0, x1 - x0, y1 - y0});
    }
    if (clip) {
        bounds = bounds.intersection(*clip);
        digest.add(uint64_t(uint32_t(clip->x)) << 32 | uint32_t(clip->y));
        digest.add(uint64_t(uint32_t(clip->width)) << 32 | uint32_t(clip->height));
    }

    const std::vector<uint32_t>& src = list.indices();
    for (const DrawRange& r : list.ranges()) {
        if (r.index_count == 0) continue;
        digest_texture(digest, r.texture.get());
        digest_material(digest, r.material.get());
        digest.add(uint64_t(r.first_index) << 32 | r.index_count);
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
        if (!merged)
            calls_.push_back({r.texture, r.material, clip, uint32_t(indices_.size()), 0, {}});
        DrawCall& c = calls_.back();
        c.bounds = c.bounds.merged(bounds);
        const uint32_t end =
            std::min<uint32_t>(r.first_index + r.index_count, uint32_t(src.size()));
        for (uint32_t i = r.first_index; i < end; ++i) {
            indices_.push_back(src[i] + base);
            digest.add(src[i]);
        }
        c.index_count += end - r.first_index;
    }
    record.digest = digest.h;
    record.bounds = bounds;
}

std::vector<ClipRect> disjoint_areas(const std::vector<ClipRect>& drawn, size_t max) {
    // Closer than this, two areas cost more as two draws than as one.
    constexpr int GAP = 8;
    auto near = [](const ClipRect& a, const ClipRect& b) {
        return a.x < b.x + b.width + GAP && b.x < a.x + a.width + GAP &&
               a.y < b.y + b.height + GAP && b.y < a.y + a.height + GAP;
    };
    std::vector<ClipRect> out;
    // Joins `r` with every area it reaches, again and again as it grows, then keeps it.
    auto absorb = [&](ClipRect r) {
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < out.size(); ++i)
                if (near(out[i], r)) {
                    r = r.merged(out[i]);
                    out.erase(out.begin() + std::ptrdiff_t(i));
                    grew = true;
                    break;
                }
        }
        out.push_back(r);
    };
    for (const ClipRect& r : drawn)
        if (!r.is_empty()) absorb(r);
    auto area = [](const ClipRect& r) { return int64_t(r.width) * int64_t(r.height); };
    while (out.size() > std::max<size_t>(max, 1)) {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                const int64_t grow = area(out[i].merged(out[j])) - area(out[i]) - area(out[j]);
                if (grow < best) best = grow, bi = i, bj = j;
            }
        const ClipRect joined = out[bi].merged(out[bj]);
        out.erase(out.begin() + std::ptrdiff_t(bj));
        out.erase(out.begin() + std::ptrdiff_t(bi));
        absorb(joined);
    }
    return out;
}

void Renderer2D::compute_damage() {
    damage_ = FrameDamage{};
    if (has_previous_ && size_ == previous_size_ && clear_ == previous_clear_ &&
        items_.size() == previous_items_.size()) {
        damage_.full = false;
        std::vector<ClipRect> changed;
        for (size_t i = 0; i < items_.size(); ++i) {
            const ItemRecord &now = items_[i], &before = previous_items_[i];
            if (now.digest == before.digest && now.bounds == before.bounds) continue;
            changed.push_back(now.bounds.merged(before.bounds));
            damage_.rect = damage_.rect.merged(changed.back());
        }
        damage_.parts = disjoint_areas(changed, MAX_DAMAGE_PARTS);
    }
    std::swap(items_, previous_items_);
    previous_size_ = size_;
    previous_clear_ = clear_;
    has_previous_ = true;
}

void Renderer2D::end_frame() {
    stats_.draw_calls = calls_.size();
    stats_.vertices = vertices_.size();
    stats_.triangles = indices_.size() / 3;
    compute_damage();
    if (full_redraw()) damage_ = FrameDamage{};
    const bool reuse = reuse_target_;
    reuse_target_ = false;
    stats_.texture_upload_bytes = 0;
    if (gl_) {
        stats_.texture_uploads =
            gl_->draw(size_, clear_, vertices_, indices_, calls_, white_, damage_, reuse);
        stats_.texture_upload_bytes = gl_->uploaded_bytes();
    }
}

std::vector<ClipRect> Renderer2D::drawn_areas() const {
    // The frame's records were moved aside when its damage was worked out.
    std::vector<ClipRect> out;
    for (const ItemRecord& r : previous_items_)
        if (!r.bounds.is_empty()) out.push_back(r.bounds);
    return out;
}

void Renderer2D::release_kept_frame() {
    if (gl_) gl_->free_kept_frame();
    invalidate();
}

Image Renderer2D::capture_frame() const {
    if (!gl_) return {};
    return gl_->read_pixels(size_);
}

}  // namespace engine
