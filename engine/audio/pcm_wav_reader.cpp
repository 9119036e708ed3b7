/*
 * Checks a WAV file held in memory and turns its samples into an AudioStreamSample. read_pcm_wav
 * walks the chunk list, noting the format fields and where the data lies, and judges them after
 * the walk, so the order of the two chunks does not matter. A refusal leaves the stream null and
 * puts the reason in details.
 */
#include "engine/audio/pcm_wav_reader.h"

#include <cstring>

#include "engine/core/strings.h"
#include "engine/io/file_system.h"

namespace engine {

namespace {

// A field read past the end of the file counts 0.
uint32_t read_le(const std::vector<uint8_t>& b, uint64_t at, int bytes) {
    // The lowest byte comes first: 0x44 0xAC 0x00 0x00 gives 0xAC44, or 44100. The result has room
    // for at most 4 bytes.
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        const uint64_t p = at + uint64_t(i);
        if (p < b.size()) v |= uint32_t(b[size_t(p)]) << (8 * i);
    }
    return v;
}

bool tag_at(const std::vector<uint8_t>& b, uint64_t at, const char* tag) {
    // The length test has to come first, as memcmp would read past the end for a tag near it.
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

PcmWavResult read_pcm_wav(const std::vector<uint8_t>& bytes) {
    PcmWavResult result;
    if (bytes.empty()) {
        result.details = "fichier vide ou illisible";
        return result;
    }
    // 44 bytes is the smallest plain layout: 12 for RIFF/WAVE, 24 for the fmt chunk and 8 for the
    // data header.
    if (bytes.size() < 44) {
        result.details = "fichier wav trop court";
        return result;
    }
    if (!tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) {
        result.details = "entete RIFF/WAVE invalide";
        return result;
    }

    uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    bool have_data = false;
    uint64_t data_at = 0, data_size = 0;
    // 64-bit positions: a declared size near 4 GiB cannot wrap around.
    uint64_t pos = 12;
    const uint64_t end = bytes.size();
    while (pos + 8 <= end) {
        const uint64_t size = read_le(bytes, pos + 4, 4);
        const uint64_t body = pos + 8;
        // A chunk that claims more than the file holds ends the walk, so a truncated data chunk is
        // refused below as missing rather than cut short.
        if (body + size > end) break;
        if (tag_at(bytes, pos, "fmt ") && size >= 16) {
            format = read_le(bytes, body, 2);
            channels = read_le(bytes, body + 2, 2);
            rate = read_le(bytes, body + 4, 4);
            bits = read_le(bytes, body + 14, 2);
        } else if (tag_at(bytes, pos, "data")) {
            have_data = true;
            data_at = body;
            data_size = size;
        }
        // Chunks are padded to even sizes: a 5-byte body at 20 puts the next header at 26.
        pos = body + size + (size % 2);
    }

    // A file without a usable fmt chunk also stops here, with format still 0.
    if (format != uint32_t(WAV_FORMAT_PCM)) {
        result.details = "format wav non PCM: " + std::to_string(format);
        return result;
    }
    if (channels != 1 && channels != 2) {
        result.details = "nombre de canaux non supporte: " + std::to_string(channels);
        return result;
    }
    if (bits != 8 && bits != 16) {
        result.details = "resolution wav non supportee: " + std::to_string(bits) + " bits";
        return result;
    }
    if (rate == 0 || !have_data || data_size == 0) {
        result.details = "donnees wav manquantes";
        return result;
    }

    auto stream = std::make_shared<AudioStreamSample>();
    stream->set_format(bits == 8 ? AudioStreamSample::Format::Pcm8
                                 : AudioStreamSample::Format::Pcm16);
    // The sample stream takes an int rate; a hand-made header may claim more.
    stream->set_mix_rate(rate > 1'000'000u ? 1'000'000 : int(rate));
    stream->set_stereo(channels == 2);
    stream->set_loop(false);
    stream->set_data(std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(data_at),
                                          bytes.begin() + std::ptrdiff_t(data_at + data_size)));
    result.details = std::to_string(channels) + "ch " + std::to_string(bits) + "bit " +
                     std::to_string(rate) + "Hz " + std::to_string(data_size) +
                     " octets duree=" + engine::format_real(stream->get_length(), 2) + " s";
    // Moved last, because the details above still need the stream for its length.
    result.stream = std::move(stream);
    return result;
}

PcmWavResult read_pcm_wav_file(const std::string& path) {
    auto bytes = engine::files().read_bytes(path);
    // An unreadable file gets the same reason as an empty one.
    if (!bytes) return PcmWavResult{nullptr, "fichier vide ou illisible"};
    return read_pcm_wav(*bytes);
}

}  // namespace engine
