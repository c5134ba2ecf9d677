/*
 * Holds a named lock for as long as a TInstanceLock lives, using flock on a file in the given
 * folder. Acquire does not wait for another holder but reports it through outcome. The file stays
 * on disk; what counts is the lock on the open descriptor, which the kernel drops at process end.
 */
#include "sys/instancelock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// <sys/file.h> is hidden behind the engine's own sys/file.h on the include path.
extern "C" int flock(int fd, int operation) noexcept;

namespace sys {

namespace {
constexpr int kLockExclusive = 2;   // LOCK_EX
constexpr int kLockNonBlocking = 4; // LOCK_NB
} // namespace

TInstanceLock::~TInstanceLock()
{
    if (mFd >= 0) close(mFd);
}

std::unique_ptr<TInstanceLock> TInstanceLock::Acquire(const std::string& folder, const std::string& name,
                                                      TOutcome* outcome)
{
    TOutcome ignored;
    if (outcome == nullptr) outcome = &ignored;
    *outcome = TOutcome::kFailed;
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return nullptr;
    std::string path = folder + "/" + name + ".lock";
    // O_CLOEXEC keeps started programs from holding the lock open, and O_NOFOLLOW refuses a
    // symbolic link in place of the file.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, kLockExclusive | kLockNonBlocking) != 0) {
        *outcome = errno == EWOULDBLOCK ? TOutcome::kHeldElsewhere : TOutcome::kFailed;
        close(fd);
        return nullptr;
    }
    *outcome = TOutcome::kAcquired;
    return std::unique_ptr<TInstanceLock>(new TInstanceLock(fd));
}

} // namespace sys
