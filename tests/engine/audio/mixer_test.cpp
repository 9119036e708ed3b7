// The mixer on mixed samples: pitch, levels, mute, sends, recording and end signals.
#include <thread>

#include "audio_test_util.h"
#include "engine/audio/audio_effect_record.h"
#include "engine/audio/audio_math.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/log.h"

using namespace engine;
using namespace audio_test;

namespace {

using AudioMixerTest = ManualMixer;

struct PitchCase {
    double pitch;
    double expected_hz;
};

TEST(AudioStreamPlayer, PitchScaleStaysWithinItsSettingsEvenWhenTheyCross) {
    // The settings hold the minimum first, then the maximum, so 4.0 comes back as 2.0 and 0.1 as
    // 0.5.
    AudioStreamPlayer within(AudioStreamPlayer::Settings{0.5, 2.0});
    within.set_pitch_scale(4.0);
    EXPECT_EQ(within.get_pitch_scale(), 2.0);
    within.set_pitch_scale(0.1);
    EXPECT_EQ(within.get_pitch_scale(), 0.5);
    // Crossed bounds from a bad setting: the minimum, never undefined behaviour.
    AudioStreamPlayer crossed(AudioStreamPlayer::Settings{3.0, 1.0});
    // The upper bound cuts 2.0 to 1.0, then the lower bound lifts it to 3.0. Plain std::clamp has
    // no defined result when the low bound exceeds the high one, so the order of the two steps
    // matters.
    crossed.set_pitch_scale(2.0);
    EXPECT_EQ(crossed.get_pitch_scale(), 3.0);
}

TEST_F(AudioMixerTest, PitchScaleChangesFrequency) {
    for (const PitchCase c : {PitchCase{2.0, 880.0}, PitchCase{0.5, 220.0}, PitchCase{1.36, 598.4},
                              PitchCase{0.72, 316.8}, PitchCase{1.0, 440.0}}) {
        SCOPED_TRACE(c.pitch);
        AudioStreamPlayer p;
        // At double speed one second of output uses up two seconds of stream, so three seconds
        // keep the tone sounding through the whole measurement.
        p.set_stream(sine(440.0, 3.0));
        p.set_pitch_scale(c.pitch);
        p.play();
        const auto out = mix_left(1.0);
        EXPECT_NEAR(frequency(out), c.expected_hz, c.expected_hz * 0.01);
        p.stop();
        AudioServer::mix(512);  // lets the mixer drop the stopped voice
    }
}

TEST_F(AudioMixerTest, PitchChangesWhilePlayingAndMovesThePosition) {
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 4.0));
    p.play();
    EXPECT_NEAR(frequency(mix_left(0.5)), 440.0, 4.4);
    EXPECT_NEAR(p.get_playback_position(), 0.5, 0.02);
    p.set_pitch_scale(2.0);
    // This block already runs at the new pitch, so it moves the position by 512 / kRate * 2
    // seconds. The expected position below counts it apart from the two measured halves.
    AudioServer::mix(512);  // one block for the change to take hold
    EXPECT_NEAR(frequency(mix_left(0.5)), 880.0, 8.8);
    // Half a second at double speed moves a second through the stream.
    EXPECT_NEAR(p.get_playback_position(), 0.5 + 512.0 / kRate * 2.0 + 1.0, 0.03);
}

TEST_F(AudioMixerTest, SlowedSampleFollowsTheCurveBetweenFrames) {
    // A quarter-speed 4 kHz tone: a straight line between frames would miss the curve by
    // about 0.02; the mixer's cubic stays far closer.
    AudioStreamPlayer p;
    p.set_stream(sine(4000.0, 1.0));
    p.set_pitch_scale(0.25);
    p.play();
    const auto out = mix_left(0.2);
    double worst = 0.0;
    for (size_t i = 8; i < out.size(); ++i) {
        // The ideal wave shares the tone's zero phase at output frame 0, so the limit checks
        // timing as well as shape. At 1 kHz and half scale, a shift of one output frame would give
        // an error of about 0.07 at 44.1 kHz, far above 0.006.
        const double ideal =
            0.5 * std::sin(2.0 * std::numbers::pi * 4000.0 * 0.25 * double(i) / kRate);
        worst = std::max(worst, std::fabs(out[i] - ideal));
    }
    EXPECT_LT(worst, 0.006);
    EXPECT_NEAR(frequency(out), 1000.0, 10.0);
}

