/*
 * Reads and writes whole picture files through the FileSystem returned by `files()`. Writing goes
 * to a sibling ".tmp" file that replaces the target only after every step has succeeded.
 */
#include "engine/image/image_file.h"

#include <string_view>
#include <utility>

#include "engine/io/file_system.h"

namespace engine {

bool read_image_file(const std::string& path, std::vector<uint8_t>& out, size_t max_bytes,
                     bool prefix_only) {
    out.clear();
    if (prefix_only) {
        std::optional<std::string> head = files().read_prefix(path, max_bytes);
        if (!head) return false;
        out.assign(head->begin(), head->end());
        return true;
    }
    std::optional<std::vector<uint8_t>> bytes = files().read_bytes(path);
    // The limit is applied after the whole file has been read, so it bounds what callers receive;
    // `out` stays empty on failure.
    if (!bytes || bytes->size() > max_bytes) return false;
    out = std::move(*bytes);
    return true;
}

bool write_image_file(const std::string& path, std::span<const uint8_t> bytes,
                      WriteDurability durability) {
    const bool durable = durability == WriteDurability::Durable;
    FileSystem& fs = files();
    const std::string temp = path + ".tmp";
    std::unique_ptr<FileWriter> out = fs.open_write(temp);
    if (!out) return false;
    bool ok =
        out->write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ok = ok && out->flush() && (!durable || out->sync());
    // close() stands on the left so that it runs even after a failed write, before the temporary
    // file is renamed or removed.
    ok = out->close() && ok;
    if (!ok || !(durable ? fs.rename(temp, path) : fs.rename_unsynced(temp, path))) {
        fs.remove(temp);
        return false;
    }
    return true;
}

}  // namespace engine
