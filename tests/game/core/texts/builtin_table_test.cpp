// Integrity of the built-in text table: the shape the text service and the translators rely on.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "engine/core/strings.h"
#include "game/core/pelko_texts.h"

using pelko::builtin_text_rows;
using pelko::builtin_texts;

namespace {

// Returns a set, so two texts match when they use the same names, whatever the order or the number
// of repeats. Only lower-case letters and underscores count: "{speed}" is found, "{item2}" is not.
std::set<std::string> placeholders(std::string_view text) {
    static const std::regex re(R"(\{[a-z_]+\})");
    std::set<std::string> out;
    // The regex iterators point into this string, so it has to outlive the loop.
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// Cuts at the first dot, so "globe.time.fast" belongs to "globe". A key without a dot is its own
// area, because substr then takes the whole key.
std::string area_of(std::string_view key) {
    return std::string(key.substr(0, key.find('.')));
}

}  // namespace

TEST(BuiltinTexts, BothLanguagesHoldEveryKeyOnceInTableOrder) {
    const auto rows = builtin_text_rows();
    ASSERT_FALSE(rows.empty());
    const auto& fr = builtin_texts().find("fr")->dictionary();
    const auto& sq = builtin_texts().find("sq")->dictionary();
    EXPECT_EQ(builtin_texts().size(), 2u);
    // A duplicated row would collapse in the dictionaries and show up here.
    ASSERT_EQ(fr.size(), rows.size());
    // Both size checks are fatal because the loop below indexes the key lists by row number.
    ASSERT_EQ(sq.size(), rows.size());
    // Compares the order of the keys as well as their names. The loop then ties that order to the
    // rows.
    EXPECT_EQ(fr.keys(), sq.keys());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(fr.keys()[i], rows[i].key);
        EXPECT_EQ(fr.get(rows[i].key).as_string(), rows[i].fr);
        EXPECT_EQ(sq.get(rows[i].key).as_string(), rows[i].sq);
    }
}

TEST(BuiltinTexts, KeysAreDottedLowerCaseAndOutsideReservedAreas) {
    // At least two parts joined by dots: "menu.world" passes, while "menu", "menu." and
    // "Menu.world" do not.
    const std::regex key_form(R"([a-z0-9_]+(\.[a-z0-9_]+)+)");
    for (const auto& row : builtin_text_rows()) {
        const std::string key(row.key);
        EXPECT_TRUE(std::regex_match(key, key_form)) << key;
        // The pattern above accepts a leading underscore, so that case needs its own check.
        EXPECT_FALSE(engine::starts_with(key, "_")) << key;
        EXPECT_FALSE(engine::starts_with(key, "animal.")) << key;
    }
}

TEST(BuiltinTexts, EachAreaStandsInOneBlockOfTheTable) {
    // A translator reviews one area at a time: a row added far from its area would be missed.
    std::set<std::string> closed;
    // Empty until the first row, so that no nameless area gets closed.
    std::string current;
    for (const auto& row : builtin_text_rows()) {
        const std::string area = area_of(row.key);
        if (area == current) continue;
        // An area is closed once a row of another area follows it. With rows from menu, globe and
        // menu again, the third row finds "menu" in closed and fails.
        EXPECT_FALSE(closed.count(area)) << row.key << " stands outside the block of " << area;
        if (!current.empty()) closed.insert(current);
        current = area;
    }
}

TEST(BuiltinTexts, TextsAreSingleTrimmedLinesOfPrintableCharacters) {
    for (const auto& row : builtin_text_rows()) {
        for (std::string_view text : {row.fr, row.sq}) {
            SCOPED_TRACE(std::string(row.key) + ": " + std::string(text));
            EXPECT_FALSE(engine::trim(text).empty());
            // This text joins two words and carries its own spaces at both ends. Its exact form is
            // checked after the loop instead.
            if (row.key != "common.and") {
                EXPECT_EQ(engine::trim(text), text);
            }
            const std::u32string chars = engine::utf8_decode(text);
            // Malformed bytes do not survive decoding and encoding again, so a difference means
            // the row is not valid UTF-8.
            EXPECT_EQ(engine::utf8_encode(chars), text) << "not valid UTF-8";
            for (char32_t c : chars) {
                // Covers the codes below 0x20, which include tab and line break, and 0x7F to 0x9F.
                // The no-break space at 0xA0 is allowed.
                EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "control character " << int(c);
                // This character is itself valid UTF-8 and passes the round trip, so text damaged
                // before it reached the table is only caught here.
                EXPECT_NE(c, U'\uFFFD') << "replacement character";
            }
            EXPECT_EQ(text.find('<'), std::string::npos);  // no markup
        }
    }
    const auto& fr = builtin_texts().find("fr")->dictionary();
    const auto& sq = builtin_texts().find("sq")->dictionary();
    EXPECT_EQ(fr.get("common.and").as_string(), " et ");
    EXPECT_EQ(sq.get("common.and").as_string(), " dhe ");
}

