// Every character of every display text has a glyph in each font file the game ships, so no
// letter falls back to a box or to another face in the middle of a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "display_texts.h"
#include "engine/core/strings.h"
#include "engine/text/font_face.h"

namespace fs = std::filesystem;

TEST(DisplayTextGlyphs, EveryCharacterIsInEveryShippedFont) {
    std::vector<std::string> unreadable;
    const auto texts = pelko_test::all_display_texts(PELKO_RES_BUILD_DIR, unreadable);
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();

    // Each character once, with the first text that uses it.
    std::map<char32_t, std::string> first_use;
    for (const auto& t : texts)
        for (char32_t c : engine::utf8_decode(t.text)) first_use.emplace(c, t.where);
    // The accents the table needs must be among them, or the scan read nothing.
    for (char32_t c : {U'é', U'è', U'à', U'ê', U'ç', U'ë', U'’'})
        EXPECT_TRUE(first_use.count(c)) << "no text uses U+" << std::hex << int(c);

    const fs::path fonts = fs::path(PELKO_RES_BUILD_DIR) / "fonts";
    std::set<std::string> shipped;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fonts, ec))
        if (entry.path().extension() == ".ttf") shipped.insert(entry.path().filename().string());
    for (const char* needed : {"Quicksand-Regular.ttf", "DejaVuSans.ttf"})
        ASSERT_TRUE(shipped.count(needed)) << needed << " is not in " << fonts;
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        const auto face = engine::FontFace::load((fonts / name).string());
        ASSERT_TRUE(face);
        for (const auto& [c, where] : first_use)
            EXPECT_NE(face->glyph_index(c), 0u)
                << "no glyph for U+" << std::hex << int(c) << std::dec << " (" << where << ")";
    }
}
