// The locale files the game ships keep the shape of the built-in table: the French and the
// Albanian file name the same keys, and a text fills the placeholders its table row fills.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "display_texts.h"

namespace fs = std::filesystem;

namespace {

// Gives the distinct placeholders with their braces, so order and repeats do not matter when two
// texts are compared.
std::set<std::string> placeholders(const std::string& text) {
    static const std::regex re(R"(\{[a-z_]+\})");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        out.insert(it->str());
    return out;
}

/// What is wrong with the locale files under `res_dir`, one line per fault.
std::vector<std::string> locale_file_faults(const fs::path& res_dir) {
    // The French column stands for both languages, because the table's own tests hold the two to
    // the same placeholders.
    std::map<std::string, std::string> table_fr;
    for (const auto& row : pelko::builtin_text_rows())
        table_fr.emplace(std::string(row.key), std::string(row.fr));
    std::vector<std::string> faults;
    std::map<std::string, std::set<std::string>> keys;  // per language
    for (const std::string code : {"fr", "sq"}) {
        const fs::path path = res_dir / "data/localization" / (code + ".json");
        // An absent file is no fault. It gets no entry in keys, which also switches off the
        // comparison between languages below.
        if (!fs::exists(path)) continue;
        const auto parsed = engine::json_parse(pelko_test::read_file(path));
        if (!parsed.ok || !parsed.value.is_dictionary()) {
            faults.push_back(path.string() + " does not parse");
            continue;
        }
        // The entry is made only after the file has parsed, so keys.size() counts the readable
        // files, even one with no keys.
        auto& own = keys[code];
        for (const auto& [key, value] : parsed.value.dictionary()) {
            if (key.empty() || key[0] == '_') continue;  // notes
            own.insert(key);
            // A key without a table row has no placeholders to compare with, but it still counts
            // when the two files are compared.
            const auto row = table_fr.find(key);
            if (row != table_fr.end() &&
                placeholders(value.as_string()) != placeholders(row->second))
                faults.push_back(code + ".json: " + key +
                                 " fills other placeholders than the table");
        }
    }
    // With one file missing or unreadable, every key of the other would be reported, so both are
    // needed. The pairs run the check in each direction.
    if (keys.size() == 2)
        for (const auto& [code, other] : {std::pair{"fr", "sq"}, std::pair{"sq", "fr"}})
            for (const auto& key : keys[code])
                if (!keys[other].count(key))
                    faults.push_back(std::string(other) + ".json lacks " + key);
    return faults;
}

}  // namespace

TEST(ShippedLocaleFiles, KeepTheKeysAndPlaceholdersOfTheTable) {
    const auto faults = locale_file_faults(PELKO_RES_BUILD_DIR);
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST(ShippedLocaleFiles, AMissingKeyOrAChangedPlaceholderIsReported) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("pelko_locale_files_" + std::to_string(::getpid()));
    fs::create_directories(dir / "data/localization");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(dir / "data/localization/fr.json")
        << R"({"_note": "x", "common.talk_to": "Parler à {name}", "menu.world": "Monde"})";
    std::ofstream(dir / "data/localization/sq.json") << R"({"common.talk_to": "Fol me {emri}"})";
    const auto faults = locale_file_faults(dir);
    fs::remove_all(dir);
    // Placeholder faults come first because they are found while each file is read; missing keys
    // follow. "_note" stands only in the French file and is rightly not reported.
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "sq.json: common.talk_to fills other placeholders than the table",
                          "sq.json lacks menu.world"}));
}
