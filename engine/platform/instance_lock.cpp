/*
 * Takes an exclusive flock without waiting and keeps its descriptor open while the lock is held.
 */
#include "engine/platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::Result InstanceLock::acquire(const std::string& path) {
    release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        // The slash is kept, so "/a.lock" gives "/" rather than an empty folder.
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        return ::access(folder.c_str(), W_OK) != 0 ? Result::FolderUnwritable : Result::Failed;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Read errno before close, which may overwrite it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::HeldElsewhere : Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::release() {
    // Closing the descriptor drops the lock; the file stays on disk.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace engine
