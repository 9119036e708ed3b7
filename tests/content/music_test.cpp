// The rendered music: every track the playlists name is a plain PCM WAV at 44.1 kHz lasting
// 40 to 90 seconds, audible, and joins its end to its start without a click; the music toy's
// piano notes are there as MP3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/content/content_support.h"

namespace {

using pelko_test::built;

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 |
                                    uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24
                              : 0;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}

// Walks the chunks as the music service's own reader does; a chunk running past the end
// is not taken.
bool read_wav(const std::string& path, Wav& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::vector<uint8_t> b(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()));
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return false;
    size_t at = 12;
    bool have_data = false;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + at, b.begin() + at + 4);
        uint32_t size = le32(b, at + 4);
        size_t body = at + 8;
        if (body + size > b.size()) break;
        if (id == "fmt " && size >= 16) {
            out.format = le16(b, body);
            out.channels = le16(b, body + 2);
            out.rate = int(le32(b, body + 4));
            out.bits = le16(b, body + 14);
        } else if (id == "data") {
            // Samples are little-endian, as is this machine.
            out.samples.resize(size / 2);
            std::memcpy(out.samples.data(), b.data() + body, out.samples.size() * 2);
            have_data = true;
        }
        at = body + size + (size & 1);
    }
    return have_data;
}

std::vector<std::string> track_titles() {
    // World day and night, the children's games, the home screen, the aquarium and the cave
    // playlist of the picture puzzle.
    return {"Garden Path Vandrel",  "Vandrel Field Moles",
            "Vandrel Little World", "Vandrel The Drawing Workshop",
            "Maple Pocket Waltz",   "Maple Pocket Waltz(1)",
            "Marble Garden Waltz",  "Marble Garden Waltz(1)",
            "Puzzle Parade",        "Tiny Toe Cast",
            "Tiny Toe Cast(1)",     "Moonlit Fox Path",
            "The Quiet Aquarium",   "Deep Ocean",
            "Deep Ocean(1)",        "Deep Ocean(2)",
            "Deep Cave Water",      "Echoes Beneath Stone",
            "Mossfall Cavern",      "Mossfall Cavern(1)"};
}

TEST(ContentMusic, EveryTrackIsALoopableWavOfTheRightLength) {
    for (const auto& title : track_titles()) {
        SCOPED_TRACE(title);
        Wav w;
        ASSERT_TRUE(read_wav(built("SoundTracks/" + title + ".wav"), w));
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 2);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        ASSERT_EQ(w.channels, 2);
        double seconds = double(w.samples.size()) / w.channels / 44100.0;
        EXPECT_GE(seconds, 40.0);
        EXPECT_LE(seconds, 90.0);

        int peak = 0, biggest_step = 0;
        for (size_t i = 0; i < w.samples.size(); ++i) {
            peak = std::max(peak, std::abs(int(w.samples[i])));
            if (i >= 2)
                biggest_step =
                    std::max(biggest_step, std::abs(int(w.samples[i]) - w.samples[i - 2]));
        }
        EXPECT_GT(peak, 32767 / 5) << "trop faible";
        EXPECT_LT(peak, 32767) << "sature";
        // The end runs on into the start: the step there is no larger than steps inside.
        size_t n = w.samples.size();
        for (int ch = 0; ch < 2; ++ch) {
            int seam = std::abs(int(w.samples[ch]) - w.samples[n - 2 + ch]);
            EXPECT_LE(seam, biggest_step) << "canal " << ch;
        }
    }
}

TEST(ContentMusic, PianoNotesAreMp3Recordings) {
    for (const char* note : {"C6", "D6", "E6", "F6", "G6", "A6", "B6"}) {
        std::ifstream in(built(std::string("SoundTracks/Piano Notes/") + note + ".mp3"),
                         std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        ASSERT_GT(b.size(), 8000u) << note;
        bool id3 = b[0] == 'I' && b[1] == 'D' && b[2] == '3';
        bool frame = b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
        EXPECT_TRUE(id3 || frame) << note;
    }
}

}  // namespace
