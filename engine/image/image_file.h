#pragma once
// The one place where the image code touches files, so it can move onto the file-system
// interface in one step.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Largest picture file read whole (bytes): 512 MiB.
constexpr size_t MAX_IMAGE_FILE_BYTES = size_t(512) << 20;

/// Reads at most `max_bytes` bytes of the file into `out`; false when it cannot be opened or
/// read, or (with `require_all`) when it is longer than `max_bytes`. Logs nothing.
bool read_image_file(const std::string& path, std::vector<uint8_t>& out,
                     size_t max_bytes = MAX_IMAGE_FILE_BYTES, bool require_all = true);
/// Writes the bytes next to the path and renames over it, so a crash never leaves a
/// half-written picture; false on any failure. Logs nothing.
bool write_image_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace engine
