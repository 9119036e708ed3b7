// The generator stream and the microphone without a device.
#include "audio_test_util.h"
#include "engine/audio/audio_stream_generator.h"
#include "engine/audio/audio_stream_microphone.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/log.h"

using namespace engine;
using namespace audio_test;

namespace {

using AudioGeneratorTest = ManualMixer;

// Plays a new generator on the given player and returns the handle used to push frames. The
// playback is fetched after play(), and the cast gives null if it is of another type, so callers
// assert on it. The rate equals the mixer's, so one pushed frame becomes one mixed frame.
std::shared_ptr<AudioStreamGeneratorPlayback> start(AudioStreamPlayer& p, double buffer_seconds) {
    auto gen = std::make_shared<AudioStreamGenerator>();
    gen->set_mix_rate(44100);
    gen->set_buffer_length(buffer_seconds);
    p.set_stream(gen);
    p.play();
    return std::dynamic_pointer_cast<AudioStreamGeneratorPlayback>(p.get_stream_playback());
}

TEST_F(AudioGeneratorTest, PlaysWhatWasPushed) {
    AudioStreamPlayer p;
    auto pb = start(p, 0.1);
    ASSERT_NE(pb, nullptr);
    const int room = pb->frames_available();
    // 0.1 s at 44100 Hz.
    EXPECT_EQ(room, 4410);
    std::vector<Vector2> frames;
    // A sine on the left and a rising ramp on the right: different signals, so swapped or merged
    // channels would show.
    for (int i = 0; i < 1000; ++i) frames.push_back({std::sin(i * 0.05) * 0.5, i / 2000.0});
    ASSERT_TRUE(pb->push_buffer(frames));
    EXPECT_EQ(pb->frames_available(), room - 1000);
    ASSERT_TRUE(pb->push_frame({0.25, -0.25}));

    // More than the 1001 frames pushed, so the ring runs dry within this one call.
    const auto out = AudioServer::mix(1200);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_NEAR(out[size_t(i) * 2], frames[size_t(i)].x, 1e-6) << i;
        ASSERT_NEAR(out[size_t(i) * 2 + 1], frames[size_t(i)].y, 1e-6) << i;
    }
    // The mixer reads one frame ahead to interpolate, so the last pushed frame is due next.
    EXPECT_NEAR(out[1000 * 2], 0.25, 1e-6);
    EXPECT_EQ(out[1100 * 2], 0.0f);
    // Everything pushed has been consumed, so the whole ring is free again. Running dry counts as
    // skips but does not end the playback.
    EXPECT_EQ(pb->frames_available(), room);
    EXPECT_GT(pb->get_skips(), 0);
    EXPECT_TRUE(p.is_playing());
}

