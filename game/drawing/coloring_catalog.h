#pragma once
// The colouring screen's catalogue of templates: the colourable animals and the drawable items
// of the content registry, in a fixed order, with look-ups by id and by path, the categories
// that hold choices and the current category cut into pages of twelve. Built once per visit.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"

namespace pelko {

/// One colourable template. Every value is text; an empty `path` is the empty record.
struct ColoringChoice {
    std::string id;
    std::string choice_id;
    std::string category;
    std::string title;
    std::string translation_key;
    std::string path;
    std::string thumbnail_preview_path;
    std::string thumbnail_path;
    std::string thumbnail;
    std::string neutral_thumbnail_preview_path;
    /// The stored colouring to import when the template opens; empty when none.
    std::string user_drawing_path;

    bool empty() const { return path.empty(); }
};

class ColoringCatalog {
  public:
    static constexpr const char* COLORED_ANIMAL_ROOT = "assets/Animaux coloriers";
    static constexpr const char* THUMBNAIL_ROOT = "assets/Animaux coloriers/_miniatures";
    static constexpr const char* DRAWING_TEMPLATE_ROOT = "assets/coloriages";
    static constexpr const char* ANIMAL_CATEGORY = "animaux";
    static constexpr int CHOICES_PER_PAGE = 12;

    /// Called for every new choice before it is added (the saved-colouring step).
    using ChoiceHook = std::function<void(ColoringChoice&)>;

    /// Builds from the animal records (file order) and the registry's drawable categories.
    void build(const engine::Array& animals, const ChoiceHook& hook = {});
    bool loaded() const { return loaded_; }

    const std::vector<ColoringChoice>& choices() const { return choices_; }
    std::vector<ColoringChoice>& mutable_choices() { return choices_; }
    const std::vector<std::string>& categories() const { return categories_; }
    const std::vector<ColoringChoice>& visible() const { return visible_; }
    const std::string& current_category() const { return current_category_; }
    int page() const { return page_; }
    int page_count() const;
    /// Choices a page holds: `CHOICES_PER_PAGE`, fewer on a phone so a page shows whole.
    int page_size() const { return page_size_; }
    /// Cuts the pages again (1 to `CHOICES_PER_PAGE`), keeping the first choice shown in view.
    /// False when the size stays.
    bool set_page_size(int size);

    /// Another category becomes current (the page back to 0); the same one changes nothing.
    /// False when nothing changed.
    bool choose_category(std::string_view key);
    /// Makes `key` current and refreshes, keeping the page (clamped).
    void set_current_category_keep_page(std::string_view key);
    void set_page(int page);
    /// The category and page of the template at `path`, when it has a choice.
    void follow(std::string_view path);
    /// Page of a visible template, or -1.
    int page_of(std::string_view path) const;

    /// The choice of an id (choice id or item id), or null.
    const ColoringChoice* by_id(std::string_view id) const;
    /// The choice of a path (template, thumbnail, or the template of a requested picture);
    /// the empty record when none.
    ColoringChoice choice_for_path(std::string_view path) const;
    /// The blank template for a requested picture, or "" when refused.
    static std::string template_for_requested_path(std::string_view path);

    /// Rebuilds both indexes and the visible list (page kept), after picture paths changed.
    void reindex();

    /// Natural order ignoring case: runs of digits compare by value.
    static bool natural_less(std::string_view a, std::string_view b);
    /// True when the packaged resource or the file exists.
    static bool exists(std::string_view path);

  private:
    void append_animals(const engine::Array& animals, const ChoiceHook& hook);
    void append_registry(const std::string& category, const ChoiceHook& hook);
    void sort();
    void rebuild_indexes();
    void rebuild_categories();
    void refresh_visible(bool reset_page);

    std::vector<ColoringChoice> choices_;
    std::map<std::string, size_t> by_id_;
    std::map<std::string, size_t> by_path_;
    std::vector<std::string> categories_;
    std::string current_category_ = ANIMAL_CATEGORY;
    std::vector<ColoringChoice> visible_;
    std::map<std::string, int> page_by_path_;
    int page_ = 0;
    int page_size_ = CHOICES_PER_PAGE;
    bool loaded_ = false;
};

}  // namespace pelko
