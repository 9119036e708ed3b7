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
/// How a written picture survives a power cut.
enum class WriteDurability {
    /// The data and the folder are synced: the new file is there after the cut.
    Durable,
    /// Nothing is synced: the rename still never shows a half-written file to a running
    /// program, but after a cut the old file, or a damaged one, may be back. For pictures that
    /// are made again from other data (a thumbnail) and whose readers fall back.
    Replaceable,
};

/// Writes the bytes to a temporary file beside the path and renames it over the path, so a
/// failed write never replaces the old picture; false on any failure (the temporary file is
/// removed). Logs nothing.
bool write_image_file(const std::string& path, std::span<const uint8_t> bytes,
                      WriteDurability durability = WriteDurability::Durable);

}  // namespace engine
