// The scene path table against the built resources, and a scan of the game's code and data for
// scene paths written outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/scene_paths.h"

namespace fs = std::filesystem;
namespace scene_paths = pelko::scene_paths;

namespace {

// Resource folders that sit beside the scenes and look like scene paths.
const std::set<std::string> RESOURCE_FOLDERS = {"MiniGames/FunDictaphone/samples"};

struct Found {
    std::string path;
    std::string where;
};

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The contents of every double-quoted literal, skipping // and /* */ comments in C++ code.
std::vector<std::string> quoted_texts(const std::string& text, bool cpp) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (cpp && text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (cpp && text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (cpp && text[i] == '\'') {
            // A character literal, '"' included.
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\') ++i;
        } else if (text[i] == '"') {
            std::string literal;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                literal += text[i];
            }
            out.push_back(std::move(literal));
        }
    }
    return out;
}

// "scenes/..." or "MiniGames/...", with or without the scheme and the scene extension; a
// file of any other type (a picture, a sound) is no scene.
bool scene_path_of(const std::string& literal, std::string& path) {
    static const std::regex shape(R"re(^(?:res://)?((?:scenes|MiniGames)/[^.\s]+)(?:\.scene)?$)re");
    std::smatch m;
    if (!std::regex_match(literal, m, shape)) return false;
    path = m[1].str();
    return !RESOURCE_FOLDERS.count(path);
}

std::vector<Found> scan(const fs::path& root, const std::set<std::string>& extensions, bool cpp) {
    std::vector<Found> found;
    if (!fs::is_directory(root)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || !extensions.count(entry.path().extension().string()))
            continue;
        for (const std::string& literal : quoted_texts(read(entry.path()), cpp)) {
            std::string path;
            if (scene_path_of(literal, path))
                found.push_back({path, fs::relative(entry.path(), root).string()});
        }
    }
    return found;
}

bool built(const std::string& path) {
    return fs::is_regular_file(fs::path(PELKO_RES_BUILD_DIR) / (path + ".scene"));
}

template <class List>
bool listed(const List& list, const std::string& path) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* entry) { return path == entry; });
}

}  // namespace

TEST(ScenePaths, EachSceneOfTheTableIsBuiltOrListedAsNotBuiltYet) {
    std::set<std::string> seen;
    for (const char* path : scene_paths::ALL) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(seen.insert(path).second) << "written twice in the table";
        if (built(path))
            EXPECT_FALSE(listed(scene_paths::NOT_BUILT_YET, path))
                << "is built now: take it off NOT_BUILT_YET";
        else
            EXPECT_TRUE(listed(scene_paths::NOT_BUILT_YET, path))
                << "has no scene file and is not listed as not built yet";
    }
    for (const char* path : scene_paths::NOT_BUILT_YET)
        EXPECT_TRUE(listed(scene_paths::ALL, path)) << path << " is not in the table";
    // The three app screens are built; the check above has something to find.
    EXPECT_TRUE(built(scene_paths::TITLE_SCREEN));
}

TEST(ScenePaths, GameCodeNamesScenesOnlyThroughTheTable) {
    const fs::path game = fs::path(PELKO_SOURCE_DIR) / "game";
    size_t in_table = 0;
    for (const Found& f : scan(game, {".cpp", ".h", ".inc"}, true)) {
        if (f.where == "core/scene_paths.h") {
            ++in_table;
            continue;
        }
        ADD_FAILURE() << f.where << " writes \"" << f.path << "\": name it from scene_paths";
    }
    // The scan reads the table itself: otherwise it would pass on finding nothing.
    EXPECT_EQ(in_table, std::size(scene_paths::ALL));
}

TEST(ScenePaths, ScenesNamedInTheResourcesAreBuiltOrListedAsNotBuiltYet) {
    std::vector<Found> found = scan(fs::path(PELKO_SOURCE_DIR) / "res", {".scene", ".json"}, false);
    for (Found& f : scan(fs::path(PELKO_RES_BUILD_DIR), {".scene", ".json"}, false))
        found.push_back(std::move(f));
    for (const Found& f : found)
        EXPECT_TRUE(built(f.path) || listed(scene_paths::NOT_BUILT_YET, f.path))
            << f.where << " names \"" << f.path << "\", which is neither built nor listed";
}
