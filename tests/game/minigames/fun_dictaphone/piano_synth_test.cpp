// The built-in piano: envelope, voices, effects and what reaches the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_generator.h"
#include "engine/audio/audio_stream_player.h"
#include "game/minigames/fun_dictaphone/piano_notes.h"
#include "game/minigames/fun_dictaphone/piano_synth.h"
#include "tests/engine/audio/audio_test_util.h"

namespace {

using pelko::fun_dictaphone::PianoSynth;
using pelko::fun_dictaphone::SynthVoice;

constexpr double kDt = 1.0 / 44100.0;

using audio_test::frequency;

// Pulls samples straight from the synth, without the mixer. Each call moves the voices on, so
// tests also drop the result just to let time pass: 0.1 s is 4410 samples.
std::vector<float> render(PianoSynth& synth, double seconds) {
    std::vector<float> out;
    for (int i = 0; i < int(seconds * 44100.0); ++i) out.push_back(float(synth.next_sample()));
    return out;
}

TEST(PianoNotes, TableOrderLabelsAndFallbacks) {
    const auto& all = pelko::fun_dictaphone::all_note_data();
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all[0].id, "C4");
    EXPECT_EQ(all[7].id, "C5");
    // The eight white keys come first, then the sharps. A sharp's after field is the index of the
    // white key it follows: 0 is C4 for CS4, 5 is A4 for AS4.
    EXPECT_EQ(all[8].id, "CS4");
    EXPECT_EQ(all[8].after, 0);
    EXPECT_EQ(all[12].id, "AS4");
    EXPECT_EQ(all[12].after, 5);
    EXPECT_EQ(pelko::fun_dictaphone::label_for_note_id("D4"), "Ré");
    EXPECT_EQ(pelko::fun_dictaphone::label_for_note_id("DS4"), "Ré#");
    EXPECT_EQ(pelko::fun_dictaphone::label_for_note_id("GS4"), "Sol#");
    EXPECT_EQ(pelko::fun_dictaphone::label_for_note_id("C5"), "Do");
    EXPECT_EQ(pelko::fun_dictaphone::label_for_note_id("X9"), "X9");
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::note_frequency_for_id("A4"), 440.0);
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::note_frequency_for_id("nope"), 440.0);
    for (const auto& n : all)
        EXPECT_NE(pelko::fun_dictaphone::soundtrack_note_sample_for(n.id), nullptr) << n.id;
}

TEST(PianoSynth, HeldEnvelopeAttackPeakAndSustain) {
    PianoSynth synth;
    SynthVoice v;
    v.age = 0.0;
    EXPECT_DOUBLE_EQ(synth.voice_level(v), 0.0);
    // Halfway up the linear 0.0015 s attack, hence the factor 0.5. The slow decay (1.65 s) and the
    // short one (0.012 s) already run during the attack.
    v.age = 0.00075;
    EXPECT_NEAR(synth.voice_level(v),
                0.5 * (0.08 + 0.92 * std::exp(-0.00075 / 1.65)) *
                    (0.82 + 0.18 * std::exp(-0.00075 / 0.012)),
                1e-12);
    v.age = 0.0015;
    EXPECT_NEAR(synth.voice_level(v), 0.978, 0.002);
    // Both decays have died out, leaving their floors: 0.08 * 0.82 = 0.0656. A held key does not
    // fade to silence.
    v.age = 60.0;
    EXPECT_NEAR(synth.voice_level(v), 0.08 * 0.82, 1e-4);
    v.age = -5.0;  // a negative age counts as 0
    EXPECT_DOUBLE_EQ(synth.voice_level(v), 0.0);
}

