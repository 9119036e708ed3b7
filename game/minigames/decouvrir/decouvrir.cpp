/*
 * Shows a picture book in two views: a grid of categories, and a book with one page for a chosen
 * category. start() picks the first view, and from then on show_grid(), open_category() and
 * show_book() switch between them, while show_page() fills the book from pages_[page_index_].
 * compute_metrics() turns the window size into fonts, gaps and panel rectangles, and layout()
 * places the widgets from them. The book's widgets are made on first use, so code that touches
 * them must first check book_ or run after build_book(). Start values kept on the scene tree carry
 * the category, the page and the back scene across a trip to the colouring screen.
 */
#include "game/minigames/decouvrir/decouvrir.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>

#include "engine/audio/audio_stream_file.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/containers.h"
#include "engine/gui/viewport.h"
#include "engine/input/input_event.h"
#include "engine/io/file_system.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/scene_paths.h"
#include "game/data/content_registry.h"
#include "game/minigames/coloring_request.h"
#include "game/minigames/decouvrir/discover_library.h"
#include "game/minigames/decouvrir/discover_media.h"
#include "game/minigames/decouvrir/discover_pages.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/press_feedback.h"
#include "game/ui/ui_style.h"

namespace pelko::decouvrir {

namespace {

// Maps the scene key "back_scene_path" to its settings field; set_value() tries this table before
// the base class.
const engine::FieldTable<DecouvrirSettings> DECOUVRIR_TUNING{
    "Decouvrir",
    {{"back_scene_path", &DecouvrirSettings::back_scene_path, engine::FieldRule::text()}}};

// A child's finger: no button of the book is shorter.
constexpr double TOUCH_SIDE = 64.0;
// Taken off both sides of a category button, so a 180 pixel button holds a 152 pixel picture.
constexpr double ICON_INSET = 14.0;
// The smallest side of a category button.
constexpr double MIN_GRID_SIDE = 96.0;

const engine::Color PAPER{1.0, 0.97, 0.9, 1.0};
const engine::Color BACKDROP{0.98, 0.86, 0.66, 1.0};
const engine::Color PANEL{1.0, 0.93, 0.8, 1.0};
const engine::Color PAGE_BORDER{0.55, 0.42, 0.31, 1.0};

// Word wrap and vertical centring suit short texts; callers set the horizontal alignment
// themselves, and the long page text goes back to the top edge.
engine::Label* add_label(engine::Control& parent, const char* name, const engine::Color& color) {
    auto* label = parent.add_new_child<engine::Label>(name);
    label->add_theme_color_override("font_color", color);
    label->set_autowrap_mode(engine::TextWrap::Word);
    label->set_vertical_alignment(engine::VAlign::Center);
    return label;
}

engine::Button* add_button(engine::Control& parent, const char* name) {
    auto* button = parent.add_new_child<engine::Button>(name);
    ui::style_flat_button(*button, ui::FlatButtonLook{}, 20);
    PressFeedback::attach(*button);
    return button;
}

// Sizes below zero become zero, because subtracting margins on a very small window can give a
// negative width or height. The position is taken as it is.
void place(engine::Control* c, double x, double y, double w, double h) {
    c->set_position({x, y});
    c->set_size({std::max(0.0, w), std::max(0.0, h)});
}

void set_font(engine::Control* c, int size) {
    c->add_theme_font_size_override("font_size", size);
}

// Gives an empty string without a tree, so a non-empty answer also proves to the caller that
// `tree` may be dereferenced. A value made of blanks counts as absent.
std::string meta_text(const engine::SceneTree* tree, const char* key) {
    if (!tree) return {};
    return engine::trim(tree->get_meta(key).as_string());
}

}  // namespace

// Depends on nothing but its arguments. At 1280x720 the window is not compact: pad is 18, the
// navigation buttons are 230 by 54, the book starts at y 82 and is 548 high, which gives the
// Normal level. The tall and sideways cases further down overwrite part of these figures and
// exclude each other, since one needs H > W and the other W > H.
DecouvrirMetrics compute_metrics(engine::Vector2 size, int category_count) {
    DecouvrirMetrics m;
    const double W = size.x, H = size.y;
    m.compact = H < 720 || W < 980;
    m.pad = m.compact ? 12 : 18;
    const double nav_w = engine::clamp_safe(0.18 * W, 118.0, m.compact ? 210.0 : 230.0);
    const double nav = engine::clamp_safe(0.075 * H, 44.0, m.compact ? 60.0 : 76.0);
    m.nav_size = {nav_w, nav};

    // The floors of 280 and 240 keep these limits positive on a tiny window. They also cap the
    // lower bounds of the two clamps below, so that a lower bound cannot exceed its upper one.
    const double most_w = std::max(W - 2 * m.pad, 280.0);
    const double most_h = std::max(H - 2 * nav - 4 * m.pad, 240.0);
    const double panel_w = engine::clamp_safe(W * (m.compact ? 0.72 : 0.52),
                                              std::min(320.0, most_w), std::min(680.0, most_w));
    const double panel_h = engine::clamp_safe(H * (m.compact ? 0.62 : 0.54),
                                              std::min(270.0, most_h), std::min(520.0, most_h));
    m.category_panel = {(W - panel_w) / 2, (H - panel_h) / 2, panel_w, panel_h};

    const double top = m.pad + nav + (m.compact ? 6 : 10);
    // What remains under `top` once the lower navigation row and its padding are taken off. At
    // 1280x720 that is 720 - 82 - (54 + 36) = 548.
    const double book_h = H - top - (nav + m.pad * (m.compact ? 1.35 : 2));
    m.book_panel = {m.pad, top, W - 2 * m.pad, book_h};

    const double B_h = m.book_panel.size.y;
    // The level follows the height left to the book, not the window's: under 455 is tiny, under
    // 520 dense. A compact window is dense whatever its book height, and tiny implies dense, so
    // the tests on `dense` below cover both.
    const bool tiny = B_h < 455;
    const bool dense = m.compact || B_h < 520 || tiny;
    m.level = tiny ? MetricsLevel::Tiny : dense ? MetricsLevel::Dense : MetricsLevel::Normal;
    m.category_margin = dense ? 12 : 24;
    m.book_margin = dense ? 14 : 28;
    m.page_gap = dense ? 10 : 24;
    m.item_gap = dense ? 8 : 12;
    m.grid_gap = dense ? 10 : 14;
    m.button_gap = dense ? 8 : 10;
    m.button_min_height = dense ? 42 : 54;
    m.button_font = dense ? 16 : 20;
    m.message_font = dense ? 16 : 20;
    m.title_font = tiny ? 23 : dense ? 26 : 34;
    m.title_min_height = tiny ? 42 : dense ? 52 : 76;
    m.characteristics_font = tiny ? 15 : dense ? 17 : 20;
    m.meta_font = tiny ? 13 : dense ? 15 : 18;
    m.meta_min_height = tiny ? 28 : dense ? 34 : 48;
    m.picture_min_height = tiny ? 150 : dense ? 190 : 300;
    m.missing_font = dense ? 16 : 24;
    m.missing_min_height = dense ? 24 : 40;

    m.content = std::max(m.book_panel.size.x - 2 * m.book_margin - m.page_gap, 1.0);
    m.page_max = std::max((m.content - m.page_gap) * 0.48, 140.0);
    // About a third of the content, held between 235 and 380, with both bounds cut to page_max so
    // that the range stays valid in a narrow book.
    m.page_min = engine::clamp_safe(m.content * 0.34, std::min(235.0, m.page_max),
                                    std::min(380.0, m.page_max));
    // Ten less than the page, but not under 220 unless the page itself is narrower: 380 gives 370,
    // 225 gives 220, and 200 gives 200.
    m.text_width = std::max(m.page_min - 10, std::min(220.0, m.page_min));
    m.picture_min_width = std::min(360.0, std::max(220.0, m.page_min));

    // With no category yet there is still one column, which keeps the divisions by the column
    // count valid.
    m.columns = W < 420 ? 1 : std::min(std::max(category_count, 1), 3);
    m.grid_side = engine::clamp_safe(W * (m.compact ? 0.24 : 0.14), 96.0, dense ? 156.0 : 184.0);
    // A tablet held upright is looked at from further away: the chooser fills the height
    // with larger pictures and every text is at least 20 px.
    if (H >= 1000 && H > W) {
        m.tall = true;
        // Two columns of large pictures, the rows taking the height.
        m.columns = std::min(std::max(category_count, 1), 2);
        // Division rounded up: five categories in two columns need (5 + 1) / 2 = 3 rows.
        const int rows = (std::max(category_count, 1) + m.columns - 1) / m.columns;
        const double inner_w = W - 2 * m.pad - 2 * m.category_margin;
        // message_font is raised to 22 only further down, so the raised size is used here already;
        // otherwise the panel would be too short for the message that layout() places.
        const double message_h = 3.2 * std::max(m.message_font, 22);
        // The largest square that the width allows, up to 300. On 800x1280 the inner width is 752,
        // so two columns could have 371 each and are cut to 300.
        m.grid_side =
            engine::clamp_safe((inner_w - m.grid_gap * (m.columns - 1)) / m.columns, 96.0, 300.0);
        const double fit_h =
            (most_h - 2 * m.category_margin - message_h - m.grid_gap * (rows - 1)) / rows;
        // The rows must also fit the height, but a button does not go under 96; rows that are then
        // too high are left to the scrolling in layout().
        m.grid_side = std::max(96.0, std::min(m.grid_side, fit_h));
        // On 800x1280 with five categories: 3 * 300 + 20 of gaps + 24 of margins + 70.4 of message
        // = 1014.4, under the limit of 1112, so the panel is centred at y 132.8.
        const double tall_h = std::min(most_h, rows * m.grid_side + m.grid_gap * (rows - 1) +
                                                   2 * m.category_margin + message_h);
        m.category_panel = {m.pad, (H - tall_h) / 2, W - 2 * m.pad, tall_h};
        m.button_font = std::max(m.button_font, 22);
        m.message_font = std::max(m.message_font, 22);
        m.title_font = std::max(m.title_font, 38);
        m.characteristics_font = std::max(m.characteristics_font, 22);
        m.meta_font = std::max(m.meta_font, 20);
        m.missing_font = std::max(m.missing_font, 22);
        m.button_min_height = std::max(m.button_min_height, 60.0);
    }
    // A phone held sideways: the chooser beside the back button, the whole height.
    if (W > H && H < 480) {
        m.sideways = true;
        // On 800x360 the back button is 144 wide, so the panel starts at 12 + 144 + 12 = 168 and
        // is 620 wide and 336 high.
        const double left = m.pad + std::max(nav_w, TOUCH_SIDE) + m.pad;
        m.category_panel = {left, m.pad, std::max(W - left - m.pad, 1.0), H - 2 * m.pad};
    }
    // Worked out last, because the tall case may have changed grid_side. The 28 is ICON_INSET on
    // both sides.
    m.icon_side = std::max(1.0, m.grid_side - 28);
    return m;
}

Decouvrir::Decouvrir() : engine::Control("Decouvrir") {}

Decouvrir::~Decouvrir() = default;

bool Decouvrir::set_value(const std::string& key, const engine::Variant& value) {
    // A key that the table takes stops here; other keys go on to the base control.
    if (DECOUVRIR_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

// The order matters: build() makes the widgets that layout() and apply_texts() write to, and
// start() comes last because it opens a view on top of them.
void Decouvrir::_ready() {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    build();
    layout();
    if (auto* loc = localization_service(get_tree())) {
        // apply_texts() renews the fixed labels, but titles, page texts and messages are written
        // by the views, so the view on show is filled again too. The page index is kept.
        loc->locale_changed.connect(this, [this](const std::string&) {
            apply_texts();
            if (mode_ == DecouvrirMode::Book)
                show_page();
            else
                show_grid();
        });
    }
    apply_texts();
    start();
}

// A size change that comes before build() does no harm, as layout() returns while back_ is null.
void Decouvrir::_size_changed() {
    layout();
}

// Makes the grid view and the three navigation buttons. The category buttons come later from
// show_grid(), and the book from build_book().
void Decouvrir::build() {
    backdrop_ = add_new_child<engine::ColorRect>("Backdrop", BACKDROP);
    backdrop_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);

    category_panel_ = add_new_child<engine::Panel>("CategoryPanel");
    category_panel_->add_theme_stylebox_override("panel", ui::flat_box(PANEL, PAGE_BORDER, 2.0));
    // On a narrow phone the single column of buttons scrolls rather than shrinking them.
    category_scroll_ = category_panel_->add_new_child<engine::ScrollContainer>("CategoryScroll");
    category_scroll_->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    // A plain control that does not arrange its children: layout() computes the place of the
    // buttons, which lets it centre an incomplete last row.
    category_grid_ = category_scroll_->add_new_child<engine::Control>("CategoryGrid");
    message_ = add_label(*category_panel_, "Message", ui::SOFT_INK);
    message_->set_horizontal_alignment(engine::HAlign::Center);

    back_ = add_button(*this, "Back");
    back_->pressed.connect(this, &Decouvrir::go_back);
    previous_ = add_button(*this, "Previous");
    IconButtonArt::attach(*previous_, IconButtonArt::ARROW_LEFT);
    previous_->pressed.connect(this, &Decouvrir::previous_page);
    next_ = add_button(*this, "Next");
    IconButtonArt::attach(*next_, IconButtonArt::ARROW_RIGHT);
    next_->pressed.connect(this, &Decouvrir::next_page);
    previous_->set_visible(false);
    next_->set_visible(false);
}

// Runs its body once, at the first opened book; later calls return at once and the same widgets
// are filled again.
void Decouvrir::build_book() {
    if (book_) return;
    book_ = add_new_child<engine::Panel>("BookPanel");
    book_->add_theme_stylebox_override("panel", ui::flat_box(PANEL, PAGE_BORDER, 2.0));
    // Index 1 puts the book right after the backdrop and before the category panel and the
    // navigation buttons, which were added earlier.
    move_child(book_, 1);
    text_page_ = book_->add_new_child<engine::Panel>("TextPage");
    picture_page_ = book_->add_new_child<engine::Panel>("PicturePage");
    for (engine::Panel* page : {text_page_, picture_page_})
        page->add_theme_stylebox_override("panel", ui::flat_box(PAPER, PAGE_BORDER, 2.0));
    title_ = add_label(*text_page_, "Title", ui::INK);
    title_->set_horizontal_alignment(engine::HAlign::Center);
    scroll_ = text_page_->add_new_child<engine::ScrollContainer>("CharacteristicsScroll");
    scroll_->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    body_ = add_label(*scroll_, "Characteristics", ui::INK);
    body_->set_vertical_alignment(engine::VAlign::Top);
    meta_ = add_label(*text_page_, "Meta", ui::SOFT_INK);
    meta_->set_horizontal_alignment(engine::HAlign::Center);
    picture_ = picture_page_->add_new_child<engine::TextureRect>("Picture");
    picture_->set_expand_mode(engine::ExpandMode::IgnoreSize);
    picture_->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    no_picture_ = add_label(*picture_page_, "NoPicture", ui::SOFT_INK);
    no_picture_->set_horizontal_alignment(engine::HAlign::Center);
    listen_ = add_button(*picture_page_, "Listen");
    listen_->pressed.connect(this, &Decouvrir::play_sound);
    draw_ = add_button(*picture_page_, "Draw");
    draw_->pressed.connect(this, [this] {
        if (!pages_.empty()) open_coloring(current_page());
    });
    // Earlier calls of both methods stopped at their book_ test, so the new widgets have neither
    // texts nor sizes until this point.
    apply_texts();
    layout();
}

// Can be called again at any time after build(): it works everything out anew from the window
// size, the number of category buttons and which of the listen and draw buttons are visible.
// Whoever changes one of these must call it afterwards.
void Decouvrir::layout() {
    if (!back_) return;
    const engine::Vector2 size = get_size();
    metrics_ = compute_metrics(size, int(categories_.size()));
    const DecouvrirMetrics& m = metrics_;
    const double W = size.x, H = size.y;
    // The navigation row keeps a finger's height; the book gives up what that takes.
    const double nav_h = std::max(m.nav_size.y, TOUCH_SIDE);
    // compute_metrics() may give a row lower than a finger. At 1280x720 it gives 54, so `extra` is
    // 10: the book moves down by 10 and loses 20 in height, from 548 to 528.
    const double extra = nav_h - m.nav_size.y;
    place(back_, m.pad, m.pad, m.nav_size.x, nav_h);
    place(previous_, m.pad, H - nav_h - m.pad, m.nav_size.x, nav_h);
    place(next_, W - m.nav_size.x - m.pad, H - nav_h - m.pad, m.nav_size.x, nav_h);
    for (engine::Button* b : {back_, previous_, next_}) set_font(b, m.button_font);

    // Grid: centred rows of square buttons inside the panel, the message under them. The
    // panel grows to hold the rows when it can and scrolls them when it cannot.
    const engine::Rect2 p = m.category_panel;
    const int count = int(category_buttons_.size());
    const int columns = std::max(1, m.columns);
    // Rounded up, and at least one even for an empty grid, because fit_h divides by it.
    const int rows = std::max(1, (count + columns - 1) / columns);
    const double inner_w = p.size.x - 2 * m.category_margin;
    const double message_h = m.message_font * 3.2;
    // The panel may grow until it nears the two navigation rows. Held sideways, it stands beside
    // the back button and already has its full height.
    const double most_h =
        m.sideways ? p.size.y : std::max(p.size.y, H - 2 * (m.pad + nav_h) - 2 * m.pad);
    // Buttons shrink to fit the rows in, down to the smallest grid side, then scroll.
    const double fit_h =
        (most_h - 2 * m.category_margin - message_h - (rows - 1) * m.grid_gap) / rows;
    // The smallest of the wished side, the share of the width and the share of the height. The
    // floor is 96, or grid_side if that were smaller, so a low window makes the grid scroll
    // instead of giving buttons too small to hit.
    const double cell =
        std::max(std::min({m.grid_side, (inner_w - (columns - 1) * m.grid_gap) / columns, fit_h}),
                 std::min(MIN_GRID_SIDE, m.grid_side));
    const double grid_h = rows * cell + (rows - 1) * m.grid_gap;
    // With six categories at 1280x720 the cell is 179.2, so two rows take 372.4; with 64 of
    // message and 48 of margins the panel becomes 484.4, between its 388.8 and the limit of 520.
    const double panel_h =
        engine::clamp_safe(grid_h + message_h + 2 * m.category_margin, p.size.y, most_h);
    place(category_panel_, p.position.x, m.sideways ? p.position.y : (H - panel_h) / 2, p.size.x,
          panel_h);
    const double area_h = panel_h - 2 * m.category_margin - message_h;
    place(category_scroll_, m.category_margin, m.category_margin, inner_w, area_h);
    // The full height of the rows, which may exceed area_h; that excess is what the scroll
    // container scrolls.
    category_grid_->set_custom_minimum_size({inner_w, grid_h});
    // Centres the rows when there is room to spare. When they overflow it stays at zero, or the
    // first row would start above the reachable area.
    const double grid_top = std::max(0.0, (area_h - grid_h) / 2);
    for (int i = 0; i < count; ++i) {
        const int col = i % columns, row = i / columns;
        // The last row may be shorter and is centred by its own width: five buttons in three
        // columns give rows of three and two.
        const int in_row = std::min(columns, count - row * columns);
        const double row_w = in_row * cell + (in_row - 1) * m.grid_gap;
        // The list holds references that can turn null once a button is gone, so its place is
        // skipped.
        engine::Button* b = category_buttons_[size_t(i)].get();
        if (!b) continue;
        place(b, (inner_w - row_w) / 2 + col * (cell + m.grid_gap),
              grid_top + row * (cell + m.grid_gap), cell, cell);
        if (auto* icon = b->get_node_as<engine::TextureRect>("CategoryIcon"))
            place(icon, ICON_INSET, ICON_INSET, cell - 2 * ICON_INSET, cell - 2 * ICON_INSET);
    }
    set_font(message_, m.message_font);
    place(message_, m.category_margin, panel_h - m.category_margin - message_h, inner_w, message_h);

    if (!book_) return;
    const engine::Rect2 b{m.book_panel.position.x, m.book_panel.position.y + extra,
                          m.book_panel.size.x, m.book_panel.size.y - 2 * extra};
    place(book_, b.position.x, b.position.y, b.size.x, b.size.y);
    const double in_w = b.size.x - 2 * m.book_margin, in_h = b.size.y - 2 * m.book_margin;
    // Side by side when the book is wide; on a tall phone the picture sits above the text.
    const bool stacked = b.size.y > b.size.x * 1.1;
    engine::Rect2 text_r, picture_r;
    if (stacked) {
        // The picture gets 48 percent of the height left after the gap, and the text page under it
        // takes the rest.
        const double pic_h = (in_h - m.page_gap) * 0.48;
        picture_r = {m.book_margin, m.book_margin, in_w, pic_h};
        text_r = {m.book_margin, m.book_margin + pic_h + m.page_gap, in_w,
                  in_h - pic_h - m.page_gap};
    } else {
        const double page_w = (in_w - m.page_gap) / 2;
        text_r = {m.book_margin, m.book_margin, page_w, in_h};
        picture_r = {m.book_margin + page_w + m.page_gap, m.book_margin, page_w, in_h};
    }
    place(text_page_, text_r.position.x, text_r.position.y, text_r.size.x, text_r.size.y);
    place(picture_page_, picture_r.position.x, picture_r.position.y, picture_r.size.x,
          picture_r.size.y);

    const double gap = m.item_gap, tw = text_r.size.x - 2 * gap;
    set_font(title_, m.title_font);
    set_font(body_, m.characteristics_font);
    set_font(meta_, m.meta_font);
    set_font(no_picture_, m.missing_font);
    const double title_h = std::max(m.title_min_height, m.title_font * 2.4);
    const double meta_h = std::max(m.meta_min_height, m.meta_font * 2.6);
    place(title_, gap, gap, tw, title_h);
    place(meta_, gap, text_r.size.y - gap - meta_h, tw, meta_h);
    // Fills what lies between title and meta line. The four gaps are above the title, under it,
    // above the meta line and under that.
    place(scroll_, gap, gap * 2 + title_h, tw, text_r.size.y - 4 * gap - title_h - meta_h);
    body_->set_custom_minimum_size({std::max(1.0, tw - 16), 0});

    const double button_h = std::max(m.button_min_height, TOUCH_SIDE);
    const double pw = picture_r.size.x - 2 * gap;
    // Three gaps: above the picture, between picture and buttons, and under the buttons.
    const double pic_h = picture_r.size.y - 3 * gap - button_h;
    place(picture_, gap, gap, pw, pic_h);
    // Same rectangle as the picture, since show_picture() shows one or the other.
    place(no_picture_, gap, gap, pw, pic_h);
    // The two buttons share the row; alone, one takes the whole of it.
    const bool both = listen_->is_visible() && draw_->is_visible();
    // Both buttons get the full width when they are not shown together; the hidden one may then
    // overlap the visible one without being seen.
    const double bw = both ? (pw - m.button_gap) / 2 : pw;
    const double by = picture_r.size.y - gap - button_h;
    place(listen_, gap, by, bw, button_h);
    place(draw_, both ? gap + bw + m.button_gap : gap, by, bw, button_h);
    for (engine::Button* button : {listen_, draw_}) set_font(button, m.button_font);
}

// Renews the texts that do not depend on the page. It also runs from build_book(), so it must not
// rely on a page being open.
void Decouvrir::apply_texts() {
    const engine::SceneTree* tree = get_tree();
    back_->set_text(loc_text(tree, "common.back", "Retour"));
    previous_->set_tooltip_text(loc_text(tree, "discover.previous_page", "Page précédente"));
    next_->set_tooltip_text(loc_text(tree, "discover.next_page", "Page suivante"));
    // The button keeps the raw category name as meta data, because its tooltip is already
    // translated and could not serve to look up another language.
    for (const auto& ref : category_buttons_)
        if (engine::Button* button = ref.get())
            button->set_tooltip_text(display_name(button->get_meta("category_name").as_string()));
    if (!book_) return;
    listen_->set_text(loc_text(tree, "discover.listen", "Écouter"));
    draw_->set_text(loc_text(tree, "common.draw", "Dessiner"));
    no_picture_->set_text(loc_text(tree, "discover.image_coming", "Image à venir"));
}

std::string Decouvrir::display_name(const std::string& category) const {
    return loc_text(get_tree(), ContentRegistry::category_translation_key(category),
                    ContentRegistry::category_title(category));
}

// The back scene comes from the settings, unless a value stored on the tree replaces it or,
// failing that, the navigation context names an origin. Then a stored category opens the book at
// its page; without one, or when it has no pages, the grid is shown.
void Decouvrir::start() {
    engine::SceneTree* tree = get_tree();
    back_scene_path_ = settings.back_scene_path;
    const std::string stored_back = meta_text(tree, return_state_keys::BACK_SCENE);
    if (!stored_back.empty()) {
        back_scene_path_ = stored_back;
        // Used once: left in place, it would also decide the back scene of a later visit. The tree
        // cannot be null here, since meta_text() would have given an empty string.
        tree->remove_meta(return_state_keys::BACK_SCENE);
    } else if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        const std::string origin = engine::trim(nav->return_scene_path);
        // An origin equal to this very scene is ignored, or Back would open the book again instead
        // of leaving it.
        if (!origin.empty() && origin != scene_paths::DISCOVER) back_scene_path_ = origin;
    }
    const std::string category = meta_text(tree, return_state_keys::CATEGORY);
    if (category.empty()) {
        show_grid();
        return;
    }
    const int64_t index = tree->get_meta(return_state_keys::INDEX).as_int(0);
    // Both keys go before the pages are looked up, so a category without pages is not tried again
    // at the next visit.
    tree->remove_meta(return_state_keys::CATEGORY);
    tree->remove_meta(return_state_keys::INDEX);
    category_ = category;
    pages_ = DiscoverLibrary::profiles_for_category(category);
    if (pages_.empty()) {
        show_grid();
        return;
    }
    // Clamped in 64 bits before the cast to int, so a stored index that is too large cannot wrap
    // round. Index 12 in a category of five pages opens the last one, 4.
    page_index_ = int(std::clamp<int64_t>(index, 0, int64_t(pages_.size()) - 1));
    show_book();
}

// Reads the categories again and makes the buttons anew at each call, then ends with layout(),
// which needs the finished list. It resets the message, so a caller with something to say must set
// it afterwards.
void Decouvrir::show_grid() {
    mode_ = DecouvrirMode::Grid;
    categories_ = DiscoverLibrary::categories();
    // A grid rebuilt from one of its own presses: the old buttons go at the end of the frame.
    for (const auto& ref : category_buttons_) {
        engine::Button* button = ref.get();
        if (!button) continue;
        // The old button stays in the tree until the end of the frame; renaming it leaves its name
        // free for the new button of the same category.
        button->set_name("RemovedCategory");
        button->set_visible(false);
        button->queue_free();
    }
    category_buttons_.clear();
    category_panel_->set_visible(true);
    if (book_) book_->set_visible(false);
    previous_->set_visible(false);
    next_->set_visible(false);
    if (categories_.empty()) {
        engine::log_warning(
            "Decouvrir: aucune categorie dans assets/Animaux coloriers, data/discover ou "
            "JSONLIST");
        message_->set_text(
            loc_text(get_tree(), "discover.no_categories", "Le livre est encore vide."));
        layout();
        return;
    }
    message_->set_text("");
    for (const std::string& name : categories_) {
        engine::Button* button = add_button(*category_grid_, ("Category_" + name).c_str());
        button->set_meta("category_name", name);
        button->set_tooltip_text(display_name(name));
        auto* icon = button->add_new_child<engine::TextureRect>("CategoryIcon");
        icon->set_expand_mode(engine::ExpandMode::IgnoreSize);
        icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        // Lets a press on the picture reach the button under it.
        icon->set_mouse_filter(engine::MouseFilter::Ignore);
        icon->set_texture(cached_picture(ContentRegistry::category_icon_path(name)));
        // `name` is captured by value: the loop variable refers into categories_, which the next
        // show_grid() replaces.
        button->pressed.connect(this, [this, name] { open_category(name); });
        category_buttons_.push_back(button);
    }
    layout();
}

bool Decouvrir::open_category(const std::string& name) {
    category_ = name;
    pages_ = DiscoverLibrary::profiles_for_category(name);
    page_index_ = 0;
    if (pages_.empty()) {
        DiscoverLibrary::report("Aucune fiche trouvee pour la categorie: " + name);
        // Comes before the message, which it would clear. The pressed button is freed only at the
        // end of the frame, so `name`, which may refer to the string held by its press handler,
        // can still be read below.
        show_grid();
        message_->set_text(
            fill_placeholder(loc_text(get_tree(), "discover.no_profiles_for_category",
                                      "Aucune fiche trouvée pour {category}."),
                             "category", display_name(name)));
        return false;
    }
    show_book();
    return true;
}

void Decouvrir::show_book() {
    // Must come first, as the lines below and show_page() use the book's widgets without testing
    // them.
    build_book();
    mode_ = DecouvrirMode::Book;
    category_panel_->set_visible(false);
    book_->set_visible(true);
    previous_->set_visible(true);
    next_->set_visible(true);
    show_page();
}

void Decouvrir::next_page() {
    if (pages_.empty()) return;
    // Wraps round: after the last of five pages, (4 + 1) % 5 gives 0.
    page_index_ = (page_index_ + 1) % page_count();
    show_page();
}

void Decouvrir::previous_page() {
    if (pages_.empty()) return;
    // The page count is added first because the remainder of a negative number is negative in C++:
    // from the first of five pages, (0 - 1 + 5) % 5 gives 4.
    page_index_ = (page_index_ - 1 + page_count()) % page_count();
    show_page();
}

bool Decouvrir::change_scene(const std::string& path) {
    engine::SceneTree* tree = get_tree();
    // Tested from left to right, so the tree is not asked for a change when it is null or the path
    // is empty or does not exist. Each of these cases is reported and gives false.
    if (!tree || path.empty() || !engine::ResourceLoader::exists(path) ||
        !tree->change_scene_to_file(path)) {
        DiscoverLibrary::report("Scene introuvable: " + path);
        return false;
    }
    return true;
}

// Serves both the Back button and Escape. The book closes to the grid first; from the grid the
// screen is left, through the navigation context when its return scene is still the one chosen in
// start(), else by a direct scene change.
void Decouvrir::go_back() {
    if (mode_ == DecouvrirMode::Book) {
        show_grid();
        return;
    }
    auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME);
    if (nav && nav->return_scene_path == back_scene_path_) {
        nav->return_to_origin(back_scene_path_);
        return;
    }
    change_scene(back_scene_path_);
}

