/*
 * Turns a text into measured, aligned lines, and does so lazily. The setters only store their
 * input and raise dirty_; lines, is_truncated, get_size and draw first call update, which rebuilds
 * lines_ when the flag is up. update splits at newlines, wraps each paragraph, applies the line
 * limit and the ellipsis, and sets the offsets last because they depend on the final widths.
 */
#include "engine/text/text_layout.h"

#include <algorithm>

#include "engine/core/strings.h"

namespace engine {

namespace {

constexpr char32_t ELLIPSIS = U'\u2026';

// A no-break space is not a break opportunity.
bool is_blank(char32_t c) {
    return c == U' ' || c == U'\t';
}

}  // namespace

void TextLayout::set_text(std::string_view utf8) {
    text_ = utf8_decode(utf8);
    dirty_ = true;
}

// Depends on the font and settings alone, so it needs no update. Without a font it is 0.
double TextLayout::line_height() const {
    return font_ ? font_->get_height(settings_.font_size) + settings_.line_spacing : 0.0;
}

// Sums advances plus the kerning of each adjacent pair. update adds up the same terms while
// wrapping, so both measures must change together.
double TextLayout::width_of(std::u32string_view s) const {
    if (!font_) return 0.0;
    double w = 0.0;
    char32_t prev = 0;
    for (char32_t c : s) {
        if (prev) w += font_->get_kerning(prev, c, settings_.font_size);
        w += font_->get_glyph(c, settings_.font_size).advance;
        prev = c;
    }
    return w;
}

// Measures after trimming, so blanks at a break do not shift centred or right-aligned lines. The
// view points into text_; the line keeps its own copy.
void TextLayout::finish_line(std::u32string_view s, bool trim) {
    if (trim)
        while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    TextLine line;
    line.text = std::u32string(s);
    line.width = width_of(line.text);
    lines_.push_back(std::move(line));
}

// force is for a line that fits but has lost the lines after it; otherwise only a line wider than
// the limit changes. With a limit of 50 and every character 10 wide, "abcdefg" loses three
// characters and becomes "abcd" plus the ellipsis. If nothing else fits, the ellipsis stands
// alone.
void TextLayout::apply_ellipsis(TextLine& line, bool force) {
    if (!settings_.ellipsis) return;
    const double limit = settings_.max_width;
    const double ew = width_of(std::u32string(1, ELLIPSIS));
    if (!force && (limit <= 0.0 || line.width <= limit)) return;
    std::u32string t = line.text;
    // Drop characters (and then blanks) until the text and the ellipsis fit.
    while (!t.empty() && limit > 0.0 && width_of(t) + ew > limit) t.pop_back();
    while (!t.empty() && is_blank(t.back())) t.pop_back();
    t.push_back(ELLIPSIS);
    line.text = std::move(t);
    // Measured again because the loop above left out the kerning between the last character and
    // the ellipsis.
    line.width = width_of(line.text);
}

void TextLayout::update() {
    if (!dirty_) return;
    // Cleared before the work starts: get_size, called below for the alignment box, calls update
    // again and would recurse without end if the flag were still up.
    dirty_ = false;
    lines_.clear();
    truncated_ = false;
    if (!font_) return;
    const double limit = settings_.max_width;
    const bool wrap = limit > 0.0 && settings_.wrap != TextWrap::None;
    const int size = settings_.font_size;

    std::u32string_view all(text_);
    size_t start = 0;
    // The bound is inclusive so that an empty text gives one empty line and a final newline adds
    // one more.
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        std::u32string_view para =
            all.substr(start, nl == std::u32string_view::npos ? all.npos : nl - start);
        // Drops the carriage return of a CRLF ending, which would otherwise be measured and drawn
        // as a character.
        if (!para.empty() && para.back() == U'\r') para.remove_suffix(1);
        if (!wrap) {
            finish_line(para, false);
        } else {
            size_t line_start = 0;
            size_t break_at = std::u32string_view::npos;  // index after the last blank
            double w = 0.0;
            char32_t prev = 0;
            for (size_t i = 0; i < para.size(); ++i) {
                char32_t c = para[i];
                double adv = font_->get_glyph(c, size).advance +
                             (prev ? font_->get_kerning(prev, c, size) : 0.0);
                if (is_blank(c)) {
                    // Blanks may hang past the edge; they are trimmed at the break.
                    w += adv;
                    prev = c;
                    break_at = i + 1;
                    continue;
                }
                // The second condition leaves at least one character on a line, so a limit
                // narrower than a glyph still advances.
                if (w + adv > limit && i > line_start) {
                    // Word wrap cuts after the last blank of this line; with no such blank, or in
                    // character mode, it cuts just before the current character. With a limit of
                    // 50 and characters 10 wide, "abc defg" overflows at "e", cuts at index 4 and
                    // yields "abc" and "defg".
                    size_t cut = settings_.wrap == TextWrap::Word &&
                                         break_at != std::u32string_view::npos &&
                                         break_at > line_start
                                     ? break_at
                                     : i;
                    finish_line(para.substr(line_start, cut - line_start), true);
                    line_start = cut;
                    while (line_start < para.size() && is_blank(para[line_start])) ++line_start;
                    break_at = std::u32string_view::npos;
                    // The characters from the cut up to this one have moved to the new line, so
                    // its running width starts with them: "de", or 20, in that example.
                    w = width_of(para.substr(line_start, i + 1 - line_start));
                    prev = c;
                    continue;
                }
                w += adv;
                prev = c;
            }
            finish_line(para.substr(std::min(line_start, para.size())), true);
        }
        if (nl == std::u32string_view::npos) break;
        start = nl + 1;
    }