TEST(PianoSynth, ReleaseFadesWithSquareOfRampAndEnds) {
    PianoSynth synth;
    synth.start_note("C4", 261.63);
    render(synth, 0.1);
    const double held = synth.voice_level(*synth.voice("C4"));
    synth.release_note("C4");
    const SynthVoice* v = synth.voice("C4");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->released);
    EXPECT_DOUBLE_EQ(v->release_level, held);
    // Half of the 0.18 s release, so q is about 0.5 and its square leaves a quarter of the level
    // held at release.
    render(synth, 0.09);
    ASSERT_NE(synth.voice("C4"), nullptr);
    const double q = 1.0 - synth.voice("C4")->release_age / 0.18;
    EXPECT_NEAR(synth.voice_level(*synth.voice("C4")), held * q * q, 1e-9);
    EXPECT_NEAR(synth.voice_level(*synth.voice("C4")), held * 0.25, 0.01);
    render(synth, 0.1);
    EXPECT_EQ(synth.voice("C4"), nullptr);
    // Releasing what is gone or already released does nothing.
    synth.release_note("C4");
    synth.start_note("D4", 293.66);
    synth.release_note("D4");
    const double level = synth.voices()[0].second.release_level;
    synth.release_note("D4");
    EXPECT_DOUBLE_EQ(synth.voices()[0].second.release_level, level);
}

TEST(PianoSynth, QuietReleasedVoiceEndsEarly) {
    PianoSynth synth;
    synth.start_note("C4", 261.63, 0.15);
    render(synth, 0.002);
    // Set by hand because release_note would capture the level of a note 2 ms old, still close to
    // 1, and that voice would take most of the 0.18 s to reach the floor.
    auto& v = const_cast<SynthVoice&>(*synth.voice("C4"));
    v.released = true;
    v.release_level = 0.01;  // 0.01 * 0.15 is under the 0.002 floor
    synth.next_sample();
    EXPECT_EQ(synth.voice("C4"), nullptr);
}

TEST(PianoSynth, RepeatedKeyRestartsOneVoiceKeepingPhase) {
    PianoSynth synth;
    synth.start_note("E4", 329.63);
    synth.start_note("G4", 392.0);
    render(synth, 0.05);
    // No sample is rendered between this read and the restart, so the phases must match exactly.
    // Restarting from another phase would make the wave jump, which is heard as a click.
    const double phase = synth.voice("E4")->phase;
    synth.release_note("E4");
    // Velocity is clamped to 0.15..1, so 3.0 comes out as 1 and the 0.0 below as 0.15.
    synth.start_note("E4", 329.63, 3.0);
    ASSERT_EQ(synth.voices().size(), 2u);
    EXPECT_EQ(synth.voices()[0].first, "E4");  // keeps its place
    const SynthVoice& v = *synth.voice("E4");
    EXPECT_DOUBLE_EQ(v.phase, phase);
    EXPECT_DOUBLE_EQ(v.age, 0.0);
    EXPECT_FALSE(v.released);
    EXPECT_DOUBLE_EQ(v.release_level, 1.0);
    EXPECT_DOUBLE_EQ(v.velocity, 1.0);
    synth.start_note("A4", 440.0, 0.0);
    EXPECT_DOUBLE_EQ(synth.voice("A4")->velocity, 0.15);
}

TEST(PianoSynth, TrimDropsReleasedThenOldest) {
    PianoSynth synth;
    for (int i = 0; i < 16; ++i) {
        synth.start_note(std::string("N").append(std::to_string(i)), 200.0 + i);
        // One sample between starts gives the voices different ages, with N0 the oldest.
        synth.next_sample();
    }
    // Released voices go first: N10 makes room for X although N0 has sounded longer. With no
    // released voice left, Y costs the oldest held one.
    synth.release_note("N10");
    synth.start_note("X", 500.0);
    EXPECT_EQ(synth.voices().size(), 16u);
    EXPECT_EQ(synth.voice("N10"), nullptr);
    synth.start_note("Y", 510.0);
    EXPECT_EQ(synth.voice("N0"), nullptr);  // the longest-sounding held voice
    EXPECT_NE(synth.voice("N1"), nullptr);
}

