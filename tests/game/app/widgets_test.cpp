// The shared widgets (icon art and round timing bar), the settings panel's layout arithmetic
// and the older menu.
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "game/app/legacy_menu.h"
#include "game/app/settings_panel.h"
#include "game/app/settings_panel_layout.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/save_game.h"
#include "game/ui/home_backdrop.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/minigame_timing_bar.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using pelko::IconButtonArt;
using pelko::MinigameTimingBar;

// The stroke is 0.12 of the shorter side, held between 3.5 and 8, and the shadow offset is 0.28 of
// the stroke but at least 1. For 54x42: 42 * 0.12 = 5.04 and 5.04 * 0.28 = 1.4112. For 20x20 both
// lower limits apply, for 100x100 the upper stroke limit.
TEST(IconButtonArt, StrokeAndShadowScaleWithTheShorterSide) {
    struct Case {
        Vector2 size;
        double stroke, offset;
        bool drawable;
    };
    const Case cases[] = {{{54, 42}, 5.04, 1.4112, true},
                          {{20, 20}, 3.5, 1.0, true},
                          {{100, 100}, 8.0, 2.24, true},
                          {{40, 2}, 3.5, 1.0, false}};
    for (const Case& c : cases) {
        const pelko::IconStrokeMetrics m = IconButtonArt::metrics(c.size);
        EXPECT_NEAR(m.stroke, c.stroke, 1e-9);
        EXPECT_NEAR(m.shadow_offset, c.offset, 1e-9);
        // The 40x2 case still yields the minimum metrics, so callers have to look at the flag and
        // not at a zero stroke.
        EXPECT_EQ(m.drawable, c.drawable);
    }
}

TEST(IconButtonArt, UnknownKindsDrawTheCrossAndTinyWidgetsNothing) {
    GuiFixture gui;
    auto* button = gui.add<engine::Button>("Close", "x");
    button->set_size({54, 42});
    auto* art = IconButtonArt::attach(*button, IconButtonArt::CLOSE);
    ASSERT_TRUE(art);
    EXPECT_EQ(button->get_text(), "");
    // The icon lies over the button as its child, so it must ignore the mouse for clicks to reach
    // the button underneath.
    EXPECT_EQ(art->get_mouse_filter(), engine::MouseFilter::Ignore);
    // The art gets its size from its parent during layout; the size and the drawn geometry are
    // read only after this.
    gui.layout();
    EXPECT_EQ(art->get_size(), Vector2(54, 42));
    const engine::Rect2 cross = art->get_draw_list().bounds();
    const size_t cross_vertices = art->get_draw_list().vertices().size();
    EXPECT_GT(cross_vertices, 0u);
    // The cross runs from (18.36, 14.28) to (35.64, 27.72); round ends and the shadow widen it.
    EXPECT_NEAR(cross.position.x, 18.36 - 2.52, 1.5);
    EXPECT_NEAR(cross.position.y + cross.size.y, 27.72 + 2.52 + 1.4112, 1.5);
    // An empty and an unknown kind are compared with the cross by vertex count, which works as a
    // fingerprint because the pencil below gives a different count.
    for (const char* kind : {"", "rocket"}) {
        art->setup(kind);
        EXPECT_EQ(art->get_draw_list().vertices().size(), cross_vertices) << kind;
    }
    art->setup(IconButtonArt::PENCIL, engine::Color(1, 0, 0));
    EXPECT_NE(art->get_draw_list().vertices().size(), cross_vertices);
    // Attaching again replaces the old icon.
    IconButtonArt::attach(*button, IconButtonArt::ARROW_LEFT);
    int icons = 0;
    // Counts direct children by name with no frame in between, so the old icon has to be gone as
    // soon as attach returns, not at the end of the frame.
    for (engine::Node* c : button->get_children()) icons += c->get_name() == "IconArt";
    EXPECT_EQ(icons, 1);
    // A holder whose shorter side is 2 px: nothing is drawn.
    auto* holder = gui.add<engine::Control>("Thin");
    holder->set_size({40, 2});
    auto* thin = holder->add_new_child<IconButtonArt>();
    gui.layout();
    EXPECT_EQ(thin->get_size(), Vector2(40, 2));
    EXPECT_TRUE(thin->get_draw_list().empty());
}

