// Integrity of the built-in text table: the shape the text service and the translators rely on.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "engine/core/strings.h"
#include "game/core/pelko_texts.h"

using pelko::builtin_text_rows;
using pelko::builtin_texts;

namespace {

std::set<std::string> placeholders(std::string_view text) {
    static const std::regex re(R"(\{[a-z_]+\})");
    std::set<std::string> out;
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

std::string area_of(std::string_view key) {
    return std::string(key.substr(0, key.find('.')));
}

}  // namespace

TEST(BuiltinTexts, BothLanguagesHoldTheSame481KeysInTableOrder) {
    const auto rows = builtin_text_rows();
    ASSERT_EQ(rows.size(), 481u);
    const auto& fr = builtin_texts().find("fr")->dictionary();
    const auto& sq = builtin_texts().find("sq")->dictionary();
    EXPECT_EQ(builtin_texts().size(), 2u);
    // A duplicated row would collapse in the dictionaries and show up here.
    ASSERT_EQ(fr.size(), rows.size());
    ASSERT_EQ(sq.size(), rows.size());
    EXPECT_EQ(fr.keys(), sq.keys());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(fr.keys()[i], rows[i].key);
        EXPECT_EQ(fr.get(rows[i].key).as_string(), rows[i].fr);
        EXPECT_EQ(sq.get(rows[i].key).as_string(), rows[i].sq);
    }
}

TEST(BuiltinTexts, KeysAreDottedLowerCaseAndOutsideReservedAreas) {
    const std::regex key_form(R"([a-z0-9_]+(\.[a-z0-9_]+)+)");
    for (const auto& row : builtin_text_rows()) {
        const std::string key(row.key);
        EXPECT_TRUE(std::regex_match(key, key_form)) << key;
        EXPECT_FALSE(engine::starts_with(key, "_")) << key;
        EXPECT_FALSE(engine::starts_with(key, "animal.")) << key;
    }
}

TEST(BuiltinTexts, AreasHoldTheirDocumentedNumberOfKeys) {
    const std::map<std::string, size_t> expected = {
        {"menu", 20},       {"common", 17},     {"globe", 46},   {"settings", 13}, {"audio", 24},
        {"credits", 7},     {"puzzle", 6},      {"dressup", 16}, {"routine", 5},   {"maze", 15},
        {"letters", 9},     {"find_animal", 3}, {"shadows", 6},  {"category", 6},  {"item", 53},
        {"world", 54},      {"discover", 10},   {"profile", 31}, {"cooking", 19},  {"counting", 2},
        {"field", 29},      {"plant", 9},       {"drawing", 23}, {"aquarium", 19}, {"vehicule", 10},
        {"instrument", 10}, {"habit", 19},
    };
    std::map<std::string, size_t> counted;
    for (const auto& row : builtin_text_rows()) ++counted[area_of(row.key)];
    EXPECT_EQ(counted, expected);
}

TEST(BuiltinTexts, TextsAreSingleTrimmedLinesInTheTableCharacterSet) {
    const std::string times = "\xC3\x97";  // the multiplication sign
    for (const auto& row : builtin_text_rows()) {
        for (std::string_view text : {row.fr, row.sq}) {
            SCOPED_TRACE(std::string(row.key) + ": " + std::string(text));
            EXPECT_FALSE(engine::trim(text).empty());
            if (row.key != "common.and") {
                EXPECT_EQ(engine::trim(text), text);
            }
            std::string rest = engine::replace_all(text, times, "");
            if (rest.size() != text.size()) {
                EXPECT_TRUE(row.key == "globe.time.fast" || row.key == "globe.time.fast_status");
            }
            for (unsigned char c : rest) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
            EXPECT_EQ(rest.find('<'), std::string::npos);  // no markup
        }
    }
    const auto& fr = builtin_texts().find("fr")->dictionary();
    const auto& sq = builtin_texts().find("sq")->dictionary();
    EXPECT_EQ(fr.get("common.and").as_string(), " et ");
    EXPECT_EQ(sq.get("common.and").as_string(), " dhe ");
}

