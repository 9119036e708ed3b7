#pragma once
// Every text the game shows a reader, with its language: the built-in table, and in the built
// resource folder the locale files, the animal database and the picture-book page files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "game/core/pelko_texts.h"

namespace pelko_test {

struct DisplayText {
    /// "fr" or "sq".
    std::string language;
    /// Where it comes from: a table key, or a file and key.
    std::string where;
    std::string text;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// The JSON files directly in `dir`, in path order (none when the folder is absent).
inline std::vector<std::filesystem::path> json_files_in(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (entry.is_regular_file() && ext == ".json") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline void add_page_value(std::vector<DisplayText>& out, const std::string& language,
                           const std::string& where, const engine::Variant& value) {
    if (value.is_string()) {
        out.push_back({language, where, value.as_string()});
    } else if (value.is_array()) {
        for (const auto& item : value.array()) add_page_value(out, language, where, item);
    } else if (value.is_dictionary()) {
        // A record from locale code to text.
        for (const auto& [code, text] : value.dictionary())
            if (code == "fr" || code == "sq") add_page_value(out, code, where + "." + code, text);
    }
}

/// The shown fields of one page file: plain values are French, records hold one value per
/// locale, and "title_sq" or "sq_title" hold the Albanian one; a value that is a key of the
/// built-in table is no text of its own.
inline void add_page_file(std::vector<DisplayText>& out, const std::filesystem::path& path,
                          const engine::Dictionary& page) {
    static const char* const shown[] = {"title", "name", "characteristics", "continent", "biome"};
    for (const char* field : shown) {
        const std::string name(field);
        const std::string where = path.string() + ": " + name;
        const engine::Variant* v = page.find(name);
        // A continent or biome written as a key of the built-in table shows the table's
        // texts, which are checked with the table.
        if (v && v->is_string() &&
            pelko::builtin_texts().get("fr").dictionary().has("profile." + name + "." +
                                                              v->as_string()))
            v = nullptr;
        if (v) add_page_value(out, "fr", where, *v);
        for (const std::string code : {"fr", "sq"}) {
            for (const std::string& key : {name + "_" + code, code + "_" + name})
                if (const engine::Variant* v = page.find(key))
                    add_page_value(out, code, path.string() + ": " + key, *v);
        }
    }
}

/// A French fallback that the game's code writes next to a text key: `loc_text("key", "...")`,
/// `text("key", "...")` or a table row `{"key", "..."}` (adjacent literals joined).
struct CodeFallback {
    std::string key;
    std::string text;
    /// The source file, relative to game/.
    std::string where;
};

inline std::vector<CodeFallback> code_fallbacks() {
    static const std::regex pair(
        R"re("([a-z0-9_]+(?:\.[a-z0-9_]+)+)",\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[,)}])re");
    static const std::regex key_form(R"([a-z0-9_]+(\.[a-z0-9_]+)+)");
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<CodeFallback> out;
    const std::filesystem::path root = std::filesystem::path(PELKO_SOURCE_DIR) / "game";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string source = read_file(entry.path());
        for (auto it = std::sregex_iterator(source.begin(), source.end(), pair);
             it != std::sregex_iterator(); ++it) {
            const std::string literals = (*it)[2].str();
            std::string text;
            for (auto l = std::sregex_iterator(literals.begin(), literals.end(), literal);
                 l != std::sregex_iterator(); ++l)
                text += (*l)[1].str();
            if (std::regex_match(text, key_form)) continue;  // a list of keys, not a text
            out.push_back(
                {(*it)[1].str(), text, std::filesystem::relative(entry.path(), root).string()});
        }
    }
    return out;
}

/// True for a key that the built-in table leaves to locale files on purpose.
inline bool key_from_locale_files(std::string_view key) {
    for (auto k : pelko::keys_from_locale_files())
        if (k == key) return true;
    for (auto prefix : pelko::key_prefixes_from_locale_files())
        if (key.substr(0, prefix.size()) == prefix) return true;
    return false;
}

/// Every display text; files that do not parse are reported in `unreadable`.
inline std::vector<DisplayText> all_display_texts(const std::filesystem::path& res_dir,
                                                  std::vector<std::string>& unreadable) {
    std::vector<DisplayText> out;
    for (const auto& row : pelko::builtin_text_rows()) {
        out.push_back({"fr", std::string(row.key), std::string(row.fr)});
        out.push_back({"sq", std::string(row.key), std::string(row.sq)});
    }
    // Keys left to locale files show the code's French text until a locale file ships.
    for (const auto& f : code_fallbacks())
        if (key_from_locale_files(f.key)) out.push_back({"fr", f.where + ": " + f.key, f.text});
    for (const auto& path : json_files_in(res_dir / "data/localization")) {
        const std::string code = path.stem().string();
        if (code != "fr" && code != "sq") continue;  // no dictionary for other languages
        const auto parsed = engine::json_parse(read_file(path));
        if (!parsed.ok || !parsed.value.is_dictionary()) {
            unreadable.push_back(path.string());
            continue;
        }
        for (const auto& [key, value] : parsed.value.dictionary())
            if (!key.empty() && key[0] != '_' && value.is_string())
                out.push_back({code, path.string() + ": " + key, value.as_string()});
    }
    std::vector<std::filesystem::path> pages = json_files_in(res_dir / "data/animals");
    std::error_code ec;
    for (const auto& category :
         std::filesystem::directory_iterator(res_dir / "data/discover", ec)) {
        if (!category.is_directory()) continue;
        for (const auto& path : json_files_in(category.path())) pages.push_back(path);
    }
    for (const auto& path : pages) {
        const auto parsed = engine::json_parse(read_file(path));
        if (!parsed.ok || !parsed.value.is_dictionary()) {
            unreadable.push_back(path.string());
            continue;
        }
        const engine::Dictionary& page = parsed.value.dictionary();
        // The animal database: its titles show wherever no locale file names the animal.
        if (const engine::Variant* animals = page.find("animals"); animals && animals->is_array()) {
            for (const auto& animal : animals->array())
                if (animal.is_dictionary())
                    if (const engine::Variant* title = animal.dictionary().find("title"))
                        add_page_value(out, "fr", path.string() + ": title", *title);
            continue;
        }
        add_page_file(out, path, page);
    }
    return out;
}

}  // namespace pelko_test
