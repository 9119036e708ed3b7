// The mixer with SDL's dummy output, and with an output that cannot be opened.
#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "audio_test_util.h"
#include "engine/audio/audio_effect_record.h"
#include "engine/audio/audio_stream_generator.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"

using namespace engine;
using namespace audio_test;

namespace {

// The device thread runs at its own pace: pump until the signal came, with a generous limit.
void pump_until_fired(const int& fired) {
    // Real milliseconds from SDL, not the engine's clock. On timeout the function simply returns,
    // so the caller must check the count itself.
    const Uint32 deadline = SDL_GetTicks() + 20000;
    // The counter is a plain int read without a lock, which relies on the finished handler running
    // on this thread, inside pump().
    while (fired == 0 && SDL_GetTicks() < deadline) {
        AudioServer::pump();
        SDL_Delay(2);
    }
}

// Each test chooses its SDL driver through the environment before init(), because SDL reads the
// variable when its audio starts.
class AudioDeviceTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The mixer goes first, while SDL is still up to close the device. Some tests have already
        // shut it down, so a second shutdown() must be harmless.
        AudioServer::shutdown();
        // SDL keeps its D-Bus link (thread priorities) until SDL_Quit; the test owns SDL.
        SDL_Quit();
        // Environment variables outlive a test; without this the next one in the process would
        // inherit the driver.
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

TEST_F(AudioDeviceTest, MissingDriverCarriesOnSilentlyAtTheClockPace) {
    setenv("SDL_AUDIODRIVER", "pelko_no_such_driver", 1);
    // The clock and the log capture are in place before init(), so the mixer's time is under the
    // test's control and the message it logs at start is seen.
    ManualClock clk;
    ScopedClock use(clk);
    LogCapture log;
    // False means that there is no device, not that the mixer is unusable: the checks below want
    // it initialised all the same.
    EXPECT_FALSE(AudioServer::init(AudioServer::Mode::Device));
    // A machine without sound says so once, as a plain line: nothing is wrong with the game.
    EXPECT_TRUE(log.contains(LogLevel::Info, "AudioServer: son indisponible"));
    EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0u);
    EXPECT_TRUE(AudioServer::is_initialized());
    EXPECT_FALSE(AudioServer::has_device());
    EXPECT_EQ(AudioServer::get_output_device(), "");

    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 0.3));
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    // No real time passes here. At 0.2 s the 0.3 s tone is still playing; the second step reaches
    // 0.4 s, past its end, and finished must fire exactly once.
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
    // peak() is 0 for an empty vector too, so this holds whether mix() returns silence or nothing.
    EXPECT_EQ(peak(AudioServer::mix(64)), 0.0);  // the device owns the mixer now
    EXPECT_TRUE(log.contains(LogLevel::Warning, "AudioServer: mix() ignore"));

    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 0.05));
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    pump_until_fired(fired);
    EXPECT_EQ(fired, 1);
    // Shut down here rather than left to TearDown, so that the loss of the device can be checked.
    AudioServer::shutdown();
    EXPECT_FALSE(AudioServer::has_device());
}

TEST_F(AudioDeviceTest, DiskDriverReceivesTheMix) {
    // SDL's disk driver writes what the device is given to a file: the sound really leaves.
    const std::string out = "/tmp/pelko_audio_disk_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // Set before init(), since the disk driver opens its file when the device is opened.
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    ASSERT_TRUE(AudioServer::init(AudioServer::Mode::Device));
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 0.3));
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    pump_until_fired(fired);
    ASSERT_EQ(fired, 1);
    AudioServer::shutdown();  // closes the file

    std::ifstream in(out, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::remove(out.c_str());
    // The file is taken as interleaved 32-bit float stereo; a last incomplete sample is dropped by
    // the division.
    std::vector<float> frames(bytes.size() / sizeof(float));
    std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(float));
    const auto l = left(frames);
    // The device runs before play() is called, so the file can begin with silence of unknown
    // length. The measurement starts at the first sound.
    size_t first = 0;
    while (first < l.size() && l[first] == 0.0f) ++first;
    // Makes sure the 4410 frames copied next, 0.1 s or 44 periods of the tone, lie inside the
    // recording.
    ASSERT_LT(first + 4410, l.size());
    const std::vector<float> tone(l.begin() + long(first), l.begin() + long(first) + 4410);
    EXPECT_NEAR(frequency(tone), 440.0, 4.4);
    // The same 0.5 that sine() uses by default: the tone must reach the device at its own level.
    EXPECT_NEAR(peak(tone), 0.5, 0.01);
}

TEST_F(AudioDeviceTest, MainThreadChangesWhileTheDeviceMixes) {
    // The main thread keeps changing players, buses and effects while the audio thread
    // mixes; the sanitizer builds watch the hand-over.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioServer::init(AudioServer::Mode::Device));
    const int bus = AudioServer::add_bus();
    AudioServer::set_bus_name(bus, "Busy");
    auto rec = std::make_shared<AudioEffectRecord>();
    AudioServer::add_bus_effect(bus, rec);
    auto tone = sine(440.0, 0.2);
    std::vector<std::unique_ptr<AudioStreamPlayer>> players;
    for (int i = 0; i < 8; ++i) {
        players.push_back(std::make_unique<AudioStreamPlayer>());
        players.back()->set_stream(tone);
        // Odd players go through the bus that is being changed, even ones straight to Master, and
        // all eight share one stream.
        players.back()->set_bus(i % 2 ? "Busy" : "Master");
    }
    AudioStreamPlayer gen_player;
    gen_player.set_stream(std::make_shared<AudioStreamGenerator>());
    gen_player.set_bus("Busy");
    gen_player.play();
    auto gen =
        std::dynamic_pointer_cast<AudioStreamGeneratorPlayback>(gen_player.get_stream_playback());
    ASSERT_NE(gen, nullptr);
    // The differing moduli mix the operations. At step 15, for instance, player 7 is started and
    // stopped at once, then has its pitch and volume changed.
    for (int step = 0; step < 400; ++step) {
        auto& p = *players[size_t(step % 8)];
        if (step % 3 == 0) p.play(0.01 * (step % 7));
        if (step % 5 == 0) p.stop();
        p.set_pitch_scale(0.5 + 0.01 * (step % 100));
        p.set_volume_db(-double(step % 20));
        AudioServer::set_bus_volume_db(bus, -double(step % 10));
        AudioServer::set_bus_mute(bus, step % 17 == 0);
        // Toggles at steps 0, 50 and so on up to 350, so recording starts and stops repeatedly
        // during the mix.
        if (step % 50 == 0) rec->set_recording_active(!rec->is_recording_active());
        // True at steps 99, 199, 299 and 399. These four effects and the first recorder make the 5
        // expected at the end.
        if (step % 100 == 99)
            AudioServer::add_bus_effect(bus, std::make_shared<AudioEffectRecord>());
        while (gen->frames_available() > 0) gen->push_frame({0.1, -0.1});
        AudioServer::pump();
        // Gives the audio thread time to run between bursts of changes.
        if (step % 10 == 0) SDL_Delay(1);
    }
    rec->set_recording_active(false);
    auto take = rec->get_recording();
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(take->is_stereo());
    EXPECT_EQ(AudioServer::get_bus_effect_count(bus), 5);

    // Destroys the players while the device is still running; the fresh player below then shows
    // that the mixer still plays and signals.
    players.clear();
    AudioStreamPlayer last;
    last.set_stream(sine(440.0, 0.02));
    int fired = 0;
    last.finished.connect([&] { ++fired; });
    last.play();
    pump_until_fired(fired);
    EXPECT_EQ(fired, 1);
}

}  // namespace
