// Measuring runs headless: FreeType only, no window, no GL.
#include "engine/text/font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/posix_file_system.h"
#include "engine/text/font_library.h"

using namespace engine;

// face_for gives the index of the face that serves a character, or -1 when none does. In the
// default font 0 is the text face and 1 the fallback for symbols.
TEST(Font, TextFaceServesAccentsAndTheFallbackServesSymbols) {
    auto font = FontLibrary::default_font();
    ASSERT_TRUE(font->is_valid());
    ASSERT_EQ(font->face_count(), 2u);
    EXPECT_NE(font->face(0).name().find("Quicksand"), std::string::npos);
    for (char32_t c : std::u32string(U"aZ\u00e9\u00e8\u00e7\u00eb\u00c9"))
        EXPECT_EQ(font->face_for(c), 0) << uint32_t(c);
    for (char32_t c :
         std::u32string(U"\u21ba\u2726\u266a\u25cb\u2191\u2193\u224b\u25a3\u21c4\u2715"))
        EXPECT_EQ(font->face_for(c), 1) << uint32_t(c);
    // A character no face has: the missing-glyph box of the first face still advances.
    EXPECT_EQ(font->face_for(U'\U0001FB00'), -1);
    EXPECT_GT(font->get_glyph(U'\U0001FB00', 20).advance, 0.0);
    EXPECT_GT(font->get_glyph(U'\u21ba', 20).advance, 0.0);
}

TEST(Font, WidthsGrowWithTextAndSize) {
    auto font = FontLibrary::default_font();
    const std::string text = "Le gar\u00e7on \u00e9l\u00e8ve No\u00ebl \u2726 \u266a \u21ba";
    std::u32string cps = utf8_decode(text);
    double prev = 0.0;
    // Prefixes are cut by code point and encoded again, because cutting the UTF-8 bytes could
    // split an accented letter.
    for (size_t n = 1; n <= cps.size(); ++n) {
        double w = font->get_string_width(utf8_encode(cps.substr(0, n)), 24);
        // Kerning can pull a new glyph back, so a longer prefix only has to be no narrower.
        EXPECT_GE(w, prev) << n;
        prev = w;
    }
    double prev_size = 0.0;
    for (int size : {8, 12, 16, 24, 32, 48, 96}) {
        double w = font->get_string_width(text, size);
        EXPECT_GT(w, prev_size) << size;
        prev_size = w;
        EXPECT_GT(font->get_ascent(size), 0.0);
        EXPECT_GT(font->get_descent(size), 0.0);
        // Allows the line height to fall short of ascent plus descent by up to one pixel.
        EXPECT_GE(font->get_height(size), font->get_ascent(size) + font->get_descent(size) - 1.0);
    }
    EXPECT_EQ(font->get_string_width("", 24), 0.0);
    EXPECT_EQ(font->get_string_size("abc", 24).y, font->get_height(24));
    // Absurd sizes are clamped, not passed to FreeType.
    EXPECT_EQ(font->get_string_width("abc", 100000), font->get_string_width("abc", Font::MAX_SIZE));
    // A negative size is raised to a usable one, so the text still has a width.
    EXPECT_GT(font->get_string_width("abc", -3), 0.0);
}

TEST(Font, KerningTightensPairsOfTheTextFaceOnly) {
    auto font = FontLibrary::default_font();
    ASSERT_TRUE(font->face(0).has_kerning());
    const double av = font->get_kerning(U'A', U'V', 32);
    EXPECT_LT(av, -0.5);
    EXPECT_LT(font->get_kerning(U'T', U'o', 32), -0.5);
    // Measuring a pair gives both advances plus the negative kerning, so the string is narrower
    // than the sum of its glyphs.
    EXPECT_NEAR(font->get_string_width("AV", 32),
                font->get_glyph(U'A', 32).advance + font->get_glyph(U'V', 32).advance + av, 1e-9);
    // Twice the size, about twice the kerning.
    EXPECT_NEAR(font->get_kerning(U'A', U'V', 64), 2 * av, 0.5);
    // Characters from different faces are never kerned against each other.
    EXPECT_EQ(font->get_kerning(U'A', U'\u266a', 32), 0.0);
    // Both letters come from one face, but this pair has no adjustment.
    EXPECT_EQ(font->get_kerning(U'o', U'o', 32), 0.0);
}

TEST(Font, BoldIsWiderAndOutlinedGlyphsAreLarger) {
    auto regular = FontLibrary::default_font();
    auto bold = FontLibrary::bold_font();
    ASSERT_TRUE(bold->is_valid());
    EXPECT_GT(bold->get_string_width("Bonjour Pelko", 32),
              regular->get_string_width("Bonjour Pelko", 32));
    const Glyph& plain = regular->get_rasterised(U'O', 40);
    // Copied at once, so the comparison does not depend on the first reference staying good while
    // a second glyph is rasterised.
    const int pw = plain.width, ph = plain.height;
    ASSERT_TRUE(plain.page);
    const Glyph& outlined = regular->get_rasterised(U'O', 40, 3.0);
    ASSERT_TRUE(outlined.page);
    // An outline of 3 on each side adds about 6 pixels; asking for 5 leaves room for rounding.
    EXPECT_GE(outlined.width, pw + 5);
    EXPECT_GE(outlined.height, ph + 5);
    EXPECT_GE(outlined.uv.position.x, 0.0);
    EXPECT_LE(outlined.uv.end().x, 1.0);
}

