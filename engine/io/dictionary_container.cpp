/*
 * Turns a Dictionary into a checked binary container and back, in memory or through files().
 * Packing goes from value to JSON text to zlib stream and puts a fixed header in front. Unpacking
 * tests the header fields before it allocates or inflates, and hands out a value only once the
 * JSON has parsed to a dictionary. The file functions wrap these two and turn a failure into a log
 * line.
 */
#include "engine/io/dictionary_container.h"

#include <zlib.h>

#include <cstring>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/file_system.h"

namespace engine {

namespace {
constexpr char MAGIC[4] = {'P', 'L', 'K', 'Z'};
constexpr uint32_t VERSION = 1;
// Four magic bytes and three u32 fields: 4 + 3 * 4 = 16.
constexpr size_t HEADER_SIZE = 16;

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// The caller guarantees at + 4 <= b.size(). The uint8_t cast keeps a byte such as 0x80 from being
// sign-extended where char is signed.
uint32_t get_u32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return v;
}

DictionaryUnpackResult refuse(std::string why) {
    DictionaryUnpackResult r;
    r.error = std::move(why);
    return r;
}
}  // namespace

std::string pack_dictionary(const Dictionary& value) {
    std::string json = json_write(Variant(value));
    uLongf bound = compressBound(uLong(json.size()));
    std::string packed(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound,
                  reinterpret_cast<const Bytef*>(json.data()), uLong(json.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    // compress2 has replaced the worst-case bound with the real length, so the unused tail is cut.
    packed.resize(bound);
    std::string out(MAGIC, 4);
    put_u32(out, VERSION);
    put_u32(out, uint32_t(json.size()));
    put_u32(out, uint32_t(packed.size()));
    out += packed;
    return out;
}

DictionaryUnpackResult unpack_dictionary(std::string_view bytes,
                                         const DictionaryContainerSettings& settings) {
    if (bytes.size() < HEADER_SIZE) return refuse("conteneur trop court");
    if (std::memcmp(bytes.data(), MAGIC, 4) != 0) return refuse("signature inconnue");
    if (get_u32(bytes, 4) != VERSION) return refuse("version non prise en charge");
    uint32_t json_len = get_u32(bytes, 8);
    uint32_t packed_len = get_u32(bytes, 12);
    // Tested before the allocation below, whose size comes straight from this field.
    if (json_len > settings.max_json_bytes) return refuse("longueur excessive");
    // The first size test keeps this subtraction from wrapping. A container of 116 bytes must
    // declare exactly 100, so cut and trailing data are both refused.
    if (packed_len != bytes.size() - HEADER_SIZE) return refuse("longueur compressee incoherente");
    std::string json(json_len, '\0');
    uLongf out_len = json_len;
    int rc = uncompress(reinterpret_cast<Bytef*>(json.data()), &out_len,
                        reinterpret_cast<const Bytef*>(bytes.data() + HEADER_SIZE), packed_len);
    // A stream longer than json_len makes uncompress fail; a shorter one succeeds with a smaller
    // out_len, hence the second test.
    if (rc != Z_OK || out_len != json_len) return refuse("donnees compressees endommagees");
    JsonParseResult parsed = json_parse(json);
    if (!parsed.ok || !parsed.value.is_dictionary()) return refuse("contenu pas un Dictionary");
    DictionaryUnpackResult r;
    r.ok = true;
    r.value = parsed.value.dictionary();
    return r;
}

bool store_dictionary_file(std::string_view path, const Dictionary& value) {
    std::string bytes = pack_dictionary(value);
    auto w = files().open_write(path);
    if (bytes.empty() || !w) {
        log_error("DictionaryContainer: impossible d'ecrire " + std::string(path));
        return false;
    }
    bool ok = w->write(bytes) && w->flush() && w->sync();
    // close() stands on the left so that it runs even after a failed write; the other order would
    // skip it.
    ok = w->close() && ok;
    if (!ok) log_error("DictionaryContainer: ecriture incomplete " + std::string(path));
    return ok;
}

std::optional<Dictionary> load_dictionary_file(std::string_view path) {
    auto bytes = files().read_text(path);
    if (!bytes) {
        log_error("DictionaryContainer: impossible de lire " + std::string(path));
        return std::nullopt;
    }
    DictionaryUnpackResult r = unpack_dictionary(*bytes);
    if (!r.ok) {
        log_error("DictionaryContainer: " + r.error + ": " + std::string(path));
        return std::nullopt;
    }
    return std::move(r.value);
}

}  // namespace engine