// Gives an empty dictionary when no pages are loaded, and clamps the index so that it cannot point
// outside the list.
engine::Dictionary Decouvrir::current_page() const {
    if (pages_.empty()) return {};
    return pages_[size_t(std::clamp(page_index_, 0, page_count() - 1))];
}

bool Decouvrir::is_animal_page(const engine::Dictionary& page) const {
    return DiscoverPages(get_tree()).page_category(page, category_) == ANIMAL_CATEGORY;
}

// Returns true only when the request was sent. A page without a colouring picture is reported and
// leaves the screen as it is.
bool Decouvrir::open_coloring(const engine::Dictionary& page) {
    const std::string path = DiscoverMedia::coloring_path_for_page(page, category_);
    const DiscoverPages rules(get_tree());
    if (path.empty()) {
        DiscoverLibrary::report("Aucun coloriage associe a " + rules.debug_name(page));
        return false;
    }
    const bool animal = is_animal_page(page);
    DrawingRequest request;
    request.image_path = path;
    request.item = page;
    request.has_item = true;
    // The id travels with animal pages only; for other categories it is removed from the item and
    // animal_id is not set.
    if (!animal) request.item.erase("id");
    if (animal) request.animal_id = engine::trim(page.get("id").as_string());
    request.return_scene_path = scene_paths::DISCOVER;
    engine::SceneTree* tree = get_tree();
    // Taken before the trip starts: the scene change may end this screen.
    const std::string back = back_scene_path_, category = category_;
    const int index = page_index_;
    // The start values are written only once the trip is under way: a book reopened later
    // from elsewhere must not jump to this page or take this back scene.
    if (send_drawing_request(tree, request, "Decouvrir") != DrawingRequestResult::Sent)
        return false;
    // start() reads and removes these three keys when the book opens again, which brings the child
    // back to the same page and keeps the first back scene.
    tree->set_meta(return_state_keys::BACK_SCENE, back);
    tree->set_meta(return_state_keys::CATEGORY, category);
    tree->set_meta(return_state_keys::INDEX, index);
    return true;
}

