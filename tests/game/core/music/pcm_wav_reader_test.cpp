/*
 * Feeds hand-built WAV bytes to read_pcm_wav and checks that it gives either a stream with a line
 * of facts or no stream and an exact reason. Whole files come from wav_bytes; where the order of
 * chunks matters, the bytes are laid out by hand with put_le. The last test also plays a stream
 * through the audio server, which has to be started first and shut down after the player is gone.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/pcm_wav_reader.h"
#include "music_fixture.h"

namespace {

using music_test::put_le;
using music_test::wav_bytes;

// Copies by length, so zero bytes inside the string are kept, and '\x80' arrives as 128.
std::vector<uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(PcmWavReaderTest, RefusedFilesGiveTheirReason) {
    // A data chunk that declares more bytes than the file holds is not found.
    const std::string short_data = wav_bytes(1, 1, 8000, 8, std::string(20, '\x80'), 4000);
    std::string bad_header = wav_bytes(1, 1, 8000, 8, std::string(20, '\x80'));
    // Byte 8 is the first letter of "WAVE", after "RIFF" and the 4-byte size.
    bad_header[8] = 'X';
    // Each row spoils one thing, so the reason must come from that check. A mix rate of 0 and an
    // empty data chunk share the message for missing data.
    struct Case {
        std::string bytes;
        const char* details;
    } cases[] = {
        {"", "fichier vide ou illisible"},
        {"RIFF1234WAVE", "fichier wav trop court"},
        {bad_header, "entete RIFF/WAVE invalide"},
        {wav_bytes(3, 1, 8000, 32, std::string(20, '\0')), "format wav non PCM: 3"},
        {wav_bytes(1, 3, 8000, 16, std::string(24, '\0')), "nombre de canaux non supporte: 3"},
        {wav_bytes(1, 1, 8000, 24, std::string(24, '\0')), "resolution wav non supportee: 24 bits"},
        {wav_bytes(1, 1, 0, 16, std::string(24, '\0')), "donnees wav manquantes"},
        {short_data, "donnees wav manquantes"},
        {wav_bytes(1, 1, 8000, 16, "") + std::string(8, '\0'), "donnees wav manquantes"},
        // A chunk size near 4 GiB must not wrap the walk around.
        {[] {
             std::string b = wav_bytes(1, 1, 8000, 16, std::string(24, '\0'));
             // Bytes 16 to 19 hold the size of the "fmt " chunk, whose contents start at 20. In 32
             // bits 20 + 4294967295 would wrap to 19 and send the reader back; the chunk is passed
             // over instead, so the format is still 0.
             b.replace(16, 4, std::string("\xff\xff\xff\xff", 4));
             return b;
         }(),
         "format wav non PCM: 0"},
    };
    for (const Case& c : cases) {
        const engine::PcmWavResult r = engine::read_pcm_wav(bytes_of(c.bytes));
        EXPECT_EQ(r.stream, nullptr) << c.details;
        EXPECT_EQ(r.details, c.details);
    }
}

TEST(PcmWavReaderTest, ReadsChunksAfterOthersAndGivesFacts) {
    // A "LIST" chunk of odd size (with its pad byte) before "fmt ", and a later "data" chunk
    // replacing an earlier one.
    std::string fmt;
    // Each pair is a value and its width in bytes, 16 bytes in all: PCM, 2 channels, the rate,
    // bytes per second (22050 x 4), bytes per frame and bits.
    for (auto [v, n] : {std::pair{1u, 2}, {2u, 2}, {22050u, 4}, {88200u, 4}, {4u, 2}, {16u, 2}})
        put_le(fmt, v, n);
    std::string body = "WAVELIST";
    put_le(body, 3, 4);
    // The zero is added as a char, because a literal with a zero inside would be cut there when
    // turned into a string.
    body += std::string("abc") + '\0' + "data";
    put_le(body, 4, 4);
    body += std::string(4, '\0') + "fmt ";
    put_le(body, uint32_t(fmt.size()), 4);
    body += fmt + "data";
    put_le(body, 8, 4);
    body += std::string(8, '\x01');
    std::string file = "RIFF";
    put_le(file, uint32_t(body.size()), 4);
    file += body;

    const engine::PcmWavResult r = engine::read_pcm_wav(bytes_of(file));
    ASSERT_NE(r.stream, nullptr) << r.details;
    EXPECT_TRUE(r.stream->is_stereo());
    EXPECT_EQ(r.stream->get_mix_rate(), 22050);
    // 8 bytes and not 4 shows that the later data chunk won. They make two stereo frames, hence
    // the duration of 0.00 s.
    EXPECT_EQ(r.stream->get_data().size(), 8u);
    EXPECT_FALSE(r.stream->get_loop());
    EXPECT_EQ(r.details, "2ch 16bit 22050Hz 8 octets duree=0.00 s");
}

TEST(PcmWavReaderTest, EightBitMidLevelPlaysAsSilence) {
    // In manual mode the test pulls the sound itself with mix().
    ASSERT_TRUE(engine::AudioServer::init(engine::AudioServer::Mode::Manual));
    {
        const engine::PcmWavResult r =
            engine::read_pcm_wav(bytes_of(wav_bytes(1, 1, 44100, 8, std::string(44100, '\x80'))));
        ASSERT_NE(r.stream, nullptr);
        EXPECT_EQ(r.details, "1ch 8bit 44100Hz 44100 octets duree=1.00 s");
        // The inner block ends the player and its stream before the server is shut down.
        engine::AudioStreamPlayer player;
        player.set_stream(r.stream);
        player.play();
        const auto out = engine::AudioServer::mix(4096);
        // Without this, silence from a player that had already stopped would pass as well.
        EXPECT_TRUE(player.is_playing());
        // Eight-bit WAV samples are unsigned with 128 as their middle, so '\x80' must come out as
        // exactly 0. The assert stops at the first wrong sample instead of reporting thousands.
        for (float v : out) ASSERT_EQ(v, 0.0f);
    }
    engine::AudioServer::shutdown();
}

}  // namespace
