/*
 * Opens a font from memory twice, with FreeType for glyphs and metrics and with HarfBuzz for
 * kerning held in positioning tables. Sized FreeType queries first call set_size, which changes
 * state shared by the whole face, and then read the results from the face itself, so calls on one
 * face must not overlap even though they are const. Both libraries are made to report in 1/64
 * pixel, hence the divisions by 64.
 */
#include "engine/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/core/log.h"

namespace engine {

namespace {

// One FreeType library for the process; faces from it are used on the main thread only, but
// creating them may happen from a loader thread, hence the lock.
std::mutex& ft_mutex() {
    static std::mutex m;
    return m;
}

FT_Library ft_library() {
    // Runs once per process. A failure is kept as null, after which from_bytes returns null for
    // every font.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            log_error("Font: FreeType indisponible");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}

constexpr int MAX_SIZE = 512;

}  // namespace

struct FontFace::Impl {
    // Neither FreeType nor HarfBuzz copies these bytes, so they must stay unchanged and outlive
    // the handles below.
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;
    // Size last set on the face; 0 means none yet and never equals a request, since set_size
    // clamps to at least 1.
    mutable int current_size = 0;
    // Shaping view of the same bytes, for kerning kept in the positioning tables.
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    bool positioning = false;
};

FontFace::~FontFace() {
    if (!impl_) return;
    if (impl_->hb_font) hb_font_destroy(impl_->hb_font);
    if (impl_->hb_face) hb_face_destroy(impl_->hb_face);
    if (impl_->face) {
        // Closing a face changes the library's own list of faces, so it takes the same lock as
        // opening one. The bytes are freed later, with impl_.
        std::lock_guard lock(ft_mutex());
        FT_Done_Face(impl_->face);
    }
}

std::shared_ptr<FontFace> FontFace::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_warning("Font: fichier introuvable: " + path);
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives an empty vector, which from_bytes turns down.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    auto face = from_bytes(std::move(bytes), path);
    if (!face) log_warning("Font: police illisible: " + path);
    return face;
}

std::shared_ptr<FontFace> FontFace::from_bytes(std::vector<uint8_t> bytes, std::string name) {
    if (bytes.empty()) return nullptr;
    FT_Library lib = ft_library();
    if (!lib) return nullptr;
    std::shared_ptr<FontFace> f(new FontFace());
    f->impl_ = std::make_unique<Impl>();
    f->impl_->bytes = std::move(bytes);
    f->name_ = std::move(name);
    // Declared after f, so an early return releases the lock before f is destroyed. The destructor
    // takes the same mutex and would deadlock in the opposite order.
    std::lock_guard lock(ft_mutex());
    if (FT_New_Memory_Face(lib, f->impl_->bytes.data(), FT_Long(f->impl_->bytes.size()), 0,
                           &f->impl_->face) != 0) {
        f->impl_->face = nullptr;
        return nullptr;
    }
    // Fonts with only fixed-size bitmaps are refused, because set_size has to serve any pixel
    // size.
    if (!FT_IS_SCALABLE(f->impl_->face)) return nullptr;
    hb_blob_t* blob =
        hb_blob_create(reinterpret_cast<const char*>(f->impl_->bytes.data()),
                       unsigned(f->impl_->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    f->impl_->hb_face = hb_face_create(blob, 0);
    // The HarfBuzz face holds its own reference to the blob, so only the local one is dropped
    // here.
    hb_blob_destroy(blob);
    f->impl_->hb_font = hb_font_create(f->impl_->hb_face);
    f->impl_->positioning = hb_ot_layout_has_positioning(f->impl_->hb_face);
    return f;
}

bool FontFace::set_size(int size) const {
    size = std::clamp(size, 1, MAX_SIZE);
    // Skips the FreeType call when consecutive queries use the same size, the usual case within a
    // run of text.
    if (impl_->current_size == size) return true;
    if (FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(size)) != 0) return false;
    impl_->current_size = size;
    return true;
}

uint32_t FontFace::glyph_index(char32_t cp) const {
    return FT_Get_Char_Index(impl_->face, FT_ULong(cp));
}

GlyphMetrics FontFace::metrics(uint32_t glyph, int size, bool embolden) const {
    GlyphMetrics m;
    if (!set_size(size)) return m;
    // Uses the same load flag and the same emboldening as render, so measured advances agree with
    // the drawn glyphs.
    if (FT_Load_Glyph(impl_->face, glyph, FT_LOAD_TARGET_LIGHT) != 0) return m;
    FT_GlyphSlot slot = impl_->face->glyph;
    if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The scaled em divided by 24: at 24 pixels the em is 1536 units of 1/64 pixel, so the
        // strength is 64, one pixel. The advance grows by the same amount to keep the spacing
        // between thickened letters.
        FT_Pos strength =
            FT_MulFix(impl_->face->units_per_EM, impl_->face->size->metrics.y_scale) / 24;
        FT_Outline_Embolden(&slot->outline, strength);
        slot->advance.x += strength;
    }
    m.advance = double(slot->advance.x) / 64.0;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Edges are rounded outwards so that the box covers partly touched pixels: xMin -10 and xMax
    // 650 give left -1, right 11 and width 12.
    m.left = int(std::floor(box.xMin / 64.0));
    m.top = int(std::ceil(box.yMax / 64.0));
    m.width = int(std::ceil(box.xMax / 64.0)) - m.left;
    m.height = m.top - int(std::floor(box.yMin / 64.0));
    return m;
}

bool FontFace::render(uint32_t glyph, int size, bool embolden, double outline,
                      GlyphBitmap& out) const {
    out = {};
    if (!set_size(size)) return false;
    if (FT_Load_Glyph(impl_->face, glyph, FT_LOAD_TARGET_LIGHT) != 0) return false;
    FT_GlyphSlot slot = impl_->face->glyph;
    FT_Pos strength = 0;
    if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        strength = FT_MulFix(impl_->face->units_per_EM, impl_->face->size->metrics.y_scale) / 24;
        FT_Outline_Embolden(&slot->outline, strength);
    }
    out.metrics.advance = double(slot->advance.x + strength) / 64.0;
    FT_Glyph g = nullptr;
    // Copies the glyph out of the face's slot. From here on g is owned by this function, and each
    // exit must release it.
    if (FT_Get_Glyph(slot, &g) != 0) return false;
    if (outline > 0.0 && g->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(ft_library(), &stroker) == 0) {
            FT_Stroker_Set(stroker, FT_Fixed(outline * 64.0), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            // The final 1 lets FreeType free the filled glyph and put the stroked one in g. If
            // stroking fails, g stays the filled glyph.
            FT_Glyph_Stroke(&g, stroker, 1);
            FT_Stroker_Done(stroker);
        }
    }
    // On success the source glyph is freed and g becomes a bitmap glyph, which makes the cast
    // below valid. On failure g is still the old glyph and has to be released.
    if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(g);
        return false;
    }
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
    const FT_Bitmap& bm = bg->bitmap;
    out.metrics.left = bg->left;
    out.metrics.top = bg->top;
    out.metrics.width = int(bm.width);
    out.metrics.height = int(bm.rows);
    out.pitch = int(bm.width);
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0) {
        out.coverage.resize(size_t(bm.width) * bm.rows);
        // Source rows may be padded, so they are copied one by one into tightly packed rows: with
        // width 10 and pitch 12, row 2 moves from offset 24 to offset 20.
        for (unsigned y = 0; y < bm.rows; ++y)
            std::copy_n(bm.buffer + ptrdiff_t(y) * bm.pitch, bm.width,
                        out.coverage.data() + size_t(y) * bm.width);
    } else {
        // A glyph without pixels, such as a space, still counts as success; its zero size tells
        // Font that there is nothing to place in the atlas.
        out.metrics.width = out.metrics.height = 0;
    }
    FT_Done_Glyph(g);
    return true;
}