TEST(BuiltinTexts, PlaceholdersMatchBetweenLanguages) {
    size_t with_placeholders = 0;
    for (const auto& row : builtin_text_rows()) {
        const auto fr = placeholders(row.fr);
        EXPECT_EQ(fr, placeholders(row.sq)) << row.key;
        // A brace that is not a placeholder is a typo a caller could never fill.
        for (std::string_view text : {row.fr, row.sq}) {
            const size_t opens = std::count(text.begin(), text.end(), '{');
            EXPECT_EQ(opens, std::count(text.begin(), text.end(), '}')) << row.key;
        }
        with_placeholders += !fr.empty();
    }
    EXPECT_EQ(with_placeholders, 25u);
}

TEST(BuiltinTexts, OnlyTheDocumentedKeysReadTheSameInBothLanguages) {
    const std::set<std::string> expected = {
        "menu.puzzle",
        "common.menu",
        "common.bravo",
        "globe.time.fast",
        "settings.audio",
        "audio.stop",
        "audio.bus",
        "world.fisherman.reward_bravo",
        "profile.biome.savanna",
        "profile.biome.farm",
        "plant.sim.progress",
        "vehicule.ambulance",
        "instrument.piano",
    };
    std::set<std::string> same;
    for (const auto& row : builtin_text_rows())
        if (row.fr == row.sq) same.insert(std::string(row.key));
    EXPECT_EQ(same, expected);
}

TEST(BuiltinTexts, GivenRowsKeepTheirExactWording) {
    struct Row {
        const char* key;
        const char* fr;
        const char* sq;
    } given[] = {
        {"menu.status", "Bon retour, Pelko", "Mire se u ktheve, Pelko"},
        {"menu.world", "Monde", "Bota"},
        {"menu.farm", "La plante", "Bima"},
        {"menu.field", "La plante", "Bima"},
        {"menu.dressup", "Train du jour", "Treni i dites"},
        {"globe.time.fast_status", "Vitesse \xC3\x97{speed}", "Shpejtesi \xC3\x97{speed}"},
        {"cooking.item_placed", "{item} place.", "{item} u vendos."},
        {"world.trade.default_ready", "Je peux transformer {ingredients} en {output}.",
         "Mund te kthej {ingredients} ne {output}."},
        {"aquarium.kraken_one_touch", "Presque ! Encore 1 cercle !", "Pothuajse ! Edhe 1 rreth !"},
        {"aquarium.kraken_discovered", "Incroyable ! Tu as decouvert le Kraken !",
         "E pabesueshme ! Zbulove Kraken !"},
        {"credits.vandrel", "Vandrel - conception, contenus et integration par l'equipe Vandrel.",
         "Vandrel - konceptimi, permbajtja dhe integrimi nga ekipi Vandrel."},
        {"world.fisherman.progress_request_2", "et je te donnerai leur page pour ton grand livre !",
         "dhe do te te jap faqen e tyre per librin tend te madh !"},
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
    ASSERT_TRUE(engine::starts_with(fr_licence, "Licence "));
    ASSERT_TRUE(engine::starts_with(sq_licence, "Licenca "));
    const std::string engine_name = fr_licence.substr(8);
    EXPECT_EQ(sq_licence.substr(8), engine_name);
    for (const char* key : {"credits.engine", "credits.third_party_hint"}) {
        EXPECT_NE(fr.get(key).as_string().find(engine_name), std::string::npos) << key;
        EXPECT_NE(sq.get(key).as_string().find(engine_name), std::string::npos) << key;
    }
    EXPECT_TRUE(engine::starts_with(fr.get("credits.engine").as_string(), "Cree avec "));
}

TEST(BuiltinTexts, KeysLeftToLocaleFilesAreNotInTheTable) {
    const auto& fr = builtin_texts().find("fr")->dictionary();
    for (auto key : pelko::keys_from_locale_files()) EXPECT_FALSE(fr.has(key)) << key;
    for (const auto& row : builtin_text_rows())
        for (auto prefix : pelko::key_prefixes_from_locale_files())
            EXPECT_FALSE(engine::starts_with(row.key, prefix)) << row.key;
}
