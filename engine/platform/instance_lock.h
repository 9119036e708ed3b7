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

    enum class Result { Acquired, HeldElsewhere, Failed };
    /// Takes the lock on the native file `path` (created when missing) without waiting.
    Result acquire(const std::string& path);
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace engine
