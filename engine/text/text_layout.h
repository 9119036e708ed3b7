#pragma once
// Breaks a UTF-8 text into lines that fit a width (by word or by character), aligns them,
// limits their number with an ellipsis, and draws them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/text/font.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

/// How lines break when they reach the width.
enum class TextWrap {
    None,  ///< Only at newlines.
    Word,  ///< At blanks; a word longer than the width breaks between characters.
    Char,  ///< Between any two characters.
};

struct TextLayoutSettings {
    /// Pixel size of the font.
    int font_size = 16;
    /// Width available (pixels); 0 or less = unlimited.
    double max_width = 0.0;
    TextWrap wrap = TextWrap::Word;
    TextAlign align = TextAlign::Left;
    /// Most lines kept (0 = all); the last kept line ends with the ellipsis when text is cut.
    int max_lines = 0;
    /// Cut lines (by max_lines, or a single line too wide without wrapping) end with "…".
    bool ellipsis = true;
    /// Extra space between lines (pixels, may be negative).
    double line_spacing = 0.0;
};

/// One laid-out line.
struct TextLine {
    std::u32string text;  ///< Code points shown (trailing blanks at a break removed).
    double width = 0.0;   ///< Advance width of `text` (pixels).
    double x = 0.0;       ///< Offset from the layout's left edge given by the alignment.
};

class TextLayout {
  public:
    TextLayout() = default;
    TextLayout(std::shared_ptr<Font> font, const TextLayoutSettings& settings)
        : font_(std::move(font)), settings_(settings) {}

    void set_font(std::shared_ptr<Font> font) {
        font_ = std::move(font);
        dirty_ = true;
    }
    void set_settings(const TextLayoutSettings& s) {
        settings_ = s;
        dirty_ = true;
    }
    const TextLayoutSettings& settings() const { return settings_; }
    void set_text(std::string_view utf8);

    const std::vector<TextLine>& lines();
    /// Width of the widest line and height of all lines.
    Vector2 get_size();
    /// True when max_lines or the width cut text off.
    bool is_truncated();
    /// Distance between baselines.
    double line_height() const;

    /// Draws the lines with the layout's top-left corner at `pos`; the alignment box is
    /// max_width wide (or the widest line when unlimited).
    void draw(DrawList& list, Vector2 pos, const TextStyle& style);

  private:
    void update();
    double width_of(std::u32string_view s) const;
    void finish_line(std::u32string_view s, bool trim);
    void apply_ellipsis(TextLine& line, bool force);

    std::shared_ptr<Font> font_;
    TextLayoutSettings settings_;
    std::u32string text_;
    std::vector<TextLine> lines_;
    bool truncated_ = false;
    bool dirty_ = true;
};

}  // namespace engine
