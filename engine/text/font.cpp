/*
 * Resolves characters to glyphs through a chain of faces, caches them, and measures and draws
 * single lines of text. Every glyph request goes through entry, which stores metrics under
 * character, clamped size and outline; get_rasterised later adds the atlas position to that same
 * entry. Measuring therefore needs no atlas space, and drawing rasterises a glyph the first time
 * it is met. The lazily filled caches are why measuring methods are not const.
 */
#include "engine/text/font.h"

#include <cmath>

#include "engine/core/strings.h"

namespace engine {

int clamp_font_size(int size) {
    return clamp_safe(size, 1, Font::MAX_SIZE);
}

Font::Font(std::vector<std::shared_ptr<FontFace>> chain, bool embolden,
           std::shared_ptr<GlyphAtlas> atlas)
    : embolden_(embolden), atlas_(atlas ? std::move(atlas) : GlyphAtlas::shared()) {
    // Dropping null faces here lets the other methods dereference any element of chain_ without a
    // check. Indices therefore count the faces kept, not the positions in the argument.
    for (auto& f : chain)
        if (f) chain_.push_back(std::move(f));
}

double Font::get_ascent(int size) const {
    return chain_.empty() ? 0.0 : chain_[0]->ascent(clamp_font_size(size));
}
double Font::get_descent(int size) const {
    return chain_.empty() ? 0.0 : chain_[0]->descent(clamp_font_size(size));
}
double Font::get_height(int size) const {
    return chain_.empty() ? 0.0 : chain_[0]->line_height(clamp_font_size(size));
}

int Font::face_for(char32_t cp) {
    auto it = face_of_.find(cp);
    if (it != face_of_.end()) return it->second;
    int found = -1;
    // The first face in chain order wins, and index 0 from a face means it lacks the character. A
    // result of -1 is cached as well, and stays valid because the chain does not change after
    // construction.
    for (size_t i = 0; i < chain_.size() && found < 0; ++i)
        if (chain_[i]->glyph_index(cp) != 0) found = int(i);
    face_of_.emplace(cp, found);
    return found;
}

Glyph& Font::entry(char32_t cp, int size, int outline_q) {
    size = clamp_font_size(size);
    Key key{uint32_t(cp), size, outline_q};
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (!chain_.empty()) {
        int f = face_for(cp);
        g.face = f;
        // With no matching face, the first face and its glyph 0 supply the missing-glyph box,
        // while g.face keeps -1 as the record of the miss.
        const FontFace& face = *chain_[size_t(f < 0 ? 0 : f)];
        g.index = f < 0 ? 0 : face.glyph_index(cp);
        GlyphMetrics m = face.metrics(g.index, size, embolden_);
        g.advance = m.advance;
        g.left = m.left;
        g.top = m.top;
        g.width = m.width;
        g.height = m.height;
    }
    // References into an unordered_map survive later insertions, so callers may hold this one
    // while other glyphs are added.
    return glyphs_.emplace(key, std::move(g)).first->second;
}

const Glyph& Font::get_glyph(char32_t cp, int size) {
    return entry(cp, size, 0);
}

const Glyph& Font::get_rasterised(char32_t cp, int size, double outline) {
    // The outline is cut to 1/64 pixel steps so that it can serve as an integer key: 1.5 becomes
    // 96, and 96 / 64.0 gives 1.5 back for rendering.
    const int oq = int(clamp_safe(outline, 0.0, 64.0) * 64.0);
    Glyph& g = entry(cp, size, oq);
    if (g.rasterised || chain_.empty()) return g;
    // Set before the attempt, so a glyph that is empty or fails to render is not tried again on
    // each draw.
    g.rasterised = true;
    const FontFace& face = *chain_[size_t(g.face < 0 ? 0 : g.face)];
    GlyphBitmap bm;
    if (!face.render(g.index, clamp_font_size(size), embolden_, oq / 64.0, bm)) return g;
    g.left = bm.metrics.left;
    g.top = bm.metrics.top;
    g.width = bm.metrics.width;
    g.height = bm.metrics.height;
    if (g.width <= 0 || g.height <= 0) return g;
    AtlasSlot slot = atlas_->allocate(g.width, g.height);
    if (!slot.page) return g;
    atlas_->write_coverage(slot, bm.coverage.data(), bm.pitch);
    // Held as a double so that the divisions below give texture fractions.
    const double ps = GlyphAtlas::PAGE_SIZE;
    g.page = slot.page;
    g.uv = Rect2(slot.x / ps, slot.y / ps, slot.width / ps, slot.height / ps);
    return g;
}

double Font::get_kerning(char32_t left, char32_t right, int size) {
    int fl = face_for(left), fr = face_for(right);
    if (fl < 0 || fl != fr || !chain_[size_t(fl)]->has_kerning()) return 0.0;
    size = clamp_font_size(size);
    // The key reuses Key's fields: left in cp, right in outline_q.
    const Key key{uint32_t(left), size, int(right)};
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    double k = chain_[size_t(fl)]->kerning(left, right, size);
    kerning_.emplace(key, k);
    return k;
}

double Font::get_string_width(std::string_view text, int size) {
    std::u32string cps = utf8_decode(text);
    double w = 0.0;
    char32_t prev = 0;
    for (char32_t cp : cps) {
        if (cp == U'\n' || cp == U'\r') continue;
        // A skipped newline leaves prev alone, so its neighbours are kerned as a pair.
        // draw_codepoints does the same, which keeps measured and drawn widths equal.
        if (prev) w += get_kerning(prev, cp, size);
        w += get_glyph(cp, size).advance;
        prev = cp;
    }
    return w;
}

Vector2 Font::get_string_size(std::string_view text, int size) {
    return {get_string_width(text, size), get_height(size)};
}

double Font::draw_codepoints(DrawList& list, Vector2 pos, std::u32string_view text, int size,
                             const Color& color, double outline) {
    double x = pos.x;
    // Glyph bitmaps sit on whole pixels: sharper text at the usual unit scale.
    const double base_y = std::round(pos.y);
    char32_t prev = 0;
    for (char32_t cp : text) {
        if (cp == U'\n' || cp == U'\r') continue;
        if (prev) x += get_kerning(prev, cp, size);
        const Glyph& g = get_rasterised(cp, size, outline);
        if (g.page) {
            // Only the quad is rounded, never the pen, so rounding errors do not add up: with
            // advances of 7.4 the pens 0, 7.4 and 14.8 give 0, 7 and 15.
            Rect2 r(std::round(x) + g.left, base_y - g.top, g.width, g.height);
            list.add_quad_uv(g.page, r, g.uv, color);
        }
        // Advance of the plain glyph keeps outlined copies aligned with the fill.
        x += outline > 0.0 ? get_glyph(cp, size).advance : g.advance;
        prev = cp;
    }
    return x - pos.x;
}

double Font::draw_string(DrawList& list, Vector2 pos, std::string_view text, int size,
                         const TextStyle& style) {
    std::u32string cps = utf8_decode(text);
    // Runs are added back to front: shadow, outline, fill. Only the advance of the fill is
    // returned.
    if (style.shadow_offset != Vector2() && style.shadow_color.a > 0.0)
        draw_codepoints(list, pos + style.shadow_offset, cps, size, style.shadow_color,
                        style.outline_size);
    if (style.outline_size > 0.0 && style.outline_color.a > 0.0)
        draw_codepoints(list, pos, cps, size, style.outline_color, style.outline_size);
    return draw_codepoints(list, pos, cps, size, style.color);
}

}  // namespace engine
