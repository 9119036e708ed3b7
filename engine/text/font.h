#pragma once
// A font as the interface uses it: a fallback chain of faces (text face first, then symbol
// faces), glyph caches per size and style, measuring and drawing into a DrawList.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/text/font_face.h"
#include "engine/text/glyph_atlas.h"

namespace engine {

/// A glyph ready to place: which face served it, its advance, and (once rasterised) where its
/// bitmap lies in the atlas.
struct Glyph {
    int face = -1;  ///< Index in the chain; -1 when no face has the character.
    uint32_t index = 0;
    double advance = 0.0;
    int left = 0, top = 0, width = 0, height = 0;
    std::shared_ptr<CoverageTexture> page;  ///< Null until rasterised, or for an empty glyph.
    Rect2 uv;
    bool rasterised = false;
};

/// Look of a drawn run beyond its colour.
struct TextStyle {
    Color color = Color::white();
    /// Outline around each glyph (pixels; 0 = none) and its colour.
    double outline_size = 0.0;
    Color outline_color = Color::black();
    /// Drop shadow offset (pixels; zero = none) and its colour.
    Vector2 shadow_offset;
    Color shadow_color{0.0, 0.0, 0.0, 0.5};
};

/// Used on the main thread only (its caches and FreeType faces are not locked).
class Font {
  public:
    /// Largest pixel size served; larger requests are clamped.
    static constexpr int MAX_SIZE = 256;

    /// A chain from faces; null entries are skipped. `embolden` adds synthetic weight (for a
    /// family without a bold face).
    explicit Font(std::vector<std::shared_ptr<FontFace>> chain, bool embolden = false,
                  std::shared_ptr<GlyphAtlas> atlas = GlyphAtlas::shared());

    /// False when no face could be loaded (every measurement is then 0, nothing is drawn).
    bool is_valid() const { return !chain_.empty(); }
    size_t face_count() const { return chain_.size(); }
    const FontFace& face(size_t i) const { return *chain_[i]; }

    /// Ascent, descent and line height of the first face (pixels).
    double get_ascent(int size) const;
    double get_descent(int size) const;
    double get_height(int size) const;

    /// The glyph of a code point: from the first face that has it, else the first face's
    /// missing-glyph box. Measuring never touches the atlas.
    const Glyph& get_glyph(char32_t cp, int size);
    /// The same, rasterised into the atlas (outline > 0 gives the stroked border glyph).
    const Glyph& get_rasterised(char32_t cp, int size, double outline = 0.0);
    /// Which face of the chain serves the code point (-1 when none).
    int face_for(char32_t cp);
    /// Kerning between two consecutive code points (0 when they come from different faces).
    double get_kerning(char32_t left, char32_t right, int size);

    /// Advance width of a UTF-8 string with kerning (one line; newlines count as nothing).
    double get_string_width(std::string_view text, int size);
    /// Width and line height of a single-line string.
    Vector2 get_string_size(std::string_view text, int size);

    /// Draws a single line with its baseline starting at `pos`; returns the advance.
    double draw_string(DrawList& list, Vector2 pos, std::string_view text, int size,
                       const TextStyle& style);
    /// Glyph quads of a code-point run with pen start `pos` (baseline).
    double draw_codepoints(DrawList& list, Vector2 pos, std::u32string_view text, int size,
                           const Color& color, double outline = 0.0);

  private:
    struct Key {
        uint32_t cp;
        int size;
        int outline_q;  // outline in 1/64 px
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return (size_t(k.cp) * 1000003u) ^ (size_t(k.size) << 20) ^ size_t(k.outline_q);
        }
    };
    Glyph& entry(char32_t cp, int size, int outline_q);

    std::vector<std::shared_ptr<FontFace>> chain_;
    bool embolden_ = false;
    std::shared_ptr<GlyphAtlas> atlas_;
    std::unordered_map<Key, Glyph, KeyHash> glyphs_;
    std::unordered_map<char32_t, int> face_of_;
    struct PairHash {
        size_t operator()(const Key& k) const {
            return (size_t(k.cp) * 1000003u) ^ (size_t(k.outline_q) * 7919u) ^ size_t(k.size);
        }
    };
    /// Kerning per (left, right, size): shaping a pair is too slow to repeat per frame.
    std::unordered_map<Key, double, PairHash> kerning_;
};

/// Clamps a requested pixel size into 1..Font::MAX_SIZE.
int clamp_font_size(int size);

}  // namespace engine
