// Sound files made at test time with sox and lame, decoded through the mixer.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio_test_util.h"
#include "engine/audio/audio_stream_file.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/log.h"

using namespace engine;
using namespace audio_test;
namespace fs = std::filesystem;

namespace {

// Makes the sound files once for the whole suite in a static directory that the tests share. A
// test that writes its own file there needs a name no other test relies on.
class AudioFileTest : public ManualMixer {
  protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("pelko_audio_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // 1.5 s of 440 Hz at half scale, mono and stereo, 44.1 and 22.05 kHz.
        run("sox -n -r 44100 -c 1 -b 16 '" + path("tone.wav") + "' synth 1.5 sine 440 vol 0.5");
        run("sox -n -r 22050 -c 2 -b 16 '" + path("tone22k.wav") + "' synth 1.5 sine 440 vol 0.5");
        run("sox -n -r 44100 -c 2 '" + path("tone.ogg") + "' synth 1.5 sine 440 vol 0.5");
        // Encodes tone.wav, so it has to come after the command that makes that file.
        run("lame --quiet -b 128 '" + path("tone.wav") + "' '" + path("tone.mp3") + "'");
        run("sox -n -r 44100 -c 1 -b 16 '" + path("long.wav") + "' synth 20 sine 330 vol 0.5");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // With an error code, a failed removal is ignored instead of throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }
    static void run(const std::string& cmd) {
        // The assertion leaves only this helper, so the setup goes on to its next command. Error
        // output is discarded, and the failure message shows the command instead.
        ASSERT_EQ(std::system((cmd + " 2>/dev/null").c_str()), 0) << cmd;
    }
    static std::string path(const std::string& name) { return (dir_ / name).string(); }
    // A file that cannot be opened gives an empty vector, not an error.
    static std::vector<uint8_t> bytes_of(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static fs::path dir_;
};
fs::path AudioFileTest::dir_;

// The tolerance is in seconds, measured against the 1.5 s that the files were made with.
struct FileCase {
    const char* name;
    const char* format;
    double length_tolerance;
};

TEST_F(AudioFileTest, DecodesToTheExpectedLengthAndFrequency) {
    // MP3 carries encoder padding, so its length is looser.
    for (const FileCase c :
         {FileCase{"tone.wav", "wav", 1e-6}, FileCase{"tone22k.wav", "wav", 1e-6},
          FileCase{"tone.ogg", "ogg", 0.01}, FileCase{"tone.mp3", "mp3", 0.08}}) {
        // Loading from memory and from disk must give the same format, length and sound.
        for (bool from_bytes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (from_bytes ? " from bytes" : " from file"));
            auto s = from_bytes ? AudioStreamFile::load_from_bytes(bytes_of(c.name), c.name)
                                : AudioStreamFile::load_from_file(path(c.name));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->get_format_name(), c.format);
            EXPECT_NEAR(s->get_length(), 1.5, c.length_tolerance);
            AudioStreamPlayer p;
            p.set_stream(s);
            p.play();
            const auto out = AudioServer::mix(int(1.0 * kRate));
            EXPECT_NEAR(frequency(left(out, 2205)), 440.0, 4.4);
            EXPECT_NEAR(peak(left(out, 2205)), 0.5, 0.03);
            // Covers both channels, so a mono file must not come out louder or clipped on the
            // right.
            EXPECT_NEAR(peak(std::vector<float>(out.begin(), out.end())), 0.5, 0.03);
            int fired = 0;
            p.finished.connect([&] { ++fired; });
            // With the first second this makes 1.7 s, past the end even of an MP3 that is 0.08 s
            // too long. The handler was connected in mid-play and still hears of the end.
            AudioServer::mix(int(0.7 * kRate));
            AudioServer::pump();
            EXPECT_EQ(fired, 1);
        }
    }
}

TEST_F(AudioFileTest, EachPlaybackHasItsOwnDecoder) {
    auto s = AudioStreamFile::load_from_file(path("long.wav"));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->get_length(), 20.0, 1e-6);
    AudioStreamPlayer a, b;
    a.set_stream(s);
    b.set_stream(s);
    a.play();
    b.play(10.0);
    // Set before anything is mixed, so b covers a full second of file in half a second, from 10.0
    // to 11.0, and its 330 Hz sounds as 660 Hz.
    b.set_pitch_scale(2.0);
    const auto out = left(AudioServer::mix(kRate / 2));
    // One tone alone peaks at 0.5, so a higher peak needs both decoders running.
    EXPECT_GT(peak(out), 0.5);  // two tones add up somewhere
    EXPECT_NEAR(a.get_playback_position(), 0.5, 0.02);
    EXPECT_NEAR(b.get_playback_position(), 11.0, 0.03);
    a.stop();
    EXPECT_NEAR(frequency(left(AudioServer::mix(kRate / 2), 1024)), 660.0, 6.6);
}

