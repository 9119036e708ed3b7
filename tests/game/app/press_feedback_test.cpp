// Every card and button answers a press: it squeezes and springs back, and a soft click plays
// on the interface's own bus, whatever the music volume.
#include "game/ui/press_feedback.h"
#include "engine/audio/audio_server.h"
#include "game/core/music_manager.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {
namespace {

using pelko::PressFeedback;

struct PressFeedbackTest : HomeFixture {
    PressFeedbackTest() { engine::AudioServer::init(engine::AudioServer::Mode::Manual); }
    ~PressFeedbackTest() override {
        gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
        engine::AudioServer::shutdown();
    }
};

TEST_F(PressFeedbackTest, ACardSqueezesSpringsBackAndClicksOnTheInterfaceBus) {
    add_services();
    auto* music = gui.add<pelko::MusicManager>();
    pelko::TitleScreen* home = open_home();
    ASSERT_TRUE(home);
    // The music turned right down does not touch the click's bus.
    music->set_music_volume_db(-30.0);
    for (const char* name : {"BtnGlobe", "BtnDictaphone", "BtnWorld", "BtnSetup"}) {
        SCOPED_TRACE(name);
        engine::Control* button = node(name);
        ASSERT_TRUE(button);
        auto* feedback = dynamic_cast<PressFeedback*>(button->find_child("PressFeedback", false));
        ASSERT_TRUE(feedback);
        gui.layout();
        const engine::Rect2 r = button->get_global_rect();
        gui.touch(0, r.position + r.size * 0.5, true);
        gui.frame();
        EXPECT_LT(button->get_scale().x, 1.0);
        EXPECT_NEAR(button->get_pivot_offset().x, r.size.x / 2, 1e-9);
        EXPECT_TRUE(feedback->click_player().is_playing());
        EXPECT_EQ(feedback->click_player().get_bus(), PressFeedback::BUS);
        gui.touch(0, r.position + r.size * 0.5, false);
        for (int i = 0; i < 20; ++i) gui.frame();
        EXPECT_FALSE(feedback->is_bouncing());
        EXPECT_EQ(button->get_scale(), engine::Vector2(1, 1));
        if (name == std::string("BtnSetup")) tap("AudioCloseButton");
    }
    const int ui = engine::AudioServer::get_bus_index(PressFeedback::BUS);
    ASSERT_GE(ui, 1);
    EXPECT_EQ(engine::AudioServer::get_bus_volume_db(ui), 0.0);
    EXPECT_EQ(engine::AudioServer::get_bus_send(ui), "Master");
    // A second attachment gives the same feedback, not a second click.
    auto* globe = node<engine::Button>("BtnGlobe");
    EXPECT_EQ(PressFeedback::attach(*globe), globe->find_child("PressFeedback", false));
    gui.tree.get_root()->remove_child(music);
}

TEST(PressFeedbackCurve, SqueezesThenSettlesExactlyAtFullSize) {
    PressFeedback f;
    EXPECT_EQ(f.scale_at(0.0), 1.0);
    EXPECT_NEAR(f.scale_at(0.3), f.squeeze, 1e-12);
    EXPECT_NEAR(f.scale_at(1.0), 1.0, 1e-12);
    EXPECT_NEAR(f.scale_at(7.0), 1.0, 1e-12);  // clamped, never past the end
    double lowest = 1.0, highest = 1.0;
    for (int i = 0; i <= 100; ++i) {
        lowest = std::min(lowest, f.scale_at(i / 100.0));
        highest = std::max(highest, f.scale_at(i / 100.0));
    }
    EXPECT_NEAR(lowest, f.squeeze, 1e-9);
    EXPECT_LT(highest, 1.03);  // a spring, not a wobble
}

}  // namespace
}  // namespace pelko_test