// Fills the book from the current page. It needs build_book() to have run; with no pages it
// changes nothing.
void Decouvrir::show_page() {
    if (pages_.empty()) return;
    page_index_ = std::clamp(page_index_, 0, page_count() - 1);
    const engine::Dictionary& page = pages_[size_t(page_index_)];
    const DiscoverPages rules(get_tree());
    title_->set_text(rules.title(page, category_));
    meta_->set_text(rules.meta(page, category_));
    show_picture(page);
    // Sets sound_path_, which decides further down whether the listen button is shown.
    prepare_sound(page);
    body_->set_text(rules.has_text_page(page, category_)
                        ? rules.characteristics(page)
                        : loc_text(get_tree(), "discover.page_text_missing",
                                   "Le texte de cette page reste à trouver."));
    scroll_->set_v_scroll(0);
    coloring_path_ = DiscoverMedia::coloring_path_for_page(page, category_);
    // Noted before the change, so that layout() runs only when a button of the row has appeared or
    // gone.
    const bool draw_before = draw_->is_visible(), listen_before = listen_->is_visible();
    draw_->set_visible(!coloring_path_.empty());
    draw_->set_text(loc_text(get_tree(), "common.draw", "Dessiner"));
    listen_->set_visible(!sound_path_.empty());
    // With a single page, turning would lead back to the same one.
    const bool single = pages_.size() < 2;
    previous_->set_disabled(single);
    next_->set_disabled(single);
    // The button row shares its width between the buttons on show.
    if (draw_before != draw_->is_visible() || listen_before != listen_->is_visible()) layout();
}