// The colour bytes of the topmost triangle of `list` that covers `p` (all zero when none).
std::array<int, 4> colour_at(const engine::DrawList& list, Vector2 p) {
    // Later triangles are painted over earlier ones, so the loop doesn't stop at the first hit:
    // each covering triangle overwrites the result and the last one wins.
    std::array<int, 4> found{0, 0, 0, 0};
    const auto& v = list.vertices();
    const auto& idx = list.indices();
    // Twice the signed area of a, b and p: the sign tells on which side of the edge from a to b
    // the point lies, and zero means on its line.
    auto side = [&](const engine::Vertex2D& a, const engine::Vertex2D& b) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    // Writing the bound as i + 2 < size keeps an empty index list from wrapping round, as size - 2
    // would with an unsigned type.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const engine::Vertex2D &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
        // Both windings count, and so do points on an edge. For (0,0), (2,0), (0,2) and p = (0.5,
        // 0.5) the sides are 1, 2 and 1; in reverse order all are negative. The first vertex's
        // colour stands for the whole triangle, which suits flat-coloured shapes.
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
            found = {a.r, a.g, a.b, a.a};
    }
    return found;
}

TEST(IconButtonArt, ThePencilKeepsItsOwnColoursWhateverTheStroke) {
    GuiFixture gui;
    auto* holder = gui.add<engine::Control>("Holder");
    holder->set_size({100, 100});
    auto* art = holder->add_new_child<IconButtonArt>();
    art->setup(IconButtonArt::PENCIL, engine::Color(1, 0, 0));
    gui.layout();
    ASSERT_EQ(art->get_size(), Vector2(100, 100));
    // The pencil lies from (31, 70) to (70, 31); off its middle, away from the light stripe,
    // the body is yellow, and across its edge lies the dark outline.
    const Vector2 mid(50.5, 50.5), across(std::sqrt(0.5), std::sqrt(0.5));
    // The middle of the pencil's axis is (50.5, 50.5) and the unit vector points at right angles
    // to it. Four pixels off gives about (47.7, 47.7), inside the body; nine gives about (44.1,
    // 44.1), on the outline.
    const std::array<int, 4> body = colour_at(art->get_draw_list(), mid - across * 4.0);
    EXPECT_NEAR(body[0], 255, 2);
    EXPECT_NEAR(body[1], 199, 2);
    EXPECT_NEAR(body[2], 26, 2);
    EXPECT_EQ(body[3], 255);
    const std::array<int, 4> edge = colour_at(art->get_draw_list(), mid - across * 9.0);
    EXPECT_LT(edge[0], 90) << "the outline is dark brown, not the red stroke";
}

struct TimingBarTest : HomeFixture {
    MinigameTimingBar* bar = nullptr;
    TimingBarTest() { bar = gui.add<MinigameTimingBar>("ScoreBar"); }
    // Reads the stored points back through the save, not from the bar, so the tests see what was
    // really written. An id without a score reads as 0.
    int64_t saved(const char* id) {
        return pelko::SaveGame::get_minigame_score(id).get("points").as_int(0);
    }
};

TEST_F(TimingBarTest, RemainingTimeBecomesPointsThatAreSaved) {
    EXPECT_FALSE(bar->is_visible());
    struct Case {
        double left;
        int64_t points;
    };
    int64_t total = 0;
    // With a 10 s limit, 7.5 s left is a share of 0.75 and earns 2, 7.4 s just misses that and
    // earns 1, and 4.9 s is under half and costs 1. The save holds the running sum: 2, 3, then 2
    // again.
    for (const Case c : {Case{7.5, 2}, Case{7.4, 1}, Case{4.9, -1}}) {
        bar->start_round("maze", 10.0);
        bar->tick(10.0 - c.left);
        EXPECT_EQ(bar->finish_round(), c.points) << c.left;
        total += c.points;
        EXPECT_EQ(saved("maze"), total);
    }
    EXPECT_EQ(MinigameTimingBar::score_suffix(2), " +2");
    EXPECT_EQ(MinigameTimingBar::score_suffix(-1), " -1");
    EXPECT_EQ(MinigameTimingBar::score_suffix(0), "");
}

