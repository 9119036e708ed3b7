// The field-work icons on a recording painter: centred at any shape, the seed for an unknown
// step, the ripe and grain thresholds; and the six of them on a sheet in a real window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "game/ui/garden_action_icon.h"
#include "support/recording_painter.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using pelko::GardenActionIcon;

// The order matters to the sheet test, which finds the seed at index 0 and the waiting step at
// index 3.
const char* const KINDS[] = {GardenActionIcon::SEED,         GardenActionIcon::SOIL,
                             GardenActionIcon::WATER,        GardenActionIcon::WAIT,
                             GardenActionIcon::SECOND_WATER, GardenActionIcon::HARVEST};

// Paints without any node or window and returns the shapes in drawing order, so two drawings can
// be compared index by index.
std::vector<RecordedShape> drawn(Vector2 size, std::string_view kind) {
    RecordingPainter p;
    GardenActionIcon::paint(p, size, kind);
    return p.shapes;
}

/// Where a shape's reference point lands once its transform is applied.
Vector2 placed(const RecordedShape& s) {
    // The recorder keeps the point as it was passed, apart from the transform, so positions can be
    // compared only after this step.
    return s.transform.xform(s.a);
}

TEST(GardenActionIcon, AWideRectangleDrawsTheSquareIconCentred) {
    for (const char* kind : KINDS) {
        SCOPED_TRACE(kind);
        const auto square = drawn({128, 128}, kind);
        const auto wide = drawn({200, 128}, kind);
        // Equal lengths are required before the loop indexes both lists with the same i.
        ASSERT_EQ(square.size(), wide.size());
        ASSERT_FALSE(square.empty());
        for (size_t i = 0; i < square.size(); ++i) {
            EXPECT_EQ(wide[i].kind, square[i].kind);
            EXPECT_NEAR(wide[i].size, square[i].size, 1e-9);
            const Vector2 shift = placed(wide[i]) - placed(square[i]);
            // The spare width is split evenly: (200 - 128) / 2 = 36 px to the right and nothing
            // downwards, while the sizes stay those of the 128 px square.
            EXPECT_NEAR(shift.x, 36.0, 1e-9);
            EXPECT_NEAR(shift.y, 0.0, 1e-9);
        }
        // The backdrop's shadow: radius 1.08 r with r = 0.34 x 128.
        EXPECT_NEAR(square[0].size, 1.08 * 0.34 * 128, 1e-9);
    }
}

TEST(GardenActionIcon, AnUnknownStepOrNoneDrawsTheSeed) {
    GardenActionIcon icon;
    EXPECT_EQ(icon.icon_kind(), "seed");
    // The icon is decoration: taps pass it by and reach whatever control it sits on.
    EXPECT_EQ(icon.get_mouse_filter(), engine::MouseFilter::Ignore);
    const auto seed = drawn({128, 128}, "seed");
    // "SEED" shows that the match is case-sensitive: a different spelling counts as unknown.
    for (const char* other : {"", "rain", "SEED"}) {
        const auto shapes = drawn({128, 128}, other);
        ASSERT_EQ(shapes.size(), seed.size()) << other;
        for (size_t i = 0; i < seed.size(); ++i)
            EXPECT_EQ(placed(shapes[i]), placed(seed[i])) << other;
    }
    // Each step draws something of its own.
    for (const char* kind : KINDS) {
        if (std::string_view(kind) == "seed") continue;
        EXPECT_NE(drawn({128, 128}, kind).size(), seed.size()) << kind;
    }
}