TEST_F(AudioMixerTest, PlayFromPositionStartsThere) {
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 2.0));
    p.play(1.5);
    // The start position can be read before anything is mixed, hence the very tight tolerance.
    EXPECT_NEAR(p.get_playback_position(), 1.5, 1e-9);
    mix_left(0.25);
    EXPECT_NEAR(p.get_playback_position(), 1.75, 0.02);
    // From 1.75 s another half second runs past the end at 2.0 s. The player stops counting as
    // playing during the mix itself, with no pump() needed.
    mix_left(0.5);
    EXPECT_FALSE(p.is_playing());
}

TEST_F(AudioMixerTest, MinusSixDecibelsHalvesTheAmplitude) {
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 3.0, 0.8));
    p.play();
    // The measured level is the base for the ratios below, so they test the gain alone. -6 dB is
    // 10^(-6/20) = 0.5012.
    const double full = peak(mix_left(0.3));
    EXPECT_NEAR(full, 0.8, 0.01);

    p.set_volume_db(-6.0);
    AudioServer::mix(512);
    const double player_half = peak(mix_left(0.3));
    EXPECT_NEAR(player_half / full, 0.5012, 0.01);

    // The player goes back to 0 dB before the bus is lowered. With both at -6 dB the ratio would
    // be about 0.25.
    p.set_volume_db(0.0);
    AudioServer::set_bus_volume_db(0, -6.0);
    AudioServer::mix(512);
    EXPECT_NEAR(peak(mix_left(0.3)) / full, 0.5012, 0.01);
    // The meter reads the level after the fader: 0.8 * 0.5012 = 0.401, or about -7.9 dB.
    EXPECT_NEAR(AudioServer::get_bus_peak_volume_db(0, 0), 20 * std::log10(full * 0.5012), 0.2);
}

TEST_F(AudioMixerTest, MuteSilencesAndUnmuteRestores) {
    const int bus = AudioServer::add_bus();
    AudioServer::set_bus_name(bus, "Effects");
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 3.0));
    p.set_bus("Effects");
    p.play();
    EXPECT_GT(peak(mix_left(0.1)), 0.45);
    AudioServer::set_bus_mute(bus, true);
    EXPECT_TRUE(AudioServer::is_bus_mute(bus));
    AudioServer::mix(512);  // the fader ramps down over one block
    // Exact zero is required: a muted bus adds nothing at all, not just a very faint signal.
    EXPECT_EQ(peak(mix_left(0.2)), 0.0);
    // Zero amplitude has no finite decibel value, so the meter reports a fixed floor instead.
    EXPECT_EQ(AudioServer::get_bus_peak_volume_db(bus, 0), AUDIO_SILENCE_DB);
    // Mute acts on the bus and leaves the voice running, which is why unmuting brings the sound
    // back without another play().
    EXPECT_TRUE(p.is_playing());
    AudioServer::set_bus_mute(bus, false);
    AudioServer::mix(512);
    EXPECT_GT(peak(mix_left(0.1)), 0.45);
}

TEST_F(AudioMixerTest, SendReachesTheTargetBus) {
    const int a = AudioServer::add_bus();
    const int b = AudioServer::add_bus();
    ASSERT_TRUE(AudioServer::set_bus_name(a, "Voice"));
    ASSERT_TRUE(AudioServer::set_bus_name(b, "Room"));
    EXPECT_EQ(AudioServer::get_bus_index("Room"), b);
    // A new bus sends to Master until told otherwise.
    EXPECT_EQ(AudioServer::get_bus_send(a), "Master");
    AudioServer::set_bus_send(a, "Room");
    AudioServer::set_bus_volume_db(b, -6.0);

    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 3.0, 0.8));
    p.set_bus("Voice");
    p.play();
    // Mixed and thrown away so that the volume ramps have ended before the peak is taken.
    mix_left(0.05);
    // Only the target's fader lowers it: it went through "Room".
    EXPECT_NEAR(peak(mix_left(0.2)), 0.8 * 0.5012, 0.01);
    // The target bus meters the sound it was sent: 0.401 is about -7.9 dB. Had the send missed it,
    // the meter would sit far below -10 dB.
    EXPECT_GT(AudioServer::get_bus_peak_volume_db(b, 0), -10.0);

    // Muting "Room" silences a player that was put on "Voice", so no second path leads from
    // "Voice" to Master.
    AudioServer::set_bus_mute(b, true);
    AudioServer::mix(512);
    EXPECT_EQ(peak(mix_left(0.2)), 0.0);

    // A send loop falls back to Master instead of hanging or dropping the sound.
    AudioServer::set_bus_mute(b, false);
    // "Voice" now sends to "Room" and "Room" back to "Voice". The tone must still come out near
    // its full 0.8, hence the limit of 0.7.
    AudioServer::set_bus_send(b, "Voice");
    AudioServer::set_bus_volume_db(b, 0.0);
    mix_left(0.05);
    EXPECT_GT(peak(mix_left(0.1)), 0.7);

    // A bus that only leads into a loop keeps its send: "Extra" still goes through "Room".
    const int c = AudioServer::add_bus();
    AudioServer::set_bus_name(c, "Extra");
    AudioServer::set_bus_send(c, "Room");
    AudioServer::set_bus_volume_db(b, -6.0);
    // The -6 dB on "Room" tells the two routes apart. Through "Room" the peak is 0.401; had
    // "Extra" been sent to Master directly, it would be 0.8.
    p.set_bus("Extra");
    mix_left(0.05);
    EXPECT_NEAR(peak(mix_left(0.1)), 0.8 * 0.5012, 0.01);
    p.set_bus("Voice");
    AudioServer::set_bus_volume_db(b, 0.0);

    // A missing target is Master too.
    AudioServer::set_bus_send(a, "Nowhere");
    // The send is set to a name that no bus has, and sound still arrives at 0.8, with no loss on
    // the way.
    mix_left(0.05);
    EXPECT_NEAR(peak(mix_left(0.1)), 0.8, 0.01);
}

