#include "engine/render/renderer2d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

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
    record.first_index = uint32_t(indices_.size());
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

namespace {

// Joins `r` with every area of `out` that `touches` it, again and again as it grows, then
// keeps it.
template <class Touches>
void absorb(std::vector<ClipRect>& out, ClipRect r, const Touches& touches) {
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < out.size(); ++i)
            if (touches(out[i], r)) {
                r = r.merged(out[i]);
                out.erase(out.begin() + std::ptrdiff_t(i));
                grew = true;
                break;
            }
    }
    out.push_back(r);
}

// Past `max`, the pair that grows least when joined is joined, with whatever the joined box
// then touches, so that the areas stay disjoint.
template <class Touches>
void join_past(std::vector<ClipRect>& out, size_t max, const Touches& touches) {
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
        absorb(out, joined, touches);
    }
}

}  // namespace

std::vector<ClipRect> disjoint_areas(const std::vector<ClipRect>& drawn, size_t max) {
    // Closer than this, two areas cost more as two draws than as one.
    constexpr int GAP = 8;
    auto near = [](const ClipRect& a, const ClipRect& b) {
        return a.x < b.x + b.width + GAP && b.x < a.x + a.width + GAP &&
               a.y < b.y + b.height + GAP && b.y < a.y + a.height + GAP;
    };
    std::vector<ClipRect> out;
    for (const ClipRect& r : drawn)
        if (!r.is_empty()) absorb(out, r, near);
    join_past(out, max, near);
    return out;
}

std::vector<ClipRect> union_areas(const std::vector<ClipRect>& drawn, size_t max) {
    // Closer than this along a row, two areas cost more as two draws than as one.
    constexpr int GAP = 8;
    std::vector<ClipRect> rects;
    std::vector<int> edges;
    for (const ClipRect& r : drawn)
        if (!r.is_empty()) {
            rects.push_back(r);
            edges.push_back(r.y);
            edges.push_back(r.y + r.height);
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // The exact union, band by band: a crowd of overlapping sprites is drawn where they are,
    // not over the corners of the box round each cluster. A run of a band that continues the
    // same run of the band above grows that area instead of starting one.
    std::vector<ClipRect> out;
    std::vector<size_t> above, here;
    std::vector<std::pair<int, int>> runs;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int y0 = edges[e], y1 = edges[e + 1];
        runs.clear();
        for (const ClipRect& r : rects)
            if (r.y <= y0 && r.y + r.height >= y1) runs.emplace_back(r.x, r.x + r.width);
        std::sort(runs.begin(), runs.end());
        here.clear();
        for (size_t i = 0; i < runs.size();) {
            int x0 = runs[i].first, x1 = runs[i].second;
            for (++i; i < runs.size() && runs[i].first <= x1 + GAP; ++i)
                x1 = std::max(x1, runs[i].second);
            auto same = std::find_if(above.begin(), above.end(), [&](size_t k) {
                return out[k].x == x0 && out[k].x + out[k].width == x1 &&
                       out[k].y + out[k].height == y0;
            });
            if (same != above.end()) {
                out[*same].height += y1 - y0;
                here.push_back(*same);
            } else {
                out.push_back({x0, y0, x1 - x0, y1 - y0});
                here.push_back(out.size() - 1);
            }
        }
        std::swap(above, here);
    }
    join_past(out, max,
              [](const ClipRect& a, const ClipRect& b) { return !a.intersection(b).is_empty(); });
    return out;
}

