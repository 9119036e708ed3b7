// Every key that the game's code looks up is in the built-in table or is documented as coming
// from locale files. The scan reads the game's sources at test time, so it grows with the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/strings.h"
#include "game/core/pelko_texts.h"

namespace fs = std::filesystem;

namespace {

struct KeyUse {
    std::string key;
    std::string where;
};

std::vector<KeyUse> scan_game_sources() {
    // loc_text("key", ...), text("key", ...), ->text("key") with a whole literal as the key.
    static const std::regex call(R"re((?:\bloc_text|\btext)\(\s*"([^"\\]*)"\s*[,)])re");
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

bool from_locale_files(const std::string& key) {
    for (auto k : pelko::keys_from_locale_files())
        if (k == key) return true;
    for (auto prefix : pelko::key_prefixes_from_locale_files())
        if (engine::starts_with(key, prefix)) return true;
    return false;
}

}  // namespace

TEST(TextKeyUsage, EveryKeyLookedUpInTheGameIsKnown) {
    const auto& fr = pelko::builtin_texts().find("fr")->dictionary();
    const auto uses = scan_game_sources();
    std::set<std::string> seen;
    for (const auto& use : uses) {
        seen.insert(use.key);
        EXPECT_TRUE(fr.has(use.key) || from_locale_files(use.key))
            << use.key << " (" << use.where << ") is in no table and not documented";
    }
    // The scan must see the service's own lookups; otherwise it checks nothing.
    EXPECT_TRUE(seen.count("common.menu"));
    EXPECT_TRUE(seen.count("common.loading"));
}