TEST_F(AudioMixerTest, PlayerOnMissingBusPlaysOnMaster) {
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 1.0));
    p.set_bus("DoesNotExist");
    p.play();
    // The tone has its usual peak of 0.5, so an unknown bus name costs no level.
    EXPECT_NEAR(peak(mix_left(0.2)), 0.5, 0.01);
}

TEST_F(AudioMixerTest, BusNamesAreUniqueAndMasterStays) {
    // Must exist before the call with the bad index, since the warning is looked up in it
    // afterwards.
    LogCapture log;
    const int a = AudioServer::add_bus();
    const int b = AudioServer::add_bus();
    // Buses get distinct names on creation, so lookup by name works before anyone renames them.
    EXPECT_NE(AudioServer::get_bus_name(a), AudioServer::get_bus_name(b));
    EXPECT_TRUE(AudioServer::set_bus_name(a, "Music"));
    // Players and sends refer to buses by name, so a duplicate is refused. Renaming bus 0 and
    // giving an empty name are refused too.
    EXPECT_FALSE(AudioServer::set_bus_name(b, "Music"));
    EXPECT_FALSE(AudioServer::set_bus_name(0, "Other"));
    EXPECT_FALSE(AudioServer::set_bus_name(b, ""));
    EXPECT_EQ(AudioServer::get_bus_index("Master"), 0);
    EXPECT_EQ(AudioServer::get_bus_index("Missing"), -1);
    AudioServer::set_bus_volume_db(42, 3.0);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "AudioServer: bus inexistant: 42"));
    // Master and the two added buses: the call on index 42 was logged and created nothing.
    EXPECT_EQ(AudioServer::get_bus_count(), 3);
}

TEST_F(AudioMixerTest, RecordEffectTakesTheBusBeforeItsFader) {
    const int bus = AudioServer::add_bus();
    AudioServer::set_bus_name(bus, "Record");
    // -80 dB is a factor of 10^-4. Heard and recorded levels thus lie so far apart that the test
    // shows on which side of the fader the effect sits.
    AudioServer::set_bus_volume_db(bus, -80.0);
    auto rec = std::make_shared<AudioEffectRecord>();
    AudioServer::add_bus_effect(bus, rec);
    EXPECT_EQ(AudioServer::get_bus_effect_count(bus), 1);
    EXPECT_EQ(AudioServer::get_bus_effect(bus, 0), rec);
    // Before the first recording there is no take, which differs from a take of zero length.
    EXPECT_EQ(rec->get_recording(), nullptr);

    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 3.0, 0.5));
    p.set_bus("Record");
    p.play();
    rec->set_recording_active(true);
    EXPECT_TRUE(rec->is_recording_active());
    // Only this second falls between switching recording on and off. If the 0.2 s mixed afterwards
    // were kept, the length check would see 1.2 s.
    const auto heard = mix_left(1.0);
    rec->set_recording_active(false);
    mix_left(0.2);  // not recorded any more

    EXPECT_LT(peak(heard), 0.5 * 1e-4 * 1.05);  // -80 dB on the way out
    auto take = rec->get_recording();
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(take->is_stereo());
    EXPECT_EQ(take->get_format(), AudioStreamSample::Format::Pcm16);
    EXPECT_EQ(take->get_mix_rate(), kRate);
    EXPECT_NEAR(take->get_length(), 1.0, 0.02);

    // The take replays at full level and at its own pitch.
    p.stop();
    AudioServer::mix(512);
    // The fader returns to 0 dB after the first player has faded out, so the replay is measured by
    // itself.
    AudioServer::set_bus_volume_db(bus, 0.0);
    AudioStreamPlayer replay;
    replay.set_stream(take);
    replay.play();
    const auto out = mix_left(0.8);
    // A take made after the fader would peak at 0.00005, less than two steps of 16-bit sound, and
    // could not replay at 0.5.
    EXPECT_NEAR(peak(out), 0.5, 0.01);
    EXPECT_NEAR(frequency(out), 440.0, 4.4);
}

