// Buses, the search for note samples, sample pools and the choice between sample and synth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_generator_playback.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/io/file_system.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/resource_loader.h"
#include "game/minigames/fun_dictaphone/piano_notes.h"
#include "game/minigames/fun_dictaphone/piano_sound_engine.h"

namespace {

namespace fs = std::filesystem;
using pelko::fun_dictaphone::PianoSoundEngine;

/// A short 16-bit mono WAV of a sine.
std::vector<char> wav_bytes(double freq = 440.0, int frames = 4410) {
    // WAV numbers are little-endian. Shifting byte by byte gives that order on any machine: 44100
    // is written as 44 AC 00 00.
    auto put32 = [](std::vector<char>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [](std::vector<char>& b, uint16_t v) {
        b.push_back(char(v & 0xff));
        b.push_back(char(v >> 8));
    };
    std::vector<char> b;
    // One mono 16-bit frame takes two bytes, so the default 4410 frames give 8820. The RIFF size
    // leaves out its own first 8 bytes, hence 36 + 8820 = 8856.
    const uint32_t data = uint32_t(frames) * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    // Plain PCM, then one channel. Below, 88200 is the byte rate, 44100 frames of 2 bytes, and it
    // must agree with the block size of 2 and the 16 bits that follow.
    put16(b, 1);
    put16(b, 1);
    put32(b, 44100);
    put32(b, 88200);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, data);
    // The peak of 12000 is about 0.37 of full scale. Going through int16_t keeps the bit pattern
    // of negative samples when they become unsigned.
    for (int i = 0; i < frames; ++i)
        put16(b,
              uint16_t(int16_t(std::lround(12000.0 * std::sin(6.283185307 * freq * i / 44100.0)))));
    return b;
}

/// Bytes of a short tone made at test time, so that every file is of the kind its name says.
std::vector<char> encoded_tone(const std::string& ext) {
    // The process id in the name keeps test programs that run side by side from writing the same
    // files.
    const fs::path dir =
        fs::temp_directory_path() / ("pelko_piano_tones_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string wav = (dir / "tone.wav").string();
    const std::string out = (dir / ("tone." + ext)).string();
    // Each kind is encoded once per process; later calls read the file that is already there.
    if (!fs::exists(out)) {
        // Needs sox on the path, and lame as well for mp3. An mp3 is made from the WAV, while an
        // ogg is written by sox directly and replaces this command.
        std::string cmd = "sox -n -r 44100 -c 1 -b 16 '" + wav + "' synth 0.3 sine 440 vol 0.5";
        if (ext == "ogg") cmd = "sox -n -r 44100 -c 1 '" + out + "' synth 0.3 sine 440 vol 0.5";
        if (ext == "mp3") cmd += " && lame --quiet -b 96 '" + wav + "' '" + out + "'";
        // A failed command does not stop here. The file is then missing, the read below gives no
        // bytes, and the suite's set-up fails on the empty result.
        EXPECT_EQ(std::system((cmd + " 2>/dev/null").c_str()), 0) << cmd;
    }
    std::ifstream in(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Loudest sample of the first `frames` frames a stream plays.
float peak_of(engine::AudioStream& stream, int frames) {
    auto playback = stream.instantiate_playback();
    // No playback counts as silence, so the loudness checks fail instead of crashing.
    if (!playback) return 0.0f;
    // Two floats per frame, left and right in turn. Only the frames really read are searched, as
    // the stream may be shorter than asked.
    std::vector<float> buffer(size_t(frames) * 2);
    const int got = playback->read(buffer.data(), frames);
    float peak = 0.0f;
    for (int i = 0; i < got * 2; ++i) peak = std::max(peak, std::abs(buffer[size_t(i)]));
    return peak;
}

class PianoSoundEngineTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite, because encoding starts outside programs and the bytes are
    // the same for all tests.
    static void SetUpTestSuite() {
        mp3_ = encoded_tone("mp3");
        ogg_ = encoded_tone("ogg");
        ASSERT_FALSE(mp3_.empty());
        ASSERT_FALSE(ogg_.empty());
    }
    void SetUp() override {
        engine::ResourceLoader::clear_cache();
        // Each test has its own folder, named after the seed and the test, and empties it first in
        // case an earlier run left files behind.
        root = fs::temp_directory_path() /
               ("pelko_piano_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "res");
        fs::create_directories(root / "user");
        files = std::make_unique<engine::PosixFileSystem>(
            engine::FileRoots{(root / "res").string(), (root / "user").string()});
        // Built on a reference to files, so it must go first: TearDown resets the two in the
        // opposite order.
        scoped = std::make_unique<engine::ScopedFileSystem>(*files);
        // In manual mode the tests mix the sound themselves, so how much has been played does not
        // depend on real time.
        ASSERT_TRUE(engine::AudioServer::init(engine::AudioServer::Mode::Manual));
    }
    void TearDown() override {
        engine::ResourceLoader::clear_cache();
        engine::AudioServer::shutdown();
        scoped.reset();
        files.reset();
        fs::remove_all(root);
    }
    void put(const std::string& rel, const std::vector<char>& bytes) {
        // Paths are relative to the resource root. An empty vector still creates the file, with no
        // bytes in it.
        const fs::path p = root / "res" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Writes the seven naturals of the sixth octave, from which the notes without a file of their
    // own are pitched down. One can be left out to see which keys depend on it.
    void put_shared_except(const std::string& skip = "") {
        for (const char* n : {"C6", "D6", "E6", "F6", "G6", "A6", "B6"})
            if (skip != n) put(std::string("SoundTracks/Piano Notes/") + n + ".mp3", mp3_);
    }

    static inline std::vector<char> mp3_;
    static inline std::vector<char> ogg_;
    fs::path root;
    std::unique_ptr<engine::PosixFileSystem> files;
    std::unique_ptr<engine::ScopedFileSystem> scoped;
};

TEST_F(PianoSoundEngineTest, CandidatesInExtensionThenCaseOrder) {
    // For each extension the id as written comes before its lower-case form, so c4.wav is
    // preferred to C4.ogg.
    const auto c = PianoSoundEngine::note_sample_path_candidates("C4");
    const std::string dir = "res://MiniGames/FunDictaphone/samples/";
    EXPECT_EQ(c, (std::vector<std::string>{dir + "C4.wav", dir + "c4.wav", dir + "C4.ogg",
                                           dir + "c4.ogg", dir + "C4.mp3", dir + "c4.mp3"}));
}

TEST_F(PianoSoundEngineTest, NoFilesMeansEveryKeySynthesised) {
    PianoSoundEngine engine;
    engine.ensure_audio_graph();
    EXPECT_TRUE(engine.sampled_note_ids().empty());
    engine.start_note_sound("C4", 261.63);
    EXPECT_NE(engine.synth().voice("C4"), nullptr);
    EXPECT_TRUE(engine.synth_player()->is_playing());
    EXPECT_DOUBLE_EQ(engine.synth_player()->get_volume_db(), -7.0);
}

TEST_F(PianoSoundEngineTest, SharedRecordingsPitchFactorsAndMissingOne) {
    put_shared_except("E6");
    PianoSoundEngine engine;
    engine.ensure_audio_graph();
    // With E6 missing only E4 loses its sample. The sharps keep theirs, since none of them is made
    // from E6.
    EXPECT_EQ(engine.sampled_note_ids().size(), 12u);
    EXPECT_EQ(engine.note_sample("E4"), nullptr);
    // The pitch is the wanted frequency over that of the recording. C4 from C6 is two octaves
    // down, 0.25, and C5 one octave, 0.5. CS4 also uses C6, a semitone above C4: 0.25 * 1.0595 =
    // 0.2649.
    EXPECT_NEAR(engine.note_sample("C4")->pitch, 0.25, 1e-3);
    EXPECT_NEAR(engine.note_sample("C5")->pitch, 0.5, 1e-3);
    EXPECT_NEAR(engine.note_sample("CS4")->pitch, 0.2649, 1e-4);
    EXPECT_EQ(engine.sampled_note_ids().front(), "C4");
    EXPECT_EQ(engine.sampled_note_ids().back(), "AS4");  // note table order

    struct Case {
        const char* effect;
        double scale;
    };
    // The effect multiplies the sample's own pitch: 0.25 * 0.76 = 0.19 for low and 0.25 * 1.25 =
    // 0.3125 for high. Echo leaves the pitch as it is.
    for (const Case c :
         {Case{"none", 0.25}, Case{"low", 0.19}, Case{"high", 0.3125}, Case{"echo", 0.25}}) {
        engine.set_effect(c.effect);
        engine.start_note_sound("C4", 261.63);
        // The cursor names the player for the next press, so the one just used is a place behind
        // it. Adding 3 modulo 4 steps back without going negative: cursor 0 gives player 3.
        const int used = (engine.sample_cursor("C4") + 3) % 4;
        EXPECT_NEAR(engine.sample_players("C4")[size_t(used)]->get_pitch_scale(), c.scale, 1e-3)
            << c.effect;
    }
    engine.set_effect("none");
    engine.start_note_sound("E4", 329.63);  // no recording: the synth sounds it
    EXPECT_NE(engine.synth().voice("E4"), nullptr);
    // C4 was pressed four times above, and each press went to a sample, so the synth never had a
    // voice for it.
    EXPECT_EQ(engine.synth().voice("C4"), nullptr);
}

// A pitch of 1.0 shows that the note's own file was used, and 0.25 that the search went on to the
// shared recording two octaves higher.
TEST_F(PianoSoundEngineTest, PerNoteFilePreferenceAndFallbacks) {
    const std::string dir = "MiniGames/FunDictaphone/samples/";
    put(dir + "c4.wav", wav_bytes());
    put(dir + "D4.mp3", mp3_);
    put(dir + "d4.wav", wav_bytes());
    put(dir + "E4.ogg", {'n', 'o', 'n'});  // not a sound: the next source is tried
    put(dir + "F4.wav", {});               // empty: likewise
    put_shared_except();
    auto c4 = PianoSoundEngine::load_note_sample_data("C4", 261.63);
    ASSERT_TRUE(c4);
    EXPECT_DOUBLE_EQ(c4->pitch, 1.0);
    auto d4 = PianoSoundEngine::load_note_sample_data("D4", 293.66);
    ASSERT_TRUE(d4);
    EXPECT_DOUBLE_EQ(d4->pitch, 1.0);
    auto e4 = PianoSoundEngine::load_note_sample_data("E4", 329.63);
    ASSERT_TRUE(e4);
    EXPECT_NEAR(e4->pitch, 0.25, 1e-3);
    auto f4 = PianoSoundEngine::load_note_sample_data("F4", 349.23);
    ASSERT_TRUE(f4);
    EXPECT_NEAR(f4->pitch, 0.25, 1e-3);
    // No file and no shared recording belong to this id, so the result is empty rather than an
    // error.
    EXPECT_FALSE(PianoSoundEngine::load_note_sample_data("Q1", 100.0));
}

TEST_F(PianoSoundEngineTest, AnOggSampleIsDecodedThroughTheResourceLoader) {
    const std::string dir = "MiniGames/FunDictaphone/samples/";
    put(dir + "C4.ogg", ogg_);
    put(dir + "g4.mp3", mp3_);
    put_shared_except();
    for (const char* id : {"C4", "G4"}) {
        auto sample = PianoSoundEngine::load_note_sample_data(id, 261.63);
        ASSERT_TRUE(sample) << id;
        EXPECT_DOUBLE_EQ(sample->pitch, 1.0) << id;  // its own file, not the shared recording
        // The tone was made at half volume. The limit of 0.2 leaves room for lossy encoding but
        // fails a stream that decodes to silence.
        EXPECT_GT(peak_of(*sample->stream, 4410), 0.2f) << id;
    }
}

// The recordings the content pipeline ships, not bytes made here.
TEST(PianoShippedRecordings, EveryNaturalOfTheSixthOctaveDecodes) {
    const fs::path res = PELKO_RES_BUILD_DIR;
    // Stops here with a hint when the content has not been built, instead of failing for each note
    // in turn.
    ASSERT_TRUE(fs::exists(res / "SoundTracks/Piano Notes/C6.mp3")) << "content not built";
    // This test stands outside the fixture, so it has to drop sounds cached by other tests itself,
    // and does so again at the end for those that follow.
    engine::ResourceLoader::clear_cache();
    engine::PosixFileSystem files(
        engine::FileRoots{res.string(), fs::temp_directory_path().string()});
    engine::ScopedFileSystem scoped(files);
    for (const char* id : {"C4", "D4", "E4", "F4", "G4", "A4", "B4"}) {
        auto sample = PianoSoundEngine::load_note_sample_data(id, 261.63);
        ASSERT_TRUE(sample) << id;
        // The same frequency is passed for every id, so only the direction of the pitch change is
        // checked here, not its exact value.
        EXPECT_LT(sample->pitch, 1.0) << id;  // played down from the sixth octave
        EXPECT_GT(sample->stream->get_length(), 0.1) << id;
        EXPECT_GT(peak_of(*sample->stream, 22050), 0.05f) << id;
    }
    engine::ResourceLoader::clear_cache();
}

TEST_F(PianoSoundEngineTest, PoolsTakeTurnsAndReleaseNeverStopsSample) {
    put_shared_except();
    PianoSoundEngine engine;
    engine.ensure_audio_graph();
    const auto players = engine.sample_players("G4");
    ASSERT_EQ(players.size(), 4u);
    // The first player carries no number and the later ones count from 2, so index 3 is named with
    // a 4.
    EXPECT_EQ(engine.sample_player_name("G4", 0), "Sample_G4");
    EXPECT_EQ(engine.sample_player_name("G4", 3), "Sample_G4_4");
    for (auto* p : players) EXPECT_EQ(p->get_bus(), "FunDictaphoneSynth");
    for (int i = 0; i < 4; ++i) engine.start_note_sound("G4", 392.0, i == 1 ? 0.82 : 1.0);
    for (auto* p : players) EXPECT_TRUE(p->is_playing());
    EXPECT_NEAR(players[0]->get_volume_db(), -3.0, 1e-9);
    // Velocity is added to the -3 dB base in decibels: 20 * log10(0.82) is about -1.72, which
    // gives -4.72.
    EXPECT_NEAR(players[1]->get_volume_db(), -4.72, 0.01);
    // Four presses on four players bring the cursor back to 0.
    EXPECT_EQ(engine.sample_cursor("G4"), 0);
    engine.release_note_sound("G4");
    // A key-up leaves samples to ring out; only stop_note_samples below silences them.
    for (auto* p : players) EXPECT_TRUE(p->is_playing());
    engine.start_note_sound("G4", 392.0);  // the fifth press restarts the first player
    EXPECT_EQ(engine.sample_cursor("G4"), 1);
    EXPECT_NEAR(players[0]->get_volume_db(), -3.0, 1e-9);
    EXPECT_EQ(engine.synth().voice("G4"), nullptr);
    engine.stop_note_samples();
    for (auto* p : players) EXPECT_FALSE(p->is_playing());
    // Takes away the player the cursor points to. The next press finds no player in that place and
    // falls back to the synth without moving the cursor on.
    engine.forget_sample_player("G4", 1);
    engine.start_note_sound("G4", 392.0);
    EXPECT_EQ(engine.sample_cursor("G4"), 1);  // unchanged, the press went to the synth
    ASSERT_NE(engine.synth().voice("G4"), nullptr);
    // Key-up releases that voice, though the note has a pool: it must not drone on.
    engine.release_note_sound("G4");
    EXPECT_TRUE(engine.synth().voice("G4")->released);
}

TEST_F(PianoSoundEngineTest, TwoFramesOfSoundStayQueuedAtThirtyFramesASecond) {
    PianoSoundEngine engine;
    engine.ensure_audio_graph();
    engine.start_note_sound("C4", 261.63);  // no samples here: the synthesiser sounds it
    ASSERT_NE(engine.synth().voice("C4"), nullptr);
    auto playback = std::dynamic_pointer_cast<engine::AudioStreamGeneratorPlayback>(
        engine.synth_player()->get_stream_playback());
    ASSERT_TRUE(playback);
    // The playback reports its free room, so the length of the ring minus that room is the sound
    // still queued.
    const int ring = int(PianoSoundEngine::SYNTH_RING_LENGTH * 44100);
    for (int frame = 0; frame < 20; ++frame) {
        engine.fill_synth_buffer(1.0 / 30.0);
        // At 44100 Hz and 30 frames a second, one frame is 1470 samples. A fill must leave two of
        // them queued, 2940, with one sample allowed for rounding.
        EXPECT_GE(ring - playback->frames_available(), 2 * 1470 - 1) << frame;
        engine::AudioServer::mix(1470);
        // After a whole 33 ms frame (and the mixer's few frames of look-ahead) the stream
        // still holds sound: it never ran dry.
        EXPECT_GT(ring - playback->frames_available(), 1470 / 2) << frame;
    }
}

TEST_F(PianoSoundEngineTest, ReopeningReusesBusesAndOneRecordEffect) {
    using engine::AudioServer;
    // Counted before the first engine, so the total shows that two engines together added three
    // buses and not six.
    const int before = AudioServer::get_bus_count();
    {
        PianoSoundEngine first;
        first.ensure_audio_graph();
        first.shut_down();
        EXPECT_FALSE(first.synth_player()->is_playing());
    }
    // Spoils the level on purpose: finding -80 dB afterwards proves that the second engine sets it
    // again on a bus it did not create.
    AudioServer::set_bus_volume_db(AudioServer::get_bus_index("FunDictaphoneRecord"), 0.0);
    PianoSoundEngine second;
    second.ensure_audio_graph();
    EXPECT_EQ(AudioServer::get_bus_count(), before + 3);
    const int record = AudioServer::get_bus_index("FunDictaphoneRecord");
    ASSERT_GE(record, 0);
    EXPECT_EQ(AudioServer::get_bus_effect_count(record), 1);
    EXPECT_DOUBLE_EQ(AudioServer::get_bus_volume_db(record), -80.0);
    // The record bus is silenced by its level alone, and its mute flag has to stay off.
    EXPECT_FALSE(AudioServer::is_bus_mute(record));
    for (const char* name : {"FunDictaphoneSynth", "FunDictaphoneRecord", "FunDictaphonePlayback"})
        EXPECT_EQ(AudioServer::get_bus_send(AudioServer::get_bus_index(name)), "Master") << name;
}

}  // namespace
