/*
 * Implements the file system on POSIX calls. Each operation first maps its address to a native
 * path, where an empty string means refused; operations that change the disk go through
 * resolve_writable, which also turns away the resource folder. Reads accept regular files only,
 * and writes go through a writer that owns its descriptor. Renames and links sync the target's
 * folder afterwards, except in the unsynced variant.
 */
#include "engine/io/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/strings.h"

namespace engine {

namespace {

/// Joins root and a relative part, refusing any part that climbs above the root.
std::string under_root(const std::string& root, std::string_view rel) {
    // Depth is tested after each component, not just at the end: "a/../b" runs 1, 0, 1 and passes,
    // while "../a" drops to -1 at once and is refused although it would end at 0.
    int depth = 0;
    for (const auto& part : split(rel, "/", false)) {
        if (part == ".") continue;
        if (part == "..") {
            if (--depth < 0) return {};
        } else {
            ++depth;
        }
    }
    return path_join(root, rel);
}

// write() may take fewer bytes than asked: if 4 of 10 go out, the loop goes on with the remaining
// 6 from data + 4. EINTR means that a signal came before anything was written, so the same call is
// repeated.
bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

/// Syncs a folder so that a rename inside it survives a power cut.
void sync_dir(const std::string& native_dir) {
    int fd = ::open(native_dir.empty() ? "." : native_dir.c_str(), O_RDONLY | O_DIRECTORY);
    // Best effort: the rename or link has already happened, so a failed sync is not reported to
    // the caller.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Owns the descriptor from construction on. ok_ only ever goes from true to false, so an error in
// an early write still shows in the result of close().
class PosixFileWriter : public FileWriter {
  public:
    explicit PosixFileWriter(int fd) : fd_(fd) {}
    ~PosixFileWriter() override {
        // Covers a writer dropped without close(); an error at this point goes unreported.
        if (fd_ >= 0) ::close(fd_);
    }
    bool write(std::string_view bytes) override {
        if (!ok_ || fd_ < 0) return ok_ = false;
        // Unbuffered: each write goes straight to the system, so flush has nothing to do.
        if (!write_all(fd_, bytes.data(), bytes.size())) ok_ = false;
        return ok_;
    }
    bool flush() override { return ok_ && fd_ >= 0; }
    bool sync() override {
        if (!ok_ || fd_ < 0) return ok_ = false;
        if (::fsync(fd_) != 0) ok_ = false;
        return ok_;
    }
    bool good() const override { return ok_; }
    bool close() override {
        if (fd_ < 0) return false;
        int rc = ::close(fd_);
        // Cleared whatever close returned, so that the destructor cannot close the same number
        // again after the system has given it to another file. A second close() returns false.
        fd_ = -1;
        if (rc != 0) ok_ = false;
        return ok_;
    }

  private:
    int fd_;
    bool ok_ = true;
};

/// Opens a regular file for reading; -1 for anything else. Opening a FIFO blocks until a
/// writer comes and reading a device may never end, so the kind is checked before the open;
/// O_NONBLOCK and the second check cover a file swapped in between.
int open_regular_for_read(const std::string& native, std::string_view path) {
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) return -1;
    // Captures st by reference, so after the second check it judges the file that was really
    // opened. Folders are turned away without a log line.
    auto refuse = [&] {
        if (!S_ISDIR(st.st_mode))
            log_warning("FileSystem: pas un fichier ordinaire, ignore: " + std::string(path));
        return -1;
    };
    if (!S_ISREG(st.st_mode)) return refuse();
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse();
    }
    // Back to blocking reads: a regular file never waits, and the callers retry only EINTR.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Creates missing parents first, by recursion: for "/a/b/c" with only "/a" present, it makes
// "/a/b" and then "/a/b/c". An existing path that is not a folder gives false.
bool make_dirs_native(const std::string& native) {
    if (native.empty()) return false;
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = path_parent(native);
    // The recursion ends at an existing folder or when no parent part is left, as for "/x" or "x".
    if (!parent.empty() && parent != native && !make_dirs_native(parent)) return false;
    if (::mkdir(native.c_str(), 0755) == 0) return true;
    // Someone else may have created the folder between the stat and the mkdir; that counts as
    // success if it really is a folder.
    return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

PosixFileSystem::PosixFileSystem(FileRoots roots) : roots_(std::move(roots)) {}

std::string PosixFileSystem::resolve(std::string_view path) const {
    if (path.empty()) return {};
    if (path.rfind("res://", 0) == 0) return under_root(roots_.res_dir, path.substr(6));
    if (path.rfind("user://", 0) == 0) return under_root(roots_.user_dir, path.substr(7));
    if (path.front() == '/') return std::string(path);
    return under_root(roots_.res_dir, path);
}

std::string PosixFileSystem::resolve_writable(std::string_view path) const {
    // Decided on the address, before it is resolved, so a plain relative path is refused as well.
    if (is_resource_path(path)) {
        log_error("FileSystem: dossier des ressources en lecture seule: " + std::string(path));
        return {};
    }
    return resolve(path);
}

bool PosixFileSystem::exists(std::string_view path) {
    std::string native = resolve(path);
    struct stat st {};
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

bool PosixFileSystem::is_dir(std::string_view path) {
    std::string native = resolve(path);
    struct stat st {};
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> PosixFileSystem::read_text(std::string_view path) {
    std::string native = resolve(path);
    if (native.empty()) return std::nullopt;
    int fd = open_regular_for_read(native, path);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Read straight into the result, so a large file is not copied through a buffer; it is
    // made ready a piece at a time, each read while that piece is still in the cache.
    constexpr size_t kPiece = size_t(256) << 10;
    std::string out;
    // The extra byte leaves room for the read that finds the end of the file. With 1000000 bytes,
    // that last read asks for 1 byte and gets 0, without growing the string.
    if (st.st_size > 0) out.reserve(size_t(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        // Grow only when full, so that read() is never asked for 0 bytes, whose result of 0 would
        // look like the end of the file. Growth stays within the reserved capacity first, then
        // goes on by whole pieces if the file is longer than fstat said.
        if (got == out.size())
            out.resize(got < out.capacity() ? std::min(out.capacity(), got + kPiece)
                                            : got + kPiece);
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // The bytes actually read set the length, not the size reported earlier, as the file may have
    // changed meanwhile.
    out.resize(got);
    return out;
}

std::optional<std::string> PosixFileSystem::read_prefix(std::string_view path, size_t count) {
    std::string native = resolve(path);
    if (native.empty()) return std::nullopt;
    int fd = open_regular_for_read(native, path);
    if (fd < 0) return std::nullopt;
    std::string out(count, '\0');
    size_t got = 0;
    while (got < count) {
        ssize_t n = ::read(fd, out.data() + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) {
                ::close(fd);
                return std::nullopt;
            }
            // The end of the file came before count bytes; the shorter result is still a success.
            break;
        }
        got += size_t(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

std::unique_ptr<FileWriter> PosixFileSystem::open_write(std::string_view path) {
    std::string native = resolve_writable(path);
    if (native.empty()) return nullptr;
    std::string parent = path_parent(native);
    // The result is not needed: if the folder is missing, the open below fails and gives null.
    if (!parent.empty()) make_dirs_native(parent);
    // O_TRUNC empties an existing file right here, before the first write.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFileWriter>(fd);
}

bool PosixFileSystem::rename(std::string_view from, std::string_view to) {
    std::string a = resolve_writable(from);
    std::string b = resolve_writable(to);
    if (a.empty() || b.empty()) return false;
    if (::rename(a.c_str(), b.c_str()) != 0) return false;
    // The folder holds the names, so it is the folder that must be synced to make the new name
    // durable.
    sync_dir(path_parent(b));
    return true;
}

bool PosixFileSystem::rename_unsynced(std::string_view from, std::string_view to) {
    std::string a = resolve_writable(from);
    std::string b = resolve_writable(to);
    return !a.empty() && !b.empty() && ::rename(a.c_str(), b.c_str()) == 0;
}

bool PosixFileSystem::link(std::string_view from, std::string_view to) {
    std::string a = resolve_writable(from);
    std::string b = resolve_writable(to);
    if (a.empty() || b.empty()) return false;
    // Unlike rename, link() fails when the target exists, so an existing file is never replaced.
    if (::link(a.c_str(), b.c_str()) != 0) return false;
    sync_dir(path_parent(b));
    return true;
}

bool PosixFileSystem::remove(std::string_view path) {
    std::string native = resolve_writable(path);
    if (native.empty()) return false;
    if (::unlink(native.c_str()) == 0) return true;
    // An absent file already is the wanted result. unlink does not remove folders, so those give
    // false.
    return errno == ENOENT;
}

bool PosixFileSystem::make_dirs(std::string_view path) {
    std::string native = resolve_writable(path);
    return make_dirs_native(native);
}

std::vector<DirEntry> PosixFileSystem::list_dir(std::string_view path) {
    std::vector<DirEntry> out;
    std::string native = resolve(path);
    if (native.empty()) return out;
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return out;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // Uses the name exactly as the folder gave it, since the composed form may differ in bytes
        // and not be found. stat follows symbolic links: one to a folder counts as a folder, a
        // broken one as a file.
        bool is_dir = ::stat(path_join(native, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        out.push_back({nfc_compose(name), is_dir});
    }
    ::closedir(dir);
    // readdir gives no fixed order; this sorts the composed names by byte value, so "B" comes
    // before "a".
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

}  // namespace engine
