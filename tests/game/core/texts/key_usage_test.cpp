// Every key that the game's code looks up is in the built-in table or is listed as coming from
// locale files. The scan reads the game's sources at test time, so it grows with the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "display_texts.h"
#include "game/core/pelko_texts.h"

namespace fs = std::filesystem;

namespace {

struct KeyUse {
    std::string key;
    std::string where;
};

std::vector<KeyUse> scan_game_sources() {
    // loc_text(tree, "key", ...), text("key", ...), ->text("key") with a whole literal as the
    // key.
    static const std::regex call(
        R"re((?:\bloc_text\(\s*[\w.&>()-]*\s*,|\btext\()\s*"([^"\\]*)"\s*[,)])re");
    std::vector<KeyUse> uses;
    const fs::path root = fs::path(PELKO_SOURCE_DIR) / "game";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string source = buffer.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), call);
             it != std::sregex_iterator(); ++it)
            uses.push_back({(*it)[1].str(), fs::relative(entry.path(), root).string()});
    }
    return uses;
}

}  // namespace

TEST(TextKeyUsage, EveryKeyLookedUpInTheGameIsKnown) {
    const auto& fr = pelko::builtin_texts().find("fr")->dictionary();
    const auto uses = scan_game_sources();
    std::set<std::string> seen;
    for (const auto& use : uses) {
        seen.insert(use.key);
        EXPECT_TRUE(fr.has(use.key) || pelko_test::key_from_locale_files(use.key))
            << use.key << " (" << use.where << ") is in no table and not listed for locale files";
    }
    // The scan must see the service's own lookups; otherwise it checks nothing.
    EXPECT_TRUE(seen.count("common.menu"));
    EXPECT_TRUE(seen.count("common.loading"));
}

TEST(TextKeyUsage, FrenchFallbacksInTheCodeReadAsTheTable) {
    // A fallback shows when the table lacks its row (a locale file that drops it, a test
    // without the service): it must read as the table does. Three are short forms on purpose.
    const std::set<std::pair<std::string, std::string>> shorter = {
        {"credits.engine", "Créé avec Pelko Engine."},
        {"menu.world", "Le monde"},              // the loading screen's title of the world map
        {"letters.trace_progress", "Continue"},  // without the service, no numbers to fill
    };
    const auto& fr = pelko::builtin_texts().find("fr")->dictionary();
    size_t compared = 0;
    for (const auto& f : pelko_test::code_fallbacks()) {
        if (!fr.has(f.key) || shorter.count({f.key, f.text})) continue;
        EXPECT_EQ(f.text, fr.get(f.key).as_string()) << f.key << " (" << f.where << ")";
        ++compared;
    }
    EXPECT_GT(compared, 30u) << "the scan found no fallbacks";
}
