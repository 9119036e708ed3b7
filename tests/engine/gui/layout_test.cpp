/*
 * Checks the exact rectangles that anchors and containers give to controls. The tests build a
 * small tree, run the layout and compare positions and sizes, which are relative to the parent
 * unless the global rectangle is asked for. Minimum sizes travel up from children to containers,
 * and the room then gets shared out on the way down. Several expected values rest on the default
 * separation of 8 px in boxes. The scroll tests add clipping, scroll limits and drawing order to
 * the plain geometry.
 */
#include <gtest/gtest.h>

#include "gui_fixture.h"

using namespace engine;

namespace {
// Makes a plain control whose size is decided by its minimum and flags alone, so the expected
// numbers do not depend on fonts or theme.
Control* fixed(Node* parent, const char* name, Vector2 min, int hflags = SizeFill,
               int vflags = SizeFill) {
    auto* c = parent->add_new_child<Control>(name);
    c->set_custom_minimum_size(min);
    c->set_h_size_flags(hflags);
    c->set_v_size_flags(vflags);
    return c;
}
}  // namespace

// In a 1280 by 720 viewport the 10 px inset leaves 1260 by 700. The centred child then sits at
// (1260 - 200) / 2 = 530 and (700 - 100) / 2 = 300, and the corner child at 1260 - 5 - 50 = 1205.
TEST(Layout, AnchorsAndOffsetsFollowTheViewport) {
    GuiFixture f;
    auto* full = f.add<Control>("Full");
    full->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 10);
    auto* centre = full->add_new_child<Control>("Centre");
    centre->set_custom_minimum_size({200, 100});
    centre->set_anchors_and_offsets_preset(LayoutPreset::Center);
    auto* corner = full->add_new_child<Control>("Corner");
    corner->set_size({50, 40});
    corner->set_anchors_and_offsets_preset(LayoutPreset::BottomRight, 5);
    f.layout();
    EXPECT_EQ(full->get_rect(), Rect2(10, 10, 1260, 700));
    EXPECT_EQ(centre->get_rect(), Rect2(530, 300, 200, 100));
    EXPECT_EQ(corner->get_rect(), Rect2(1260 - 55, 700 - 45, 50, 40));
    // No layout call follows: the rectangles must already be right for the new size. The centred
    // child is now at (780 - 200) / 2 = 290 and (1260 - 100) / 2 = 580.
    f.viewport.set_size({800, 1280});  // a portrait tablet
    EXPECT_EQ(full->get_rect(), Rect2(10, 10, 780, 1260));
    EXPECT_EQ(centre->get_rect(), Rect2(290, 580, 200, 100));
    EXPECT_EQ(corner->get_rect(), Rect2(780 - 55, 1260 - 45, 50, 40));
    // The global rectangle adds the parent's own 10 px offset.
    EXPECT_EQ(corner->get_global_rect(), Rect2(10 + 780 - 55, 10 + 1260 - 45, 50, 40));
}

