/*
 * Passes file calls on to an inner file system and makes planned ones fail. Reads, opens, renames,
 * links, removals and the writer's operations first ask should_fail, which counts the call,
 * applies the kill point and matches the armed rules. Writers report to the file system that
 * opened them, so counts and rules span all open files, and that object must outlive its writers.
 */
#include "engine/io/faulty_file_system.h"

namespace engine {

namespace {

class FaultyWriter : public FileWriter {
  public:
    FaultyWriter(FaultyFileSystem& owner, std::unique_ptr<FileWriter> inner, std::string path)
        : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}
    bool write(std::string_view bytes) override {
        // Taken before should_fail, which counts this change and may itself reach the kill point.
        // The write that triggers the kill still leaves half its bytes (5 of 10); later ones leave
        // none.
        const bool dead = owner_.killed();
        if (owner_.should_fail(FileOp::Write, path_)) {
            if (!dead) inner_->write(bytes.substr(0, bytes.size() / 2));
            failed_ = true;
            return false;
        }
        return inner_->write(bytes) && !failed_;
    }
    bool flush() override {
        if (owner_.should_fail(FileOp::Flush, path_)) failed_ = true;
        return inner_->flush() && !failed_;
    }
    bool sync() override {
        if (owner_.should_fail(FileOp::Sync, path_)) failed_ = true;
        return inner_->sync() && !failed_;
    }
    bool good() const override { return inner_->good() && !failed_; }
    bool close() override {
        if (owner_.should_fail(FileOp::Close, path_)) failed_ = true;
        // The inner close runs even when a failure is injected, so the real file is released.
        return inner_->close() && !failed_;
    }

  private:
    FaultyFileSystem& owner_;
    std::unique_ptr<FileWriter> inner_;
    std::string path_;
    bool failed_ = false;
};

}  // namespace

void FaultyFileSystem::fail(FaultRule rule) {
    rules_.push_back({std::move(rule), 0});
}

void FaultyFileSystem::clear_faults() {
    rules_.clear();
}

int FaultyFileSystem::calls(FileOp op) const {
    return counts_[int(op)];
}

bool FaultyFileSystem::should_fail(FileOp op, std::string_view path, std::string_view other) {
    ++counts_[int(op)];
    bool fail = false;
    // Reads are not changes and go on working after the kill. The count rises before killed() is
    // asked, so kill_at(1) already fails the first change.
    if (op != FileOp::Read) {
        ++changes_;
        fail = killed();
    }
    // There is no early exit, so each matching rule counts the call even when it already fails.
    // With nth = 2 and "save", the calls a.save, b.txt, c.save fail only at the third, where seen
    // reaches 2.
    for (auto& armed : rules_) {
        if (armed.rule.op != op) continue;
        const std::string& needle = armed.rule.path_contains;
        bool match = needle.empty() || path.find(needle) != std::string_view::npos ||
                     (!other.empty() && other.find(needle) != std::string_view::npos);
        if (!match) continue;
        ++armed.seen;
        if (armed.rule.nth == 0 || armed.seen == armed.rule.nth) fail = true;
    }
    if (fail) ++failures_;
    return fail;
}

std::optional<std::string> FaultyFileSystem::read_text(std::string_view path) {
    if (should_fail(FileOp::Read, path)) return std::nullopt;
    return inner_.read_text(path);
}

std::optional<std::string> FaultyFileSystem::read_prefix(std::string_view path, size_t count) {
    if (should_fail(FileOp::Read, path)) return std::nullopt;
    return inner_.read_prefix(path, count);
}

std::unique_ptr<FileWriter> FaultyFileSystem::open_write(std::string_view path) {
    // Refused before the inner open, so an existing file keeps its content.
    if (should_fail(FileOp::Open, path)) return nullptr;
    auto inner = inner_.open_write(path);
    if (!inner) return nullptr;
    return std::make_unique<FaultyWriter>(*this, std::move(inner), std::string(path));
}

bool FaultyFileSystem::rename(std::string_view from, std::string_view to) {
    if (should_fail(FileOp::Rename, from, to)) return false;
    return inner_.rename(from, to);
}

bool FaultyFileSystem::rename_unsynced(std::string_view from, std::string_view to) {
    // Counts as FileOp::Rename, so a rule for renames covers both variants.
    if (should_fail(FileOp::Rename, from, to)) return false;
    return inner_.rename_unsynced(from, to);
}

bool FaultyFileSystem::link(std::string_view from, std::string_view to) {
    if (should_fail(FileOp::Link, from, to)) return false;
    return inner_.link(from, to);
}

bool FaultyFileSystem::remove(std::string_view path) {
    if (should_fail(FileOp::Remove, path)) return false;
    return inner_.remove(path);
}

}  // namespace engine
