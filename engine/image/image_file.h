#pragma once
// The one place where the image code touches files; everything goes through `files()`, so
// "res://", "user://" and absolute paths work and tests can inject failures.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Largest picture file read whole (bytes): 512 MiB.
constexpr size_t MAX_IMAGE_FILE_BYTES = size_t(512) << 20;

/// Reads the file into `out`; false when it cannot be read or is longer than `max_bytes`.
/// With `prefix_only` only the first `max_bytes` bytes are read. Logs nothing.
bool read_image_file(const std::string& path, std::vector<uint8_t>& out,
                     size_t max_bytes = MAX_IMAGE_FILE_BYTES, bool prefix_only = false);
/// Writes the bytes to a temporary file beside the path, syncs it and renames it over the
/// path, so a crash never leaves a half-written picture; false on any failure (the temporary
/// file is removed). Logs nothing.
bool write_image_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace engine
