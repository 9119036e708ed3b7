// The choice spot and the target card in a headless tree: picture scale and touch radius,
// which presses report, and the two animations with their end states.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/image/image.h"
#include "engine/image/texture.h"
#include "game/minigames/find_animal/find_animal_choice_spot.h"
#include "game/minigames/find_animal/find_animal_target_card.h"
#include "tests/engine/gui/gui_fixture.h"

namespace {

using engine::Color;
using engine::Vector2;
using pelko::find_animal::FindAnimalChoiceSpot;
using pelko::find_animal::FindAnimalTargetCard;

// A single flat colour is enough, since the tests depend on the picture's width and height and not
// on what it shows.
std::shared_ptr<const engine::Texture> picture(int w, int h) {
    return engine::Texture::create(engine::Image::create(w, h, engine::Color(1, 0.5, 0.25)));
}

struct SpotFixture : ::testing::Test {
    GuiFixture gui;
    FindAnimalChoiceSpot* spot = nullptr;
    std::vector<std::string> reports;

    // The halo, sprite and touch area are added under these names before the spot enters the tree.
    // The tree then owns the spot, and the raw pointer stays good as long as gui lives.
    SpotFixture() {
        auto made = std::make_unique<FindAnimalChoiceSpot>("Spot");
        made->add_new_child<engine::Polygon2D>("Halo");
        made->add_new_child<engine::Sprite2D>("Sprite");
        made->add_new_child<engine::TouchArea2D>("TouchArea");
        spot = static_cast<FindAnimalChoiceSpot*>(gui.tree.get_root()->add_child(std::move(made)));
        spot->set_position({300, 300});
        spot->animal_selected.connect(
            [this](std::string id, FindAnimalChoiceSpot*) { reports.push_back(id); });
    }
    // The id is padded with spaces on purpose: the tests expect to read it back as "renard", so
    // setup has to trim it.
    void show(int w, int h, double size) {
        engine::Dictionary e;
        e.set("id", " renard ");
        spot->setup_choice(e, picture(w, h), size);
    }
};

TEST_F(SpotFixture, ThePicturesLongerSideTakesTheDisplaySizeAndTheTouchCircleFollows) {
    struct Case {
        int w, h;
        double size, scale, radius;
    };
    // Scale is the display size over the longer side: 40/512 = 0.078125, and 90/300 = 0.3 for the
    // upright picture. A size of 10 is raised to 24, giving 24/512. The touch radius is half the
    // display size but never under 58: size 130 gives 65, while size 90 would give 45 and gets 58.
    for (Case c : {Case{512, 256, 40, 0.078125, 58}, Case{512, 256, 130, 130.0 / 512, 65},
                   Case{512, 256, 10, 24.0 / 512, 58}, Case{100, 300, 90, 0.3, 58}}) {
        SCOPED_TRACE(c.size);
        show(c.w, c.h, c.size);
        EXPECT_DOUBLE_EQ(spot->base_sprite_scale().x, c.scale);
        EXPECT_DOUBLE_EQ(spot->sprite()->get_scale().y, c.scale);
        EXPECT_DOUBLE_EQ(spot->get_touch_radius(), c.radius);
        EXPECT_DOUBLE_EQ(spot->touch_area()->get_radius(), c.radius);
    }
    EXPECT_EQ(spot->animal_id(), "renard");
    spot->setup_choice(engine::Dictionary(), nullptr, 50);  // no picture: nothing to tap
    EXPECT_FALSE(spot->has_choice());
    EXPECT_FALSE(spot->is_choice_enabled());
}

TEST_F(SpotFixture, OnlyLeftAndTouchPressesReportAndRememberThePoint) {
    show(64, 64, 80);
    // Infinity stands for "no press yet", so it cannot be mistaken for a real point on the screen.
    EXPECT_TRUE(std::isinf(spot->get_last_touch_global_position().x));
    // A right click, a mouse release, a drag and a touch release all land inside the circle, so it
    // is their kind and not their position that keeps them from being reported.
    gui.mouse({310, 300}, true, engine::MouseButton::Right);
    gui.mouse({310, 300}, false);
    gui.drag(0, {310, 300});
    gui.touch(0, {310, 300}, false);
    EXPECT_TRUE(reports.empty());
    // Both presses lie within the 58 px circle around (300, 300). Each gives its own report, and
    // the remembered point is that of the later one, the mouse press.
    gui.touch(0, {320, 290}, true);
    gui.mouse({280, 300}, true);
    EXPECT_EQ(reports, (std::vector<std::string>{"renard", "renard"}));
    EXPECT_EQ(spot->get_last_touch_global_position(), Vector2(280, 300));
    // A disabled spot ignores a press at its very centre; the count stays at 2.
    spot->set_choice_enabled(false);
    gui.touch(0, {300, 300}, true);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(SpotFixture, BothAnimationsEndAtRestWithAWhiteTint) {
    show(64, 64, 80);
    spot->sprite()->set_modulate(Color(0.7, 0.7, 0.6));  // the crowd's dimming
    spot->play_correct_feedback(0.6);
    EXPECT_TRUE(spot->halo()->is_visible());
    for (int i = 0; i < 10; ++i) gui.frame();  // 0.167 s: near the top of the jump
    EXPECT_GT(spot->sprite()->get_scale().x, spot->base_sprite_scale().x * 1.1);
    EXPECT_LT(spot->sprite()->get_offset().y, -15.0);
    // The try-again animation has to take over from a half-finished jump. Half a second later the
    // sideways offset must be exactly 0 and the dimming set at the start must be gone.
    spot->play_try_again_feedback();  // starts from where the jump stands
    for (int i = 0; i < 30; ++i) gui.frame();
    EXPECT_DOUBLE_EQ(spot->sprite()->get_offset().x, 0.0);
    EXPECT_EQ(spot->sprite()->get_modulate(), Color::white());
    spot->play_correct_feedback(0.6);
    // 40 frames are about 0.67 s, just past the 0.6 s asked for, so the end state is read and not
    // the last step of the movement.
    for (int i = 0; i < 40; ++i) gui.frame();
    EXPECT_EQ(spot->sprite()->get_modulate(), Color::white());
    EXPECT_FALSE(spot->halo()->is_visible());
    EXPECT_NEAR(spot->sprite()->get_scale().x, spot->base_sprite_scale().x, 1e-9);
    EXPECT_NEAR(spot->sprite()->get_offset().y, 0.0, 1e-9);
}

TEST(TargetCard, PulsesToItsPeakAndBackThenRestsAndStopsPressesBelowIt) {
    GuiFixture gui;
    auto* card = gui.add<FindAnimalTargetCard>("TargetCard");
    // The picture sits inside a node named Margin, and both are in place before the first frame
    // runs.
    auto* margin = card->add_new_child<engine::MarginContainer>("Margin");
    margin->add_new_child<engine::TextureRect>("Picture");
    gui.frame();
    EXPECT_EQ(card->get_mouse_filter(), engine::MouseFilter::Stop);
    EXPECT_FALSE(card->is_visible());  // nothing to show yet
    engine::Dictionary e;
    e.set("id", "vache");
    card->setup(e, picture(64, 64));
    EXPECT_TRUE(card->is_visible());
    EXPECT_EQ(card->animal_id(), "vache");
    card->set_position({100, 100});
    card->set_size({200, 150});
    card->play_success_feedback(0.6);
    EXPECT_TRUE(card->showing_success_style());
    // 0.168 s up at constant speed, 0.192 s down.
    for (int i = 0; i < 10; ++i) gui.tree.step(0.0168);
    // Ten steps of 0.0168 s make 0.168 s, which is 28% of the 0.6 s asked for and the exact moment
    // of the peak.
    EXPECT_NEAR(card->get_scale().x, 1.035, 1e-6);
    // Twelve steps of 0.016 s make the 0.192 s of the way down. The extra millisecond carries the
    // time past the end, so a rounding error in the sum cannot leave the animation one step short.
    for (int i = 0; i < 12; ++i) gui.tree.step(0.016);
    gui.tree.step(0.001);
    EXPECT_NEAR(card->get_scale().x, 1.0, 1e-6);
    // The success style goes with the end of the pulse, about 0.36 s in, and does not last the
    // full 0.6 s.
    EXPECT_FALSE(card->showing_success_style());
    // Without a picture the card hides again, even though the entry still has an id.
    card->setup(e, nullptr);
    EXPECT_FALSE(card->is_visible());
}

}  // namespace
