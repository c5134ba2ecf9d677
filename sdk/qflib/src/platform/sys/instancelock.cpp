#include "sys/instancelock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sys {

TInstanceLock::~TInstanceLock() {
  if (mFd >= 0) close(mFd);
}

std::unique_ptr<TInstanceLock> TInstanceLock::Acquire(const std::string& folder, const std::string& name,
                                                      TOutcome* outcome) {
  TOutcome ignored;
  if (outcome == nullptr) outcome = &ignored;
  *outcome = TOutcome::kFailed;
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return nullptr;
  std::string path = folder + "/" + name + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *outcome = errno == EWOULDBLOCK ? TOutcome::kHeldElsewhere : TOutcome::kFailed;
    close(fd);
    return nullptr;
  }
  *outcome = TOutcome::kAcquired;
  return std::unique_ptr<TInstanceLock>(new TInstanceLock(fd));
}

} // namespace sys
