/*
 * Turns a viewport size and a card count into panel, grid, card and caption measures, as pure
 * arithmetic with no shared state. The panel comes first, its content width picks the columns, and
 * the height left over then sets the card size that picture and caption divide. Text sizes and the
 * title row are worked out separately, the former from the finished layout's tall flag.
 */
#include "game/app/home_layout.h"

#include <algorithm>
#include <cmath>

namespace pelko {

using engine::clamp_safe;

HomeLayout compute_home_layout(engine::Vector2 view, int cards, bool world_button,
                               const HomeLayoutSettings& settings) {
    HomeLayout out;
    out.tall = view.y >= settings.tall_from_height && view.y > view.x;
    HomeLayoutSettings s = settings;
    // The tall values overwrite a local copy, so the arithmetic below serves both window shapes
    // and the caller's settings stay untouched.
    if (out.tall) {
        s.panel_height_room = s.tall_panel_room;
        s.panel_max_height = s.tall_panel_max_height;
        s.reserved_height += s.tall_reserved_extra;
        // No real content width reaches this, which leaves three columns as the most a tall window
        // gets.
        s.four_columns_from = 1e9;
        s.card_max_width = s.tall_card_max_width;
        s.card_max_height = s.tall_card_max_height;
        s.picture_max_width = s.tall_picture_max_width;
        s.picture_max_height = s.tall_picture_max_height;
        s.caption_max_height = s.tall_caption_max_height;
        s.caption_font = s.caption_small_font = s.tall_caption_font;
    }
    // With the default settings a width of 1280 gives 1075.2, cut to 920, while 400 gives 336. At
    // 300 the minimum of 320 wins and the panel's x becomes -10.
    const double w =
        std::min(clamp_safe(s.panel_width_share * view.x, s.panel_min_width, s.panel_max_width),
                 std::max(s.panel_min_width, view.x - s.panel_side_room));
    // A height of 600 gives 564. At 400 the clamp alone would say 480, so the short-viewport limit
    // takes over with 400 - 16 = 384.
    const double h =
        std::min(clamp_safe(view.y - s.panel_height_room, s.panel_min_height, s.panel_max_height),
                 std::max(s.panel_floor_height, view.y - s.panel_short_room));
    out.panel_size = {w, h};
    out.panel_position = {(view.x - w) / 2.0, (view.y - h) / 2.0};
    const double content = w - s.panel_inner_margins;
    out.columns = content >= s.four_columns_from ? 4 : content >= s.three_columns_from ? 3 : 2;
    if (cards <= 0) return out;
    // Rounds up, so 10 cards in 4 columns need 3 rows. The return above also keeps zero rows out
    // of the division by out.rows.
    out.rows = (cards + out.columns - 1) / out.columns;
    const double reserved = s.reserved_height + (world_button ? s.world_button_height : 0.0);
    const double room_h = h - reserved - s.grid_gap * (out.rows - 1);
    double card_w = 0.0, card_h = 0.0, caption_floor = 0.0;
    bool narrow = false;
    auto size_cards = [&](double grid_width) {
        card_w = clamp_safe((grid_width - s.grid_gap * (out.columns - 1)) / out.columns,
                            s.card_min_width, s.card_max_width);
        narrow = card_w < s.two_line_caption_below;
        caption_floor = narrow ? s.two_line_caption_height : s.caption_min_height;
        card_h = std::max(clamp_safe(room_h / out.rows, s.card_min_height, s.card_max_height),
                          s.picture_min_height + caption_floor + s.caption_room);
    };
    size_cards(content);
    // Narrower cards never get shorter, so a grid that scrolls still scrolls after this.
    out.grid_scrolls = card_h * out.rows > room_h + 0.5;
    // The scroll flag is kept from the first pass. With a content width of 292 and two columns,
    // the cards go from 140 to 131 wide.
    if (out.grid_scrolls) size_cards(content - s.scroll_bar_room);
    out.card_size = {card_w, card_h};
    out.picture_size = {
        clamp_safe(card_w - s.picture_width_room, s.picture_min_width, s.picture_max_width),
        clamp_safe(card_h - s.picture_height_room, s.picture_min_height, s.picture_max_height)};
    out.caption_height = clamp_safe(card_h - out.picture_size.y - s.caption_room, caption_floor,
                                    std::max(caption_floor, s.caption_max_height));
    out.caption_font_size =
        narrow || card_h < s.small_card_height ? s.caption_small_font : s.caption_font;
    return out;
}

int home_font_size(const HomeLayout& layout, int designed, const HomeLayoutSettings& s) {
    if (!layout.tall) return designed;
    // A designed 17 becomes 22, while 14 would become 18 and is raised to 20.
    return std::max(s.tall_least_font, int(std::lround(designed * s.tall_text_scale)));
}

TitleRowLayout arrange_title_row(double content_width, double title_width,
                                 const HomeLayoutSettings& s) {
    TitleRowLayout out;
    // For a content width of 876, a title of 500 leaves 360 and the button takes its full 280; a
    // title of 620 leaves 240, which it shrinks to; a title of 650 leaves 210, under the least
    // 220, so the row stacks.
    const double beside = content_width - title_width - s.title_row_gap;
    if (beside >= s.world_button_min_width) {
        out.world_width = std::min(s.world_button_width, beside);
        return out;
    }
    out.stacked = true;
    out.world_width = std::max(0.0, std::min(s.world_button_width, content_width));
    return out;
}

}  // namespace pelko
