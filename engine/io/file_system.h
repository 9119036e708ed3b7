#pragma once
// The file-system seam: every file the engine and the game touch goes through `files()`.
//
// Addressing (one scheme for every caller):
//   "res://data/x.json"  the read-only resource folder (`res/` beside the executable, or
//                        $PELKO_RES_DIR); a plain relative path ("data/x.json") means the same.
//   "user://savegame.json"  the per-user folder ($PELKO_USER_DIR, else $XDG_DATA_HOME/pelko,
//                        else ~/.local/share/pelko); created on the first write.
//   "/abs/path"          an absolute path, used as it is.
// A "res:" or "user:" path whose components climb above its root ("..") resolves to nothing
// and every operation on it fails. Writing below the resource folder is refused.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One entry of a folder listing.
struct DirEntry {
    /// File or folder name, NFC-composed (listings of some systems give decomposed accents).
    std::string name;
    bool is_dir = false;
};

/// A file opened for writing (created or cut to zero length). Errors are sticky: once a call
/// fails, `good()` stays false and later writes do nothing.
class FileWriter {
  public:
    virtual ~FileWriter() = default;
    /// Appends bytes; false on error.
    virtual bool write(std::string_view bytes) = 0;
    /// Hands buffered bytes to the system.
    virtual bool flush() = 0;
    /// Forces the file's data to the storage device (fsync); a rename that follows is then
    /// durable.
    virtual bool sync() = 0;
    /// False once any operation has failed.
    virtual bool good() const = 0;
    /// Closes the file; false when closing failed or an earlier error is pending.
    virtual bool close() = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    /// Native path of an address, or "" when it cannot be resolved (climbs out of its root).
    virtual std::string resolve(std::string_view path) const = 0;
    /// True for addresses in the read-only resource folder ("res://" and plain relative).
    virtual bool is_resource_path(std::string_view path) const;

    virtual bool exists(std::string_view path) = 0;
    virtual bool is_dir(std::string_view path) = 0;
    /// Whole file, or nothing when it cannot be opened or read.
    virtual std::optional<std::string> read_text(std::string_view path) = 0;
    virtual std::optional<std::vector<uint8_t>> read_bytes(std::string_view path);
    /// At most `count` bytes from the start of the file (cheap header reads).
    virtual std::optional<std::string> read_prefix(std::string_view path, size_t count) = 0;
    /// Opens for writing, creating missing parent folders; null when it cannot be opened.
    virtual std::unique_ptr<FileWriter> open_write(std::string_view path) = 0;
    /// Renames, replacing an existing target; durable (the folder is synced afterwards).
    virtual bool rename(std::string_view from, std::string_view to) = 0;
    /// The same rename without the folder sync: just as atomic, but after a power cut the
    /// target may still hold its older file. For files that are made again from other data.
    virtual bool rename_unsynced(std::string_view from, std::string_view to) {
        return rename(from, to);
    }
    /// Gives the file `from` a second name `to` (a hard link: no byte is copied), durable like
    /// a rename; `to` must not exist. False when it cannot, also on a file system without
    /// hard links: the caller then copies.
    virtual bool link(std::string_view from, std::string_view to) {
        (void)from;
        (void)to;
        return false;
    }
    /// Removes a file; false when it could not be removed (an absent file is no failure).
    virtual bool remove(std::string_view path) = 0;
    /// Creates a folder and its parents; true when it exists afterwards.
    virtual bool make_dirs(std::string_view path) = 0;
    /// Entries of a folder sorted by name; empty when it cannot be listed.
    virtual std::vector<DirEntry> list_dir(std::string_view path) = 0;
};

/// The two roots of the addressing scheme.
struct FileRoots {
    /// Native folder behind "res://".
    std::string res_dir;
    /// Native folder behind "user://".
    std::string user_dir;
    /// Roots from the environment and the executable's location.
    static FileRoots from_environment();
};

/// The process-wide file system: a PosixFileSystem over `FileRoots::from_environment()` unless
/// replaced.
FileSystem& files();
/// Replaces the process-wide file system (null restores the default). The caller keeps it alive.
void set_files(FileSystem* fs);

/// Restores the previous file system when it goes out of scope (tests).
class ScopedFileSystem {
  public:
    explicit ScopedFileSystem(FileSystem& fs);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

  private:
    FileSystem* previous_;
};

/// Joins two address parts with one "/".
std::string path_join(std::string_view a, std::string_view b);
/// Everything after the last "/" (the whole path when there is none).
std::string path_file_name(std::string_view path);
/// Everything before the last "/" ("" when there is none).
std::string path_parent(std::string_view path);
/// Extension after the file name's last dot, without the dot ("" when none).
std::string path_extension(std::string_view path);

}  // namespace engine