TEST_F(AudioFileTest, LoopFlagRestartsTheFile) {
    auto s = AudioStreamFile::load_from_file(path("tone.ogg"));
    ASSERT_NE(s, nullptr);
    s->set_loop(true);
    AudioStreamPlayer p;
    p.set_stream(s);
    int fired = 0;
    p.finished.connect([&] { ++fired; });
    p.play();
    // Four seconds pass the end of the 1.5 s file twice, at 1.5 s and 3.0 s. The level is checked
    // from 2.0 s on, half a second into the second pass, where a file that did not loop would be
    // silent.
    const auto out = left(AudioServer::mix(4 * kRate));
    AudioServer::pump();
    EXPECT_TRUE(p.is_playing());
    EXPECT_EQ(fired, 0);
    EXPECT_GT(peak(left(std::vector<float>(out.begin(), out.end()))), 0.0);
    // Sound right after the first pass: the restart played.
    EXPECT_NEAR(rms(std::vector<float>(out.begin() + 2 * kRate, out.begin() + 2 * kRate + 4410)),
                0.5 / std::sqrt(2.0), 0.03);
    EXPECT_LT(p.get_playback_position(), 1.5);
}

TEST_F(AudioFileTest, DamagedFilesAreErrorsNotCrashes) {
    auto wav = bytes_of("tone.wav");
    std::vector<uint8_t> garbage(4000);
    // A fixed formula, so the bytes are the same on each run and a failure can be repeated.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 7919 % 251);
    write("garbage.ogg", garbage);
    // 30 bytes are fewer than the 44 of a plain PCM WAV header, so the file breaks off before any
    // sound data.
    std::vector<uint8_t> header_only(wav.begin(), wav.begin() + 30);
    write("header.wav", header_only);

    LogCapture log;
    EXPECT_EQ(AudioStreamFile::load_from_file(path("garbage.ogg")), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "AudioStreamFile: fichier audio illisible: "));
    EXPECT_EQ(AudioStreamFile::load_from_file(path("header.wav")), nullptr);
    EXPECT_EQ(AudioStreamFile::load_from_file(path("missing.wav")), nullptr);
    EXPECT_EQ(AudioStreamFile::load_from_bytes({}), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "AudioStreamFile: donnees audio vides"));
    EXPECT_EQ(AudioStreamFile::load_from_bytes(garbage, "garbage"), nullptr);
    // MP3 and OGG cut short, and a WAV whose data stops early, play what is there and end.
    for (const char* name : {"tone.mp3", "tone.ogg", "tone.wav"}) {
        SCOPED_TRACE(name);
        auto full = bytes_of(name);
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(full.size() / 3));
        auto s = AudioStreamFile::load_from_bytes(cut, name);
        if (!s) continue;  // refusing it is fine too
        AudioStreamPlayer p;
        p.set_stream(s);
        int fired = 0;
        p.finished.connect([&] { ++fired; });
        p.play();
        // Two seconds outlast the full 1.5 s, so the end must come even if the stream still claims
        // the length of the uncut file.
        AudioServer::mix(2 * kRate);
        AudioServer::pump();
        EXPECT_EQ(fired, 1);
    }
}

}  // namespace
