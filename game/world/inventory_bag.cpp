/*
 * Shows the held items twice, as slots in a bar and as cards in a window, and keeps both lists in
 * step with an inventory of ids and counts. build creates the nodes with fixed French texts, so
 * apply_texts follows it to translate them, layout sizes and places them, and refresh fills them.
 * The layer owns the nodes while the bag holds weak references, which is why accessors and updates
 * test for null. Both lists go through update_list, each with its own cache from item id to node.
 * The window's list is updated only while the window is visible, so opening it shows it first and
 * refreshes afterwards.
 */
#include "game/world/inventory_bag.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/data/item_catalog.h"
#include "game/ui/icon_button_art.h"
#include "game/world/world_layout.h"
#include "game/world/world_ui.h"

namespace pelko {

using engine::Color;
using engine::Vector2;

namespace {

const Color BAR_FILL(1.0, 0.95, 0.84, 0.96);
const Color SLOT_FILL(1.0, 0.99, 0.95, 1.0);
const Color BAG_BUTTON = Color::html("#ffd28a");
const Color HOME_BUTTON = Color::html("#bfe3a8");
const Color CLOSE_BUTTON = Color::html("#ffe9a8");
const Color OVERLAY(0.1, 0.08, 0.05, 0.14);

// A count of 12 gives "x12". New nodes and later count updates both use it, so the two always read
// the same.
std::string count_text(int64_t count) {
    std::string out(1, 'x');
    out += std::to_string(count);
    return out;
}

// A null node is ignored, and a node without a parent is left alone, since it is the parent that
// holds the ownership released here.
void free_now(engine::Node* n) {
    if (!n) return;
    if (engine::Node* p = n->get_parent()) p->remove_child(n);  // the unique_ptr frees it
}

// Returns the inner container, so the caller adds its content there and not to the panel itself.
// The four numbers run left, top, right, bottom.
engine::MarginContainer* margins(engine::Node& parent, int l, int t, int r, int b) {
    auto* m = parent.add_new_child<engine::MarginContainer>("Margin");
    m->add_theme_constant_override("margin_left", l);
    m->add_theme_constant_override("margin_top", t);
    m->add_theme_constant_override("margin_right", r);
    m->add_theme_constant_override("margin_bottom", b);
    m->set_mouse_filter(engine::MouseFilter::Pass);
    return m;
}

}  // namespace

void InventoryBag::build(engine::Node* layer) {
    if (!layer) {
        engine::log_warning("WorldMap: calque d'interface introuvable, le sac n'est pas affiche");
        return;
    }
    // The old set goes first, so that building again on the same layer does not leave two panels
    // under one name.
    for (const char* name : {"InventoryPanel", "InventoryOverlayBackground", "InventoryWindow"})
        free_now(layer->find_child(name, false));
    // The caches and empty labels refer to nodes of the old set. Clearing them makes the next
    // update_list create everything anew in the new lists.
    slots_.clear();
    cards_.clear();
    bar_empty_.reset();
    window_empty_.reset();

    auto* bar = layer->add_new_child<engine::PanelContainer>("InventoryPanel");
    bar->set_mouse_filter(engine::MouseFilter::Stop);
    bar->add_theme_stylebox_override("panel",
                                     world_ui::panel_box(BAR_FILL, world_ui::PANEL_BORDER));
    auto* row = margins(*bar, 10, 8, 10, 8)->add_new_child<engine::HBoxContainer>("Row");
    row->add_theme_constant_override("separation", 8);
    bag_button_ = world_ui::make_button(*row, "BagButton", "Sac", BAG_BUTTON);
    home_button_ = world_ui::make_button(*row, "HomeButton", "Accueil", HOME_BUTTON);
    auto* strip_scroll = row->add_new_child<engine::ScrollContainer>("SlotScroll");
    strip_scroll->set_h_size_flags(engine::SizeExpandFill);
    // A long row of slots scrolls sideways inside the bar instead of pushing the bar wider than
    // the screen.
    strip_scroll->set_horizontal_scroll_mode(engine::ScrollMode::Auto);
    strip_scroll->set_vertical_scroll_mode(engine::ScrollMode::Disabled);
    auto* strip = strip_scroll->add_new_child<engine::HBoxContainer>("Slots");
    strip->add_theme_constant_override("separation", 8);
    strip_ = strip;
    bar_ = bar;

    auto* overlay = layer->add_new_child<engine::ColorRect>("InventoryOverlayBackground", OVERLAY);
    // The overlay takes the pointer events that fall outside the window, so they don't reach what
    // lies beneath. No handler is connected to it here, so pressing it does not close the window.
    overlay->set_mouse_filter(engine::MouseFilter::Stop);
    overlay->hide();
    overlay_ = overlay;

    auto* win = layer->add_new_child<engine::PanelContainer>("InventoryWindow");
    win->set_mouse_filter(engine::MouseFilter::Stop);
    win->add_theme_stylebox_override(
        "panel", world_ui::panel_box(world_ui::PANEL_FILL, world_ui::PANEL_BORDER));
    win->hide();
    auto* column = margins(*win, 18, 16, 18, 16)->add_new_child<engine::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 12);
    auto* header = column->add_new_child<engine::HBoxContainer>("Header");
    header->add_theme_constant_override("separation", 12);
    engine::Label* title =
        world_ui::make_label(*header, "Title", "Sac de Pelko", 24, world_ui::TEXT);
    title->set_h_size_flags(engine::SizeExpandFill);
    title_ = title;
    close_button_ = world_ui::make_icon_button(*header, "CloseButton", IconButtonArt::CLOSE,
                                               "Fermer", CLOSE_BUTTON);
    auto* scroll = column->add_new_child<engine::ScrollContainer>("CardScroll");
    scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    scroll->set_vertical_scroll_mode(engine::ScrollMode::Auto);
    scroll->set_v_size_flags(engine::SizeExpandFill);
    scroll->set_h_size_flags(engine::SizeExpandFill);
    grid_scroll_ = scroll;
    auto* grid = scroll->add_new_child<engine::GridContainer>("Cards");
    grid->add_theme_constant_override("h_separation", int(BAG_GRID_GAP));
    grid->add_theme_constant_override("v_separation", int(BAG_GRID_GAP));
    grid->set_h_size_flags(engine::SizeExpandFill);
    grid_ = grid;
    // is_built looks at this reference alone, so it is set once the whole window has been put
    // together.
    window_ = win;