TEST(PianoSynth, ThirteenKeysAllSoundAndOutputStaysBounded) {
    PianoSynth synth;
    for (const auto& n : pelko::fun_dictaphone::all_note_data())
        synth.start_note(n.id, n.frequency);
    EXPECT_EQ(synth.voices().size(), 13u);
    double peak = 0.0;
    for (float s : render(synth, 0.3)) peak = std::max(peak, double(std::abs(s)));
    EXPECT_EQ(synth.voices().size(), 13u);
    EXPECT_LE(peak, 0.86);
    EXPECT_GT(peak, 0.1);
    PianoSynth loud;
    // Sixteen voices of one pitch start on the same sample, so they add up rather than cancel. The
    // curve 0.54x / (1 + 0.42|x|) alone would pass 0.86 once the sum exceeds about 4.8.
    for (int i = 0; i < 16; ++i) loud.start_note(std::string("V").append(std::to_string(i)), 100.0);
    loud.set_effect("robot");
    for (float s : render(loud, 0.05)) EXPECT_LE(std::abs(s), 0.86);
}

TEST(PianoSynth, OneSampleMatchesFormula) {
    PianoSynth synth;
    synth.start_note("A4", 440.0, 0.5);
    // Two samples take the voice off age 0, where the level is 0 and almost any formula would
    // match.
    synth.next_sample();
    synth.next_sample();
    // A copy, because next_sample computes from the current phase and age and then moves them on;
    // the age check below needs the old value.
    const SynthVoice v = *synth.voice("A4");
    const double expected_sum =
        synth.wave_for_phase(v.phase, v.age, 440.0) * synth.voice_level(v) * 0.5;
    const double expected = 0.54 * expected_sum / (1.0 + 0.42 * std::abs(expected_sum));
    EXPECT_NEAR(synth.next_sample(), expected, 1e-12);
    EXPECT_NEAR(synth.voice("A4")->age, v.age + kDt, 1e-15);
}

TEST(PianoSynth, PhaseRunsUnwrappedUntil4096Turns) {
    PianoSynth synth;
    const double turn = 2.0 * std::numbers::pi;
    const double step = turn * 440.0 / 44100.0;
    // A partial slightly off a whole multiple, such as the echo's 1.005, would jump by 0.005 turn
    // if the phase wrapped every turn. At 440 Hz, 4096 turns last about 9.3 s.
    EXPECT_NEAR(synth.advance_phase(100.0 * turn, 440.0), 100.0 * turn + step, 1e-9);
    EXPECT_NEAR(synth.advance_phase(4096.0 * turn, 440.0), step, 1e-6);
}

TEST(PianoSynth, EffectsSetPitchAndTimbre) {
    struct Case {
        const char* effect;
        double pitch;
    };
    for (const Case c : {Case{"none", 1.0}, Case{"high", 1.25}, Case{"low", 0.76},
                         Case{"echo", 1.0}, Case{"robot", 0.92}, Case{"odd", 1.0}}) {
        PianoSynth synth;
        synth.set_effect(c.effect);
        EXPECT_DOUBLE_EQ(synth.pitch_scale(), c.pitch) << c.effect;
        synth.start_note("A4", 440.0);
        // Past the hammer and the early partials the fundamental dominates.
        render(synth, 1.0);
        EXPECT_NEAR(frequency(render(synth, 0.5)), 440.0 * c.pitch, 440.0 * c.pitch * 0.01)
            << c.effect;
    }
    PianoSynth synth;
    const double phase = 1.0, age = 0.3;
    // Taken while no effect is set, because robot, echo and high below build on this plain wave.
    // Low ignores it and uses three partials of its own.
    const double body = synth.wave_for_phase(phase, age, 440.0);
    synth.set_effect("low");
    EXPECT_NEAR(synth.wave_for_phase(phase, age, 440.0),
                0.92 * std::sin(1.0) + 0.11 * std::exp(-age / 1.15) * std::sin(2.0) +
                    0.045 * std::exp(-age / 0.72) * std::sin(3.0),
                1e-12);
    synth.set_effect("robot");
    EXPECT_NEAR(synth.wave_for_phase(phase, age, 440.0),
                0.54 * body + 0.28 + 0.1 * std::exp(-age / 0.72) * std::sin(2.0), 1e-12);
    synth.set_effect("echo");
    EXPECT_NEAR(synth.wave_for_phase(phase, age, 440.0),
                body + 0.12 * std::exp(-age / 1.35) * std::sin(1.005 + 0.8), 1e-12);
    synth.set_effect("high");
    EXPECT_NEAR(synth.wave_for_phase(phase, age, 440.0),
                0.82 * body + 0.18 * std::exp(-age / 1.15) * std::sin(2.0) +
                    0.06 * std::exp(-age / 0.2) * std::sin(5.0),
                1e-12);
}

