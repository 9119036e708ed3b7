#pragma once
// The picture book: a grid of categories and a double page per record (title, characteristics
// or the locked text, meta line, picture), turned with previous and next, which wrap around.
// The interface is made in code; the scene file gives only the root and its back scene.
#include <string>
#include <vector>

#include "engine/core/field_table.h"
#include "engine/gui/control.h"
#include "engine/gui/controls.h"

namespace pelko::decouvrir {

struct DecouvrirSettings {
    /// Scene opened by Back on the grid when no navigation service can return to the origin.
    std::string back_scene_path;
};

enum class DecouvrirMode { Grid, Book };

class Decouvrir : public engine::Control {
  public:
    Decouvrir();

    DecouvrirSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;

    /// Opens the category's first page; false (and the message line) when it has none.
    bool open_category(const std::string& name);
    void next_page();
    void previous_page();
    /// Book to grid; grid to the origin (or a direct change to the back scene).
    void go_back();

    DecouvrirMode mode() const { return mode_; }
    const std::string& category() const { return category_; }
    int page_index() const { return page_index_; }
    int page_count() const { return static_cast<int>(pages_.size()); }
    /// The categories of the grid, in button order.
    const std::vector<std::string>& categories() const { return categories_; }

  protected:
    void _ready() override;
    void _size_changed() override;

  private:
    void build();
    void layout();
    void refresh_texts();
    void show_page();
    std::vector<engine::Dictionary> load_pages(const std::string& name) const;

    DecouvrirMode mode_ = DecouvrirMode::Grid;
    std::string category_;
    std::vector<std::string> categories_;
    std::vector<engine::Dictionary> pages_;
    int page_index_ = 0;

    // Children made by this node in `build`.
    engine::ColorRect* backdrop_ = nullptr;
    engine::Control* grid_ = nullptr;
    engine::Label* grid_title_ = nullptr;
    engine::Label* message_ = nullptr;
    std::vector<engine::Button*> category_buttons_;
    engine::Control* book_ = nullptr;
    engine::Panel* left_page_ = nullptr;
    engine::Panel* right_page_ = nullptr;
    engine::Label* title_ = nullptr;
    engine::Label* body_ = nullptr;
    engine::Label* meta_ = nullptr;
    engine::TextureRect* picture_ = nullptr;
    engine::Label* no_picture_ = nullptr;
    engine::Button* previous_ = nullptr;
    engine::Button* next_ = nullptr;
    engine::Button* back_ = nullptr;
};

}  // namespace pelko::decouvrir
