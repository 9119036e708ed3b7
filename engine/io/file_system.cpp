/*
 * Picks the process-wide file system, works out its root folders and supplies the path helpers.
 * files() returns the override if one is set, else a default built on first need from the
 * environment. The helpers work on text alone and never touch the disk.
 */
#include "engine/io/file_system.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/io/posix_file_system.h"

namespace engine {

namespace {
FileSystem* g_override = nullptr;

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string executable_dir() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return ".";
    // readlink writes no terminating zero, so the returned length sets the end of the string.
    std::string p(buf, size_t(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}
}  // namespace

bool FileSystem::is_resource_path(std::string_view path) const {
    if (path.rfind("res://", 0) == 0) return true;
    if (path.rfind("user://", 0) == 0) return false;
    return !path.empty() && path.front() != '/';
}

std::optional<std::vector<uint8_t>> FileSystem::read_bytes(std::string_view path) {
    auto text = read_text(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

FileRoots FileRoots::from_environment() {
    FileRoots r;
    // A variable set to "" counts as unset and falls through to the next choice. With only
    // HOME=/home/u set, the user folder becomes /home/u/.local/share/pelko.
    r.res_dir = env_or_empty("PELKO_RES_DIR");
    if (r.res_dir.empty()) r.res_dir = executable_dir() + "/res";
    r.user_dir = env_or_empty("PELKO_USER_DIR");
    if (r.user_dir.empty()) {
        std::string xdg = env_or_empty("XDG_DATA_HOME");
        if (!xdg.empty()) {
            r.user_dir = xdg + "/pelko";
        } else {
            std::string home = env_or_empty("HOME");
            r.user_dir = (home.empty() ? std::string(".") : home) + "/.local/share/pelko";
        }
    }
    return r;
}

FileSystem& files() {
    if (g_override) return *g_override;
    // Built once, at the first call without an override; later changes to the environment have no
    // effect on it.
    static PosixFileSystem system_files(FileRoots::from_environment());
    return system_files;
}

void set_files(FileSystem* fs) {
    g_override = fs;
}

ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(g_override) {
    g_override = &fs;
}
// Scopes must end in the reverse order of their creation, or an older pointer is put back too
// early.
ScopedFileSystem::~ScopedFileSystem() {
    g_override = previous_;
}

std::string path_join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    bool a_slash = out.back() == '/';
    bool b_slash = b.front() == '/';
    if (a_slash && b_slash) {
        // Drops one of the two slashes: "a/" and "/b" give "a/b".
        out.append(b.substr(1));
    } else if (a_slash || b_slash) {
        out.append(b);
    } else {
        out.push_back('/');
        out.append(b);
    }
    return out;
}

std::string path_file_name(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string path_parent(std::string_view path) {
    // "a/b" gives "a", while "/x" gives "" just as a bare "x" does.
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string path_extension(std::string_view path) {
    // Cut to the file name first, so a dot in a folder does not count: "a.b/c" gives "",
    // "x.tar.gz" gives "gz".
    std::string name = path_file_name(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace engine
