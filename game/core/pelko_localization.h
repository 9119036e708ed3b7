#pragma once
// PelkoLocalization: the text service. Turns dotted keys into the child's language, merges the
// packaged locale files over the built-in table, and remembers the chosen language between runs.
// Main thread only; no operation throws.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"

namespace pelko {

class PelkoLocalization : public engine::Node {
  public:
    /// Name of the service under the scene tree's root.
    static constexpr const char* SERVICE_NAME = "PelkoLocalization";
    static constexpr const char* DEFAULT_LOCALE = "fr";
    /// The chosen locale, in the per-user folder.
    static constexpr const char* SETTINGS_PATH = "user://pelko_locale.json";
    /// The older name of the same file, read once when the new one is missing.
    static constexpr const char* LEGACY_SETTINGS_PATH = "user://vandrel_locale.json";
    /// Optional list of extra locales and files (packaged, read-only).
    static constexpr const char* LOCALE_CONFIG_PATH = "res://data/localization/locales.json";
    /// Folder of the per-locale tables (packaged, read-only).
    static constexpr const char* LOCALE_DIR = "res://data/localization";

    /// A service node named SERVICE_NAME; starts up when it joins the tree.
    PelkoLocalization();

    /// Removes what a write of the setting file cut short leaves beside it; true when it did.
    static bool remove_interrupted_write();

    /// Start-up: loads the tables, reads the user's choice (moving an older setting file over
    /// once) and sets the platform locale. Runs when the node is first ready in a tree; a
    /// service used without a tree calls it itself.
    void start();

    /// Text of `key` in the current locale, else in French, else `fallback`, else the trimmed key.
    std::string text(std::string_view key, std::string_view fallback = {});
    /// Display title of a content record ("translation_key", "title", "id").
    std::string content_title(const engine::Dictionary& record);
    /// `text` of "category." and the trimmed name.
    std::string category_title(std::string_view name, std::string_view fallback = {});
    /// The current locale code.
    const std::string& get_locale() const { return current_locale_; }
    /// Changes the language; writes the setting and emits `locale_changed` only on a real change.
    void set_locale(std::string_view code);
    /// The supported codes, "fr" first, as a fresh list.
    std::vector<std::string> supported_locale_codes();
    /// Display name stored under exactly `code` (not trimmed, not folded), else `code` itself.
    std::string locale_name(std::string_view code) const;
    /// French keys that the locale's table lacks or holds blank, sorted ascending.
    std::vector<std::string> missing_keys(std::string_view code);

    /// Emitted with the new code after a real change, before `set_locale` returns.
    engine::Signal<std::string> locale_changed;

    /// True once the tables have been loaded at least once.
    bool tables_loaded() const { return tables_loaded_; }
    /// Reloads every table from the built-in copy and the locale files.
    void load_tables();

  protected:
    void _ready() override { start(); }

  private:
    void ensure_loaded();
    void read_locale_choice();
    void write_setting() const;
    void apply_platform_locale();
    void merge_locale_file(std::string_view code, std::string_view path);
    void add_supported(const std::string& code);
    bool is_supported(const std::string& code) const;
    std::string locale_file_path(std::string_view file) const;

    std::string current_locale_ = DEFAULT_LOCALE;
    std::vector<std::string> supported_locales_;
    engine::Dictionary locale_names_;
    /// Code to flat table of key to text.
    engine::Dictionary translation_tables_;
    bool tables_loaded_ = false;
    std::unordered_set<std::string> merged_paths_;
};

}  // namespace pelko