    // The bag is not an engine object itself, so owner_ stands in as the receiver of the
    // connections. The callbacks capture this, so the bag has to stay at the same address while
    // the buttons can be pressed.
    if (engine::Button* b = bag_button_.get())
        b->pressed.connect(&owner_, [this] { show_window(); });
    if (engine::Button* b = home_button_.get())
        b->pressed.connect(&owner_, [this] {
            // Tested at the moment of the press, so on_home may be set or replaced after build,
            // and an unset one does nothing.
            if (on_home) on_home();
        });
    if (engine::Button* b = close_button_.get())
        b->pressed.connect(&owner_, [this] { hide_window(); });
}

void InventoryBag::layout(Vector2 screen) {
    if (!is_built()) return;
    const BagLayout l = compute_bag_layout(screen);
    if (engine::ScrollContainer* s = grid_scroll_.get()) {
        // 520 x 300 where the window has room for it; a small screen keeps it inside.
        const double inner_w = l.window.size.x - 2.0 * BAG_WINDOW_SIDE_MARGIN;
        // 32 is the top and bottom margin of 16 each, 12 the gap under the header and 48 the
        // height kept for the header. A window 600 high leaves 508, so the full 300 is used; one
        // 350 high leaves 258, which becomes the minimum.
        const double inner_h = l.window.size.y - 32.0 - 12.0 - 48.0;
        s->set_custom_minimum_size(
            {std::min(520.0, std::max(inner_w, 0.0)), std::min(300.0, std::max(inner_h, 0.0))});
    }
    if (engine::GridContainer* g = grid_.get()) g->set_columns(l.columns);
    // The hint sits in the grid's one cell: as wide as the window lets it be.
    hint_width_ = std::clamp(l.window.size.x - 2.0 * BAG_WINDOW_SIDE_MARGIN - 16.0, 0.0, 420.0);
    // A tablet held upright is read from further away: its hints are larger.
    tall_ = screen.y >= 1000.0 && screen.y > screen.x;
    // tall_ and hint_width_ must be set by now, because the sizes below come from them. Labels
    // that don't exist yet pick up the same values when update_list makes them.
    if (engine::Label* hint = window_empty_.get()) {
        hint->set_custom_minimum_size({hint_width_, 60.0});
        hint->add_theme_font_size_override("font_size", empty_font_size(true));
    }
    if (engine::Label* hint = bar_empty_.get())
        hint->add_theme_font_size_override("font_size", empty_font_size(false));
    // Existing cards are resized only when the width really changes. Cards made later read
    // card_width_ in make_card, so it has to be stored even when no card exists yet.
    if (l.card_width != card_width_) {
        card_width_ = l.card_width;
        for (auto& [id, w] : cards_)
            if (engine::Control* c = w.get())
                c->set_custom_minimum_size({card_width_, BAG_CARD_HEIGHT});
    }
    // Placed after the contents shrank, or the window would keep the older, wider minimum.
    world_ui::place(bar_.get(), l.bar);
    world_ui::place(overlay_.get(), engine::Rect2(Vector2(), screen));
    world_ui::place(window_.get(), l.window);
}