TEST(GardenActionIcon, StemsRipenAtOnePointEightTwoAndCarryGrainsFromNinetyTwo) {
    // Grows a plant of size 60 from the ground point (64, 100). y runs downwards, so a stem's
    // height is 100 minus the y of its upper end.
    auto plant = [](double growth) {
        RecordingPainter p;
        GardenActionIcon::paint_seedling(p, {64, 100}, 60, growth);
        return p;
    };
    // Stems and leaves are both recorded as lines and are told apart by width alone, 5 for a stem
    // and 3 for a leaf. A change of either width in the painter must be followed here.
    auto stems = [](const RecordingPainter& p) {
        std::vector<RecordedShape> out;
        for (const RecordedShape& s : p.of("line"))
            if (s.size == 5.0) out.push_back(s);
        return out;
    };
    auto leaves = [](const RecordingPainter& p) {
        int n = 0;
        for (const RecordedShape& s : p.of("line")) n += s.size == 3.0;
        return n;
    };
    // 0.81 and 0.82 stand on either side of the ripening point, which itself counts as ripe; 0.92
    // likewise already counts as bearing grain.
    const RecordingPainter green = plant(0.81), ripe = plant(0.82), grains = plant(0.92);
    ASSERT_EQ(stems(green).size(), 3u);
    ASSERT_EQ(stems(ripe).size(), 3u);
    EXPECT_NE(stems(green)[0].color, stems(ripe)[0].color);
    EXPECT_EQ(stems(ripe)[0].color, stems(plant(1.0))[0].color);
    EXPECT_EQ(leaves(green), 6);
    EXPECT_EQ(leaves(ripe), 6);
    EXPECT_TRUE(ripe.of("disc").empty());
    // From 0.92 the six leaves, two for each of three stems, give way to nine discs, three grains
    // a stem.
    EXPECT_EQ(leaves(grains), 0);
    EXPECT_EQ(grains.of("disc").size(), 9u);
    // Height grows with growth, clamped to 0..1: the middle stem stands 0.1 size taller.
    const auto tall = stems(plant(3.0));
    // A growth of 3.0 counts as 1: 1.38 x 60 = 82.8, plus 6 for the middle stem, puts its top 88.8
    // above the ground.
    EXPECT_NEAR(100 - tall[1].b.y, 1.38 * 60 + 0.1 * 60, 1e-9);
    // A growth of -1.0 counts as 0, which still leaves a first stem of 0.48 x 60 = 28.8.
    EXPECT_NEAR(100 - stems(plant(-1.0))[0].b.y, 0.48 * 60, 1e-9);
}

TEST_F(ScreenshotTest, TheSixFieldWorkIconsOnASheet) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    Shot shot({1200, 260}, "fr");
    ASSERT_TRUE(shot.ok());
    auto sheet = std::make_unique<engine::Control>("IconSheet");
    sheet->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    auto* back = sheet->add_new_child<engine::ColorRect>("Back", Color(1.0, 0.96, 0.88, 1.0));
    back->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    auto* row = sheet->add_new_child<engine::HBoxContainer>("Row");
    row->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, 24);
    row->add_theme_constant_override("separation", 16);
    std::vector<GardenActionIcon*> icons;
    for (const char* kind : KINDS) {
        auto* icon = row->add_new_child<GardenActionIcon>();
        icon->setup(kind);
        // The icons share the row evenly: 1200 less two margins of 24 and five gaps of 16 leaves
        // 1072 px, about 178.7 for each of the six.
        icon->set_h_size_flags(engine::SizeExpandFill);
        icons.push_back(icon);
    }
    // Ownership of the sheet moves to the tree, but the nodes stay where they are in memory, so
    // the pointers in icons remain good for reading rectangles later.
    shot.tree().change_scene_to_node(std::move(sheet));
    shot.frames(3);
    const engine::Image img = shot.capture("screenshots/field_work_icons.png");
    ASSERT_FALSE(img.is_empty());
    // The sun of the waiting step is yellow beside the seedling; the seed's hole dark.
    const engine::Rect2 wait = icons[3]->get_global_rect();
    // The same 0.34 ratio as in the painter, taken from the shorter side because the icon is a
    // centred square. The seed's probe below reuses this r, as the icons are of equal size.
    const double r = 0.34 * std::min(wait.size.x, wait.size.y);
    const Color sun = img.get_pixel(int(wait.center().x - 0.3 * r), int(wait.center().y));
    EXPECT_TRUE(near(sun, Color(1.0, 0.84, 0.2), 0.08)) << describe(sun);
    const engine::Rect2 seed = icons[0]->get_global_rect();
    const Color hole = img.get_pixel(int(seed.center().x), int(seed.center().y + 0.22 * r));
    EXPECT_LT(hole.r, 0.3) << describe(hole);
}

}  // namespace
}  // namespace pelko_test