TEST_F(AudioMixerTest, RecordRestartDropsTheOldTake) {
    auto rec = std::make_shared<AudioEffectRecord>();
    AudioServer::add_bus_effect(0, rec);
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 3.0));
    p.play();
    rec->set_recording_active(true);
    mix_left(0.5);
    rec->set_recording_active(false);
    EXPECT_NEAR(rec->get_recording()->get_length(), 0.5, 0.02);
    // Started and stopped with nothing mixed in between: an empty take, not the old one.
    rec->set_recording_active(true);
    rec->set_recording_active(false);
    EXPECT_EQ(rec->get_recording()->get_length(), 0.0);
    rec->set_recording_active(true);
    mix_left(0.1);
    rec->set_recording_active(false);
    // Appending to the first take would give about 0.6 s here, so the restart replaced it.
    EXPECT_NEAR(rec->get_recording()->get_length(), 0.1, 0.015);
}

TEST_F(AudioMixerTest, RecordingStopsAtItsLimit) {
    AudioEffectRecord::Settings s;
    // The limit is reached while recording is still switched on. The tolerance of 1 ms is shorter
    // than a block of 512 frames, so the take has to be cut inside a block and not at its end.
    s.max_seconds = 0.2;
    auto rec = std::make_shared<AudioEffectRecord>(s);
    AudioServer::add_bus_effect(0, rec);
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 3.0));
    p.play();
    rec->set_recording_active(true);
    mix_left(1.0);
    rec->set_recording_active(false);
    EXPECT_NEAR(rec->get_recording()->get_length(), 0.2, 1e-3);
}

TEST_F(AudioMixerTest, FinishedFiresOnceOnTheMainThreadFromPump) {
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 0.1));
    int fired = 0;
    std::thread::id where;
    p.finished.connect([&] {
        ++fired;
        where = std::this_thread::get_id();
    });
    p.play();
    EXPECT_TRUE(p.is_playing());
    // The 0.1 s stream ends within this mix. The player notices at once, but the signal is held
    // back until pump().
    mix_left(0.5);
    EXPECT_FALSE(p.is_playing());
    EXPECT_EQ(fired, 0);  // nothing until the main loop pumps
    AudioServer::pump();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    // Neither more mixing nor repeated pumping may report the same end again.
    mix_left(0.5);
    AudioServer::pump();
    AudioServer::pump();
    EXPECT_EQ(fired, 1);
}

TEST_F(AudioMixerTest, StopFadesOutWithinOneBlock) {
    // A constant level makes a click plain: the step to silence must be a ramp.
    auto s = std::make_shared<AudioStreamSample>();
    // Two bytes per sample, both 0x40, so byte order has no effect: 0x4040 is 16448, and 16448 /
    // 32768 = 0.50195.
    s->set_data(std::vector<uint8_t>(size_t(kRate) * 2, 0x40));  // 0x4040 ~ +0.502
    AudioStreamPlayer p;
    p.set_stream(s);
    p.play();
    const auto before = mix_left(0.05);
    EXPECT_NEAR(before.back(), 0.502, 0.001);
    // stop() does not cut the voice off. It stays in the mix for one more block, in which its
    // level falls to zero.
    p.stop();
    const auto fade = left(AudioServer::mix(512));
    // The level may not rise anywhere in the fade; the margin only absorbs float rounding. Over
    // 512 frames an even ramp from 0.502 falls about 0.001 a frame, which fits a start above 0.49
    // and an end below 0.002.
    for (size_t i = 1; i < fade.size(); ++i) ASSERT_LE(fade[i], fade[i - 1] + 1e-6f);
    EXPECT_LT(fade.front() - fade.back(), 0.51f);
    EXPECT_GT(fade.front(), 0.49f);
    EXPECT_LT(fade.back(), 0.002f);
    EXPECT_EQ(peak(mix_left(0.05)), 0.0);
}