TEST(PianoSynth, EffectChangeBendsSoundingNoteAtOnce) {
    PianoSynth synth;
    synth.start_note("A4", 440.0);
    render(synth, 1.0);
    // The pitch scale applies as samples are made and is not fixed at start_note, so the sounding
    // voice moves to 440 * 1.25 = 550 Hz without a restart.
    synth.set_effect("high");
    EXPECT_NEAR(frequency(render(synth, 0.5)), 550.0, 5.5);
}

// Connects a synth to a real player and generator stream. In Manual mode the tests decide, by
// calling mix, when the buffer drains.
class SynthMixer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine::AudioServer::init(engine::AudioServer::Mode::Manual));
        stream = std::make_shared<engine::AudioStreamGenerator>();
        stream->set_mix_rate(44100.0);
        // About 1102 frames, room for two of the 512-frame blocks mixed below, so refilling after
        // each block keeps the buffer from running dry.
        stream->set_buffer_length(0.025);
        player = std::make_unique<engine::AudioStreamPlayer>();
        player->set_stream(stream);
        synth.set_player(player.get());
    }
    void TearDown() override {
        // The synth holds a plain pointer to the player, so it is cleared before the player is
        // destroyed, and the player goes before the server shuts down.
        synth.set_player(nullptr);
        player.reset();
        engine::AudioServer::shutdown();
    }
    std::vector<float> mix_left(int frames) {
        std::vector<float> stereo = engine::AudioServer::mix(frames), out;
        for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
        return out;
    }

    std::shared_ptr<engine::AudioStreamGenerator> stream;
    std::unique_ptr<engine::AudioStreamPlayer> player;
    PianoSynth synth;
};

TEST_F(SynthMixer, NoteReachesMixerAtItsFrequency) {
    synth.fill_buffer();  // starts the player; no voice, nothing pushed
    EXPECT_TRUE(player->is_playing());
    synth.start_note("C4", 261.63);
    std::vector<float> all;
    for (int block = 0; block < 80; ++block) {
        // Mix first: start_note has already filled the buffer, so room appears once a block is
        // drained.
        auto got = mix_left(512);
        all.insert(all.end(), got.begin(), got.end());
        synth.fill_buffer();
    }
    std::vector<float> tail(all.begin() + 22050, all.end());
    EXPECT_NEAR(frequency(tail), 261.63, 2.6);
    double peak = 0.0;
    for (float s : tail) peak = std::max(peak, double(std::abs(s)));
    EXPECT_GT(peak, 0.05);
}

TEST_F(SynthMixer, FillPushesAtMostWhatFitsAndRestartsPlayer) {
    synth.start_note("A4", 440.0);
    auto playback = std::dynamic_pointer_cast<engine::AudioStreamGeneratorPlayback>(
        player->get_stream_playback());
    ASSERT_TRUE(playback);
    EXPECT_EQ(playback->frames_available(), 0);  // filled at once by the new voice
    // next_sample moves the age on, so an unchanged age shows that no sample was computed and
    // thrown away.
    const double age = synth.voice("A4")->age;
    synth.fill_buffer();
    EXPECT_DOUBLE_EQ(synth.voice("A4")->age, age);  // no room, nothing computed
    player->stop();
    synth.fill_buffer();
    EXPECT_TRUE(player->is_playing());
}

}  // namespace