TEST_F(TimingBarTest, PenaltiesCanTimeTheRoundOutOnce) {
    int timeouts = 0;
    bar->timed_out.connect([&] { ++timeouts; });
    bar->start_round("counting", 10.0);
    bar->apply_wrong_answer_penalty();
    bar->apply_wrong_answer_penalty();
    // Each wrong answer takes one second: 10 - 2 = 8.
    EXPECT_NEAR(bar->time_left, 8.0, 1e-9);
    bar->tick(7.5);
    // Only 0.5 s is left here, so the penalty itself, not a tick, ends the round and emits the
    // signal. The tick and the penalty that follow must not emit it again.
    bar->apply_wrong_answer_penalty();
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(bar->running);
    bar->tick(1.0);
    bar->apply_wrong_answer_penalty();
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(bar->finish_round(), -1);
}

TEST_F(TimingBarTest, CancelSuppressesTheTimeoutAndRefills) {
    int timeouts = 0;
    bar->timed_out.connect([&] { ++timeouts; });
    EXPECT_EQ(bar->finish_round(), 0);  // before any round: nothing saved
    EXPECT_EQ(saved("puzzle"), 0);
    bar->start_round("puzzle", 5.0);
    bar->tick(4.9);
    // Passing true refills the bar, which had 0.1 s left. The cancelled state outlives the refill,
    // so running down again below stays silent.
    bar->cancel_round(true);
    bar->running = true;  // an owner restarting the clock by hand gets no time-out either
    bar->tick(10.0);
    EXPECT_EQ(timeouts, 0);
    bar->cancel_round(true);
    // After the second refill the whole limit is left, so the round counts as a fast one.
    EXPECT_EQ(bar->finish_round(), 2);
    // Without arguments the previous limit of 5 s is used again, and starting lifts the
    // suppression: the 6 s tick does time out.
    bar->start_round();
    EXPECT_NEAR(bar->time_limit, 5.0, 1e-9);
    bar->tick(6.0);
    EXPECT_EQ(timeouts, 1);
    // Counting's settings: a slow round scores 0 and saves nothing.
    bar->settings.slow_points = 0;
    // The earlier finish may already have changed the total, so the check compares with the value
    // read just before and not with zero.
    const int64_t before = saved("puzzle");
    EXPECT_EQ(bar->finish_round(), 0);
    EXPECT_EQ(saved("puzzle"), before);
}

TEST(MinigameTimingBar, AStartWithoutAnyLimitLastsATenthOfASecond) {
    MinigameTimingBar bar;
    bar.start_round();
    EXPECT_NEAR(bar.time_limit, 0.1, 1e-12);
    // One sample from each of the three colour bands, told apart by the green channel alone.
    EXPECT_EQ(bar.fill_color_for(0.8).g, 0.78);
    EXPECT_EQ(bar.fill_color_for(0.6).g, 0.68);
    EXPECT_EQ(bar.fill_color_for(0.2).g, 0.45);
}