// The one source of the hint sizes, used when a label is created and again on each layout, so both
// agree: 24 or 20 on a tall screen, otherwise 18 or 15, the window's being the larger.
int InventoryBag::empty_font_size(bool in_window) const {
    if (tall_) return in_window ? 24 : 20;
    return in_window ? 18 : 15;
}

void InventoryBag::refresh() {
    apply_inventory(SaveGame::get_inventory());
}

void InventoryBag::apply_inventory(const engine::Dictionary& inventory) {
    std::vector<std::pair<std::string, int64_t>> items;
    for (const auto& [id, count] : inventory) {
        const int64_t n = count.as_int(0);
        // An item whose count is zero or less is treated as not held, so update_list removes its
        // node, and an inventory made only of such entries shows the empty hint.
        if (n > 0) items.emplace_back(id, n);
    }
    // Plain byte order of UTF-8 text is the order of its code points.
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (engine::Container* s = strip_.get()) update_list(s, slots_, bar_empty_, items, false);
    // Cards of a closed window are left as they were; show_window and toggle_window refresh after
    // making it visible, which brings them up to date.
    if (is_window_open())
        if (engine::GridContainer* g = grid_.get())
            update_list(g, cards_, window_empty_, items, true);
}

void InventoryBag::update_list(engine::Container* list, Cache& cache,
                               engine::WeakRef<engine::Label>& empty,
                               const std::vector<std::pair<std::string, int64_t>>& items,
                               bool cards) {
    // An empty bag drops every item node and shows one hint label instead. The label is created
    // only if it is not there yet, so repeated refreshes of an empty bag do not stack up labels.
    if (items.empty()) {
        for (auto& [id, w] : cache) free_now(w.get());
        cache.clear();
        if (!empty) {
            const char* key = cards ? "world.inventory.empty_hint" : "world.inventory.empty";
            const char* fallback =
                cards ? "Pêche, récolte ou aide le champ pour remplir le sac." : "Sac vide";
            engine::Label* l =
                world_ui::make_label(*list, "EmptyLabel", loc_text(tree, key, fallback),
                                     empty_font_size(cards), world_ui::TEXT);
            l->set_custom_minimum_size({cards ? hint_width_ : 120.0, cards ? 60.0 : 42.0});
            empty = l;
        }
        return;
    }
    // The hint has to leave before items are placed, since it would otherwise take up an index in
    // the list and a cell in the grid.
    free_now(empty.get());
    empty.reset();
    // Drops entries whose item is no longer held, and also those whose node has died elsewhere.
    // After this pass each cached reference is alive, which lets the next loop use the node
    // without a null test. erase returns the following iterator, so the loop advances by itself
    // only when the entry stays.
    for (auto it = cache.begin(); it != cache.end();) {
        const bool held = std::any_of(items.begin(), items.end(),
                                      [&](const auto& p) { return p.first == it->first; });
        if (!held || !it->second.valid()) {
            free_now(it->second.get());
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& [id, count] = items[i];
        engine::Control* node = nullptr;
        if (auto it = cache.find(id); it != cache.end()) {
            node = it->second.get();
            // The count is found by node name, inside the picture box of a slot or the column of a
            // card. make_slot and make_card must both keep the name "CountLabel", or counts would
            // silently stop changing.
            if (auto* label = dynamic_cast<engine::Label*>(node->find_child("CountLabel")))
                label->set_text(count_text(count));
        } else {
            std::unique_ptr<engine::Control> made =
                cards ? make_card(id, count) : make_slot(id, count);
            // The raw pointer is taken before the move, which empties made. From then on the list
            // owns the node and the cache only refers to it.
            node = made.get();
            list->add_child(std::move(made));
            cache[id] = node;
        }
        // Walking the sorted items and putting each node at its own index leaves the list in
        // order. With apple and corn present and bean new, bean is appended at 2 and moved to 1,
        // which pushes corn to 2, where it belongs.
        list->move_child(node, int(i));
    }
}

// Fills the box with the item's icon, or with a coloured area bearing its short name when there is
// no icon. Either child is stretched over the whole box, so the size set on the box at the end
// decides how large the picture appears.
void InventoryBag::add_picture(engine::Control& box, const std::string& id, Vector2 size,
                               int short_font) {
    if (auto tex = ItemCatalog::icon_texture(id)) {
        auto* pic = box.add_new_child<engine::TextureRect>("Picture");
        pic->set_texture(tex);
        pic->set_expand_mode(engine::ExpandMode::IgnoreSize);
        pic->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        pic->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        // The picture ignores the pointer, so that it doesn't catch events meant for the slot or
        // card around it.
        pic->set_mouse_filter(engine::MouseFilter::Ignore);
    } else {
        auto* fill =
            box.add_new_child<engine::ColorRect>("Picture", ItemCatalog::fallback_color(id));
        fill->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        fill->set_mouse_filter(engine::MouseFilter::Ignore);
        PelkoLocalization* texts = localization_service(tree);
        engine::Label* name = world_ui::make_label(
            *fill, "ShortName", ItemCatalog::short_name(id, texts), short_font, world_ui::TEXT);
        name->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        name->set_horizontal_alignment(engine::HAlign::Center);
    }
    box.set_custom_minimum_size(size);
}

// The slot is returned without a parent; update_list hands it to the strip. Its node name is the
// item id.
std::unique_ptr<engine::Control> InventoryBag::make_slot(const std::string& id, int64_t count) {
    auto slot = std::make_unique<engine::PanelContainer>(id);
    slot->set_mouse_filter(engine::MouseFilter::Pass);
    auto slot_box = world_ui::panel_box(SLOT_FILL, world_ui::PANEL_BORDER);
    slot_box->set_content_margin_all(4.0);  // the count stays inside the frame
    slot->add_theme_stylebox_override("panel", slot_box);
    auto* picture = slot->add_new_child<engine::Control>("PictureBox");
    picture->set_mouse_filter(engine::MouseFilter::Ignore);
    add_picture(*picture, id, {104, 50}, 11);
    engine::Label* badge =
        world_ui::make_label(*picture, "CountLabel", count_text(count), 14, world_ui::TEXT);
    badge->set_autowrap_mode(engine::TextWrap::None);
    // The badge covers the lower right part of the picture: in a box 104 by 50 it starts near x 50
    // and y 26 and ends at the corner. With all offsets at zero the anchors alone give its edges,
    // so it follows the box if that grows.
    badge->set_anchor(engine::SideLeft, 0.48);
    badge->set_anchor(engine::SideTop, 0.52);
    badge->set_anchor(engine::SideRight, 1.0);
    badge->set_anchor(engine::SideBottom, 1.0);
    for (int side = 0; side < 4; ++side) badge->set_offset(engine::Side(side), 0.0);
    badge->set_horizontal_alignment(engine::HAlign::Right);
    badge->set_vertical_alignment(engine::VAlign::Bottom);
    // A pale shadow, one pixel right and down, keeps the digits readable over a dark picture.
    badge->add_theme_color_override("font_shadow_color", Color(1, 1, 1, 0.9));
    badge->add_theme_constant_override("shadow_offset_x", 1);
    badge->add_theme_constant_override("shadow_offset_y", 1);
    // The picture's 104 by 50 plus the content margin of 4 on each side gives 112 by 58. These
    // numbers change together.
    slot->set_custom_minimum_size({112, 58});
    return slot;
}

std::unique_ptr<engine::Control> InventoryBag::make_card(const std::string& id, int64_t count) {
    auto card = std::make_unique<engine::PanelContainer>(id);
    card->set_mouse_filter(engine::MouseFilter::Pass);
    card->add_theme_stylebox_override("panel",
                                      world_ui::panel_box(SLOT_FILL, world_ui::PANEL_BORDER));
    // Uses the width from the last layout, so a card made between two layouts matches its
    // neighbours.
    card->set_custom_minimum_size({card_width_, BAG_CARD_HEIGHT});
    auto* column = card->add_new_child<engine::VBoxContainer>("Column");
    column->set_alignment(engine::BoxAlignment::Center);
    column->add_theme_constant_override("separation", 6);
    column->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* picture = column->add_new_child<engine::Control>("PictureBox");
    picture->set_mouse_filter(engine::MouseFilter::Ignore);
    // Keeps the picture at its own width in the middle of the column instead of stretching it
    // across the card.
    picture->set_h_size_flags(engine::SizeShrinkCenter);
    add_picture(*picture, id, {88, 88}, 13);
    PelkoLocalization* texts = localization_service(tree);
    engine::Label* name = world_ui::make_label(
        *column, "NameLabel", ItemCatalog::display_name(id, texts), 16, world_ui::TEXT);
    // The name leaves 12 units of the card free, up to 132 wide: a card of 150 gives 132, one of
    // 120 gives 108. Clipping cuts a longer name so that it can't widen the card and upset the
    // grid columns.
    name->set_custom_minimum_size({std::min(132.0, card_width_ - 12.0), 34});
    name->set_horizontal_alignment(engine::HAlign::Center);
    name->set_clip_text(true);
    engine::Label* badge =
        world_ui::make_label(*column, "CountLabel", count_text(count), 22, world_ui::TEXT);
    badge->set_horizontal_alignment(engine::HAlign::Center);
    badge->set_autowrap_mode(engine::TextWrap::None);
    return card;
}

// The window must be visible before refresh runs, because apply_inventory skips the cards of a
// closed one. Moving it to the end of its parent's children draws it above the overlay and the
// bar.
void InventoryBag::show_window() {
    engine::Control* win = window_.get();
    if (!win) return;
    if (engine::Control* o = overlay_.get()) o->show();
    win->show();
    if (engine::Node* p = win->get_parent()) p->move_child(win, -1);
    refresh();
}

void InventoryBag::hide_window() {
    engine::Control* win = window_.get();
    if (!win) return;
    win->hide();
    if (engine::Control* o = overlay_.get()) o->hide();
}

// Goes by the window's own visible flag, not by that of its ancestors as is_window_open does. The
// refresh also runs on closing, where it updates just the bar.
void InventoryBag::toggle_window() {
    engine::Control* win = window_.get();
    if (!win) return;
    const bool open = !win->is_visible();
    win->set_visible(open);
    if (engine::Control* o = overlay_.get()) o->set_visible(open);
    if (open)
        if (engine::Node* p = win->get_parent()) p->move_child(win, -1);
    refresh();
}

// False too when the window's own flag is on but a parent is hidden, and before build.
bool InventoryBag::is_window_open() const {
    engine::Control* win = window_.get();
    return win && win->is_visible_in_tree();
}

bool InventoryBag::is_bar_shown() const {
    engine::Control* b = bar_.get();
    return b && b->is_visible_in_tree();
}

engine::Rect2 InventoryBag::bar_rect() const {
    engine::Control* b = bar_.get();
    return b ? b->get_global_rect() : engine::Rect2();
}

engine::Rect2 InventoryBag::window_rect() const {
    engine::Control* w = window_.get();
    return w ? w->get_global_rect() : engine::Rect2();
}

// The tree is kept because update_list and the item pictures look up their texts through it later.
// Parts that don't exist yet are skipped, so a call made before build translates nothing but still
// stores the tree. The keys of the two empty hints must match those in update_list.
void InventoryBag::apply_texts(const engine::SceneTree* t) {
    tree = t;
    if (engine::Button* b = bag_button_.get())
        b->set_text(loc_text(t, "world.inventory.bag", "Sac"));
    if (engine::Button* b = home_button_.get()) b->set_text(loc_text(t, "common.home", "Accueil"));
    if (engine::Label* l = title_.get())
        l->set_text(loc_text(t, "world.inventory.title", "Sac de Pelko"));
    if (engine::Button* b = close_button_.get())
        b->set_tooltip_text(loc_text(t, "settings.close", "Fermer"));
    if (engine::Label* l = bar_empty_.get())
        l->set_text(loc_text(t, "world.inventory.empty", "Sac vide"));
    if (engine::Label* l = window_empty_.get())
        l->set_text(loc_text(t, "world.inventory.empty_hint",
                             "Pêche, récolte ou aide le champ pour remplir le sac."));
}

// Null both for an item that is not cached and for one whose node has since been freed.
engine::Control* InventoryBag::slot(const std::string& id) const {
    auto it = slots_.find(id);
    return it == slots_.end() ? nullptr : it->second.get();
}

engine::Control* InventoryBag::card(const std::string& id) const {
    auto it = cards_.find(id);
    return it == cards_.end() ? nullptr : it->second.get();
}

// Reads the order from the list's real children and uses the cache only to turn a node back into
// its id. The empty hint is in no cache, so it is left out.
std::vector<std::string> InventoryBag::order_of(const engine::Container* list, const Cache& cache) {
    std::vector<std::string> out;
    if (!list) return out;
    for (engine::Node* child : list->get_children())
        for (const auto& [id, w] : cache)
            if (w.get() == child) out.push_back(id);
    return out;
}

std::vector<std::string> InventoryBag::slot_order() const {
    return order_of(strip_.get(), slots_);
}

std::vector<std::string> InventoryBag::card_order() const {
    return order_of(grid_.get(), cards_);
}

}  // namespace pelko