    if (settings_.max_lines > 0 && lines_.size() > size_t(settings_.max_lines)) {
        lines_.resize(size_t(settings_.max_lines));
        truncated_ = true;
        apply_ellipsis(lines_.back(), true);
    }
    // Catches lines that wrapping did not bring under the limit, such as unwrapped ones.
    for (TextLine& l : lines_) {
        if (limit > 0.0 && l.width > limit) {
            truncated_ = true;
            apply_ellipsis(l, false);
        }
    }
    const double box = limit > 0.0 ? limit : get_size().x;
    for (TextLine& l : lines_) {
        switch (settings_.align) {
            case TextAlign::Left:
                l.x = 0.0;
                break;
            case TextAlign::Center:
                l.x = (box - l.width) * 0.5;
                break;
            case TextAlign::Right:
                l.x = box - l.width;
                break;
        }
    }
}

const std::vector<TextLine>& TextLayout::lines() {
    update();
    return lines_;
}

bool TextLayout::is_truncated() {
    update();
    return truncated_;
}

Vector2 TextLayout::get_size() {
    update();
    double w = 0.0;
    for (const TextLine& l : lines_) w = std::max(w, l.width);
    // line_height includes the spacing, but none follows the last line. Three lines of height 20
    // with spacing 4 give 3 * 24 - 4 = 68. A strongly negative spacing could push the sum below 0,
    // hence the clamp.
    double h = lines_.empty() ? 0.0 : lines_.size() * line_height() - settings_.line_spacing;
    return {w, std::max(0.0, h)};
}

void TextLayout::draw(DrawList& list, Vector2 pos, const TextStyle& style) {
    update();
    if (!font_) return;
    const int size = settings_.font_size;
    const double ascent = font_->get_ascent(size);
    const double lh = line_height();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TextLine& l = lines_[i];
        Vector2 base(pos.x + l.x, pos.y + ascent + double(i) * lh);
        // Shadow, outline and fill are issued in that order so the fill ends up on top. The shadow
        // takes the outline size too, matching the outlined shape.
        if (style.shadow_offset != Vector2() && style.shadow_color.a > 0.0)
            font_->draw_codepoints(list, base + style.shadow_offset, l.text, size,
                                   style.shadow_color, style.outline_size);
        if (style.outline_size > 0.0 && style.outline_color.a > 0.0)
            font_->draw_codepoints(list, base, l.text, size, style.outline_color,
                                   style.outline_size);
        font_->draw_codepoints(list, base, l.text, size, style.color);
    }
}

}  // namespace engine