TEST(BuiltinTexts, PlaceholdersMatchBetweenLanguages) {
    for (const auto& row : builtin_text_rows()) {
        const auto fr = placeholders(row.fr);
        EXPECT_EQ(fr, placeholders(row.sq)) << row.key;
        // A brace that is not a placeholder is a typo a caller could never fill.
        for (std::string_view text : {row.fr, row.sq}) {
            // Only the totals are compared: "{item" has one opening and no closing brace and
            // fails.
            const size_t opens = std::count(text.begin(), text.end(), '{');
            EXPECT_EQ(opens, std::count(text.begin(), text.end(), '}')) << row.key;
        }
    }
}

TEST(BuiltinTexts, PunctuationFollowsEachLanguage) {
    // French sets ! ? : ; apart with a space; Albanian does not. Both use the typographic
    // apostrophe and the ellipsis sign rather than the typewriter forms.
    const std::regex fr_tight(R"([^ ][!?:;])");
    // "Presque !" passes as French and "Pothuajse!" as Albanian; swapping the spacing fails either
    // one. The French pattern accepts only the plain space, so a no-break space before the sign
    // fails, and so does "?!", whose second sign follows the first directly.
    const std::regex sq_spaced(R"( [!?:;])");
    for (const auto& row : builtin_text_rows()) {
        const std::string fr(row.fr), sq(row.sq);
        EXPECT_FALSE(std::regex_search(fr, fr_tight)) << row.key << ": " << fr;
        EXPECT_FALSE(std::regex_search(sq, sq_spaced)) << row.key << ": " << sq;
        for (const std::string& text : {fr, sq}) {
            EXPECT_EQ(text.find('\''), std::string::npos) << row.key << ": " << text;
            EXPECT_EQ(text.find('"'), std::string::npos) << row.key << ": " << text;
            EXPECT_EQ(text.find("..."), std::string::npos) << row.key << ": " << text;
        }
    }
}

TEST(BuiltinTexts, OnlyTheReviewedKeysReadTheSameInBothLanguages) {
    // Words both languages write alike; any other identical pair is a row left untranslated.
    const std::set<std::string> expected = {
        "globe.time.fast", "settings.audio", "audio.stop", "plant.sim.progress", "instrument.piano",
    };
    std::set<std::string> same;
    for (const auto& row : builtin_text_rows())
        if (row.fr == row.sq) same.insert(std::string(row.key));
    // The sets must be equal both ways: a new identical pair fails, and so does a listed key whose
    // two texts now differ or whose row is gone.
    EXPECT_EQ(same, expected);
}

