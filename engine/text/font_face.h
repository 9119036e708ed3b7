#pragma once
// One font file opened with FreeType: glyph lookup, metrics and rasterising at pixel sizes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Metrics of one glyph at one size (pixels, y down from the baseline).
struct GlyphMetrics {
    double advance = 0.0;
    /// Bitmap placement relative to the pen on the baseline.
    int left = 0, top = 0;
    int width = 0, height = 0;
};

/// An 8-bit coverage bitmap.
struct GlyphBitmap {
    GlyphMetrics metrics;
    int pitch = 0;
    std::vector<uint8_t> coverage;
};

class FontFace {
  public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    /// Opens a font file; null (logged) when it is missing or not a font.
    static std::shared_ptr<FontFace> load(const std::string& path);
    /// Opens a font from bytes (kept alive by the face); null when they are not a font.
    static std::shared_ptr<FontFace> from_bytes(std::vector<uint8_t> bytes, std::string name);

    const std::string& name() const { return name_; }
    /// FreeType's glyph index of a code point; 0 when the font lacks it.
    uint32_t glyph_index(char32_t codepoint) const;
    /// Advance and bitmap box of a glyph at `size` pixels; `embolden` adds synthetic weight.
    GlyphMetrics metrics(uint32_t glyph, int size, bool embolden) const;
    /// Rasterised coverage; an outline of `outline` pixels gives only the stroked border.
    bool render(uint32_t glyph, int size, bool embolden, double outline, GlyphBitmap& out) const;
    /// Kerning between two characters of this face (pixels, usually negative): the legacy
    /// kerning table when the font has one, else the pair adjustment that shaping applies
    /// (most current fonts keep their kerning only there).
    double kerning(char32_t left, char32_t right, int size) const;
    bool has_kerning() const;

    /// Line metrics at `size`: ascent and descent are positive distances from the baseline.
    double ascent(int size) const;
    double descent(int size) const;
    double line_height(int size) const;

  private:
    FontFace() = default;
    bool set_size(int size) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
};

}  // namespace engine