bool FontFace::has_kerning() const {
    return FT_HAS_KERNING(impl_->face) || impl_->positioning;
}

double FontFace::kerning(char32_t left, char32_t right, int size) const {
    // Clamped here as well as in set_size, because the HarfBuzz scale below is computed directly
    // from this value.
    size = std::clamp(size, 1, MAX_SIZE);
    if (FT_HAS_KERNING(impl_->face)) {
        if (!set_size(size)) return 0.0;
        FT_Vector k{};
        if (FT_Get_Kerning(impl_->face, glyph_index(left), glyph_index(right), FT_KERNING_DEFAULT,
                           &k) != 0)
            return 0.0;
        return double(k.x) / 64.0;
    }
    if (!impl_->positioning) return 0.0;
    // Shape the pair with only positioning at work (no ligatures or substitutions, which
    // would change the glyphs) and compare the first advance with its plain one.
    hb_font_set_scale(impl_->hb_font, size * 64, size * 64);
    hb_buffer_t* buf = hb_buffer_create();
    const uint32_t text[2] = {uint32_t(left), uint32_t(right)};
    hb_buffer_add_utf32(buf, text, 2, 0, 2);
    hb_buffer_guess_segment_properties(buf);
    hb_feature_t features[4];
    const char* off[4] = {"-liga", "-clig", "-calt", "-rlig"};
    for (int i = 0; i < 4; ++i) hb_feature_from_string(off[i], -1, &features[i]);
    hb_shape(impl_->hb_font, buf, features, 4);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    double k = 0.0;
    // Any other glyph count no longer maps to the two characters, and the formula below assumes
    // left-to-right advances; both cases give 0.
    if (count == 2 && hb_buffer_get_direction(buf) == HB_DIRECTION_LTR) {
        // After shaping, the codepoint field holds a glyph index, not a character.
        hb_position_t plain = hb_font_get_glyph_h_advance(impl_->hb_font, info[0].codepoint);
        // A font may tighten the first advance or shift the second glyph, so both are summed: 560
        // shaped against 600 plain with no shift gives -40 / 64, or -0.625 pixels.
        k = double(pos[0].x_advance - plain + pos[1].x_offset) / 64.0;
    }
    hb_buffer_destroy(buf);
    return k;
}

double FontFace::ascent(int size) const {
    return set_size(size) ? double(impl_->face->size->metrics.ascender) / 64.0 : 0.0;
}
double FontFace::descent(int size) const {
    // FreeType gives the descender as negative below the baseline, so the sign is flipped: -256
    // becomes 4.0.
    return set_size(size) ? -double(impl_->face->size->metrics.descender) / 64.0 : 0.0;
}
double FontFace::line_height(int size) const {
    return set_size(size) ? double(impl_->face->size->metrics.height) / 64.0 : 0.0;
}

}  // namespace engine
