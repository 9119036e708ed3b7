#pragma once
// One running copy per user folder: two copies saving into one folder overwrite each other's
// progress. The lock lives as long as the process, and the system drops it when the process
// dies, so a crash never leaves a stale lock behind.
#include <string>

namespace engine {

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// `FolderUnwritable`: the folder of the lock cannot be written at all (saving fails on its
    /// own there). `Failed`: anything else in the way, such as a folder or a symbolic link
    /// where the lock file belongs; the lock is not taken.
    enum class Result { Acquired, HeldElsewhere, FolderUnwritable, Failed };
    /// Takes the lock on the native file `path` (created when missing) without waiting; a
    /// symbolic link is never followed.
    Result acquire(const std::string& path);
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace engine