TEST_F(AudioMixerTest, StopAndReplaySayNothing) {
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 0.1));
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    mix_left(0.05);
    // Stopped halfway through the stream, so the voice does not reach its own end. The signal
    // reports natural ends, not stop().
    p.stop();
    EXPECT_FALSE(p.is_playing());
    mix_left(0.2);
    AudioServer::pump();
    EXPECT_EQ(fired, 0);
    // The end of an earlier run that was cut by play() is not reported either.
    p.play();
    mix_left(0.2);
    // The earlier run has already ended in the mix, but its signal is still waiting for pump().
    // Starting again discards it, or the handler would hear of an end while the new run is
    // playing.
    p.play();
    AudioServer::pump();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(p.is_playing());
    mix_left(0.2);
    AudioServer::pump();
    EXPECT_EQ(fired, 1);
}

TEST_F(AudioMixerTest, FinishedHandlerMayPlayAgain) {
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 0.1));
    int fired = 0;
    p.finished.connect([&] {
        // The handler runs inside pump(), so play() is called back into the player while its
        // signal is being sent. The new voice must survive the rest of that call.
        if (++fired < 3) p.play();
    });
    p.play();
    for (int i = 0; i < 10; ++i) {
        // Longer than the 0.1 s stream, so a started run ends before the next pump(). Three rounds
        // use up the restarts and the other seven show that nothing more fires.
        mix_left(0.15);
        AudioServer::pump();
    }
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(p.is_playing());
}

TEST_F(AudioMixerTest, PlayerDestroyedWhilePlayingIsSafe) {
    auto stream = sine(440.0, 0.1);
    {
        AudioStreamPlayer p;
        p.set_stream(stream);
        p.play();
        // Leaves the voice in mid-stream when the player goes out of scope. The later mix runs
        // past the stream's end, and pump() must not signal a player that no longer exists.
        mix_left(0.05);
    }
    mix_left(0.2);
    AudioServer::pump();
    EXPECT_EQ(peak(mix_left(0.05)), 0.0);
}

TEST_F(AudioMixerTest, SeveralPlayersShareOneStream) {
    auto stream = sine(440.0, 2.0, 0.3);
    AudioStreamPlayer a, b;
    a.set_stream(stream);
    b.set_stream(stream);
    a.play();
    b.play();
    // In phase they add up.
    EXPECT_NEAR(peak(mix_left(0.2)), 0.6, 0.01);
    // Moves b alone. The stream holds no play position, so a goes on from 0.2 s to 0.25 s while b
    // runs from 1.0 s to 1.05 s.
    b.play(1.0);
    mix_left(0.05);
    EXPECT_NEAR(a.get_playback_position(), 0.25, 0.02);
    EXPECT_NEAR(b.get_playback_position(), 1.05, 0.02);
    a.stop();
    AudioServer::mix(512);  // a's fade-out
    EXPECT_NEAR(peak(mix_left(0.2)), 0.3, 0.01);
}

TEST_F(AudioMixerTest, SampleStreamsFromRawBytes) {
    struct Case {
        AudioStreamSample::Format format;
        bool stereo;
        std::vector<uint8_t> frame;  // one frame, repeated
        float left, right;
    };
    // 8-bit samples are unsigned around 128, so 192 gives (192 - 128) / 128 = 0.5. 16-bit samples
    // are signed with the low byte first: 0x00, 0xC0 is -16384, or -0.5. Mono goes to both
    // channels alike.
    const Case cases[] = {
        {AudioStreamSample::Format::Pcm8, false, {128}, 0.0f, 0.0f},
        {AudioStreamSample::Format::Pcm8, false, {192}, 0.5f, 0.5f},
        {AudioStreamSample::Format::Pcm8, true, {0, 128}, -1.0f, 0.0f},
        {AudioStreamSample::Format::Pcm16, false, {0x00, 0xC0}, -0.5f, -0.5f},
        {AudioStreamSample::Format::Pcm16, true, {0x00, 0x40, 0x00, 0xE0}, 0.5f, -0.25f},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        // 4410 frames at 22050 Hz last 0.2 s, enough to cover the 2000 output frames mixed below.
        for (int i = 0; i < 4410; ++i) bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
        bytes.push_back(7);  // a stray byte that makes no whole frame
        auto s = std::make_shared<AudioStreamSample>();
        s->set_format(c.format);
        s->set_stereo(c.stereo);
        s->set_mix_rate(22050);
        s->set_data(bytes);
        EXPECT_NEAR(s->get_length(), 0.2, 1.0 / 22050 + 1e-9);  // 8-bit mono takes the byte
        AudioStreamPlayer p;
        p.set_stream(s);
        p.play();
        const auto out = AudioServer::mix(2000);
        // The output interleaves left and right, so frame 1000 starts at index 2000. Identical
        // frames make a constant level, so interpolation between them changes nothing and the
        // value can be checked exactly.
        EXPECT_FLOAT_EQ(out[1000 * 2], c.left);
        EXPECT_FLOAT_EQ(out[1000 * 2 + 1], c.right);
    }
}

