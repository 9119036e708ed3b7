#pragma once
// CameraAlbum: the photos the camera plug-in reported, by id, newest first, and the index
// file that keeps them between visits. The album never touches a photo file; it only records
// where the plug-in put it, and only inside the user folder.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace pelko::camera {

struct PhotoSize {
    int width = 0;
    int height = 0;
};

/// Older index files may hold these ids; each has its card colour.
struct PhotoSlot {
    const char* id;
    engine::Color color;
};
const std::vector<PhotoSlot>& photo_slots();
/// The card colour of an id (the default for ids that are not reserved).
engine::Color card_color_for(std::string_view id);

class CameraAlbum {
  public:
    static constexpr const char* PHOTO_SAVE_PATH = "user://camera_album.json";
    static constexpr const char* LEGACY_PHOTO_SAVE_PATH = "user://vandrel_camera_album.json";
    /// Written first, then renamed over the index.
    static constexpr const char* TEMP_SAVE_PATH = "user://camera_album.tmp.json";
    /// The index before the last write; read when the index is damaged.
    static constexpr const char* BACKUP_SAVE_PATH = "user://camera_album.backup.json";
    /// Where an unreadable index is kept aside when no whole copy of it is left.
    static constexpr const char* CORRUPT_SAVE_PATH = "user://camera_album.corrupt.json";
    static constexpr int PHOTO_TEXTURE_MAX_SIDE = 512;
    /// Most photos one index holds; beyond it the oldest fall out, so a huge index cannot
    /// freeze the screen that opens it.
    static constexpr size_t MAX_PHOTOS = 10000;

    /// Reads the index (or the older one); a damaged or missing index is taken from the newest
    /// whole of the temporary and backup files and put back in place. Rewrites the index as
    /// version 3 when it was older. Returns false only when a needed rewrite failed.
    bool load();
    /// Writes the whole index to a temporary file, keeps the previous one as the backup and
    /// renames the new one over it, so a whole index is in place at every moment. False (and
    /// a warning) when it could not be written; the album in memory is unchanged.
    bool save() const;
    /// The index text: tab-indented JSON, keys sorted.
    std::string index_text() const;

    /// Records a reported photo at the front (a known id moves there with its new path).
    /// Ids and paths are trimmed here, once. False for a blank id or a refused path.
    bool accept(std::string_view id, std::string_view path);
    /// The path of a photo; "" when unknown.
    std::string path_of(std::string_view id) const;
    bool has(std::string_view id) const { return paths_.count(std::string(id)) > 0; }
    const std::vector<std::string>& order() const { return order_; }
    size_t size() const { return order_.size(); }
    /// Position in the album counted from 1; 0 when unknown.
    int position_of(std::string_view id) const;

    /// A fresh id: "photo_<seconds>_<msec modulo 1000000>", with "_2", "_3", ... on a clash.
    std::string new_photo_id(double unix_seconds, uint64_t ticks_msec) const;

    /// The safe-path rule: a PNG or JPEG path inside the user folder, symbolic links and
    /// ".." resolved, compared exactly; relative paths only in the folder's own notation.
    static bool is_safe_photo_path(std::string_view path);
    /// The display size of a picture: its longer side brought down to 512, never enlarged.
    static PhotoSize display_size(int width, int height);

  private:
    /// save(); `index_known_whole` when the index in place was just read whole, so that a huge
    /// one is not read again to be told whole.
    bool write_index(bool index_known_whole) const;
    bool read_file(const std::string& path, int& version, bool& had_order);
    /// Loads the newest whole recovery file and restores the index from it; false when none.
    bool recover();
    void drop_beyond_cap();
    std::map<std::string, std::string> paths_;
    std::vector<std::string> order_;
};

}  // namespace pelko::camera