void Decouvrir::show_picture(const engine::Dictionary& page) {
    no_picture_->set_text(loc_text(get_tree(), "discover.image_coming", "Image à venir"));
    // An "image" entry wins as soon as it exists, even when empty; "image_main" is read only when
    // the key is missing. An empty name shows the placeholder without a report, whereas a name
    // that leads to no file is reported.
    const std::string name = engine::trim(page.has("image") ? page.get("image").as_string()
                                                            : page.get("image_main").as_string());
    const std::string path = DiscoverMedia::resolve_image_path(
        name, DiscoverPages(get_tree()).page_category(page, category_));
    TextureRef texture;
    const DiscoverPages rules(get_tree());
    if (path.empty()) {
        if (!name.empty())
            DiscoverLibrary::report("Image introuvable pour " + rules.debug_name(page) + ": " +
                                    name);
    } else {
        texture = cached_picture(path);
        if (!texture)
            DiscoverLibrary::report("Image non chargee pour " + rules.debug_name(page) + ": " +
                                    path);
    }
    picture_->set_texture(texture);
    // The texture alone decides, so exactly one of picture and placeholder is visible, also after
    // a failed load.
    picture_->set_visible(texture != nullptr);
    no_picture_->set_visible(texture == nullptr);
}

void Decouvrir::prepare_sound(const engine::Dictionary& page) {
    // Cleared first, so that an early return below leaves no sound from the page shown before.
    sound_path_.clear();
    const DiscoverPages rules(get_tree());
    const std::string file = rules.sound_file(page);
    if (file.empty()) return;
    const std::string category = rules.page_category(page, category_);
    if (category == ANIMAL_CATEGORY) {
        // The sound folders are searched once and the answer is kept for the life of this screen,
        // which also limits the warning to one. Categories other than animals skip this test.
        if (!sound_checked_) {
            sound_checked_ = true;
            sounds_available_ = DiscoverMedia::dir_has_files_with_extensions(
                DiscoverMedia::sound_roots(ANIMAL_CATEGORY), {"wav", "ogg", "mp3"});
            if (!sounds_available_)
                engine::log_plain(
                    "WARNING: Aucun fichier son animal trouve dans assets/sounds; bouton son "
                    "desactive.");
        }
        if (!sounds_available_) return;
    }
    sound_path_ = DiscoverMedia::resolve_sound_path(file, category);
    if (sound_path_.empty())
        DiscoverLibrary::report("Son introuvable pour " + rules.debug_name(page) + ": " + file);
}