TEST_F(AudioMixerTest, LoopingSampleKeepsPlaying) {
    auto s = sine(440.0, 0.1);  // 44 whole periods, so the loop joins cleanly
    s->set_loop(true);
    AudioStreamPlayer p;
    p.set_stream(s);
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    const auto out = mix_left(1.0);
    AudioServer::pump();
    EXPECT_TRUE(p.is_playing());
    EXPECT_EQ(fired, 0);
    // A full sine has an RMS of its peak divided by the root of 2, here 0.354. Gaps where the loop
    // joins would pull it down.
    EXPECT_NEAR(rms(out), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(frequency(out), 440.0, 4.4);
    // The position wraps with the loop instead of counting up to 1.0.
    EXPECT_LT(p.get_playback_position(), 0.1);
}

TEST_F(AudioMixerTest, BrokenSampleSettingsEndQuietly) {
    auto s = std::make_shared<AudioStreamSample>();
    s->set_mix_rate(0);
    s->set_data(std::vector<uint8_t>(1000, 200));
    // A rate of 0 gives a length of 0 and not a division by zero.
    EXPECT_EQ(s->get_length(), 0.0);
    AudioStreamPlayer p;
    p.set_stream(s);
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    EXPECT_EQ(peak(mix_left(0.1)), 0.0);
    AudioServer::pump();
    // Even a stream that yields no sound reports its end, so code waiting for the signal is not
    // left hanging.
    EXPECT_EQ(fired, 1);

    LogCapture log;
    AudioStreamPlayer none;
    none.play();
    EXPECT_FALSE(none.is_playing());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "AudioStreamPlayer: aucun flux a jouer"));
}

TEST_F(AudioMixerTest, OutputIsLimited) {
    std::vector<std::unique_ptr<AudioStreamPlayer>> players;
    for (int i = 0; i < 8; ++i) {
        players.push_back(std::make_unique<AudioStreamPlayer>());
        players.back()->set_stream(sine(440.0, 1.0, 0.9));
        // +12 dB is a factor of 3.98, so eight tones in phase would reach about 8 * 0.9 * 3.98 =
        // 28.7 without the limiter.
        players.back()->set_volume_db(12.0);
        players.back()->play();
    }
    const auto out = AudioServer::mix(4410);
    EXPECT_LE(peak(out), 1.0);
    // Reaching exactly 1.0 shows that the sum is held at full scale and not turned down below it.
    EXPECT_EQ(peak(out), 1.0);
}

TEST_F(AudioMixerTest, ShutdownForgetsBusesAndVoices) {
    AudioServer::set_bus_name(AudioServer::add_bus(), "Temp");
    AudioStreamPlayer p;
    p.set_stream(sine(440.0, 1.0));
    p.play();
    AudioServer::shutdown();
    EXPECT_FALSE(p.is_playing());
    // Played between shutdown and the next init: that voice ends with the restart too.
    p.play();
    EXPECT_TRUE(p.is_playing());
    // init() ends voices started while the mixer was down, so the player must give up its claim to
    // be playing.
    ASSERT_TRUE(AudioServer::init(AudioServer::Mode::Manual));
    EXPECT_FALSE(p.is_playing());
    AudioServer::shutdown();
    ASSERT_TRUE(AudioServer::init(AudioServer::Mode::Manual));
    // After the restart Master alone is left, and the old player's voice does not come back with
    // the mixer.
    EXPECT_EQ(AudioServer::get_bus_count(), 1);
    EXPECT_EQ(AudioServer::get_bus_index("Temp"), -1);
    EXPECT_EQ(peak(mix_left(0.1)), 0.0);
}

}  // namespace
