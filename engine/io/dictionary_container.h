#pragma once
// A compressed container holding one serialised Dictionary.
//
// Layout (little-endian): "PLKZ" | u32 version (1) | u32 JSON length | u32 compressed length |
// zlib stream of the compact JSON text. Everything is checked on reading: a damaged container
// is refused with a reason, never half-read.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {

/// Settings of the container format.
struct DictionaryContainerSettings {
    /// Largest JSON text accepted on reading (bytes); guards against absurd length fields.
    uint32_t max_json_bytes = 64u * 1024u * 1024u;
};

struct DictionaryUnpackResult {
    bool ok = false;
    Dictionary value;
    /// Empty on success; otherwise why the bytes were refused (French, for the log).
    std::string error;
};

/// The container bytes of a dictionary (numbers keep only what JSON keeps: every one is a real
/// after reading).
std::string pack_dictionary(const Dictionary& value);
/// Reads container bytes; refuses a wrong magic, version, length, compressed stream or content.
DictionaryUnpackResult unpack_dictionary(std::string_view bytes,
                                         const DictionaryContainerSettings& settings = {});

/// Writes a container file through `files()`, synced to disk; false (with a log line) on error.
bool store_dictionary_file(std::string_view path, const Dictionary& value);
/// Reads a container file through `files()`; nothing (with a log line) when absent or damaged.
std::optional<Dictionary> load_dictionary_file(std::string_view path);

}  // namespace engine
