#pragma once
// The file system of a POSIX machine, over the two roots of the addressing scheme.
#include "engine/io/file_system.h"

namespace engine {

class PosixFileSystem : public FileSystem {
  public:
    explicit PosixFileSystem(FileRoots roots);

    const FileRoots& roots() const { return roots_; }

    std::string resolve(std::string_view path) const override;
    bool exists(std::string_view path) override;
    bool is_dir(std::string_view path) override;
    std::optional<std::string> read_text(std::string_view path) override;
    std::optional<std::string> read_prefix(std::string_view path, size_t count) override;
    std::unique_ptr<FileWriter> open_write(std::string_view path) override;
    bool rename(std::string_view from, std::string_view to) override;
    bool rename_unsynced(std::string_view from, std::string_view to) override;
    bool link(std::string_view from, std::string_view to) override;
    bool remove(std::string_view path) override;
    bool make_dirs(std::string_view path) override;
    std::vector<DirEntry> list_dir(std::string_view path) override;

  private:
    /// Native path for writing; "" for resource addresses, which are read-only.
    std::string resolve_writable(std::string_view path) const;

    FileRoots roots_;
};

}  // namespace engine