TEST_F(AudioGeneratorTest, FullRingRefusesMore) {
    AudioStreamPlayer p;
    auto pb = start(p, 0.01);
    ASSERT_NE(pb, nullptr);
    // 0.01 s comes to about 441 frames; the test reads the real figure, so its limits are exact.
    const int room = pb->frames_available();
    EXPECT_TRUE(pb->can_push_buffer(room));
    EXPECT_FALSE(pb->can_push_buffer(room + 1));
    EXPECT_FALSE(pb->push_buffer(std::vector<Vector2>(size_t(room) + 1, Vector2{0.1, 0.1})));
    EXPECT_EQ(pb->frames_available(), room);  // all or nothing
    // Fills the ring to its last frame, so the single push after it must be refused.
    for (int i = 0; i < room; ++i) ASSERT_TRUE(pb->push_frame({0.1, 0.1}));
    EXPECT_FALSE(pb->push_frame({0.1, 0.1}));
    // Bad values reach the mix as silence, not as NaN.
    AudioServer::mix(room);
    // Needs the mix just before it, which empties the full ring. NaN goes to the left and a huge
    // finite value to the right: the first must become 0, the second must not exceed 1.
    ASSERT_TRUE(pb->push_frame({std::nan(""), 1e30}));
    const auto out = AudioServer::mix(2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_LE(out[1], 1.0f);
}

TEST_F(AudioGeneratorTest, KeepsUpWithAGameFillingEachFrame) {
    // Like a synthesiser filling a 25 ms ring every 1/60 s frame.
    AudioStreamPlayer p;
    // About 1102 frames, one and a half times the 735 mixed per turn (44100 / 60). The first turn
    // fills the ring and later ones replace what was mixed.
    auto pb = start(p, 0.025);
    ASSERT_NE(pb, nullptr);
    // Kept outside the loop so the sine runs on from one turn to the next; restarting it would
    // break the wave at each refill.
    double phase = 0.0;
    std::vector<float> all;
    for (int frame = 0; frame < 60; ++frame) {
        const int n = std::min(pb->frames_available(), 4096);
        for (int i = 0; i < n; ++i) {
            const double v = 0.5 * std::sin(phase);
            phase += 2.0 * 3.141592653589793 * 440.0 / 44100.0;
            pb->push_frame({v, v});
        }
        const auto out = AudioServer::mix(735);
        all.insert(all.end(), out.begin(), out.end());
    }
    // Sixty turns make one second of sound. Gaps from a starved ring would disturb the measured
    // frequency.
    EXPECT_NEAR(frequency(left(all)), 440.0, 4.4);
    EXPECT_NEAR(peak(left(all)), 0.5, 0.01);
}

TEST_F(AudioGeneratorTest, MicrophoneWithoutDeviceIsSilentWithAWarning) {
    LogCapture log;
    const int bus = AudioServer::add_bus();
    AudioServer::set_bus_name(bus, "Mic");
    AudioStreamPlayer mic;
    // Default settings, so this microphone depends on a capture device, and the manual mixer of
    // the fixture has none.
    mic.set_stream(std::make_shared<AudioStreamMicrophone>());
    mic.set_bus("Mic");
    mic.play();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "AudioStreamMicrophone:"));
    EXPECT_TRUE(mic.is_playing());
    const auto out = AudioServer::mix(4410);
    EXPECT_EQ(peak(out), 0.0);
    EXPECT_TRUE(mic.is_playing());
    // A live source has no end to report, so its length is 0.
    EXPECT_EQ(mic.get_stream()->get_length(), 0.0);
    // A recorder must be able to tell silence from sound: no device, no open capture.
    auto* stream = dynamic_cast<AudioStreamMicrophone*>(mic.get_stream().get());
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->capture_open());
    const float frame[2] = {0.5f, 0.5f};
    // Frames offered by hand are refused too: none of the one given is taken.
    EXPECT_EQ(stream->feed(frame, 1), 0u);
}

TEST_F(AudioGeneratorTest, AFedMicrophoneCountsAsOpenAndPlaysWhatItIsGiven) {
    AudioStreamMicrophone::Settings settings;
    // In this mode the sound comes from feed() instead of a device.
    settings.fed = true;
    auto stream = std::make_shared<AudioStreamMicrophone>(settings);
    // Being fed is not enough: the stream counts as open only once a player has started it.
    EXPECT_FALSE(stream->capture_open());
    // 2205 interleaved stereo frames, 50 ms, at a constant level, so any sounding part has a peak
    // of 0.25.
    const std::vector<float> tone(2 * 2205, 0.25f);
    EXPECT_EQ(stream->feed(tone.data(), 2205), 0u) << "no playback yet";
    AudioStreamPlayer mic;
    mic.set_stream(stream);
    mic.play();
    EXPECT_TRUE(stream->capture_open());
    EXPECT_EQ(stream->feed(tone.data(), 2205), 2205u);
    // Twice what was fed. The silence check below starts at frame 2300, leaving 95 frames of
    // margin after the last one fed.
    const auto out = AudioServer::mix(4410);
    EXPECT_NEAR(peak(out), 0.25, 0.02);
    // Only the fed half sounds; the rest is silence, not a repeat.
    EXPECT_EQ(peak(std::vector<float>(out.begin() + 2 * 2300, out.end())), 0.0);
}

}  // namespace
