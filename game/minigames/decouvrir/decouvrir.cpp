#include "game/minigames/decouvrir/decouvrir.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/animal_gameplay_database.h"
#include "game/data/content_registry.h"
#include "game/minigames/decouvrir/discover_pages.h"
#include "game/ui/ui_style.h"

namespace pelko::decouvrir {

namespace {

const engine::FieldTable<DecouvrirSettings> DECOUVRIR_TUNING{
    "Decouvrir",
    {{"back_scene_path", &DecouvrirSettings::back_scene_path, engine::FieldRule::text()}}};

constexpr int PICTURE_CACHE_LIMIT = 48;
constexpr int PICTURE_MAX_SIDE = 640;
constexpr double BUTTON_SIDE = 72.0;

const engine::Color PAPER{1.0, 0.97, 0.9, 1.0};
const engine::Color BACKDROP{0.98, 0.86, 0.66, 1.0};
const engine::Color PAGE_BORDER{0.55, 0.42, 0.31, 1.0};

engine::Label* add_label(engine::Control& parent, const char* name, int font_size,
                         const engine::Color& color) {
    auto* label = parent.add_new_child<engine::Label>(name);
    label->add_theme_font_size_override("font_size", font_size);
    label->add_theme_color_override("font_color", color);
    label->set_autowrap_mode(engine::TextWrap::Word);
    return label;
}

engine::Button* add_button(engine::Control& parent, const char* name, int font_size) {
    auto* button = parent.add_new_child<engine::Button>(name);
    ui::style_flat_button(*button, ui::FlatButtonLook{}, font_size);
    button->set_custom_minimum_size({BUTTON_SIDE, BUTTON_SIDE});
    return button;
}

void place(engine::Control* c, double x, double y, double w, double h) {
    c->set_position({x, y});
    c->set_size({std::max(0.0, w), std::max(0.0, h)});
}

}  // namespace

Decouvrir::Decouvrir() : engine::Control("Decouvrir") {}

bool Decouvrir::set_value(const std::string& key, const engine::Variant& value) {
    if (DECOUVRIR_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

void Decouvrir::_ready() {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    build();
    // Only the animal category has pages for now; the others join with their page files.
    if (!load_pages(ANIMAL_CATEGORY).empty()) categories_.push_back(ANIMAL_CATEGORY);
    for (const std::string& name : categories_) {
        engine::Button* button = add_button(*grid_, ("Category_" + name).c_str(), 28);
        button->pressed.connect(this, [this, name] { open_category(name); });
        category_buttons_.push_back(button);
    }
    refresh_texts();
    layout();
    if (auto* loc = localization_service(get_tree())) {
        loc->locale_changed.connect(this, [this](const std::string&) { refresh_texts(); });
    }
}

void Decouvrir::_size_changed() {
    layout();
}

void Decouvrir::build() {
    backdrop_ = add_new_child<engine::ColorRect>("Backdrop", BACKDROP);
    backdrop_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);

    grid_ = add_new_child<engine::Control>("Grid");
    grid_title_ = add_label(*grid_, "GridTitle", 40, ui::INK);
    grid_title_->set_horizontal_alignment(engine::HAlign::Center);
    message_ = add_label(*grid_, "Message", 22, ui::SOFT_INK);
    message_->set_horizontal_alignment(engine::HAlign::Center);

    book_ = add_new_child<engine::Control>("Book");
    book_->set_visible(false);
    left_page_ = book_->add_new_child<engine::Panel>("LeftPage");
    right_page_ = book_->add_new_child<engine::Panel>("RightPage");
    for (engine::Panel* page : {left_page_, right_page_}) {
        page->add_theme_stylebox_override("panel", ui::flat_box(PAPER, PAGE_BORDER, 2.0));
    }
    title_ = add_label(*left_page_, "Title", 34, ui::INK);
    body_ = add_label(*left_page_, "Characteristics", 22, ui::INK);
    meta_ = add_label(*left_page_, "Meta", 18, ui::SOFT_INK);
    picture_ = right_page_->add_new_child<engine::TextureRect>("Picture");
    picture_->set_expand_mode(engine::ExpandMode::IgnoreSize);
    picture_->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    no_picture_ = add_label(*right_page_, "NoPicture", 26, ui::SOFT_INK);
    no_picture_->set_horizontal_alignment(engine::HAlign::Center);
    no_picture_->set_vertical_alignment(engine::VAlign::Center);
    previous_ = add_button(*book_, "Previous", 34);
    previous_->set_text("<");
    previous_->pressed.connect(this, &Decouvrir::previous_page);
    next_ = add_button(*book_, "Next", 34);
    next_->set_text(">");
    next_->pressed.connect(this, &Decouvrir::next_page);

    back_ = add_button(*this, "Back", 24);
    back_->pressed.connect(this, &Decouvrir::go_back);
}

void Decouvrir::layout() {
    if (!grid_) return;
    const engine::Vector2 size = get_size();
    const double w = size.x, h = size.y;
    const double margin = std::clamp(std::min(w, h) * 0.03, 12.0, 32.0);
    place(back_, margin, margin, 160.0, BUTTON_SIDE);

    const double top = margin * 2 + BUTTON_SIDE;
    place(grid_, 0, 0, w, h);
    place(grid_title_, margin, margin, w - 2 * margin, BUTTON_SIDE);
    grid_title_->set_position({margin + 170.0, margin});
    grid_title_->set_size({std::max(0.0, w - 2 * (margin + 170.0)), BUTTON_SIDE});
    const double cell = std::clamp(std::min(w, h) * 0.22, 96.0, 200.0);
    const int columns = std::max(1, static_cast<int>((w - 2 * margin) / (cell + margin)));
    for (size_t i = 0; i < category_buttons_.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const double row_width =
            std::min<size_t>(columns, category_buttons_.size()) * (cell + margin) - margin;
        place(category_buttons_[i], (w - row_width) / 2 + col * (cell + margin),
              top + row * (cell + margin), cell, cell);
    }
    place(message_, margin, h - margin - 80.0, w - 2 * margin, 80.0);

    // The double page side by side when the window is wide, stacked when it is tall.
    place(book_, 0, 0, w, h);
    const double bottom = h - margin - BUTTON_SIDE;
    const double area_h = bottom - margin - top;
    const bool portrait = h > w;
    if (portrait) {
        const double page_h = (area_h - margin) / 2;
        place(right_page_, margin, top, w - 2 * margin, page_h);
        place(left_page_, margin, top + page_h + margin, w - 2 * margin, page_h);
    } else {
        const double page_w = (w - 3 * margin) / 2;
        place(left_page_, margin, top, page_w, area_h);
        place(right_page_, 2 * margin + page_w, top, page_w, area_h);
    }
    const engine::Vector2 left = left_page_->get_size(), right = right_page_->get_size();
    const double pad = 20.0;
    place(title_, pad, pad, left.x - 2 * pad, 56.0);
    place(meta_, pad, left.y - pad - 52.0, left.x - 2 * pad, 52.0);
    place(body_, pad, pad + 64.0, left.x - 2 * pad, left.y - 2 * pad - 64.0 - 60.0);
    place(picture_, pad, pad, right.x - 2 * pad, right.y - 2 * pad);
    place(no_picture_, pad, pad, right.x - 2 * pad, right.y - 2 * pad);
    place(previous_, margin, bottom, BUTTON_SIDE * 1.5, BUTTON_SIDE);
    place(next_, w - margin - BUTTON_SIDE * 1.5, bottom, BUTTON_SIDE * 1.5, BUTTON_SIDE);
}

void Decouvrir::refresh_texts() {
    const engine::SceneTree* tree = get_tree();
    back_->set_text(loc_text(tree, "common.back", "Retour"));
    grid_title_->set_text(loc_text(tree, "menu.discover", "Découvrir"));
    for (size_t i = 0; i < categories_.size(); ++i) {
        const std::string title =
            loc_text(tree, ContentRegistry::category_translation_key(categories_[i]),
                     ContentRegistry::category_title(categories_[i]));
        category_buttons_[i]->set_text(title);
        category_buttons_[i]->set_tooltip_text(title);
    }
    if (categories_.empty()) {
        message_->set_text(loc_text(tree, "discover.no_categories",
                                    "Aucune catégorie trouvée dans assets/Animaux coloriers, "
                                    "data/discover ou JSONLIST."));
    }
    previous_->set_tooltip_text(loc_text(tree, "discover.previous_page", "Page précédente"));
    next_->set_tooltip_text(loc_text(tree, "discover.next_page", "Page suivante"));
    no_picture_->set_text(loc_text(tree, "discover.image_coming", "Image à venir"));
    if (mode_ == DecouvrirMode::Book) show_page();
}

std::vector<engine::Dictionary> Decouvrir::load_pages(const std::string& name) const {
    std::vector<engine::Dictionary> pages;
    if (!is_safe_category_name(name)) {
        engine::log_warning("Decouvrir: categorie refusee: " + name);
        return pages;
    }
    if (ContentRegistry::normalize_key(name) != ANIMAL_CATEGORY) return pages;
    AnimalGameplayDatabase animals;
    for (const engine::Variant& record : animals.get_all_animals()) {
        if (!record.is_dictionary()) continue;
        engine::Dictionary page = record.dictionary();
        page.set("category", ANIMAL_CATEGORY);
        pages.push_back(std::move(page));
    }
    return pages;
}

bool Decouvrir::open_category(const std::string& name) {
    std::vector<engine::Dictionary> pages = load_pages(name);
    if (pages.empty()) {
        message_->set_text(
            fill_placeholder(loc_text(get_tree(), "discover.no_profiles_for_category",
                                      "Aucune fiche trouvée pour {category}."),
                             "category", ContentRegistry::category_title(name)));
        return false;
    }
    category_ = ContentRegistry::normalize_key(name);
    pages_ = std::move(pages);
    page_index_ = 0;
    mode_ = DecouvrirMode::Book;
    grid_->set_visible(false);
    book_->set_visible(true);
    show_page();
    return true;
}

void Decouvrir::next_page() {
    if (pages_.size() < 2) return;
    page_index_ = (page_index_ + 1) % page_count();
    show_page();
}

void Decouvrir::previous_page() {
    if (pages_.size() < 2) return;
    page_index_ = (page_index_ + page_count() - 1) % page_count();
    show_page();
}

void Decouvrir::go_back() {
    if (mode_ == DecouvrirMode::Book) {
        mode_ = DecouvrirMode::Grid;
        book_->set_visible(false);
        grid_->set_visible(true);
        return;
    }
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(settings.back_scene_path.empty()
                                  ? std::string_view(NavigationContext::DEFAULT_RETURN_SCENE)
                                  : std::string_view(settings.back_scene_path));
        return;
    }
    engine::SceneTree* tree = get_tree();
    if (!tree || settings.back_scene_path.empty()) {
        engine::log_error("Decouvrir: aucune scene de retour, le livre reste ouvert");
        return;
    }
    tree->change_scene_to_file(settings.back_scene_path);
}

void Decouvrir::show_page() {
    if (pages_.empty()) return;
    page_index_ = std::clamp(page_index_, 0, page_count() - 1);
    const engine::Dictionary& page = pages_[static_cast<size_t>(page_index_)];
    const DiscoverPages rules(get_tree());
    title_->set_text(rules.title(page, category_));
    body_->set_text(rules.has_text_page(page, category_)
                        ? rules.characteristics(page)
                        : loc_text(get_tree(), "discover.page_text_missing",
                                   "Le texte de cette page reste à trouver."));
    meta_->set_text(rules.meta(page, category_));
    const bool single = pages_.size() < 2;
    previous_->set_disabled(single);
    next_->set_disabled(single);

    TextureRef texture;
    const std::string path = confined_media_path(page.get("image_path").as_string());
    if (!path.empty())
        texture = PelkoTextureCache::texture(path, PICTURE_CACHE_LIMIT, PICTURE_MAX_SIDE);
    picture_->set_texture(texture);
    picture_->set_visible(texture != nullptr);
    no_picture_->set_visible(texture == nullptr);
}

}  // namespace pelko::decouvrir