TEST(Layout, SettingAPlacementToWhatItIsAsksForNoFrame) {
    GuiFixture f;
    auto* c = f.add<engine::Control>();
    c->set_size({100, 50});
    // Runs one frame first so that work left over from setting up the control is done before the
    // counter is read.
    f.frame();
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*set)(engine::Control&, double);
    };
    const Case cases[] = {
        {"pivot",
         [](engine::Control& c, double v) {
             c.set_pivot_offset({v, v});
         }},
        {"scale",
         [](engine::Control& c, double v) {
             c.set_scale({1 + v, 1 + v});
         }},
        {"rotation", [](engine::Control& c, double v) { c.set_rotation(v); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The first call makes the value 0.5, so that the second one changes nothing and must
        // leave the counter alone.
        k.set(*c, 0.5);
        uint64_t before = f.tree.get_change_counter();
        k.set(*c, 0.5);
        EXPECT_EQ(f.tree.get_change_counter(), before);
        // A real change must still move the counter, or a setter that did nothing would pass the
        // check above.
        k.set(*c, 0.25);
        EXPECT_NE(f.tree.get_change_counter(), before);
    }
}

TEST(Layout, MinimumSizeWinsOverAnchors) {
    GuiFixture f;
    auto* c = f.add<Control>("C");
    c->set_custom_minimum_size({300, 50});
    c->set_anchor(SideRight, 0.1);  // 128 px wide by anchors, too narrow
    f.layout();
    EXPECT_EQ(c->get_size(), Vector2(300, 50));
}

// Every case has two children and one gap of 8 px. Centred, the pair takes 158 of 600, so it
// starts at 442 / 2 = 221. Two expanding children get (600 - 8) / 2 = 296 each. A minimum of 500
// is above that share, so that child keeps 500 and the other gets 592 - 500 = 92. In the vertical
// case 400 - 40 - 8 leaves 352.
TEST(Layout, BoxSharesRoomByExpandAndRatio) {
    struct Case {
        bool vertical;
        BoxAlignment align;
        std::vector<std::pair<double, int>> kids;  // minimum, flags
        std::vector<double> pos, size;
    } cases[] = {
        // Fixed children packed from the start with the separation.
        {false, BoxAlignment::Begin, {{100, SizeFill}, {50, SizeFill}}, {0, 108}, {100, 50}},
        // Centred and end alignment of fixed children in 600 px.
        {false, BoxAlignment::Center, {{100, SizeFill}, {50, SizeFill}}, {221, 329}, {100, 50}},
        {false, BoxAlignment::End, {{100, SizeFill}, {50, SizeFill}}, {442, 550}, {100, 50}},
        // One expanding child takes the rest.
        {false, BoxAlignment::Begin, {{100, SizeFill}, {50, SizeExpandFill}}, {0, 108}, {100, 492}},
        // Two expanding children share equally; a large minimum keeps its size.
        {false,
         BoxAlignment::Begin,
         {{0, SizeExpandFill}, {0, SizeExpandFill}},
         {0, 304},
         {296, 296}},
        {false,
         BoxAlignment::Begin,
         {{500, SizeExpandFill}, {0, SizeExpandFill}},
         {0, 508},
         {500, 92}},
        {true, BoxAlignment::Begin, {{40, SizeFill}, {0, SizeExpandFill}}, {0, 48}, {40, 352}},
    };
    for (const Case& c : cases) {
        GuiFixture f;
        // Both branches are cast to the shared base, since a conditional expression needs one
        // common pointer type.
        BoxContainer* box = c.vertical ? static_cast<BoxContainer*>(f.add<VBoxContainer>("Box"))
                                       : static_cast<BoxContainer*>(f.add<HBoxContainer>("Box"));
        box->set_size({600, 400});
        box->set_alignment(c.align);
        std::vector<Control*> kids;
        for (auto [min, flags] : c.kids) {
            // The minimum goes along the box's direction; 10 is a small minimum across it.
            Vector2 m = c.vertical ? Vector2(10, min) : Vector2(min, 10);
            // The flags under test also go along the box. Across it the children keep SizeFill, so
            // they stretch from 10 to the full 400 (or 600).
            kids.push_back(c.vertical ? fixed(box, "K", m, SizeFill, flags)
                                      : fixed(box, "K", m, flags));
        }
        f.layout();
        for (size_t i = 0; i < kids.size(); ++i) {
            double p = c.vertical ? kids[i]->get_position().y : kids[i]->get_position().x;
            double s = c.vertical ? kids[i]->get_size().y : kids[i]->get_size().x;
            EXPECT_EQ(p, c.pos[i]) << "child " << i;
            EXPECT_EQ(s, c.size[i]) << "child " << i;
            // Across the box, children fill its width (height).
            EXPECT_EQ(c.vertical ? kids[i]->get_size().x : kids[i]->get_size().y,
                      c.vertical ? 600 : 400);
        }
    }
}

TEST(Layout, HiddenChildrenTakeNoRoom) {
    GuiFixture f;
    auto* box = f.add<HBoxContainer>("Box");
    auto* a = fixed(box, "A", {100, 10});
    auto* b = fixed(box, "B", {100, 10});
    auto* c = fixed(box, "C", {100, 10});
    b->hide();
    f.layout();
    EXPECT_EQ(a->get_position().x, 0);
    // The hidden child gives up its gap as well as its width: 100 + 8, not 100 + 8 + 8.
    EXPECT_EQ(c->get_position().x, 108);
    EXPECT_EQ(box->get_size(), Vector2(208, 10)) << "the box grows to its minimum";
}

TEST(Layout, GridPlacesRowsAndColumnsAndShrinkFlagsCentre) {
    GuiFixture f;
    auto* grid = f.add<GridContainer>("Grid");
    grid->set_columns(3);
    grid->add_theme_constant_override("h_separation", 10);
    grid->add_theme_constant_override("v_separation", 6);
    std::vector<Control*> cells;
    // Seven cells in three columns make three rows, the last with one cell. Cell 4 is in row 1,
    // column 1, and its 80 px widen that whole column.
    for (int i = 0; i < 7; ++i) cells.push_back(fixed(grid, "Cell", {i == 4 ? 80.0 : 50.0, 30}));
    cells[1]->set_h_size_flags(SizeShrinkCenter);
    f.layout();
    // The widths are 50, 80 and 50 plus two gaps of 10, the height three rows of 30 plus two gaps
    // of 6.
    EXPECT_EQ(grid->get_size(), Vector2(50 + 80 + 50 + 20, 30 * 3 + 12));
    EXPECT_EQ(cells[3]->get_rect(), Rect2(0, 36, 50, 30));
    // Column 1 starts after the first column and its gap, 50 + 10 = 60; row 1 starts at 30 + 6 =
    // 36.
    EXPECT_EQ(cells[4]->get_rect(), Rect2(60, 36, 80, 30));
    EXPECT_EQ(cells[6]->get_rect(), Rect2(0, 72, 50, 30));
    // Column 1 is 80 wide; a shrink-centred 50 px cell sits in its middle.
    EXPECT_EQ(cells[1]->get_rect(), Rect2(75, 0, 50, 30));
}

TEST(Layout, MarginAndPanelContainersInsetTheirChild) {
    GuiFixture f;
    auto* margin = f.add<MarginContainer>("M");
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        margin->add_theme_constant_override(side, 12);
    auto* panel = margin->add_new_child<PanelContainer>("P");
    auto* inner = fixed(panel, "Inner", {40, 20});
    f.layout();
    // The default panel has an 8 px content margin.
    EXPECT_EQ(panel->get_rect(), Rect2(12, 12, 56, 36));
    EXPECT_EQ(inner->get_rect(), Rect2(8, 8, 40, 20));
    // Sizes add up from the inside: 40 by 20 plus 8 on each side is 56 by 36, and 12 more on each
    // side makes 80 by 60.
    EXPECT_EQ(margin->get_size(), Vector2(80, 60));
}

TEST(Layout, ScrollContainerClipsAndScrolls) {
    GuiFixture f;
    auto* scroll = f.add<ScrollContainer>("S");
    scroll->set_position({100, 100});
    scroll->set_size({300, 200});
    // With horizontal scrolling off, the column is held to the container's 300 px width.
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    auto* col = scroll->add_new_child<VBoxContainer>("Col");
    col->set_h_size_flags(SizeExpandFill);
    std::vector<Button*> rows;
    for (int i = 0; i < 10; ++i) {
        auto* b = col->add_new_child<Button>("Row", "Ligne");
        b->set_custom_minimum_size({0, 92});
        rows.push_back(b);
    }
    f.layout();
    EXPECT_EQ(col->get_size().x, 300);
    // The content is 920 px of rows and 72 px of gaps, 992 in all, so 792 px lie outside the 200
    // px view.
    EXPECT_EQ(scroll->get_max_scroll().y, 10 * 92 + 9 * 8 - 200);
    // A row below the visible part is clipped: a tap there finds nothing of the scroll's.
    Vector2 below = rows[3]->get_global_rect().center();
    // Makes sure the point really lies below the container, whose bottom edge is at 100 + 200 =
    // 300. Row 3 is centred at 100 + 300 + 46 = 446.
    ASSERT_GT(below.y, 300);
    EXPECT_EQ(f.viewport.gui_find_control(below), nullptr);
    // The wheel over a button scrolls the container around it.
    f.mouse({250, 150}, true, MouseButton::WheelDown);
    EXPECT_EQ(scroll->get_v_scroll(), 60);
    // Scrolling down moves the content up, so the first row's top ends at minus the scroll value.
    EXPECT_EQ(rows[0]->get_position().y + col->get_position().y, -60);
    // A value far past the end is clamped to the limit, not refused.
    scroll->set_v_scroll(1e9);
    EXPECT_EQ(scroll->get_v_scroll(), int(scroll->get_max_scroll().y));
}

TEST(Layout, ScrollBarDrawsOverTheContentButIsNotHit) {
    GuiFixture f;
    auto* scroll = f.add<ScrollContainer>("S");
    scroll->set_size({300, 200});
    auto* col = scroll->add_new_child<VBoxContainer>("Col");
    col->set_h_size_flags(SizeExpandFill);
    Button* first = nullptr;
    // Five rows and their gaps need 532 px in a 200 px view, which is what makes the bar appear.
    for (int i = 0; i < 5; ++i) {
        auto* b = col->add_new_child<Button>("Row", "Ligne");
        b->set_custom_minimum_size({0, 100});
        if (!first) first = b;
    }
    f.layout();
    auto items = f.viewport.collect_draw_items();
    // The list size stands for "not found". An index left at that value makes one of the checks
    // below fail, so a missing item cannot pass.
    size_t own = items.size(), bar = items.size(), row = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        // The scroll container can be in the list twice: once for itself, before its children, and
        // once as an overlay for the bar, after them.
        if (items[i].item == scroll && !items[i].overlay) own = i;
        if (items[i].item == scroll && items[i].overlay) bar = i;
        if (items[i].item == first) row = i;
    }
    ASSERT_LT(bar, items.size()) << "content overflows: a bar is drawn";
    EXPECT_LT(own, row);
    EXPECT_GT(bar, row) << "the bar is drawn after the rows";
    // The point is 4 px from the right edge, and the row underneath still gets the hit.
    EXPECT_EQ(f.viewport.gui_find_control({296, 20}), first) << "the bar takes no touches";
}
