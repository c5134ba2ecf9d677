// The single-instance guard: an exclusive lock on a file named after the program.
#pragma once
#include <memory>
#include <string>

namespace sys {

class TInstanceLock {
public:
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    enum class TOutcome { kAcquired, kHeldElsewhere, kFailed };
    // Locks folder/name.lock (created without following links, mode 0600). kHeldElsewhere when
    // another holder has it; the lock lasts as long as the returned object.
    static std::unique_ptr<TInstanceLock> Acquire(const std::string& folder, const std::string& name,
                                                  TOutcome* outcome);

private:
    explicit TInstanceLock(int fd) : mFd(fd) {}
    int mFd;
};

} // namespace sys
