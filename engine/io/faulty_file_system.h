#pragma once
// A file system for tests that forwards to another one and fails chosen calls: the nth open,
// write, flush, sync, close, read, rename, remove or link, optionally only for paths that contain a
// given text. A failed write first writes half of its bytes, as a torn write would. It can also
// stop the disk dead at one change, as a kill of the process would.
#include <string>
#include <vector>

#include "engine/io/file_system.h"

namespace engine {

enum class FileOp { Open, Write, Flush, Sync, Close, Read, Rename, Remove, Link };

/// One planned failure.
struct FaultRule {
    FileOp op = FileOp::Write;
    /// Which matching call fails, counted from 1; 0 fails every matching call.
    int nth = 1;
    /// Only calls whose path contains this text count (a rename matches on either path).
    std::string path_contains;
};

class FaultyFileSystem : public FileSystem {
  public:
    /// `inner` must outlive this object.
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    /// Adds a failure; rules are independent and each counts its own matching calls.
    void fail(FaultRule rule);
    void clear_faults();
    /// Stops the process, as a kill would, at the nth call that changes the disk (open,
    /// write, flush, sync, close, rename, remove, link; counted from 1): that call and every later
    /// change fail, and nothing more reaches the disk.
    void kill_at(int nth_change) { kill_at_ = nth_change; }
    /// True once the kill point was reached.
    bool killed() const { return kill_at_ > 0 && changes_ >= kill_at_; }
    /// Number of calls of a kind seen so far (all paths).
    int calls(FileOp op) const;
    /// Number of calls that were made to fail.
    int failures() const { return failures_; }

    std::string resolve(std::string_view path) const override { return inner_.resolve(path); }
    bool is_resource_path(std::string_view path) const override {
        return inner_.is_resource_path(path);
    }
    bool exists(std::string_view path) override { return inner_.exists(path); }
    bool is_dir(std::string_view path) override { return inner_.is_dir(path); }
    std::optional<std::string> read_text(std::string_view path) override;
    std::optional<std::string> read_prefix(std::string_view path, size_t count) override;
    std::unique_ptr<FileWriter> open_write(std::string_view path) override;
    bool rename(std::string_view from, std::string_view to) override;
    bool rename_unsynced(std::string_view from, std::string_view to) override;
    bool link(std::string_view from, std::string_view to) override;
    bool remove(std::string_view path) override;
    bool make_dirs(std::string_view path) override { return inner_.make_dirs(path); }
    std::vector<DirEntry> list_dir(std::string_view path) override { return inner_.list_dir(path); }

    /// True when this call must fail; counts the call. Used by the writers too.
    bool should_fail(FileOp op, std::string_view path, std::string_view other = {});

  private:
    struct Armed {
        FaultRule rule;
        int seen = 0;
    };
    FileSystem& inner_;
    std::vector<Armed> rules_;
    int counts_[9] = {};
    int kill_at_ = 0;
    int changes_ = 0;
    int failures_ = 0;
};

}  // namespace engine
