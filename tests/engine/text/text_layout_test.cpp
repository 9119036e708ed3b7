/*
 * Lays out text with the default font and checks line breaks, widths, alignment, truncation and
 * drawing. A TextLayout takes its font and settings when made; set_text gives it the text, after
 * which lines() holds the broken lines with their offsets and widths. Expectations are mainly
 * rules, not measured numbers: lines stay within the width, for example, and joining them gives
 * the text back.
 */
#include "engine/text/text_layout.h"

#include <gtest/gtest.h>

#include "engine/core/strings.h"
#include "engine/text/font_library.h"

using namespace engine;

namespace {

// Words are separated by single blanks and there is no newline, which lets the wrapping test
// rebuild the text by joining lines with one blank.
const char* STORY =
    "La petite fille \u00e9coute le ch\u00e2teau, la fl\u00e8che et le gar\u00e7on de No\u00ebl "
    "\u266a puis elle revient \u21ba vers l'\u00e9toile \u2726 du jardin.";

// A max_lines of 0 sets no limit on the number of lines.
TextLayout layout(double width, TextWrap wrap, int max_lines = 0) {
    TextLayoutSettings s;
    s.font_size = 20;
    s.max_width = width;
    s.wrap = wrap;
    s.max_lines = max_lines;
    TextLayout l(FontLibrary::default_font(), s);
    l.set_text(STORY);
    return l;
}

std::string joined(const std::vector<TextLine>& lines, const char* sep) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += sep;
        out += utf8_encode(lines[i].text);
    }
    return out;
}

}  // namespace

TEST(TextLayout, WordWrapKeepsWordsWholeAndLinesWithinWidth) {
    for (double width : {120.0, 200.0, 333.0, 700.0}) {
        TextLayout l = layout(width, TextWrap::Word);
        const auto& lines = l.lines();
        ASSERT_FALSE(lines.empty());
        for (const TextLine& line : lines) {
            EXPECT_LE(line.width, width + 1e-9) << utf8_encode(line.text);
            ASSERT_FALSE(line.text.empty());
            EXPECT_NE(line.text.front(), U' ');
            EXPECT_NE(line.text.back(), U' ');
        }
        // Breaking only at blanks: putting the blanks back gives the text.
        EXPECT_EQ(joined(lines, " "), STORY) << width;
        EXPECT_FALSE(l.is_truncated());
    }
}

TEST(TextLayout, CharWrapFillsLinesAndLongWordsBreakInWordMode) {
    TextLayout by_word = layout(150, TextWrap::Word);
    TextLayout by_char = layout(150, TextWrap::Char);
    // Char wrapping may fill the rest of a line with part of a word, so it should need no more
    // lines than word wrapping.
    EXPECT_LE(by_char.lines().size(), by_word.lines().size());
    for (const TextLine& line : by_char.lines()) EXPECT_LE(line.width, 150.0);
    // Char wrapping loses nothing but the blanks at the breaks.
    std::string all_chars;
    for (char c : std::string(STORY))
        if (c != ' ') all_chars += c;
    std::string wrapped;
    for (char c : joined(by_char.lines(), ""))
        if (c != ' ') wrapped += c;
    EXPECT_EQ(wrapped, all_chars);

    TextLayoutSettings s;
    s.font_size = 20;
    s.max_width = 60;
    TextLayout word(FontLibrary::default_font(), s);
    // One word wider than the 60 allowed has no blank to break at, so the layout has to split it
    // between letters.
    word.set_text("anticonstitutionnellement");
    ASSERT_GT(word.lines().size(), 1u);
    for (const TextLine& line : word.lines()) EXPECT_LE(line.width, 60.0);
    EXPECT_EQ(joined(word.lines(), ""), "anticonstitutionnellement");
}

TEST(TextLayout, MaxLinesEndsWithAnEllipsisThatFits) {
    TextLayout l = layout(200, TextWrap::Word, 2);
    ASSERT_EQ(l.lines().size(), 2u);
    EXPECT_TRUE(l.is_truncated());
    const TextLine& last = l.lines().back();
    EXPECT_EQ(last.text.back(), U'\u2026');
    EXPECT_LE(last.width, 200.0);
    EXPECT_NEAR(l.get_size().y, 2 * l.line_height(), 1e-9);

    // One line without wrapping: cut to the width with the ellipsis.
    TextLayout single = layout(180, TextWrap::None);
    ASSERT_EQ(single.lines().size(), 1u);
    EXPECT_TRUE(single.is_truncated());
    EXPECT_LE(single.lines()[0].width, 180.0);
    EXPECT_EQ(single.lines()[0].text.back(), U'\u2026');

    TextLayoutSettings s;
    s.font_size = 20;
    s.max_width = 180;
    s.wrap = TextWrap::None;
    // Without the ellipsis the line keeps its full text, even though it is wider than 180.
    s.ellipsis = false;
    TextLayout clipped(FontLibrary::default_font(), s);
    clipped.set_text(STORY);
    EXPECT_EQ(utf8_encode(clipped.lines()[0].text), STORY);
}

TEST(TextLayout, NewlinesAlignmentAndEmptyText) {
    TextLayoutSettings s;
    s.font_size = 24;
    s.max_width = 400;
    s.align = TextAlign::Center;
    TextLayout l(FontLibrary::default_font(), s);
    l.set_text("Bonjour\n\nPelko \u2726\r\nfin");
    const auto& lines = l.lines();
    // Bonjour, an empty line, Pelko with its symbol, and fin: the double newline keeps its empty
    // line, and the carriage return with its newline counts as one break and stays out of the
    // text.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[1].text.empty());
    EXPECT_EQ(utf8_encode(lines[2].text), "Pelko \u2726");
    EXPECT_NEAR(lines[0].x, (400 - lines[0].width) / 2, 1e-9);
    s.align = TextAlign::Right;
    // New settings apply to the text already set; the right edge of the last line then lies at
    // 400.
    l.set_settings(s);
    EXPECT_NEAR(l.lines()[3].x + l.lines()[3].width, 400.0, 1e-9);

    l.set_text("");
    EXPECT_EQ(l.get_size().x, 0.0);
    // A null font is accepted and gives no lines, so drawing adds nothing.
    TextLayout no_font(nullptr, s);
    no_font.set_text("abc");
    EXPECT_TRUE(no_font.lines().empty());
    DrawList list;
    no_font.draw(list, {0, 0}, TextStyle());
    EXPECT_TRUE(list.empty());
}

TEST(TextLayout, DrawPlacesLinesOnBaselines) {
    TextLayout l = layout(200, TextWrap::Word, 3);
    DrawList list;
    l.draw(list, {10, 100}, TextStyle());
    ASSERT_FALSE(list.empty());
    Rect2 b = list.bounds();
    // The margin of 2 lets a glyph reach slightly past its line box.
    EXPECT_GE(b.position.x, 10.0 - 2.0);
    EXPECT_GE(b.position.y, 100.0 - 2.0);
    EXPECT_LE(b.end().y, 100.0 + l.get_size().y + 2.0);
}