void Renderer2D::compute_damage() {
    damage_ = FrameDamage{};
    std::vector<uint32_t> unchanged(items_.size(), 0);
    if (has_previous_ && size_ == previous_size_ && clear_ == previous_clear_) {
        damage_.full = false;
        std::vector<ClipRect> changed;
        auto damage = [&](const ClipRect& r) {
            if (r.is_empty()) return;
            changed.push_back(r);
            damage_.rect = damage_.rect.merged(r);
        };
        const std::vector<ItemRecord>&now = items_, &before = previous_items_;
        auto same = [](const ItemRecord& a, const ItemRecord& b) {
            return a.digest == b.digest && a.bounds == b.bounds;
        };
        // The unchanged ends of the two lists, then what lies between them.
        size_t head = 0, tail = 0;
        while (head < now.size() && head < before.size() && same(now[head], before[head])) {
            if (head < unchanged_frames_.size()) unchanged[head] = unchanged_frames_[head] + 1;
            ++head;
        }
        while (tail < now.size() - head && tail < before.size() - head &&
               same(now[now.size() - 1 - tail], before[before.size() - 1 - tail]))
            ++tail;
        const size_t n = now.size() - head - tail, m = before.size() - head - tail;
        if (n == m) {
            // The same items, some of them changed: each where it was and where it is.
            for (size_t i = head; i < head + n; ++i)
                if (!same(now[i], before[i])) damage(now[i].bounds.merged(before[i].bounds));
        } else if (n * m <= MAX_MATCHED_ITEMS) {
            // Items came or went (an animal hiding): the longest run of unchanged items kept in
            // order is matched, and every other item of either frame is damaged where it lies.
            // A pixel that none of those covers shows the same items in the same order.
            std::vector<uint32_t> run((n + 1) * (m + 1), 0);
            auto at = [&](size_t i, size_t j) -> uint32_t& { return run[i * (m + 1) + j]; };
            for (size_t i = n; i-- > 0;)
                for (size_t j = m; j-- > 0;)
                    at(i, j) = same(now[head + i], before[head + j])
                                   ? at(i + 1, j + 1) + 1
                                   : std::max(at(i + 1, j), at(i, j + 1));
            size_t i = 0, j = 0;
            while (i < n || j < m) {
                if (i < n && j < m && same(now[head + i], before[head + j])) {
                    ++i, ++j;
                } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
                    damage(before[head + j++].bounds);
                } else {
                    damage(now[head + i++].bounds);
                }
            }
        } else {
            for (size_t i = head; i < head + n; ++i) damage(now[i].bounds);
            for (size_t j = head; j < head + m; ++j) damage(before[j].bounds);
        }
        damage_.parts = union_areas(changed, MAX_DAMAGE_PARTS);
    }
    std::swap(items_, previous_items_);
    unchanged_frames_ = std::move(unchanged);
    previous_size_ = size_;
    previous_clear_ = clear_;
    has_previous_ = true;
}

BaseLayer Renderer2D::choose_base_layer() const {
    const std::vector<ItemRecord>& items = previous_items_;
    const double canvas = std::max(0.0, size_.x) * std::max(0.0, size_.y);
    auto area = [](const ClipRect& r) { return double(r.width) * double(r.height); };
    // The leading run that stood still, cut after its last large layer: small stable sprites
    // beyond it would have the layer drawn again each time one of them moves.
    size_t end = 0;
    double covered = 0.0, covered_at_end = 0.0;
    for (size_t i = 0; i < items.size() && i < unchanged_frames_.size(); ++i) {
        if (unchanged_frames_[i] < BASE_LAYER_AFTER_FRAMES) break;
        covered += area(items[i].bounds);
        if (area(items[i].bounds) * 8.0 >= canvas) {
            end = i + 1;
            covered_at_end = covered;
        }
    }
    if (end == 0 || covered_at_end < canvas) return {};
    BaseLayer base;
    base.items = end;
    base.index_end = end < items.size() ? items[end].first_index : uint32_t(indices_.size());
    if (base.index_end == 0) return {};
    Digest d;
    d.add(end);
    for (size_t i = 0; i < end; ++i) {
        d.add(items[i].digest);
        d.add(uint64_t(uint32_t(items[i].bounds.x)) << 32 | uint32_t(items[i].bounds.y));
        d.add(uint64_t(uint32_t(items[i].bounds.width)) << 32 | uint32_t(items[i].bounds.height));
    }
    d.add_double(size_.x);
    d.add_double(size_.y);
    for (double c : {clear_.r, clear_.g, clear_.b, clear_.a}) d.add_double(c);
    base.key = d.h;
    return base;
}

void Renderer2D::end_frame() {
    stats_.draw_calls = calls_.size();
    stats_.vertices = vertices_.size();
    stats_.triangles = indices_.size() / 3;
    compute_damage();
    if (full_redraw()) damage_ = FrameDamage{};
    // A frame drawn whole for comparison draws every item itself.
    const BaseLayer base = full_redraw() ? BaseLayer{} : choose_base_layer();
    const bool reuse = reuse_target_;
    reuse_target_ = false;
    stats_.texture_upload_bytes = 0;
    if (gl_) {
        stats_.texture_uploads =
            gl_->draw(size_, clear_, vertices_, indices_, calls_, white_, damage_, reuse, base);
        stats_.texture_upload_bytes = gl_->uploaded_bytes();
        stats_.base_layer_items = gl_->base_layer_used() ? base.items : 0;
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
    if (gl_) {
        gl_->free_kept_frame();
        gl_->free_base_layer();
    }
    invalidate();
}

const std::vector<ClipRect>* Renderer2D::window_parts() const {
    return gl_ ? gl_->window_parts() : nullptr;
}

void Renderer2D::set_window_holds_frame(bool holds) {
    if (gl_) gl_->set_window_holds_frame(holds);
}

void Renderer2D::set_window_shown_in_parts(bool in_parts) {
    if (gl_) gl_->set_window_shown_in_parts(in_parts);
}

Image Renderer2D::capture_frame() const {
    if (!gl_) return {};
    return gl_->read_pixels(size_);
}

}  // namespace engine