TEST(Font, MissingFilesGiveAnEmptyFontNotACrash) {
    LogCapture logs;
    // A missing file is reported and left out of the chain. The font object still exists, measures
    // 0 and draws nothing, so callers can go on using it.
    auto font = FontLibrary::make_font({"NoSuchFont-Regular.ttf"});
    EXPECT_FALSE(font->is_valid());
    EXPECT_TRUE(
        logs.contains(LogLevel::Warning, "Font: police introuvable: NoSuchFont-Regular.ttf"));
    EXPECT_EQ(font->get_string_width("abc", 20), 0.0);
    DrawList list;
    font->draw_string(list, {0, 0}, "abc", 20, TextStyle());
    EXPECT_TRUE(list.empty());
    // Bytes that are not a font.
    EXPECT_EQ(FontFace::from_bytes({1, 2, 3, 4, 5}, "junk"), nullptr);
}

TEST(Font, DrawnTextUsesOnePageAndSharesItWithShapes) {
    auto font = FontLibrary::default_font();
    DrawList list;
    list.add_rect(Rect2(0, 0, 100, 30), Color(0, 0, 1));
    TextStyle style;
    style.shadow_offset = Vector2(1, 1);
    double adv = font->draw_string(list, {4, 24}, "\u00c9t\u00e9 \u21ba \u266a", 20, style);
    // The shadow is a second drawing of the same glyphs and adds nothing to the advance.
    EXPECT_NEAR(adv, font->get_string_width("\u00c9t\u00e9 \u21ba \u266a", 20), 1e-9);
    // The blank draws nothing; the other five glyphs draw twice (shadow and fill).
    size_t quads = 0;
    // Six indices make one quad, so five glyphs drawn twice give 60 indices and 10 quads. The
    // rectangle drawn first sits in a range without a texture and is not counted.
    for (const DrawRange& r : list.ranges())
        if (r.texture) quads += r.index_count / 6;
    EXPECT_EQ(quads, 10u);
    ASSERT_GE(list.ranges().size(), 2u);
    EXPECT_TRUE(list.ranges()[1].texture->has_white_corner());
}

TEST(Font, ResourceFolderFontsComeBeforeSystemOnes) {
    const auto dir = std::filesystem::path(PELKO_BINARY_DIR) / "font_test_res";
    // Clears what an interrupted run left behind: copy_file throws when its target exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               dir / "fonts/PelkoTestSymbols.ttf");
    // DejaVu bytes under the Quicksand name make it possible to tell which of two files with one
    // name was opened.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               dir / "fonts/Quicksand-Light.ttf");
    { std::ofstream(dir / "fonts/Broken.ttf") << "not a font"; }
    PosixFileSystem fs(FileRoots{dir.string(), (dir / "user").string()});
    // Declared after fs, so it is destroyed first and the file system is not gone while still
    // installed.
    ScopedFileSystem scoped(fs);
    auto only_res = FontLibrary::make_font({"PelkoTestSymbols.ttf"});
    ASSERT_TRUE(only_res->is_valid());
    EXPECT_EQ(only_res->face(0).name(), "res://fonts/PelkoTestSymbols.ttf");
    // Same name in both places: the resource folder's file is used (a DejaVu copy here).
    auto light = FontLibrary::make_font({"Quicksand-Light.ttf"});
    ASSERT_TRUE(light->is_valid());
    EXPECT_EQ(light->face(0).name(), "res://fonts/Quicksand-Light.ttf");
    // The text face of the default font does not serve this symbol, so finding it in face 0 shows
    // that the copy was read.
    EXPECT_EQ(light->face_for(U'\u21ba'), 0);
    LogCapture logs;
    auto broken = FontLibrary::make_font({"Broken.ttf"});
    EXPECT_FALSE(broken->is_valid());
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "Font: police illisible: res://fonts/Broken.ttf"));
    // A font the resource folder lacks still draws from the system's copy, and says so.
    auto system_only = FontLibrary::make_font({"DejaVuSansMono.ttf"});
    EXPECT_TRUE(system_only->is_valid());
    EXPECT_TRUE(logs.contains(LogLevel::Warning,
                              "Font: police absente des ressources, copie du systeme: "
                              "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    std::filesystem::remove_all(dir);
}

TEST(FontLibrary, TheApplicationsFilesMakeTheSharedFonts) {
    // The choice of files is shared by the whole process. It is kept here and put back below, so
    // later tests see the usual fonts.
    const FontFiles saved = FontLibrary::font_files();
    {
        LogCapture log;
        FontLibrary::set_font_files({});
        EXPECT_FALSE(FontLibrary::default_font()->is_valid());
        EXPECT_TRUE(log.contains(LogLevel::Warning, "Font: aucune police choisie"));
    }
    // No bold file: the regular chain with synthetic weight.
    FontLibrary::set_font_files(
        FontFiles{{"DejaVuSans.ttf"}, {"NoSuchFont-Bold.ttf"}, saved.system_folders});
    const auto regular = FontLibrary::default_font();
    ASSERT_EQ(regular->face_count(), 1u);
    // The named bold file does not exist, so the bold font is built on the regular face, yet it
    // stays a separate object from the regular font.
    const auto bold = FontLibrary::bold_font();
    ASSERT_EQ(bold->face_count(), 1u);
    EXPECT_EQ(bold->face(0).name(), regular->face(0).name());
    EXPECT_NE(bold, regular);
    EXPECT_EQ(FontLibrary::default_font(), regular);  // shared until the files change

    FontLibrary::set_font_files(saved);
    // A changed pointer shows that setting the files drops the shared font built from the old
    // ones.
    EXPECT_NE(FontLibrary::default_font(), regular);
    EXPECT_EQ(FontLibrary::default_font()->face_count(), saved.regular.size());
}