TEST(HomeBackdrop, PicksTheFarmForTheWindowShapeAndCoversItKeepingTheGround) {
    using pelko::HomeBackdrop;
    // The small copies (1280x720, 720x1280, 1707x720) wherever the window fits inside them.
    const std::pair<Vector2, std::string> shapes[] = {
        {{360, 640}, "portrait_small"},   {{720, 1280}, "portrait_small"},
        {{800, 1280}, "portrait"},        {{600, 800}, "portrait_small"},
        {{640, 800}, "landscape"},        {{800, 600}, "landscape_small"},
        {{1280, 720}, "landscape_small"}, {{1281, 720}, "landscape"},
        {{1280, 721}, "landscape"},       {{1920, 1080}, "landscape"},
        {{1280, 650}, "landscape_small"}, {{1280, 640}, "wide_small"},
        {{1707, 720}, "wide_small"},      {{2560, 1080}, "wide"},
        {{100, 0}, "landscape_small"}};
    // The shape follows width / height: 600x800 (0.75) is still portrait while 640x800 (0.8) is
    // landscape, and 1280x650 (about 1.97) is landscape while 1280x640 (2.0) is wide. One pixel
    // over a small copy, as in 1281x720, picks the full picture. A zero height falls back to
    // landscape.
    for (const auto& [size, shape] : shapes)
        EXPECT_EQ(HomeBackdrop::picture_for(size), "assets/ui/home/farm_" + shape + ".png")
            << size.x << "x" << size.y;
    // A 4:3 window over the 16:9 picture: full height, centred across.
    engine::Rect2 r = HomeBackdrop::cover_region({1920, 1080}, {800, 600});
    // The height sets the scale, 1080 / 600 = 1.8, so 800 * 1.8 = 1440 picture pixels show and
    // (1920 - 1440) / 2 = 240 are cut on each side.
    EXPECT_NEAR(r.size.x, 1440, 1e-9);
    EXPECT_NEAR(r.size.y, 1080, 1e-9);
    EXPECT_NEAR(r.position.x, 240, 1e-9);
    EXPECT_NEAR(r.position.y, 0, 1e-9);
    // A window wider than the picture: full width, the bottom kept and the sky cut.
    r = HomeBackdrop::cover_region({1920, 1080}, {1280, 500});
    // Here the width sets it: 1920 / 1280 = 1.5 and 500 * 1.5 = 750, so the region starts at y =
    // 330 and ends on the picture's lower edge.
    EXPECT_NEAR(r.size.x, 1920, 1e-9);
    EXPECT_NEAR(r.size.y, 750, 1e-9);
    EXPECT_NEAR(r.position.y + r.size.y, 1080, 1e-9);
    // Nothing to cover: the whole picture, never a division by zero.
    r = HomeBackdrop::cover_region({1920, 1080}, {0, 0});
    EXPECT_EQ(r.size, Vector2(1920, 1080));
}

TEST(SettingsPanelLayout, SizesAndCompactness) {
    struct Case {
        Vector2 view;
        Vector2 panel;
        bool compact;
        int columns;
        double text_width;
    };
    const Case cases[] = {
        {{800, 568}, {680, 499.84}, true, 3, 680 - 32 - 8},
        {{800, 569}, {680, 500.72}, false, 3, 624},
        {{1280, 720}, {680, 620}, false, 3, 624},
        {{360, 640}, {309.6, 563.2}, false, 3, 253.6},
        {{640, 360}, {550.4, 320}, true, 3, 550.4 - 32 - 8},
    };
    // The panel takes 0.86 of the width up to 680 and 0.88 of the height between 320 and 620.
    // Heights of 568 and 569 straddle the compact limit: 499.84 is compact, 500.72 is not. Text
    // loses 40 px in the compact form and 56 px otherwise, as in 309.6 - 56 = 253.6.
    for (const Case& c : cases) {
        const pelko::SettingsPanelLayout l = pelko::compute_settings_panel_layout(c.view, c.view);
        EXPECT_NEAR(l.panel_size.x, c.panel.x, 1e-6);
        EXPECT_NEAR(l.panel_size.y, c.panel.y, 1e-6);
        EXPECT_EQ(l.compact, c.compact);
        EXPECT_EQ(l.action_columns, c.columns);
        EXPECT_NEAR(l.text_width, c.text_width, 1e-6);
    }
    const auto narrow = pelko::compute_settings_panel_layout({360, 640}, {360, 640});
    // The content asks for 500x900, more than the view, so the panel is held to the view less 8 px
    // on each side: 360 - 16 = 344 and 640 - 16 = 624.
    const engine::Rect2 r = pelko::place_settings_panel(narrow, {360, 640}, {500, 900});
    EXPECT_NEAR(r.size.x, 344, 1e-9);
    EXPECT_NEAR(r.size.y, 624, 1e-9);
    EXPECT_NEAR(r.position.x, 8, 1e-9);
    EXPECT_EQ(pelko::SettingsPanel::format_db(-8), "-8.0 dB");
    EXPECT_EQ(pelko::SettingsPanel::format_db(-30), "-30.0 dB");
    // Negative zero must not show a minus sign.
    EXPECT_EQ(pelko::SettingsPanel::format_db(-0.0), "0.0 dB");
}