void Decouvrir::play_sound() {
    if (sound_path_.empty()) {
        DiscoverLibrary::report("Aucun son disponible pour cette fiche.");
        return;
    }
    std::shared_ptr<engine::AudioStream> stream;
    // A missing or empty file leaves the stream null and ends in the report below. The bytes are
    // moved, so `bytes` must not be used after this.
    if (auto bytes = engine::files().read_bytes(sound_path_); bytes && !bytes->empty())
        stream = engine::AudioStreamFile::load_from_bytes(std::move(*bytes), sound_path_);
    if (!stream) {
        DiscoverLibrary::report("Son non charge: " + sound_path_);
        return;
    }
    // Made at the first sound and kept as a member, so the player outlives this call. Stopping it
    // before the new stream is set makes a second press start from the beginning.
    if (!sound_player_) sound_player_ = std::make_unique<engine::AudioStreamPlayer>();
    sound_player_->stop();
    sound_player_->set_stream(stream);
    sound_player_->play();
}

// Keeps up to PICTURE_CACHE_LIMIT textures by trimmed path and drops the least recently used ones
// beyond that. An empty path gives null and takes no entry.
TextureRef Decouvrir::cached_picture(const std::string& raw) {
    const std::string path = engine::trim(raw);
    if (path.empty()) return nullptr;
    CachedPicture& entry = [&]() -> CachedPicture& {
        auto it = pictures_.find(path);
        if (it != pictures_.end()) return it->second;
        // The entry is stored whatever the load gives, so a picture that failed stays null and is
        // not loaded again until its entry is dropped.
        CachedPicture& fresh = pictures_[path];
        fresh.texture = PelkoTextureCache::texture(path, PICTURE_CACHE_LIMIT, PICTURE_MAX_SIDE);
        return fresh;
    }();
    // A growing counter serves as the time of use, so the entry just asked for has the highest
    // value and is the last to be dropped.
    entry.used = ++picture_clock_;
    // Copied before the loop, since erasing entries could otherwise end the one that `entry`
    // refers to.
    TextureRef answer = entry.texture;
    while (pictures_.size() > size_t(PICTURE_CACHE_LIMIT)) {
        // With use values 3, 7 and 9 the entry marked 3 goes. The search walks the whole cache,
        // once per dropped entry.
        auto oldest = std::min_element(pictures_.begin(), pictures_.end(), [](auto& a, auto& b) {
            return a.second.used < b.second.used;
        });
        pictures_.erase(oldest);
    }
    return answer;
}

void Decouvrir::_unhandled_input(const engine::InputEvent& event) {
    if (event.kind() != engine::InputEvent::Kind::Key) return;
    // The cast is valid only because other kinds of event have returned above.
    const auto& key = static_cast<const engine::InputEventKey&>(event);
    // Releases and automatic repeats are ignored, so holding an arrow key down turns one page.
    if (!key.pressed || key.echo) return;
    const bool book = mode_ == DecouvrirMode::Book;
    // Taken as handled until the last branch says otherwise. Arrows and space count only in the
    // book; in the grid they stay unhandled for others to use.
    bool handled = true;
    if (key.keycode == SDLK_ESCAPE)
        go_back();
    else if (book && key.keycode == SDLK_LEFT)
        previous_page();
    else if (book && (key.keycode == SDLK_RIGHT || key.keycode == SDLK_SPACE))
        next_page();
    else
        handled = false;
    if (handled)
        if (engine::Viewport* vp = get_viewport()) vp->set_input_as_handled();
}

}  // namespace pelko::decouvrir
