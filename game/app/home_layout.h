#pragma once
// The home screen's adaptive layout as plain arithmetic: the centred panel, the column count
// and the card sizes, from the viewport's size. Kept apart from the screen so that it is
// checked without a window.
#include "engine/core/math.h"

namespace pelko {

/// Tuning of the home layout (pixels).
struct HomeLayoutSettings {
    /// Share of the viewport width the panel aims for.
    double panel_width_share = 0.84;
    double panel_min_width = 320.0;
    double panel_max_width = 920.0;
    /// Room kept beside the panel when the viewport is narrow.
    double panel_side_room = 24.0;
    /// Room kept above and below the panel in the height clamp.
    double panel_height_room = 36.0;
    double panel_min_height = 480.0;
    double panel_max_height = 760.0;
    /// Floor of the panel height on short viewports.
    double panel_floor_height = 360.0;
    /// Room kept above and below the panel on short viewports.
    double panel_short_room = 16.0;
    /// The panel's horizontal inner margins, both sides together.
    double panel_inner_margins = 44.0;
    /// Gap between neighbouring cards, across and down.
    double grid_gap = 12.0;
    /// Width kept free of cards when the grid scrolls: its thin bar is drawn over the right
    /// edge of the scroll area, and the grid is centred, so both sides give up half.
    double scroll_bar_room = 18.0;
    /// Content widths from which the grid has 4 and 3 columns.
    double four_columns_from = 560.0;
    double three_columns_from = 420.0;
    double card_min_width = 110.0, card_max_width = 190.0;
    /// Tall enough for a 72 px picture over its caption: a child recognises a game by its
    /// picture, so below this height the grid scrolls instead of shrinking the pictures.
    double card_min_height = 124.0, card_max_height = 164.0;
    /// Height of the panel that is not cards (title area, margins, settings row).
    double reserved_height = 208.0;
    /// Extra height reserved for the world button when it is shown.
    double world_button_height = 58.0;
    double picture_min_width = 64.0, picture_max_width = 126.0;
    double picture_min_height = 72.0, picture_max_height = 104.0;
    /// Card width minus picture width, and card height minus picture height: the picture
    /// takes the room first, the caption keeps what is left above its floor.
    double picture_width_room = 48.0, picture_height_room = 52.0;
    double caption_min_height = 26.0, caption_max_height = 42.0;
    /// Card height minus picture height minus caption height (the card's insets and spacing).
    double caption_room = 20.0;
    /// Caption font sizes below and from the small-card height.
    int caption_small_font = 15, caption_font = 17;
    double small_card_height = 110.0;
    /// Below this card width a caption may take two lines: the card grows to hold them under
    /// a full-size picture, in the smaller caption font.
    double two_line_caption_below = 150.0;
    double two_line_caption_height = 40.0;
    /// The world button's width beside the title, and the least it may shrink to before the
    /// title row stacks.
    double world_button_width = 280.0, world_button_min_width = 220.0;
    /// Gap between the title column and the world button.
    double title_row_gap = 16.0;
    /// A tall window (a tablet held upright) is looked at from further away: from this
    /// height, in a window taller than wide, the panel takes nearly the whole height, the
    /// grid has at most three columns of larger cards and the texts grow by `tall_text_scale`,
    /// none below `tall_least_font`.
    double tall_from_height = 1000.0;
    double tall_panel_room = 80.0, tall_panel_max_height = 1320.0;
    double tall_reserved_extra = 64.0;
    double tall_card_max_width = 250.0, tall_card_max_height = 250.0;
    double tall_picture_max_width = 200.0, tall_picture_max_height = 160.0;
    double tall_caption_max_height = 60.0;
    int tall_caption_font = 22;
    double tall_text_scale = 1.3;
    int tall_least_font = 20;
};

/// How the title row is arranged for a content width.
struct TitleRowLayout {
    /// The world button goes under the title instead of beside it.
    bool stacked = false;
    /// The world button's minimum width.
    double world_width = 0.0;
};

/// Beside the title while both fit at their least widths; stacked, full width, otherwise.
TitleRowLayout arrange_title_row(double content_width, double title_width,
                                 const HomeLayoutSettings& settings = {});

/// The outcome of one layout pass.
struct HomeLayout {
    engine::Vector2 panel_size;
    /// Top-left corner of the centred panel (may be negative on tiny viewports).
    engine::Vector2 panel_position;
    int columns = 2;
    int rows = 0;
    engine::Vector2 card_size;
    /// The cards are taller than the room left for them: the grid scrolls, narrower by the
    /// scroll bar's room.
    bool grid_scrolls = false;
    engine::Vector2 picture_size;
    double caption_height = 0.0;
    int caption_font_size = 17;
    /// The window is tall (see `tall_from_height`): the other texts grow too.
    bool tall = false;
};

/// A text's size in this layout: as designed, or grown for a tall window.
int home_font_size(const HomeLayout& layout, int designed, const HomeLayoutSettings& settings = {});

/// Computes the layout for a viewport of `view` with `cards` shown cards; `world_button` tells
/// whether the world button takes room. With no card the card sizes stay zero.
HomeLayout compute_home_layout(engine::Vector2 view, int cards, bool world_button,
                               const HomeLayoutSettings& settings = {});

}  // namespace pelko
