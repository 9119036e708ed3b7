/*
 * Gathers colouring templates into one sorted list and answers from it by id, by path and by page.
 * A build takes the animals, then the registry items, leaves out those whose template does not
 * exist, sorts, and only then makes the indexes, because these store positions in the list. The
 * visible list holds copies of the current category's choices, cut into pages. Whoever edits the
 * choices afterwards must call reindex, or look-ups and pages keep the old paths.
 */
#include "game/drawing/coloring_catalog.h"

#include <algorithm>
#include <set>

#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "engine/scene/resource_loader.h"
#include "game/core/save_values.h"
#include "game/data/content_registry.h"

namespace pelko {

namespace {

// Index keys and look-ups both pass through here, so "a\b.png" and " a/b.png " meet as "a/b.png".
std::string clean(std::string_view path) {
    return engine::replace_all(engine::trim(path), "\\", "/");
}

std::string file_name_of(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string field(const engine::Dictionary& d, const char* key) {
    return engine::trim(text_of(d.get(key)));
}

// The added slash keeps "assets/coloriages2/x.png" out of "assets/coloriages"; files in deeper
// subfolders still count as inside.
bool inside(std::string_view path, std::string_view folder) {
    return engine::starts_with(path, std::string(folder) + "/");
}

int category_position(const std::string& key) {
    const auto& order = ContentRegistry::CATEGORY_ORDER;
    for (size_t i = 0; i < order.size(); ++i)
        if (key == order[i]) return int(i);
    // Categories missing from the order share this one position, so among themselves they sort by
    // title alone.
    return ContentRegistry::UNKNOWN_CATEGORY_POSITION;
}

// Three-way comparison, negative, zero or positive. Digit runs compare as numbers, other
// characters byte by byte.
int natural_compare(const std::string& x, const std::string& y) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < x.size() && j < y.size()) {
        if (digit(x[i]) && digit(y[j])) {
            // Leading zeros are skipped, so "07" and "7" count as equal.
            size_t i0 = i, j0 = j;
            while (i0 < x.size() && x[i0] == '0') ++i0;
            while (j0 < y.size() && y[j0] == '0') ++j0;
            size_t i1 = i0, j1 = j0;
            while (i1 < x.size() && digit(x[i1])) ++i1;
            while (j1 < y.size() && digit(y[j1])) ++j1;
            // Without leading zeros the longer run is the larger number: "10" follows "9". Nothing
            // is converted to an integer, so a long run cannot overflow.
            if (i1 - i0 != j1 - j0) return i1 - i0 < j1 - j0 ? -1 : 1;
            // Runs of equal length order the same way as text and as numbers.
            const int c = x.compare(i0, i1 - i0, y, j0, j1 - j0);
            if (c != 0) return c;
            i = i1;
            j = j1;
            continue;
        }
        // Compared as unsigned because plain char may be signed, which would put UTF-8 bytes above
        // 127 before the ASCII letters.
        if (x[i] != y[j])
            return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up here; the one with characters left comes later, so "page" precedes "page
    // 2".
    const size_t rest_x = x.size() - i, rest_y = y.size() - j;
    return rest_x == rest_y ? 0 : (rest_x < rest_y ? -1 : 1);
}

}  // namespace

bool ColoringCatalog::exists(std::string_view path) {
    const std::string p = clean(path);
    return !p.empty() && engine::files().exists(p);
}

bool ColoringCatalog::natural_less(std::string_view a, std::string_view b) {
    const std::string x = engine::to_lower(a), y = engine::to_lower(b);
    // Accents fold away first, so that "Âne" comes before "Baleine" and "Chèvre" before "Chien".
    const int folded = natural_compare(engine::fold_accents(x), engine::fold_accents(y));
    // The accented forms only break a tie, which gives words differing by an accent alone a fixed
    // order.
    return folded != 0 ? folded < 0 : natural_compare(x, y) < 0;
}

void ColoringCatalog::build(const engine::Array& animals, const ChoiceHook& hook) {
    choices_.clear();
    by_id_.clear();
    by_path_.clear();
    categories_.clear();
    visible_.clear();
    page_by_path_.clear();
    append_animals(animals, hook);
    for (const std::string& key : ContentRegistry::drawing_category_order())
        if (key != ANIMAL_CATEGORY) append_registry(key, hook);
    // Sorting must come before the indexes, which record positions, and before the categories and
    // pages, which follow the list.
    sort();
    rebuild_indexes();
    rebuild_categories();
    // The category chosen earlier survives a rebuild while it still has choices; otherwise the
    // first one with choices replaces it.
    if (current_category_.empty() ||
        std::find(categories_.begin(), categories_.end(), current_category_) == categories_.end())
        current_category_ = categories_.empty() ? std::string() : categories_.front();
    refresh_visible(false);
    loaded_ = true;
}

void ColoringCatalog::append_animals(const engine::Array& animals, const ChoiceHook& hook) {
    for (const engine::Variant& v : animals) {
        if (!v.is_dictionary()) continue;
        const engine::Dictionary& a = v.dictionary();
        if (!a.get("coloring_enabled").as_bool(true)) continue;
        const std::string id = field(a, "id");
        const std::string image = clean(field(a, "image_path"));
        if (id.empty() || image.empty()) continue;
        const std::string name = file_name_of(image);
        std::string colored;
        // A picture already in the coloured folder is used as it is; any other needs a file of the
        // same name there. Without one the animal is left out.
        if (inside(image, COLORED_ANIMAL_ROOT) && exists(image))
            colored = image;
        else if (exists(std::string(COLORED_ANIMAL_ROOT) + "/" + name))
            colored = std::string(COLORED_ANIMAL_ROOT) + "/" + name;
        if (colored.empty()) continue;
        std::string templ = std::string(DRAWING_TEMPLATE_ROOT) + "/" + name;
        // The template is sought by picture name, then by id: id "fox" with picture "renard.png"
        // tries "renard.png", then "fox.png".
        if (!exists(templ)) templ = std::string(DRAWING_TEMPLATE_ROOT) + "/" + id + ".png";
        if (!exists(templ)) continue;
        ColoringChoice c;
        c.id = id;
        c.choice_id = std::string(ANIMAL_CATEGORY) + ":" + id;
        c.category = ANIMAL_CATEGORY;
        c.title = field(a, "title");
        if (c.title.empty()) c.title = id;
        c.translation_key = "animal." + id;
        c.path = templ;
        c.thumbnail_preview_path = templ;
        // This path is not checked for existence, unlike the coloured picture stored in
        // `thumbnail`.
        c.thumbnail_path = std::string(THUMBNAIL_ROOT) + "/" + file_name_of(colored);
        c.thumbnail = colored;
        c.neutral_thumbnail_preview_path = templ;
        // Runs before the choice is stored, so a title or path changed by the hook counts in the
        // sort and the indexes.
        if (hook) hook(c);
        choices_.push_back(std::move(c));
    }
}

void ColoringCatalog::append_registry(const std::string& category, const ChoiceHook& hook) {
    // Ids already added in this category. An id enters only once its item is accepted, so an item
    // skipped for a missing template does not block a later one with the same id.
    std::set<std::string> taken;
    for (const engine::Variant& v : ContentRegistry::drawing_items_for_category(category)) {
        if (!v.is_dictionary()) continue;
        const engine::Dictionary& item = v.dictionary();
        const std::string id = field(item, "id");
        std::string templ = clean(field(item, "drawing_template"));
        if (templ.empty()) templ = clean(field(item, "coloring_path"));
        if (id.empty() || taken.count(id) || templ.empty() || !exists(templ)) continue;
        ColoringChoice c;
        c.id = id;
        // The category prefix keeps equal ids of two categories apart.
        c.choice_id = category + ":" + id;
        c.category = category;
        c.title = field(item, "title");
        if (c.title.empty()) c.title = id;
        c.translation_key = field(item, "translation_key");
        if (c.translation_key.empty()) c.translation_key = category + "." + id;
        c.path = templ;
        c.thumbnail_preview_path = templ;
        c.thumbnail_path = clean(field(item, "thumbnail_path"));
        if (c.thumbnail_path.empty()) c.thumbnail_path = templ;
        c.thumbnail = templ;
        c.neutral_thumbnail_preview_path = templ;
        if (hook) hook(c);
        choices_.push_back(std::move(c));
        taken.insert(id);
    }
}

void ColoringCatalog::sort() {
    // Stable, so choices with equal category position and equal title keep the order in which they
    // were gathered.
    std::stable_sort(choices_.begin(), choices_.end(),
                     [](const ColoringChoice& a, const ColoringChoice& b) {
                         const int pa = category_position(a.category);
                         const int pb = category_position(b.category);
                         if (pa != pb) return pa < pb;
                         return natural_less(a.title, b.title);
                     });
}

void ColoringCatalog::rebuild_indexes() {
    by_id_.clear();
    by_path_.clear();
    for (size_t i = 0; i < choices_.size(); ++i) {
        const ColoringChoice& c = choices_[i];
        const std::string cid = engine::trim(c.choice_id);
        // Assignment lets the last of several equal choice ids win, whereas emplace below never
        // replaces an entry.
        if (!cid.empty()) by_id_[cid] = i;
    }
    // Item ids after every choice id: the first choice in catalogue order carries each one.
    for (size_t i = 0; i < choices_.size(); ++i) {
        const std::string id = engine::trim(choices_[i].id);
        if (!id.empty()) by_id_.emplace(id, i);
    }
    // Template paths go in before thumbnails, so a thumbnail can never take over the path of a
    // template.
    for (size_t i = 0; i < choices_.size(); ++i) {
        const std::string p = clean(choices_[i].path);
        if (!p.empty()) by_path_[p] = i;
    }
    for (size_t i = 0; i < choices_.size(); ++i) {
        const std::string t = clean(choices_[i].thumbnail);
        if (!t.empty()) by_path_.emplace(t, i);
    }
}

void ColoringCatalog::rebuild_categories() {
    categories_.clear();
    auto add = [this](const std::string& key) {
        if (!key.empty() &&
            std::find(categories_.begin(), categories_.end(), key) == categories_.end())
            categories_.push_back(key);
    };
    for (const std::string& key : ContentRegistry::drawing_category_order())
        for (const ColoringChoice& c : choices_)
            if (c.category == key) {
                add(key);
                break;
            }
    // Adds, at the end, categories that hold choices but are not named in the registry's order.
    for (const ColoringChoice& c : choices_) add(c.category);
}

void ColoringCatalog::refresh_visible(bool reset_page) {
    if (current_category_.empty() && !categories_.empty()) current_category_ = categories_.front();
    visible_.clear();
    page_by_path_.clear();
    for (const ColoringChoice& c : choices_)
        if (c.category == current_category_) {
            // Taken before the push, so the size is this choice's index: with pages of 12, the
            // thirteenth has index 12 and lands on page 1.
            page_by_path_[clean(c.path)] = int(visible_.size()) / page_size_;
            visible_.push_back(c);
        }
    // page_count is at least 1, so the upper bound never falls below 0, even with an empty list.
    page_ = reset_page ? 0 : std::clamp(page_, 0, page_count() - 1);
}

int ColoringCatalog::page_count() const {
    if (visible_.empty()) return 1;
    // Rounds up: 25 choices in pages of 12 give (25 + 11) / 12 = 3.
    return int((visible_.size() + page_size_ - 1) / page_size_);
}

bool ColoringCatalog::set_page_size(int size) {
    size = std::clamp(size, 1, CHOICES_PER_PAGE);
    if (size == page_size_) return false;
    // Index of the first choice on show. Going from 12 to 5 per page on page 2, it is 24, and 24 /
    // 5 gives page 4, which holds 20 to 24.
    const int first = page_ * page_size_;
    page_size_ = size;
    page_ = first / page_size_;
    // The page of each path depends on the size, so the map is made again too.
    refresh_visible(false);
    return true;
}

bool ColoringCatalog::choose_category(std::string_view key) {
    const std::string k = engine::trim(key);
    if (k == current_category_) return false;
    current_category_ = k;
    refresh_visible(true);
    return true;
}

void ColoringCatalog::set_current_category_keep_page(std::string_view key) {
    current_category_ = engine::trim(key);
    refresh_visible(false);
}

void ColoringCatalog::set_page(int page) {
    page_ = std::clamp(page, 0, page_count() - 1);
}

// Knows only the templates of the current category; other paths give -1.
int ColoringCatalog::page_of(std::string_view path) const {
    auto it = page_by_path_.find(clean(path));
    return it == page_by_path_.end() ? -1 : it->second;
}

void ColoringCatalog::follow(std::string_view path) {
    const std::string p = clean(path);
    if (p.empty()) return;
    const ColoringChoice c = choice_for_path(p);
    // The category changes first because page_of sees only the current one.
    if (!c.empty() && c.category != current_category_) set_current_category_keep_page(c.category);
    const int page = page_of(p);
    if (page >= 0) page_ = page;
}

// The pointer leads into the choice list, so it holds only until that list is rebuilt or resized.
const ColoringChoice* ColoringCatalog::by_id(std::string_view id) const {
    auto it = by_id_.find(engine::trim(id));
    return it == by_id_.end() ? nullptr : &choices_[it->second];
}

ColoringChoice ColoringCatalog::choice_for_path(std::string_view path) const {
    const std::string p = clean(path);
    if (p.empty()) return {};
    if (auto it = by_path_.find(p); it != by_path_.end()) return choices_[it->second];
    // Tried only after the direct look-up fails, since it may query the file system and the
    // registry.
    const std::string templ = template_for_requested_path(p);
    if (auto it = by_path_.find(templ); !templ.empty() && it != by_path_.end())
        return choices_[it->second];
    return {};
}

std::string ColoringCatalog::template_for_requested_path(std::string_view raw) {
    const std::string path = clean(raw);
    if (path.empty()) return "";
    if (inside(path, COLORED_ANIMAL_ROOT)) {
        const std::string templ = std::string(DRAWING_TEMPLATE_ROOT) + "/" + file_name_of(path);
        return exists(templ) ? templ : "";
    }
    std::string base = file_name_of(path);
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
    for (const std::string& key : ContentRegistry::drawing_category_order()) {
        if (key == ANIMAL_CATEGORY) continue;
        // The bare path is dressed as an item record so that each category's own rule can judge
        // it; the first non-empty answer wins.
        engine::Dictionary item{{"id", base},
                                {"image_path", path},
                                {"coloring_path", path},
                                {"drawing_template", path}};
        const std::string answer =
            engine::trim(ContentRegistry::drawing_template_path_for_item(key, item));
        if (!answer.empty()) return answer;
    }
    // Item pictures that no category claimed are refused. Any other path comes back cleaned but
    // not checked for existence.
    if (inside(path, "assets/items") || inside(path, "res://assets/items")) return "";
    return path;
}

// Neither sorts nor rebuilds the categories, so it suits changed paths, not changed titles or
// categories.
void ColoringCatalog::reindex() {
    rebuild_indexes();
    refresh_visible(false);
}

}  // namespace pelko
