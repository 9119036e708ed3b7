// The mixer with SDL's dummy output, and with an output that cannot be opened.
#include <SDL.h>

#include <cstdlib>

#include "audio_test_util.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"

using namespace engine;
using namespace audio_test;

namespace {

class AudioDeviceTest : public ::testing::Test {
  protected:
    void TearDown() override {
        AudioServer::shutdown();
        // SDL keeps its D-Bus link (thread priorities) until SDL_Quit; the test owns SDL.
        SDL_Quit();
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(AudioDeviceTest, MissingDriverCarriesOnSilentlyAtTheClockPace) {
    setenv("SDL_AUDIODRIVER", "pelko_no_such_driver", 1);
    ManualClock clk;
    ScopedClock use(clk);
    LogCapture log;
    EXPECT_FALSE(AudioServer::init(AudioServer::Mode::Device));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "AudioServer:"));
    EXPECT_TRUE(AudioServer::is_initialized());
    EXPECT_FALSE(AudioServer::has_device());
    EXPECT_EQ(AudioServer::get_output_device(), "");

    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 0.3));
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    clk.advance(0.2);
    AudioServer::pump();
    EXPECT_TRUE(p.is_playing());
    EXPECT_NEAR(p.get_playback_position(), 0.2, 0.02);
    clk.advance(0.2);
    AudioServer::pump();
    EXPECT_EQ(fired, 1);
}

TEST_F(AudioDeviceTest, DummyDriverMixesOnTheAudioThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioServer::init(AudioServer::Mode::Device));
    EXPECT_TRUE(AudioServer::has_device());
    EXPECT_FALSE(AudioServer::get_output_device().empty());
    const auto devices = AudioServer::get_output_device_list();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front(), "Default");

    LogCapture log;
    EXPECT_EQ(peak(AudioServer::mix(64)), 0.0);  // the device owns the mixer now
    EXPECT_TRUE(log.contains(LogLevel::Warning, "AudioServer: mix() ignore"));

    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 0.05));
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    // The device thread runs at its own pace; wait for it with a generous limit.
    const Uint32 deadline = SDL_GetTicks() + 20000;
    while (fired == 0 && SDL_GetTicks() < deadline) {
        AudioServer::pump();
        SDL_Delay(2);
    }
    EXPECT_EQ(fired, 1);
    AudioServer::shutdown();
    EXPECT_FALSE(AudioServer::has_device());
}

}  // namespace
