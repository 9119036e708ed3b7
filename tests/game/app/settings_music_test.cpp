// The settings panel's music controls over the real music service, with the mixer run by hand.
#include "engine/audio/audio_server.h"
#include "game/core/music_manager.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {
namespace {

struct MusicPanelTest : HomeFixture {
    pelko::MusicManager* music = nullptr;
    MusicPanelTest() { engine::AudioServer::init(engine::AudioServer::Mode::Manual); }
    ~MusicPanelTest() override {
        gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
        if (music) gui.tree.get_root()->remove_child(music);
        engine::AudioServer::shutdown();
    }
    std::string status() { return text_of("AudioStatusLabel"); }
};

TEST_F(MusicPanelTest, SwitchVolumeAndStatusFollowTheMusicService) {
    add_services();
    music = gui.add<pelko::MusicManager>();
    pelko::TitleScreen* home = open_home();
    ASSERT_TRUE(home);
    EXPECT_EQ(text_of("VolumeValueLabel"), "-8.0 dB");
    home->on_setup_pressed();
    gui.frame();
    EXPECT_EQ(status(), "lecture en cours");  // the title playlist started with the screen
    EXPECT_EQ(text_of("AudioEnabledToggle"), "Musique active");

    auto* slider = node<engine::HSlider>("VolumeSlider");
    slider->set_value(-30.0);
    EXPECT_EQ(text_of("VolumeValueLabel"), "-30.0 dB");
    EXPECT_DOUBLE_EQ(music->get_music_status().volume_db, -30.0);
    slider->set_value(0.0);
    EXPECT_EQ(text_of("VolumeValueLabel"), "0.0 dB");

    tap("AudioEnabledToggle");
    EXPECT_FALSE(music->get_music_status().enabled);
    EXPECT_EQ(text_of("AudioEnabledToggle"), "Musique coupée");
    for (int i = 0; i < 120; ++i) gui.frame();  // the fade-out ends
    EXPECT_EQ(status(), "arrêtée");
    tap("AudioTestButton");  // music off: the test plays nothing
    EXPECT_EQ(status(), "arrêtée");

    // Reopening takes the switch and the slider from the service again.
    tap("AudioCloseButton");
    tap("BtnSetup");
    EXPECT_FALSE(node<engine::Button>("AudioEnabledToggle")->is_pressed());
    EXPECT_DOUBLE_EQ(slider->get_value(), 0.0);
}

}  // namespace
}  // namespace pelko_test