TEST_F(HomeFixture, OlderMenuFollowsTheLocaleWithoutDuplicatingButtons) {
    add_services();
    engine::Node* scene = open("scenes/app/menu/menu");
    auto* list = scene ? scene->get_node("ButtonList") : nullptr;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->get_child_count(), 10);
    EXPECT_EQ(text_of("Labyrinthe"), "Labyrinthe");
    loc->set_locale("sq");
    // Buttons are looked up by node name, which stays French while the text changes. An unchanged
    // count shows that the refresh reused or replaced the old buttons instead of adding a second
    // set.
    EXPECT_EQ(list->get_child_count(), 10);
    EXPECT_EQ(text_of("Labyrinthe"), "Labirinti");
    EXPECT_EQ(text_of("Monde"), "Bota");
    tap("Labyrinthe");
    // The minigame is reached through the loading screen, and the menu registers itself as the
    // place to return to, with the button label in the current language.
    EXPECT_EQ(nav_backend->changes,
              std::vector<std::string>{pelko::NavigationContext::LOADING_SCREEN_SCENE});
    EXPECT_EQ(nav->return_scene_path, pelko::LegacyMenu::MENU_PATH);
    EXPECT_EQ(nav->return_button_text(), "Menyja");
    loc->set_locale("fr");
}

TEST_F(HomeFixture, ANewGameRestartsTheRunningClockSoTheOldDayIsNotWrittenBack) {
    add_services();
    auto* clock = gui.add<pelko::DayCycleManager>();
    // Four nights from day 1 lead to day 5; together with the used-up berry this gives the old
    // save a state that the new one can't share by chance.
    for (int i = 0; i < 4; ++i) clock->start_new_day_after_sleep();
    ASSERT_EQ(clock->get_day_index(), 5);
    ASSERT_TRUE(clock->consume_daily_resource("red_berry"));
    ASSERT_TRUE(clock->save_state());
    auto* home = open_home();
    ASSERT_TRUE(home);
    home->on_setup_pressed();
    auto* new_save = node<engine::Button>("NewSaveButton");
    ASSERT_TRUE(new_save);
    new_save->pressed.emit();
    hold("ConfirmNewSaveButton", 1.3);
    // The clock now runs the new save's first day, so its next autosave keeps that one.
    EXPECT_EQ(clock->get_day_index(), 1);
    EXPECT_TRUE(clock->is_daily_resource_available("red_berry"));
    // Stands for the autosave: a clock still on day 5 would write the old day over the new save
    // here.
    ASSERT_TRUE(clock->save_state());
    // A separate manager that loads from the save shows what a restart would find, independent of
    // the running clock's memory.
    pelko::DayCycleManager next_run;
    next_run.load_state();
    EXPECT_EQ(next_run.get_day_index(), 1);
    EXPECT_TRUE(next_run.is_daily_resource_available("red_berry"));
}

TEST_F(HomeFixture, OlderMenuWorldButtonWritesTheSaveForgetsTheWayBackAndGoesStraightThere) {
    add_services();
    // A way back into the world, as a portal leaves it.
    ASSERT_TRUE(nav->open_minigame_from_worldmap(pelko::scene_paths::MAZE, {1, 0, 2}, 0.5));
    // Drops the scene changes recorded on the way in, so that the empty list checked below speaks
    // for the world button alone.
    nav_backend->changes.clear();
    // These preconditions give the later checks their meaning: without a return path, position and
    // snapshot to begin with, finding them cleared would prove nothing.
    ASSERT_FALSE(nav->return_scene_path.empty());
    ASSERT_TRUE(nav->has_return_player_position);
    ASSERT_TRUE(nav->has_world_inventory_snapshot);
    ASSERT_FALSE(pelko::SaveGame::exists());
    ASSERT_TRUE(open("scenes/app/menu/menu"));
    auto* world = node<engine::Button>("Monde");
    ASSERT_TRUE(world);
    world->pressed.emit();
    EXPECT_TRUE(pelko::SaveGame::exists());
    EXPECT_TRUE(nav->return_scene_path.empty());
    EXPECT_FALSE(nav->has_return_player_position);
    EXPECT_FALSE(nav->has_world_inventory_snapshot);
    EXPECT_TRUE(nav_backend->changes.empty());  // no loading screen on the way
    // The new scene is looked up only after a frame has run, since the change need not be complete
    // when the press returns.
    gui.frame();
    engine::Node* scene = gui.tree.get_current_scene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->get_name(), "WorldMap");
}

}  // namespace
}  // namespace pelko_test
