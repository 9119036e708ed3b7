/*
 * Packs a run list into one Base64 string and back. The list first becomes little-endian 32-bit
 * words, namely the sequence count, the lengths and then the values, and those bytes are encoded
 * as padded text. Unpacking reverses both steps and returns null unless the text is well formed
 * and the counts account for every word.
 */
#include "game/drawing/run_list_codec.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pelko {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte to its 6-bit value, or -1 outside the alphabet; '=' is -1 too, so unbase64 has to
// handle padding before the lookup.
std::array<int8_t, 256> decode_table() {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 64; ++i) t[uint8_t(ALPHABET[i])] = int8_t(i);
    return t;
}

void put_word(std::vector<uint8_t>& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
}

// Three bytes become four characters of 6 bits: 01 00 00 gives 0, 16, 0, 0, written "AQAA".
std::string base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out.push_back(ALPHABET[(v >> s) & 63]);
    }
    // One byte left over yields two characters and "==", two bytes yield three and "=".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.push_back(rest == 2 ? ALPHABET[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

bool unbase64(std::string_view text, std::vector<uint8_t>& out) {
    static const std::array<int8_t, 256> table = decode_table();
    if (text.size() % 4 != 0) return false;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding only at the very end, and only in the last two places.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // After a '=' just another '=' may follow, so "AB=C" is refused.
            if (pad > 0) return false;
            v[k] = table[uint8_t(c)];
            if (v[k] < 0) return false;
        }
        const uint32_t w =
            uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        out.push_back(uint8_t(w >> 16));
        if (pad < 2) out.push_back(uint8_t(w >> 8));
        if (pad < 1) out.push_back(uint8_t(w));
    }
    return true;
}

}  // namespace

// {{5, 1, 3}} becomes the words 1, 3, 5, 1, 3: 20 bytes, 28 characters.
std::string pack_run_list(const RunList& list) {
    std::vector<uint8_t> bytes;
    size_t total = 0;
    for (const RunSequence& s : list) total += s.size();
    bytes.reserve((1 + list.size() + total) * 4);
    put_word(bytes, uint32_t(list.size()));
    for (const RunSequence& s : list) put_word(bytes, uint32_t(s.size()));
    for (const RunSequence& s : list)
        for (int32_t v : s) put_word(bytes, uint32_t(v));
    return base64(bytes);
}

std::shared_ptr<const RunList> unpack_run_list(std::string_view text) {
    std::vector<uint8_t> bytes;
    // Empty text decodes without error to no bytes, so it is refused here, before word(0) reads
    // the count.
    if (!unbase64(text, bytes) || bytes.size() % 4 != 0 || bytes.empty()) return nullptr;
    const size_t words = bytes.size() / 4;
    auto word = [&](size_t i) {
        const uint8_t* p = bytes.data() + i * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    const size_t count = word(0);
    // Must come before the loop, which reads count length words.
    if (count > words - 1) return nullptr;
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += word(1 + i);
    // An exact match: missing and surplus words both give null, and the reads through at stay
    // inside bytes.
    if (total != words - 1 - count) return nullptr;
    auto list = std::make_shared<RunList>(count);
    size_t at = 1 + count;
    for (size_t i = 0; i < count; ++i) {
        RunSequence& s = (*list)[i];
        s.resize(word(1 + i));
        for (int32_t& v : s) v = int32_t(word(at++));
    }
    return list;
}

}  // namespace pelko