TEST(BuiltinTexts, GivenRowsKeepTheirExactWording) {
    // In the rows below, \xC3\x97 is the multiplication sign in UTF-8. The escape ends at the
    // brace because that is no hex digit; a letter from a to f there would be swallowed.
    struct Row {
        const char* key;
        const char* fr;
        const char* sq;
    } given[] = {
        {"menu.status", "Bon retour, Pelko", "Mirë se u ktheve, Pelko"},
        {"menu.world", "Monde", "Bota"},
        {"menu.farm", "La plante", "Bima"},
        {"menu.field", "La plante", "Bima"},
        {"menu.dressup", "Train du jour", "Treni i ditës"},
        {"globe.time.fast_status", "Vitesse \xC3\x97{speed}", "Shpejtësi \xC3\x97{speed}"},
        {"cooking.item_placed", "{item} placé.", "{item} u vendos."},
        {"world.trade.default_ready", "Je peux transformer {ingredients} en {output}.",
         "Mund të kthej {ingredients} në {output}."},
        {"aquarium.kraken_one_touch", "Presque ! Encore 1 cercle !", "Pothuajse! Edhe 1 rreth!"},
        {"aquarium.kraken_discovered", "Incroyable ! Tu as découvert le Kraken !",
         "E pabesueshme! Zbulove Krakenin!"},
        {"credits.vandrel", "Vandrel – conception, contenus et intégration par l’équipe Vandrel.",
         "Vandrel – konceptimi, përmbajtja dhe integrimi nga ekipi Vandrel."},
        {"world.fisherman.progress_request_2", "et je te donnerai leur page pour ton grand livre !",
         "dhe do të të jap faqen e tyre për librin tënd të madh!"},
    };
    const auto& fr = builtin_texts().find("fr")->dictionary();
    const auto& sq = builtin_texts().find("sq")->dictionary();
    for (const auto& row : given) {
        EXPECT_EQ(fr.get(row.key).as_string(), row.fr) << row.key;
        EXPECT_EQ(sq.get(row.key).as_string(), row.sq) << row.key;
    }
    // The licence title is the word Licence followed by the engine's name, which the credit
    // sentence names too.
    const std::string fr_licence = fr.get("credits.engine_license").as_string();
    const std::string sq_licence = sq.get("credits.engine_license").as_string();
    // These checks are fatal because substr(8) below throws on a shorter string. Both prefixes are
    // 8 bytes long with their space, so the same cut leaves the engine's name in either language.
    ASSERT_TRUE(engine::starts_with(fr_licence, "Licence "));
    ASSERT_TRUE(engine::starts_with(sq_licence, "Licenca "));
    const std::string engine_name = fr_licence.substr(8);
    EXPECT_EQ(sq_licence.substr(8), engine_name);
    for (const char* key : {"credits.engine", "credits.third_party_hint"}) {
        EXPECT_NE(fr.get(key).as_string().find(engine_name), std::string::npos) << key;
        EXPECT_NE(sq.get(key).as_string().find(engine_name), std::string::npos) << key;
    }
    EXPECT_TRUE(engine::starts_with(fr.get("credits.engine").as_string(), "Créé avec "));
}

TEST(BuiltinTexts, KeysLeftToLocaleFilesAreNotInTheTable) {
    const auto& fr = builtin_texts().find("fr")->dictionary();
    // Looking in French alone is enough, since both languages are held to the same keys by the
    // first test.
    for (auto key : pelko::keys_from_locale_files()) EXPECT_FALSE(fr.has(key)) << key;
    for (const auto& row : builtin_text_rows())
        for (auto prefix : pelko::key_prefixes_from_locale_files())
            EXPECT_FALSE(engine::starts_with(row.key, prefix)) << row.key;
}

// The patterns are broad, so ordinary wording can trip them: "et/ou" reads as a folder, a word of
// five or more capitals as a constant, and a placeholder with an underscore in its name as a key.
TEST(BuiltinTexts, NoTextNamesAFolderAClassOrAFile) {
    // A child or a parent reads these; where something lives in the program goes to the log.
    const std::regex developer_words[] = {
        std::regex(R"(://|\b[a-z_]+/)"),  // a folder
        std::regex(R"(\.(json|png|jpe?g|svg|scene|ogg|wav|ttf|dat|txt)\b)", std::regex::icase),
        std::regex(R"(\b[A-Z][a-z]+[A-Z][A-Za-z]*\b)"),     // a class name
        std::regex(R"(\b[A-Z]{5,}\b|\b[a-z]+_[a-z_]+\b)"),  // a constant, a key
    };
    for (const auto& row : builtin_text_rows()) {
        // The credits name the libraries the parent may look up, as their makers write them.
        const bool credits = engine::starts_with(row.key, "credits.");
        for (std::string_view text : {row.fr, row.sq}) {
            const std::string s(text);
            for (size_t i = 0; i < std::size(developer_words); ++i) {
                // Index 2 is the class-name pattern, so inserting a pattern before it means
                // changing this number. The other patterns still apply to the credits.
                if (credits && i == 2) continue;
                EXPECT_FALSE(std::regex_search(s, developer_words[i])) << row.key << ": " << s;
            }
        }
    }
}
